// The dialog: its state on show, the input checks in their order, the add
// value and the automatic-creation switch kept at close, no close while
// running.

#include "EfFixture.h"
#include "CsvMenuLinks.h"
#include "FrmDspErrLogU.h"
#include "FrmImpEFU.h"
#include "IniFile.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace eftest {
namespace {

// Each test starts with the application folder present and no settings file, so the dialog opens
// with its defaults; systemRow joins one M_SYSTEM row's columns with pipes, NULL shown as NULL.
class ScreenTest : public EfTest {
protected:
    void SetUp() override
    {
        EfTest::SetUp();
        // The settings file is removed only after the folder is ensured, so a settings file left
        // by an earlier test cannot check cbAutoAdd before the close test runs.
        ASSERT_TRUE(EnsureAppFolder());
        QFile::remove(IniFileName());
    }
    // value(0) of an empty result is an empty string, so isEmpty() on this tells that no row with
    // that CODE exists.
    QString systemRow(int code)
    {
        return rows(QStringLiteral("SELECT \"CODE\",\"NUM1\",\"NUM2\",\"STR1\",\"STR2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1").arg(code))
            .value(0);
    }
};

TEST_F(ScreenTest, OpenedFromTheImportMenu)
{
    TFrmImpEF *opened = nullptr;
    // The modal hook records the dialog and rejects it at once, so opening the screen neither
    // blocks nor runs an import.
    ui->onModal = [&](QDialog *d) {
        opened = qobject_cast<TFrmImpEF *>(d);
        return int(QDialog::Rejected);
    };
    // The opener for the bbtn05 menu key is checked for being set before it is called with a
    // parent widget.
    const TCsvMenuOpener open = CsvMenuScreen(QStringLiteral("bbtn05"));
    ASSERT_TRUE(bool(open));
    QWidget owner;
    open(owner);
    EXPECT_NE(opened, nullptr);
}

TEST_F(ScreenTest, WithoutTheMethodRowTheImportCannotStart)
{
    {
        TFrmImpEF f;
        // isVisibleTo(&f) is used because the form itself is never shown, so plain visibility
        // would be false for every child.
        f.FormShow();
        EXPECT_TRUE(f.bbtnUpdate->isEnabled());
        EXPECT_FALSE(f.lblMess->isVisibleTo(&f));
        EXPECT_FALSE(f.pgbSts->isVisibleTo(&f));
    }
    // Only the CODE 310 row is removed, so the disabled update button and the shown message follow
    // from its absence alone.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 310"));
    TFrmImpEF f;
    f.FormShow();
    EXPECT_FALSE(f.bbtnUpdate->isEnabled());
    EXPECT_TRUE(f.lblMess->isVisibleTo(&f));
    EXPECT_EQ(f.lblMess->text(), QStringLiteral("※本処理は2020年改定未満は重症度、医療・看護必要度評価Ⅱを選択している場合のみ使用できます。"));
}

TEST_F(ScreenTest, AddValueAndSwitchKeptAtClose)
{
    // The CODE 1 row must not exist yet, so the row found after the close is the one the close
    // wrote.
    ASSERT_TRUE(systemRow(1).isEmpty());
    {
        TFrmImpEF f;
        f.FormShow();
        EXPECT_FALSE(f.cbAutoAdd->isChecked());  // no settings file
        EXPECT_EQ(f.nedtAdd->value64(), 0);
        // Ten billion is beyond the 32-bit range, so reading it back through value64 checks that
        // the add value is kept whole.
        f.nedtAdd->setText(QStringLiteral("10000000000"));
        f.cbAutoAdd->setChecked(true);
        f.bbtnCloseClick();
    }
    // The close writes CODE 1 with NUM1 and NUM2 0, STR1 NULL and the add value as text in STR2.
    EXPECT_EQ(systemRow(1), QStringLiteral("1|0|0|NULL|10000000000"));
    int v = -1;
    ASSERT_TRUE(ReadIniInt(QStringLiteral("IMPEF"), QStringLiteral("AUTOADD"), v));
    EXPECT_EQ(v, 1);
    {
        TFrmImpEF f;
        f.FormShow();
        EXPECT_TRUE(f.cbAutoAdd->isChecked());
        EXPECT_EQ(f.nedtAdd->value64(), 10000000000LL);
        // The second round clears both and leaves through reject, so the Esc path must store the
        // values as bbtnCloseClick does.
        f.nedtAdd->setValue64(0);
        f.cbAutoAdd->setChecked(false);
        f.reject();  // Esc
    }
    EXPECT_EQ(systemRow(1), QStringLiteral("1|0|0|NULL|0"));
    ASSERT_TRUE(ReadIniInt(QStringLiteral("IMPEF"), QStringLiteral("AUTOADD"), v));
    EXPECT_EQ(v, 0);
}

TEST_F(ScreenTest, InputChecksInTheirOrder)
{
    // ValidateEFInputs accepts a file holding an E line as the F file in the last case, so these
    // checks look at names and existence only, not at contents.
    auto file = [this](const QString &name) {
        const QString p = dir.filePath(name);
        testsupport::writeEfFile(p, {efELine(act(1, 30, 1, 1))});
        return p;
    };
    // The names differ only in their first two letters: En and Fn pass, while en and eN fail the E
    // name check, so the prefix is compared with case.
    const QString e = file(QStringLiteral("EnOK.txt")), f = file(QStringLiteral("FnOK.txt"));
    const QString en = file(QStringLiteral("en1.txt")), eN = file(QStringLiteral("eN1.txt"));
    const QString missing = dir.filePath(QStringLiteral("EnNone.txt"));
    struct Case {
        const char *name;
        QString e, f;
        int num2;
        QString text;
    };
    // Each case breaks the earliest check it aims at and nothing before it; in the second case the
    // E path names a missing file yet the F message comes first, so both presence checks run
    // before any existence check, and a path of spaces counts as not given.
    const Case cases[] = {
        {"no E file", QStringLiteral("  "), QString(), 1, QStringLiteral("Eファイルが指定されていません。")},
        {"no F file", missing, QString(), 1, QStringLiteral("Fファイルが指定されていません。")},
        {"E missing", missing, missing, 1, QStringLiteral("指定されたEファイルが存在しません。")},
        {"F missing", e, missing, 1, QStringLiteral("指定されたFファイルが存在しません。")},
        {"E named en", en, f, 1, QStringLiteral("Eファイル名が不正です。（頭がEn以外のファイル）")},
        {"E named eN", eN, f, 1, QStringLiteral("Eファイル名が不正です。（頭がEn以外のファイル）")},
        {"F named En", e, e, 1, QStringLiteral("Fファイル名が不正です。（頭がFn以外のファイル）")},
        {"admissions being linked", e, f, 1, QStringLiteral("入退院情報連携中です。現在実行できません。")},
        {"all well", e, f, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // NUM2 of CODE 330 is 1 in every case but the last, so the linking check is reached only
        // once all file checks pass and is cleared only for the last case.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM2\" = %1 WHERE \"CODE\" = 330").arg(c.num2));
        TFrmImpEF form;
        form.FormShow();
        form.edtPathE->setText(c.e);
        form.edtPathF->setText(c.f);
        // Messages shown before this point are dropped, so texts() holds only what
        // ValidateEFInputs showed.
        ui->clear();
        // The result is true exactly when no message is expected, and each failure shows a single
        // message under the dialog's caption.
        EXPECT_EQ(form.ValidateEFInputs(), c.text.isEmpty());
        EXPECT_EQ(ui->texts(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
        if (!c.text.isEmpty()) {
            EXPECT_EQ(ui->last()->caption, QStringLiteral("EFファイル取込"));
        }
    }
}

TEST_F(ScreenTest, RunFromTheDialogAndNoCloseMeanwhile)
{
    files({efELine(act(3001, 30, 1, 150100010, QDate(2024, 11, 10)))}, {});
    TFrmImpEF f;
    f.FormShow();
    f.edtPathE->setText(st.pathE);
    f.edtPathF->setText(st.pathF);
    bool stillOpen = false;
    // bbtnUpdateClick calls this sweep while the dialog is running, so reject and done are tried
    // at the moment a close must be refused.
    SetEFSweep([&](db::Connection &, TEfState &s, TEfProgress &) {
        f.reject();
        f.done(QDialog::Accepted);
        // Captured inside the run: after both close attempts the form must still be running with
        // its close and update buttons disabled.
        stillOpen = f.running() && !f.bbtnClose->isEnabled() && !f.bbtnUpdate->isEnabled();
        // Adding one error log line makes the run end with the error log dialog after the success
        // message.
        s.ErrLog << QStringLiteral("患者ID:3001 日付:2024/11/10 EFファイル上外泊ではないですが外泊とされていました。");
        return true;
    });
    QStringList shownLog;
    // The log dialog's list is copied before rejecting it, to count the lines it was given.
    ui->onModal = [&](QDialog *d) {
        if (auto *log = qobject_cast<TFrmDspErrLog *>(d))
            shownLog = *log->FslErrLog;
        return int(QDialog::Rejected);
    };
    f.bbtnUpdateClick();
    EXPECT_TRUE(stillOpen);
    // With no CODE 1 row the close handler that stores the add value ran for neither attempt.
    EXPECT_TRUE(systemRow(1).isEmpty());  // nothing of the close ran
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("正常に終了しました。"),
                                        QStringLiteral("取込時にエラーがありました。エラーログを表示します。")}));
    EXPECT_EQ(shownLog.size(), 1);
    // After the run the status label is empty and the close button is enabled again.
    EXPECT_TRUE(f.lblMsg->text().isEmpty());
    EXPECT_TRUE(f.bbtnClose->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\"")), 1);
}

}  // namespace
}  // namespace eftest

// Item help texts and judgement-basis phrases: periods and their default by
// the server's date, the three texts of one item, the export read back with
// the installer's own list reader, and phrase numbering across periods.

#include "MastersFixture.h"

#include "Codec.h"
#include "FrmFstMainU.h"
#include "FrmMntHelpU.h"
#include "FrmMntHkonU.h"
#include "MasterListU.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

namespace masterstest {
namespace {

using testsupport::insertItemMaster;
using testsupport::ItemKey;

// A shared base for both screens: item inserts one M_HYONM row with fixed criteria, notes and
// insert stamp, and twoPeriods replaces the table with a known layout.
class ItemTextsTest : public MastersTest {
protected:
    // The definition defaults to the same text for every row; DELKBN 0 keeps the item listed.
    void item(int bksyu, int ab, int hyno, const QString &s, const QString &e, const QString &nm, int delkbn = 0,
              const QString &teigi = QStringLiteral("定義"))
    {
        insertItemMaster(conn(), QStringLiteral("M_HYONM"), ItemKey{bksyu, ab, hyno, s, e},
                         {{QStringLiteral("HYNM"), nm},
                          {QStringLiteral("HYTEIGI"), teigi},
                          {QStringLiteral("HYKIJUN"), QStringLiteral("基準")},
                          {QStringLiteral("HYRYUI"), QStringLiteral("留意")},
                          {QStringLiteral("DELKBN"), delkbn},
                          {QStringLiteral("INSDTM"), QStringLiteral("2024-03-05 10:00:00")},
                          {QStringLiteral("INSUSERID"), QStringLiteral("setup")}});
    }
    // Two periods: before and from 2024-10-01.
    void twoPeriods()
    {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
        const QString p1s = QStringLiteral("2022-10-01"), p1e = QStringLiteral("2024-09-30");
        const QString p2s = QStringLiteral("2024-10-01"), p2e = QStringLiteral("2999-12-31");
        // Kinds 0 to 4 each get A10 in the later period, plus B10, B20 and B30 in both periods,
        // named with 旧 in the earlier and 新 in the later. A deleted B40 of kind 0 is added last.
        for (int k : {0, 1, 2, 3, 4}) {
            item(k, 0, 10, p2s, p2e, QStringLiteral("A項目%1").arg(k));
            for (int n = 10; n <= 30; n += 10) {
                item(k, 1, n, p1s, p1e, QStringLiteral("旧B%1-%2").arg(k).arg(n));
                item(k, 1, n, p2s, p2e, QStringLiteral("新B%1-%2").arg(k).arg(n));
            }
        }
        item(0, 1, 40, p2s, p2e, QStringLiteral("削除済み"), 1);
    }
    static QStringList comboTexts(const QComboBox *c)
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }
};

// ---------------------------------------------------------------- help texts

class HelpTest : public ItemTextsTest {
protected:
    // A second open destroys the previous screen through the unique_ptr before showing the new
    // one.
    TFrmMntHelp *open()
    {
        screen = std::make_unique<TFrmMntHelp>();
        screen->show();
        settle();
        return screen.get();
    }
    // The screen goes first, so it is destroyed before the base fixture's own cleanup runs.
    void TearDown() override
    {
        screen.reset();
        ItemTextsTest::TearDown();
    }
    // Each grid row as its kind letter followed by its number, for example Ａ10 for A item 10, in
    // grid order.
    QStringList listed()
    {
        QStringList r;
        const db::Dataset &d = screen->dbgMei->dataset();
        for (int i = 0; i < d.recordCount(); ++i)
            r << d.value(i, QStringLiteral("ABNM")).toString() + d.value(i, QStringLiteral("HYNO")).toString();
        return r;
    }
    std::unique_ptr<TFrmMntHelp> screen;
};

TEST_F(HelpTest, DefaultPeriodByTheServerDate)
{
    struct Case {
        const char *name;
        QList<std::pair<const char *, const char *>> periods;
        int chosen;
    };
    // Today is the server's date (2025 or later on any machine running this).
    const Case cases[] = {
        {"inside, the last that contains today",
         {{"2014-10-01", "2024-09-30"}, {"2024-10-01", "2999-12-31"}, {"2025-01-01", "2999-12-31"}}, 2},
        {"before the first period", {{"2998-01-01", "2998-12-31"}, {"2999-01-01", "2999-12-31"}}, 0},
        {"after the last period", {{"2014-10-01", "2016-09-30"}, {"2016-10-01", "2018-09-30"}}, 0},
    };
    // Each case empties the table and reopens the screen, so the combo holds only that case's
    // periods.
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
        for (const auto &[s, e] : c.periods)
            item(0, 0, 10, QLatin1String(s), QLatin1String(e), QStringLiteral("項目"));
        TFrmMntHelp *f = open();
        QStringList expected;
        for (const auto &[s, e] : c.periods)
            expected << QLatin1String(s) + QStringLiteral("～") + QLatin1String(e);
        EXPECT_EQ(comboTexts(f->cmbKikan), expected) << c.name;
        // The server date is 2025 or later. In the first case, periods 2 and 3 both contain it and
        // the last one, index 2, is chosen; when no period contains it, index 0 is chosen.
        EXPECT_EQ(f->cmbKikan->currentIndex(), c.chosen) << c.name;
        // Every period holds the same A10 row, so the list shows that one item whichever period is
        // chosen.
        EXPECT_EQ(listed(), QStringList{QStringLiteral("Ａ10")}) << c.name;
    }
}

TEST_F(HelpTest, ListsTheKindAndPeriodAndShowsTheTexts)
{
    twoPeriods();
    // The stored CR LF comes back in the memo as a single line break.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_HYONM\" SET \"HYTEIGI\" = '一行目' || CHR(13) || CHR(10) || '二行目'"
                        " WHERE \"BKSYU\" = 0 AND \"AB\" = 0"));
    TFrmMntHelp *f = open();
    // Today falls in the second period, index 1.
    EXPECT_EQ(f->cmbKikan->currentIndex(), 1);
    // The deleted B40 is not listed.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Ａ10"), QStringLiteral("Ｂ10"), QStringLiteral("Ｂ20"), QStringLiteral("Ｂ30")}));
    EXPECT_EQ(f->memTeigi->toPlainText(), QStringLiteral("一行目\n二行目"));
    EXPECT_TRUE(f->bbtnUpdate->isEnabled());
    // After choosing kind 4, row 1 is its B10 with the later period's name.
    f->rdgBKSYUItems->button(4)->click();
    EXPECT_EQ(f->dbgMei->dataset().value(1, QStringLiteral("HYNM")).toString(), QStringLiteral("新B4-10"));
    f->cmbKikan->setCurrentIndex(0);
    // The earlier period has no A item, so only B10 to B30 are listed.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Ｂ10"), QStringLiteral("Ｂ20"), QStringLiteral("Ｂ30")}));
    // The memo follows the newly selected row, which shows the default definition.
    EXPECT_EQ(f->memTeigi->toPlainText(), QStringLiteral("定義"));
    // A kind with no item in the period: empty list, no 修正, texts kept.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 3"));
    f->memTeigi->setPlainText(QStringLiteral("前の項目"));
    f->rdgBKSYUItems->button(3)->click();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    EXPECT_EQ(f->memTeigi->toPlainText(), QStringLiteral("前の項目"));
}

TEST_F(HelpTest, TextsStoredWithTrailingBlanksCut)
{
    twoPeriods();
    TFrmMntHelp *f = open();
    f->dbgMei->setCurrentRecNo(2);  // B20
    f->memTeigi->setPlainText(QStringLiteral("  定義の本文\n\n  \t"));
    f->memKijun->setPlainText(QStringLiteral("\n基準 \n二行目 　\n"));
    f->memRyui->setPlainText(QStringLiteral("  "));
    // Only trailing half-width blanks, tabs and line breaks are cut. The definition keeps its
    // leading spaces, the criteria lose only their final line break and keep the full-width space
    // before it, and the notes become empty. Each remaining LF is stored as CR LF.
    f->bbtnUpdateClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("定義・判断基準・留意点メンテナンス"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新します。\r\nよろしいですか？"));
    // UPDUSERID is still null after the save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"HYTEIGI\" || '|' || \"HYKIJUN\" || '|' || \"HYRYUI\" || '|' || COALESCE(\"UPDUSERID\", 'null')"
                                    " FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 0 AND \"AB\" = 1 AND \"HYNO\" = 20"
                                    " AND \"YDTESTR\" = '2024-10-01'")),
              QStringLiteral("  定義の本文|\r\n基準 \r\n二行目 　||null"));
    // The other period's row of the same item is untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"HYTEIGI\" FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 0 AND \"AB\" = 1 AND \"HYNO\" = 20"
                                    " AND \"YDTESTR\" = '2022-10-01'")),
              QStringLiteral("定義"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(HelpTest, RefusedTextsStoreNothing)
{
    twoPeriods();
    struct Case {
        const char *name;
        const char *teigi, *kijun;
        bool answer;
        const char *message;
        const char *focus;
    };
    const Case cases[] = {
        {"definition blanks only", " \n \n\t", "基準", true, "項目の定義未入力です。", "memTeigi"},
        {"criteria empty", "定義", "\n\n", true, "選択肢の判断基準未入力です。", "memKijun"},
        {"confirmation refused", "新しい定義", "新しい基準", false, "更新します。\r\nよろしいですか？", nullptr},
    };
    // An md5 over every row's three texts, taken in key order, reveals a change anywhere in the
    // table.
    const QString before = scalar(QStringLiteral("SELECT md5(string_agg(CONCAT_WS('|', \"HYTEIGI\", \"HYKIJUN\", \"HYRYUI\"), ','"
                                                 " ORDER BY \"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\")) FROM \"RIV2\".\"M_HYONM\""));
    for (const Case &c : cases) {
        ui.clear();
        TFrmMntHelp *f = open();
        f->memTeigi->setPlainText(QString::fromUtf8(c.teigi));
        f->memKijun->setPlainText(QString::fromUtf8(c.kijun));
        // Only the confirmation consumes an answer; blank texts are refused before it is ever
        // shown.
        ui.answers.clear();
        ui.answers.enqueue(c.answer);
        f->bbtnUpdateClick();
        ASSERT_EQ(ui.messages.size(), 1) << c.name;
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message)) << c.name;
        // A refused blank text moves the focus to the memo that holds it.
        if (c.focus) {
            EXPECT_EQ(f->focusWidget()->objectName(), QLatin1String(c.focus)) << c.name;
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT md5(string_agg(CONCAT_WS('|', \"HYTEIGI\", \"HYKIJUN\", \"HYRYUI\"), ','"
                                        " ORDER BY \"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\")) FROM \"RIV2\".\"M_HYONM\"")),
                  before)
            << c.name;
    }
}

// Fifteen B items plus A10 and C110; C110 shares number 110 with B110.
TEST_F(HelpTest, CorrectedItemStaysSelectedForEveryNumber)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
    item(0, 0, 10, QStringLiteral("2024-10-01"), QStringLiteral("2999-12-31"), QStringLiteral("A"));
    for (int n = 10; n <= 150; n += 10)
        item(0, 1, n, QStringLiteral("2024-10-01"), QStringLiteral("2999-12-31"), QStringLiteral("B%1").arg(n));
    item(0, 2, 110, QStringLiteral("2024-10-01"), QStringLiteral("2999-12-31"), QStringLiteral("C110"));
    TFrmMntHelp *f = open();
    for (int n = 10; n <= 150; n += 10) {
        // The rows are A10 followed by B10 to B150, so item B n is at row n/10; for example, B110
        // is at row 11.
        const int row = n / 10;  // A10 first
        f->dbgMei->setCurrentRecNo(row);
        ASSERT_EQ(f->dbgMei->dataset().value(row, QStringLiteral("HYNO")).toInt(), n);
        const QString text = QStringLiteral("B%1の新しい定義").arg(n);
        f->memTeigi->setPlainText(text);
        f->bbtnUpdateClick();
        // The list reloads after the save, and the selection must return to the same AB and
        // number, so B110 is not confused with C110.
        const int cur = f->dbgMei->currentRecNo();
        EXPECT_EQ(f->dbgMei->dataset().value(cur, QStringLiteral("AB")).toInt(), 1) << n;
        EXPECT_EQ(f->dbgMei->dataset().value(cur, QStringLiteral("HYNO")).toInt(), n) << n;
        EXPECT_EQ(f->memTeigi->toPlainText(), text) << n;
        // Focus goes to the notes memo after every save.
        EXPECT_EQ(f->focusWidget()->objectName(), QStringLiteral("memRyui"));
    }
    // The C item is never written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"HYTEIGI\" FROM \"RIV2\".\"M_HYONM\" WHERE \"AB\" = 2")), QStringLiteral("定義"));
}

TEST_F(HelpTest, ExportReadsBackWithTheInstallersListReader)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\""));
    item(1, 1, 20, QStringLiteral("2024-10-01"), QStringLiteral("2999-12-31"), QStringLiteral("寝返り"), 0,
         QStringLiteral("「\"できる\"」の意味\r\n二行目, 続き"));
    item(0, 0, 10, QStringLiteral("2024-10-01"), QStringLiteral("2999-12-31"), QStringLiteral("創傷処置"));
    item(0, 1, 10, QStringLiteral("2014-10-01"), QStringLiteral("2024-09-30"), QStringLiteral("旧項目"), 1);
    // A NULL note and a NULL DELKBN export as an empty field and 0.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_HYONM\" SET \"HYRYUI\" = NULL, \"DELKBN\" = NULL WHERE \"HYNM\" = '創傷処置'"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("M_HYONM.csv"));
    TFrmMntHelp *f = open();
    // The queued name answers the save dialog.
    ui.fileNames.enqueue(file);
    f->slblTitleDblClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("書き出し処理終了")});
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The file ends with CR LF after its last record.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QString text;
    ASSERT_TRUE(codec::fromCp932(bytes, text));
    const QStringList lines = masterlist::SplitLines(text);
    // The 2014 row comes first, then kind 0's later row, and kind 1 comes last.
    ASSERT_EQ(lines.size(), 3);
    // Every field is quoted, dates use slashes, the insert date is cut to the day, and the last
    // two fields are empty here.
    EXPECT_EQ(lines[0], QStringLiteral("\"0\",\"1\",\"10\",\"2014/10/01\",\"2024/09/30\",\"旧項目\",\"定義\",\"基準\",\"留意\",\"1\","
                                       "\"2024/03/05\",\"admin\",\"\",\"\""));
    QStringList fields;
    TFrmFstMain::SplitCsvLine(fields, lines[1]);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("2024/10/01"),
                                   QStringLiteral("2999/12/31"), QStringLiteral("創傷処置"), QStringLiteral("定義"), QStringLiteral("基準"),
                                   QString(), QStringLiteral("0"), QStringLiteral("2024/03/05"), QStringLiteral("admin"), QString(),
                                   QString()}));
    TFrmFstMain::SplitCsvLine(fields, lines[2]);
    ASSERT_EQ(fields.size(), 14);
    EXPECT_EQ(fields[0], QStringLiteral("1"));
    EXPECT_EQ(fields[5], QStringLiteral("寝返り"));
    // The quote marks inside the definition survive the split, and DecodeLineBreaks turns the
    // exported line break back into CR LF.
    EXPECT_EQ(TFrmFstMain::DecodeLineBreaks(fields[6]), QStringLiteral("「\"できる\"」の意味\r\n二行目, 続き"));

    // A character CP932 cannot hold: a warning and no file.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_HYONM\" SET \"HYKIJUN\" = '𠮷野' WHERE \"HYNM\" = '寝返り'"));
    const QString file2 = dir.filePath(QStringLiteral("again.csv"));
    ui.clear();
    ui.fileNames.enqueue(file2);
    f->slblTitleDblClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_FALSE(QFile::exists(file2));
    // Cancelled dialog: nothing.
    ui.clear();
    // With no name queued, the dialog counts as cancelled.
    f->slblTitleDblClick();
    EXPECT_TRUE(ui.messages.isEmpty());
}

// ----------------------------------------------------------------- phrases

class HkonTest : public ItemTextsTest {
protected:
    TFrmMntHkon *open()
    {
        screen = std::make_unique<TFrmMntHkon>();
        screen->show();
        settle();
        return screen.get();
    }
    void TearDown() override
    {
        screen.reset();
        ItemTextsTest::TearDown();
    }
    void add(const QString &text)
    {
        screen->edtKonkyo->setText(text);
        screen->bbtnInsertClick();
    }
    // Every phrase as kind:AB:number:RNO:text:start:end, ordered by start, kind, number and RNO,
    // so a single string captures the whole table.
    QString phrases()
    {
        return scalar(QStringLiteral("SELECT string_agg(CONCAT_WS(':', \"BKSYU\", \"AB\", \"HYNO\", \"RNO\", \"KONKYO\","
                                     " TO_CHAR(\"YDTESTR\",'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')), ','"
                                     " ORDER BY \"YDTESTR\", \"BKSYU\", \"HYNO\", \"RNO\") FROM \"RIV2\".\"M_HYOKON\""));
    }
    std::unique_ptr<TFrmMntHkon> screen;
};

TEST_F(HkonTest, ItemsFollowKindAndPeriod)
{
    twoPeriods();
    TFrmMntHkon *f = open();
    EXPECT_EQ(comboTexts(f->cmbKikan), (QStringList{QStringLiteral("2022-10-01～2024-09-30"), QStringLiteral("2024-10-01～2999-12-31")}));
    // Today falls in the second period.
    EXPECT_EQ(f->cmbKikan->currentIndex(), 1);
    EXPECT_EQ(comboTexts(f->cmbHYFLD), (QStringList{QStringLiteral("新B0-10"), QStringLiteral("新B0-20"), QStringLiteral("新B0-30")}));
    struct Case {
        int button;
        int bksyu;
    };
    // Button 3 selects kind 4; no button maps to kind 3.
    for (const Case &c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{0, 0}}) {
        f->rdgBKSYUItems->button(c.button)->click();
        EXPECT_EQ(f->chosenKind(), c.bksyu);
        // Only B items are offered, so the first entry is that kind's B10.
        EXPECT_EQ(f->cmbHYFLD->itemText(0), QStringLiteral("新B%1-10").arg(c.bksyu));
    }
    f->cmbHYFLD->setCurrentIndex(2);
    // Another period refills the items and returns to the first.
    f->cmbKikan->setCurrentIndex(0);
    EXPECT_EQ(comboTexts(f->cmbHYFLD), (QStringList{QStringLiteral("旧B0-10"), QStringLiteral("旧B0-20"), QStringLiteral("旧B0-30")}));
    EXPECT_EQ(f->cmbHYFLD->currentIndex(), 0);
    // A phrase is limited to 24 characters.
    EXPECT_EQ(f->edtKonkyo->maxLength(), 24);
}

TEST_F(HkonTest, NumbersRunAcrossPeriodsAndADeletedLastNumberComesBack)
{
    twoPeriods();
    TFrmMntHkon *f = open();
    f->rdgBKSYUItems->button(3)->click();  // 回復 → BKSYU 4
    f->cmbHYFLD->setCurrentIndex(1);        // HYNO 20
    // Trailing blanks are cut before the phrase is stored.
    add(QStringLiteral("自力で寝返り  "));
    add(QStringLiteral("柵につかまる"));
    // The grid selects the new row, the last of two.
    EXPECT_EQ(f->dbgMei->currentRecNo(), 1);  // the new one, last
    f->cmbKikan->setCurrentIndex(0);
    f->cmbHYFLD->setCurrentIndex(1);
    // The same item in the earlier period gets RNO 3, not 1: numbering continues after the highest
    // RNO for that kind, AB and number in any period.
    add(QStringLiteral("旧期間の句"));
    EXPECT_EQ(phrases(), QStringLiteral("4:1:20:3:旧期間の句:2022-10-01:2024-09-30,"
                                        "4:1:20:1:自力で寝返り:2024-10-01:2999-12-31,4:1:20:2:柵につかまる:2024-10-01:2999-12-31"));
    // Delete the highest number: the next phrase gets it again.
    ui.clear();
    // Deletes the selected phrase, which is the one just added.
    f->bbtnDeleteClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("「旧期間の句」を削除します。\r\nよろしいですか？"));
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 0);
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    EXPECT_FALSE(f->bbtnDelete->isEnabled());
    EXPECT_EQ(f->edtKonkyo->text(), QString());
    add(QStringLiteral("また旧期間"));
    // With RNO 3 gone, the highest left is 2, so the new phrase gets 3 again.
    EXPECT_EQ(count(QStringLiteral("SELECT \"RNO\" FROM \"RIV2\".\"M_HYOKON\" WHERE \"KONKYO\" = 'また旧期間'")), 3);
    // Another item starts at 1.
    f->cmbHYFLD->setCurrentIndex(0);
    // B10 has no phrases yet in any period, so it starts at 1.
    add(QStringLiteral("別の項目"));
    EXPECT_EQ(count(QStringLiteral("SELECT \"RNO\" FROM \"RIV2\".\"M_HYOKON\" WHERE \"KONKYO\" = '別の項目'")), 1);
    // Nothing was written under kind 3, which confirms that button 3 stands for kind 4.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOKON\" WHERE \"BKSYU\" = 3")), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(HkonTest, CorrectKeepsTheRowAndRefusesBlanks)
{
    twoPeriods();
    TFrmMntHkon *f = open();
    add(QStringLiteral("一"));
    add(QStringLiteral("二"));
    add(QStringLiteral("三"));
    f->dbgMei->setCurrentRecNo(1);
    EXPECT_EQ(f->edtKonkyo->text(), QStringLiteral("二"));
    f->edtKonkyo->setText(QStringLiteral("二を直した"));
    f->bbtnUpdateClick();
    // After the correction the same row stays selected and keeps the edited text.
    EXPECT_EQ(f->dbgMei->currentRecNo(), 1);
    EXPECT_EQ(f->edtKonkyo->text(), QStringLiteral("二を直した"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"RNO\" || \"KONKYO\", ',' ORDER BY \"RNO\") FROM \"RIV2\".\"M_HYOKON\"")),
              QStringLiteral("1一,2二を直した,3三"));
    // Sorted by the phrase, descending: 修正 still finds its row.
    f->dbgMei->titleClick(1);
    f->dbgMei->titleClick(1);
    // In descending code-point order 二 sorts before 三 and 一, so the corrected phrase is in row 0.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("KONKYO")).toString(), QStringLiteral("二を直した"));
    ui.clear();
    f->edtKonkyo->setText(QStringLiteral("  \t "));
    f->bbtnUpdateClick();
    f->bbtnInsertClick();
    // A blank-only phrase is refused by both the update and the insert with the same message, and
    // the table still holds 3 rows.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("判断の根拠未入力です。"), QStringLiteral("判断の根拠未入力です。")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOKON\"")), 3);
}

TEST_F(HkonTest, KindWithoutBItemsDisablesEveryWrite)
{
    twoPeriods();
    // Kind 2 is left with only its A item.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = 2 AND \"AB\" = 1"));
    TFrmMntHkon *f = open();
    add(QStringLiteral("一般の句"));
    f->rdgBKSYUItems->button(2)->click();
    // Kind 2 has no B item to offer, so there is nothing to list or write to.
    EXPECT_EQ(f->cmbHYFLD->count(), 0);
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 0);
    EXPECT_FALSE(f->bbtnInsert->isEnabled());
    EXPECT_FALSE(f->bbtnUpdate->isEnabled());
    EXPECT_FALSE(f->bbtnDelete->isEnabled());
    ui.clear();
    // The insert button is disabled; calling its handler directly writes nothing and shows no
    // message.
    add(QStringLiteral("書けない"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOKON\"")), 1);
    f->rdgBKSYUItems->button(0)->click();
    EXPECT_TRUE(f->bbtnInsert->isEnabled());
    // Back on kind 0, the insert is enabled again and the phrase added earlier is listed.
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 1);
}

}  // namespace
}  // namespace masterstest

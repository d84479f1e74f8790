// The client's session cut in the middle of a write on screens that show
// only their own failure message: the message is followed by the plain
// lost-session text, the entry stays, nothing is written, and the same
// action works once the server is back.

#include "../admissions/StayFixture.h"
#include "../bulk/BulkFixture.h"
#include "../patients/PatientsFixture.h"
#include "../summary/EntryFixture.h"
#include "CutFixture.h"
#include "FrmInpSummU.h"
#include "FrmInpTaiU.h"
#include "FrmMntKanjaU.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using robusttest::CutTest;
using robusttest::kLost;

namespace {

// Builds the expected text: the screen's own message, a CRLF, then the shared lost-session text,
// e.g. "登録に失敗しました。" followed by "\r\n" and that text.
QString lostAfter(const QString &message)
{
    return message + QStringLiteral("\r\n") + db::connectionLostText();
}

// ------------------------------------------------------------ a stay dialog

class DischargeCut : public CutTest<staytest::StayDbTest> {};

TEST_F(DischargeCut, TheDischargeKeepsItsEntryAndSavesOnceTheServerIsBack)
{
    addStay(1, 1, staytest::at(2024, 5, 1, 10, 0));
    // The discharge waits as it closes the stretch, whose row it has locked
    // inside its transaction.
    testsupport::InstallTrap(conn(), QStringLiteral("D_NTDATA"), QStringLiteral("UPDATE"), QStringLiteral("NEW.\"TAIKBN\" = 1"));
    auto f = std::make_unique<TFrmInpTai>();
    // Selects the stay with NTKNO 1 that the discharge dialog works on.
    f->FintNTKNO = 1;
    f->show();
    QApplication::processEvents();
    // Sets a discharge two days after the admission of 2024-05-01 10:00.
    f->pdeTDTM->setValue(staytest::at(2024, 5, 3, 10, 0));
    f->edtBIKO->setText(QStringLiteral("自宅へ"));
    // With no hold given, the cutter waits for the trap installed above.
    auto cut = cutter();
    cut->start(true);
    f->bbtnUpdate->click();
    // The test stops here unless the cutter reports success, since every later check assumes the
    // session was cut.
    ASSERT_TRUE(cut->join());
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->messages.last().text, lostAfter(QStringLiteral("登録に失敗しました。"))) << allTexts().toStdString();
    EXPECT_EQ(ui->messages.last().kind, Ui::Kind::Error);
    // The watching session sees the stretch untouched: still not discharged, with no discharge
    // time and no note.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 AND \"NKBN\" = 1"
                                  " AND \"TAIKBN\" = 0 AND \"TAIDTM\" IS NULL AND \"BIKO\" IS NULL")),
              1);
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\"")), 1);
    // The dialog stays open with its button usable and the typed note kept, so the user can retry.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->bbtnUpdate->isEnabled());
    EXPECT_EQ(f->edtBIKO->text(), QStringLiteral("自宅へ"));

    // Still down: told again, the entry stays.
    ui->clear();
    // The cutter leaves the database closed to new sessions (TearDown reopens it), so a retry here
    // must fail too.
    f->bbtnUpdate->click();
    ASSERT_FALSE(ui->messages.isEmpty());
    // Only containment is checked, since the screen's own message before the lost-session text may
    // differ on a retry.
    EXPECT_TRUE(ui->messages.last().text.contains(kLost)) << allTexts().toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edtBIKO->text(), QStringLiteral("自宅へ"));

    // After reopening, the same click must succeed with no message at all and leave no transaction
    // open.
    cut->reopenDatabase();
    ui->clear();
    f->bbtnUpdate->click();
    EXPECT_EQ(allTexts(), QString());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(curTime(1, QStringLiteral("TAIDTM")), QStringLiteral("2024-05-03 10:00:00"));
    EXPECT_EQ(cur(1, QStringLiteral("BIKO")), QStringLiteral("自宅へ"));
    EXPECT_EQ(cur(1, QStringLiteral("TAIKBN")), QStringLiteral("1"));
    EXPECT_FALSE(conn().inTransaction());
}

// ------------------------------------------------------- the patient master

class PatientMasterCut : public CutTest<patients::PatientsTest> {};

TEST_F(PatientMasterCut, TheTypedPatientStaysAndSavesOnceTheServerIsBack)
{
    testsupport::InstallTrap(conn(), QStringLiteral("M_KANJA"), QStringLiteral("INSERT"));
    TFrmMntKanja f;
    f.show();
    settle();
    f.nedtID->setValue(7);
    // Called directly, as leaving the ID field would, so the form takes code 7 before the name and
    // birth date are typed.
    f.nedtIDExit();
    f.edtName->setText(QStringLiteral("山田 太郎"));
    f.pdeBirth->setDate(QDate(1950, 3, 4));
    auto cut = cutter();
    cut->start(true);
    // Cleared just before the click so the list holds exactly this save's confirmation and
    // failure.
    ui.clear();
    f.bbtnInsertClick();
    ASSERT_TRUE(cut->join());
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。\r\nよろしいですか？"), lostAfter(QStringLiteral("更新に失敗しました。"))}));
    // Read on the watching session, since the client's own session is down.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 7")), 0);
    EXPECT_EQ(f.nedtID->value(), 7);
    EXPECT_EQ(f.edtName->text(), QStringLiteral("山田 太郎"));

    cut->reopenDatabase();
    ui.clear();
    f.bbtnInsertClick();
    // Once the server is back, only the confirmation appears, and the row is written with the
    // typed name.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新します。\r\nよろしいですか？")});
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 7 AND \"NAME\" = '山田 太郎'")), 1);
}

// ---------------------------------------------------------------- bulk copy

class BulkCopyCut : public CutTest<bulk::DailyBulkTest> {
protected:
    // The base setup runs first so the watching session exists; two stays, each with one
    // evaluation, give the copy two patients.
    void SetUp() override
    {
        CutTest::SetUp();
        stay(bulk::Stay(1, 1001, "2022-01-01 10:00"));
        eval(1, 1, 0, 1, "2024-07-09 10:00", "B01=2");
        stay(bulk::Stay(2, 1002, "2024-05-20 10:00"));
        eval(2, 2, 0, 1, "2024-07-09 10:00", "B01=1");
    }
};

TEST_F(BulkCopyCut, OneMessageNothingCopiedAndTheNextRunCopiesAll)
{
    testsupport::InstallTrap(conn(), QStringLiteral("D_INPDT"), QStringLiteral("INSERT"));
    TFrmMainSelect *f = open(1, D);
    // A local script answers the bulk confirmation dialog when it opens as a modal.
    UiScript ui;
    ui.onModal = bulk::confirmBulkDialog;
    auto cut = cutter();
    cut->start(true);
    f->bbtnCopyClick();
    ASSERT_TRUE(cut->join());
    // The first patient's copy failed with the session; the second is not
    // tried, and the list cannot be read while the server is down.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"),
                                       lostAfter(QStringLiteral("患者番号：1001は更新に失敗しました。再処理が必要です。")),
                                       db::connectionLostText()}));
    // The trap stops the first insert, so no row carries the copier's user id.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INSUSERID\" = 'copier'")), 0);

    cut->reopenDatabase();
    ui.clear();
    f->bbtnCopyClick();
    // The second run copies both patients, giving two rows.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"), QStringLiteral("一括更新終了しました。")}));
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INSUSERID\" = 'copier'")), 2);
}

// --------------------------------------------------- the nursing summary save

class SummaryCut : public CutTest<summarytest::SummaryEntryTest> {};

TEST_F(SummaryCut, TheSummaryKeepsWhatWasTypedAndSavesOnceTheServerIsBack)
{
    // The trap stops the summary insert, so the cutter cuts the session mid-save.
    testsupport::InstallTrap(conn(), QStringLiteral("D_SUMM"), QStringLiteral("INSERT"));
    TFrmInpSumm f;
    f.FintNTKNO = 10;
    f.show();
    settle();
    f.cmbSho->setCurrentIndex(0);
    f.cbKFLG->setChecked(false);
    const QString typed = QStringLiteral("入院中に転倒あり。\n夜間せん妄あり。");
    // The memo is found by field name; ASSERT_NE stops the test rather than dereferencing a null
    // pointer if the field is missing or not a plain-text edit.
    auto *memo = qobject_cast<QPlainTextEdit *>(f.field(QStringLiteral("NKEIKA")));
    ASSERT_NE(memo, nullptr);
    memo->setPlainText(typed);
    auto cut = cutter();
    cut->start(true);
    ui.clear();
    f.bbtnUpdateClick();
    ASSERT_TRUE(cut->join());
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"),
                                       lostAfter(QStringLiteral("登録に失敗しました。処理を終了します。"))}));
    // The table stays empty after the failed save, and the typed memo is kept in the form.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_SUMM\"")), 0);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(memo->toPlainText(), typed);

    cut->reopenDatabase();
    ui.clear();
    f.bbtnUpdateClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"), QStringLiteral("更新しました。")}));
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = 10 AND \"NKBN\" = 1")), 1);
    // The successful save leaves no transaction open on the client's session.
    EXPECT_FALSE(conn().inTransaction());
}

}  // namespace

// The daily screen's bulk copy and sheet buttons, driven headless: refusals
// that write nothing, a run from the button to the end message.

#include "BulkFixture.h"
#include "FrmMainSelectU.h"
#include "FrmSelHyoU.h"
#include "FrmSetHyoU.h"
#include "IniFile.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"
#include "print/Document.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace bulk {
namespace {

// Drives the daily screen TFrmMainSelect headless through UiScript, which records messages and
// previews and answers modal dialogs and confirmations. Each refusal case opens the screen on a
// ward and day and presses the copy button while confirmBulkDialog answers the options dialog. It
// then checks that nothing was written as "copier" and which message came last. Other tests run a
// full copy, a copy with one failing patient, the sheet print through its preview, and the options
// dialog's saved settings.
class BulkScreenTest : public DailyBulkTest {
protected:
    void SetUp() override
    {
        DailyBulkTest::SetUp();
        insertRow(conn(), "M_BYOTO", {{"BYOCD", 2}, {"BYONM", QStringLiteral("西病棟")}, {"DSPKBN", 0}});
        // Stretch 1 has been open since 2022, with evaluations on 05-31 and on 07-09; a copy on D
        // takes B01=2 from 07-09.
        stay(Stay(1, 1001, "2022-01-01 10:00"));
        eval(1, 1, 0, 1, "2024-05-31 10:00", "B01=1");
        eval(2, 1, 0, 1, "2024-07-09 10:00", "B01=2");
    }
};

struct Refusal {
    const char *name;
    int BYOCD;
    QDate day;  // invalid: the first day of the item version
    std::function<void(BulkScreenTest &)> seed;
    // The queued reply to the confirmation; only the AnsweredNo case sets false.
    bool answer;
    const char *message;  // last message shown; "" for none
};

class RefusalTable : public BulkScreenTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTable, WritesNothing)
{
    const Refusal &c = GetParam();
    if (c.seed)
        c.seed(*this);
    // An invalid day resolves to the version start, the day on which copying is refused.
    TFrmMainSelect *f = open(c.BYOCD, c.day.isValid() ? c.day : versionStart());
    UiScript ui;
    ui.onModal = confirmBulkDialog;
    ui.answers.enqueue(c.answer);
    f->bbtnCopyClick();
    EXPECT_EQ(copies(), 0);
    const QString expected = QString::fromUtf8(c.message);
    // With no message expected, either nothing was shown or the last message was the confirmation
    // itself, so no error followed it.
    if (expected.isEmpty())
        EXPECT_TRUE(ui.messages.isEmpty() || ui.last()->kind == Ui::Kind::Confirmation) << ui.texts().join('|').toStdString();
    else {
        ASSERT_NE(ui.last(), nullptr);
        EXPECT_EQ(ui.last()->text, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTable,
    ::testing::Values(
        Refusal{"EmptyList", 2, QDate(2024, 7, 10), {}, true, "評価対象が存在しません。"},
        Refusal{"AllWards", 0, QDate(2024, 7, 10), {}, true, "病棟を指定してください。"},
        Refusal{"RevisionStartDay", 1, QDate(), {}, true, "診療報酬改定開始日当日は一括更新はできません。"},
        Refusal{"NoEvaluator", 1, QDate(2024, 7, 10),
                [](BulkScreenTest &t) { t.run(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\"")); }, true,
                "この病棟で有効な評価者が登録されていません。"},
        Refusal{"AnsweredNo", 1, QDate(2024, 7, 10), {}, false, ""},
        Refusal{"ClosedDay", 1, QDate(2024, 7, 10),
                [](BulkScreenTest &t) {
                    // Sets DTM1 of the CODE 10 row to 07-31, after D, and the copy on D is
                    // refused.
                    t.run(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2024-07-31' WHERE \"CODE\" = 10"));
                },
                true, "確定日以前の情報は更新できません。"}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

TEST_F(BulkScreenTest, ButtonCopiesAndEndsWithTheMessage)
{
    TFrmMainSelect *f = open(1, D);
    EXPECT_TRUE(f->bbtnCopy->isEnabled());
    EXPECT_TRUE(f->bbtnPrint->isEnabled());
    UiScript ui;
    ui.onModal = confirmBulkDialog;
    f->bbtnCopyClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"), QStringLiteral("一括更新終了しました。")}));
    // Evaluator 5, the only one DailyBulkTest gives ward 1, becomes the SHOCD.
    EXPECT_EQ(copied(1), QStringLiteral("0|0|2|0|23:59:00|1|5|-|-"));
    // After the run the screen holds the window's reference time, 23:59 on D, and the version
    // start.
    EXPECT_EQ(f->FdtmKIJUN, QDateTime(D, QTime(23, 59, 0)));
    EXPECT_EQ(f->FaryYstr[0], versionStart().startOfDay());
    // The list is read again, and stretch 1 now shows the KANMK mark.
    EXPECT_EQ(f->list().value(0, QStringLiteral("KANMK")).toString(), QStringLiteral("○"));
}

TEST_F(BulkScreenTest, FailedPatientReportedAndRunGoesOn)
{
    // Stretch 2 of patient 1002 carries a HYNO 999 sub-item, so its copy fails. The patient is
    // reported, and the run still reaches the end message.
    stay(Stay(2, 1002, "2024-05-20 10:00"));
    eval(3, 2, 0, 1, "2024-07-09 10:00", "A01=1");
    sub(3, 0, 0, 999, 0, 1);
    TFrmMainSelect *f = open(1, D);
    UiScript ui;
    ui.onModal = confirmBulkDialog;
    f->bbtnCopyClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("更新します。よろしいですか？"), QStringLiteral("評価内訳の登録に失敗しました。"),
                                       QStringLiteral("患者番号：1002は更新に失敗しました。再処理が必要です。"),
                                       QStringLiteral("一括更新終了しました。")}));
    EXPECT_EQ(copied(1), QStringLiteral("0|0|2|0|23:59:00|1|5|-|-"));
    EXPECT_EQ(copied(2), QString());
}

TEST_F(BulkScreenTest, SheetsPrintThroughThePreview)
{
    TFrmMainSelect *f = open(1, D);
    UiScript ui;
    int days = 3;
    // The sheet dialog loads its options, takes 3 days and executes.
    ui.onModal = [&](QDialog *d) {
        auto *s = qobject_cast<TFrmSelHyo *>(d);
        if (!s)
            return int(QDialog::Rejected);
        s->LoadSheetOptions();
        s->nedtDay->setValue(days);
        s->bbtnExecClick();
        return s->result();
    };
    f->bbtnPrintClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("印刷します。\r\nよろしいですか？")});
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("評価票印刷"));
    // The preview text includes 2024-07-12, two days after D.
    EXPECT_TRUE(ui.previews[0]->allTexts().contains(QStringLiteral("2024年 7月 12日")));

    // A stay excluded from aggregation has no sheet.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"JOGAI\" = 1"));
    // Recorded messages and previews are cleared before the second press.
    ui.clear();
    f->bbtnPrintClick();
    // With every stay excluded (JOGAI 1) there is no sheet and no preview.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("印刷対象患者はいませんでした。")});
    EXPECT_TRUE(ui.previews.isEmpty());
}

TEST_F(BulkScreenTest, DialogKeepsItsSettings)
{
    {
        // SetUp removed the settings file, so this first dialog starts with cbTai unchecked.
        TFrmSetHyo d;
        d.FintBYOCD = 1;
        d.FdtmNDTE = D.startOfDay();
        ASSERT_TRUE(d.LoadBulkOptions());
        EXPECT_FALSE(d.cbTai->isChecked());
        d.rbSel->setChecked(true);
        d.rbZen->setChecked(true);
        d.cbTai->setChecked(true);
        d.bbtnExecClick();
        EXPECT_EQ(d.FintSHOCD, 5);
        EXPECT_FALSE(d.FblnALL);
        EXPECT_TRUE(d.FblnZEN);
        EXPECT_TRUE(d.FblnTAI);
    }
    // A new dialog loads the choices saved by the first one.
    TFrmSetHyo d;
    d.FintBYOCD = 1;
    d.FdtmNDTE = D.startOfDay();
    ASSERT_TRUE(d.LoadBulkOptions());
    EXPECT_TRUE(d.rbSel->isChecked());
    EXPECT_TRUE(d.rbZen->isChecked());
    EXPECT_TRUE(d.cbTai->isChecked());
}

}  // namespace
}  // namespace bulk

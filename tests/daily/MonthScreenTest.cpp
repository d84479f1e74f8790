// The monthly grid driven headless: start, settings, filter, the actions on
// a day cell and the day list's write-back.

#include "DailyFixture.h"
#include "DayCodeU.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelect2U.h"
#include "FrmMainSelectU.h"
#include "FrmSelInpU.h"
#include "IniFile.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace daily {
namespace {

// Screen tests over stretches 1, 2, 3 and 5. There is no excluded stretch, and long-term care is
// hidden by default, so June lists three rows.
class MonthScreenTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        EnsureAppFolder();
        // Without a settings file the screen starts from its defaults; TearDown removes the file
        // again.
        QFile::remove(IniFileName());
        organisation();
        for (int id : {1, 2, 5})
            patient(id, QStringLiteral("かな%1").arg(id), QStringLiteral("患者%1").arg(id), 0, QStringLiteral("1950-01-01"));
        stretch(Stretch(1, 1, "2024-05-20 10:00").ends("2024-06-10 11:00", 1));
        stretch(Stretch(2, 2, "2024-06-03 10:00").ends("2024-06-15 14:00", 2));
        stretch(Stretch(3, 2, "2024-06-15 14:00").chain(2).at(2, 201, 2));
        stretch(Stretch(5, 5, "2024-01-01 10:00").kind(5));
        evaluation(1, 0, "2024-06-02 23:59", 1);
        evaluation(1, 0, "2024-06-07 00:00", 0, 1);
    }
    void TearDown() override
    {
        // The screen may already have been deleted by a close, so only a still-set pointer is
        // deleted.
        if (FrmMainSelect2)
            delete FrmMainSelect2.data();
        QFile::remove(IniFileName());
        DailyTest::TearDown();
    }

    TFrmMainSelect2 *open()
    {
        // The global is set before show so that the screen is reachable while it starts.
        auto *f = new TFrmMainSelect2;
        FrmMainSelect2 = f;
        f->setWindowState(Qt::WindowNoState);
        f->resize(1100, 560);
        f->show();
        // The start runs after the first paint.
        EXPECT_TRUE(QTest::qWaitFor([f] { return f->started(); }, 5000));
        return f;
    }
    TFrmMainSelect2 *openJune()
    {
        TFrmMainSelect2 *f = open();
        f->pdeYM->setDate(QDate(2024, 6, 1));
        f->bbtnRefreshClick();
        return f;
    }
    void closeScreen(TFrmMainSelect2 *f)
    {
        f->close();
        // Flushing DeferredDelete runs anything scheduled by the close before the test checks the
        // settings file and T_HYOUKA.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int rowOf(TFrmMainSelect2 *f, int NTKNO)
    {
        for (int i = 0; i < f->list().recordCount(); ++i)
            if (f->list().value(i, QStringLiteral("NTKNO")).toInt() == NTKNO)
                return i;
        // -1 marks a stretch not listed, which cell() asserts against.
        return -1;
    }
    // Focus on the cell of stretch NTKNO, day `day`.
    void cell(TFrmMainSelect2 *f, int NTKNO, int day)
    {
        const int r = rowOf(f, NTKNO);
        ASSERT_GE(r, 0) << NTKNO;
        // Seven fixed columns come before the days, so day d is column 7+d, and Fcol must then
        // equal the day.
        f->selectCell(r, 7 + day);
        ASSERT_EQ(f->Fcol, day);
    }
    QString text(TFrmMainSelect2 *f, int NTKNO, int day)
    {
        return f->list().value(rowOf(f, NTKNO), QStringLiteral("D%1N").arg(day)).toString();
    }
    int stored(int NTKNO, int day)
    {
        // count() is used to read the single integer cell.
        return count(QStringLiteral("SELECT \"D%1\" FROM \"T_HYOUKA\" WHERE \"NTKNO\" = %2").arg(day).arg(NTKNO));
    }

    // Records message boxes, and its onModal callback answers dialogs instead of showing them.
    UiScript ui;
};

TEST_F(MonthScreenTest, StartsOnTheServersMonthAndShowsAMonthOfThirtyDays)
{
    TFrmMainSelect2 *f = open();
    // The month comes from the server clock, so the local clock does not matter.
    const QDate today = QDate::fromString(scalar(QStringLiteral("SELECT TO_CHAR(NOW(), 'YYYY-MM-DD')")), Qt::ISODate);
    EXPECT_EQ(f->pdeYM->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(f->Fdtm, f->pdeYM->date());
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn14")));
    // No settings file: every department and ward, long-term care hidden.
    EXPECT_EQ(f->cmbKa->currentIndex(), 0);
    EXPECT_EQ(f->cmbByo->currentIndex(), 0);
    EXPECT_FALSE(f->cbJogai->isChecked());
    // Checked means long-term care is hidden.
    EXPECT_TRUE(f->cbRyo->isChecked());
    EXPECT_TRUE(f->miMojiM->isChecked());
    EXPECT_TRUE(ui.messages.isEmpty());

    f->pdeYM->setDate(QDate(2024, 6, 1));
    f->bbtnRefreshClick();
    EXPECT_EQ(f->list().recordCount(), 3);
    // The count label shows the number of listed rows.
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("3"));
    EXPECT_FALSE(f->dbgMei->isColumnHidden(7 + 30));
    // June hides day 31, yet its header stays labelled.
    EXPECT_TRUE(f->dbgMei->isColumnHidden(7 + 31));
    EXPECT_EQ(f->dbgMei->model()->headerData(7 + 31, Qt::Horizontal).toString(), QStringLiteral("31日"));
    EXPECT_EQ(text(f, 1, 2), QStringLiteral("○"));
    // Backgrounds follow MonthCellColour: code 1 on day 2 and code 0 on day 11.
    EXPECT_EQ(f->dbgMei->model()->index(rowOf(f, 1), 7 + 2).data(Qt::BackgroundRole).value<QColor>(),
              QColor(191, 223, 255));
    EXPECT_EQ(f->dbgMei->model()->index(rowOf(f, 1), 7 + 11).data(Qt::BackgroundRole).value<QColor>(),
              QColor(128, 128, 128));
    EXPECT_TRUE(f->bbtnSelInp->isEnabled());
    f->btnMAftClick();  // July: 31 days
    EXPECT_FALSE(f->dbgMei->isColumnHidden(7 + 31));
    // The click refills at once, adding stretch 5 to July's open stretch 3.
    f->cbRyo->click();  // long-term care shown again
    EXPECT_EQ(f->list().recordCount(), 2);  // July: the open stretches 3 and 5
    EXPECT_GE(rowOf(f, 5), 0);
}

TEST_F(MonthScreenTest, SettingsAreWrittenAtCloseWithRyoInvertedAndReadOnNextOpen)
{
    TFrmMainSelect2 *f = openJune();
    f->cbJogai->setChecked(true);
    f->cbRyo->setChecked(false);
    f->cmbByo->setCurrentIndex(f->cmbByo->findData(2));
    f->SetFontSize(true);
    closeScreen(f);
    int v = -1;
    ASSERT_TRUE(ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("RYO"), v));
    // RYO is stored inverted: unchecked is written as 1.
    EXPECT_EQ(v, 1);  // unchecked is stored as 1
    ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("JOGAI"), v);
    EXPECT_EQ(v, 1);
    ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("BYO"), v);
    EXPECT_EQ(v, 2);
    ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("KA"), v);
    EXPECT_EQ(v, 0);
    ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("MOJI"), v);
    EXPECT_EQ(v, 1);
    // Closing drops T_HYOUKA.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'T_HYOUKA'")), 0);

    f = open();
    EXPECT_TRUE(f->cbJogai->isChecked());
    EXPECT_FALSE(f->cbRyo->isChecked());
    EXPECT_EQ(f->cmbByo->currentData().toInt(), 2);
    EXPECT_TRUE(f->largeFont());
    f->cbRyo->setChecked(true);
    closeScreen(f);
    ReadIniInt(QStringLiteral("MAINSELECT2"), QStringLiteral("RYO"), v);
    // Checked is written back as 0.
    EXPECT_EQ(v, 0);
}

TEST_F(MonthScreenTest, FilterNarrowsWithoutReadingAndAnEmptyResultEmptiesTheCount)
{
    TFrmMainSelect2 *f = openJune();
    // A ward change narrows the rows already read, without a refill; only stretch 3 is on ward 2.
    f->cmbByo->setCurrentIndex(f->cmbByo->findData(2));
    EXPECT_EQ(f->list().recordCount(), 1);
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("1"));
    f->cmbByo->setCurrentIndex(0);
    f->nedtID->setValue(2);
    EXPECT_EQ(f->list().recordCount(), 2);
    f->nedtID->setValue(9);
    EXPECT_EQ(f->list().recordCount(), 0);
    // An empty result leaves the count label empty rather than "0" and disables the day-list
    // button.
    EXPECT_EQ(f->lblKENSU->text(), QString());
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());
    // Even a direct call does nothing on an empty list.
    f->bbtnSelInpClick();  // nothing to act on
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MonthScreenTest, DaysOutsideTheStayOrTheStretchAreRefused)
{
    TFrmMainSelect2 *f = openJune();
    int modals = 0;
    // Counts dialogs to show that no refused day opens one.
    ui.onModal = [&](QDialog *) { ++modals; return 0; };
    struct Case {
        int NTKNO, day;
        const char *message;
    } cases[] = {
        {1, 11, "入院期間外です。"},
        {2, 1, "入院期間外です。"},
        {2, 20, "別の病棟（室）・診療科にいる期間です。"},
        {3, 14, "別の病棟（室）・診療科にいる期間です。"},
    };
    for (const Case &c : cases) {
        // Each action checks the day first and gives exactly one Information message under the
        // screen caption.
        for (auto action : {&TFrmMainSelect2::bbtnSelInpClick, &TFrmMainSelect2::actGaiExecute,
                            &TFrmMainSelect2::actInpHyoExecute}) {
            ui.messages.clear();
            cell(f, c.NTKNO, c.day);
            (f->*action)();
            ASSERT_EQ(ui.messages.size(), 1) << c.NTKNO << "/" << c.day;
            EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Information);
            EXPECT_EQ(ui.messages[0].caption, QStringLiteral("評価入力月別選択"));
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(modals, 0);
    // A fixed column is no day: nothing happens.
    ui.messages.clear();
    // Column 3 is fixed, so Fcol is 0 and the actions stay silent.
    f->selectCell(0, 3);
    EXPECT_EQ(f->Fcol, 0);
    f->bbtnSelInpClick();
    f->actGaiExecute();
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MonthScreenTest, AClosedDayOpensTheDayListButRefusesInputAndOuting)
{
    // With DTM1 at 9 June, day 3 lies on or before that date.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2024-06-09' WHERE \"CODE\" = 10"));
    TFrmMainSelect2 *f = openJune();
    int NTKNO = 0;
    bool fromGrid = false;
    QDate day;
    // Captures what the day list is given instead of showing it.
    ui.onModal = [&](QDialog *d) {
        auto *s = qobject_cast<TFrmSelInp *>(d);
        if (s) {
            NTKNO = s->FintNTKNO;
            fromGrid = s->FblnTMP;
            day = s->FdtmNDTE.date();
        }
        return 0;
    };
    cell(f, 1, 3);
    f->bbtnSelInpClick();
    EXPECT_EQ(NTKNO, 1);
    // FblnTMP is set when the day list is opened from this grid, and the dialog is given the
    // cell's date.
    EXPECT_TRUE(fromGrid);
    EXPECT_EQ(day, QDate(2024, 6, 3));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Outing and input are both refused with a warning on that day.
    for (auto action : {&TFrmMainSelect2::actGaiExecute, &TFrmMainSelect2::actInpHyoExecute}) {
        ui.messages.clear();
        (f->*action)();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("確定日以前の情報は更新できません。"));
    }
    // The count stays at one, so no outing row was added.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1")), 1);
}

TEST_F(MonthScreenTest, OutingOnATransferDayRewritesBothRowsAndCancelBringsThemBack)
{
    TFrmMainSelect2 *f = openJune();
    cell(f, 2, 15);
    // On an open day the menu offers outing and input and hides the cancel.
    EXPECT_TRUE(f->actGai->isVisible());
    EXPECT_FALSE(f->actGaiCancel->isVisible());
    EXPECT_TRUE(f->actInpHyo->isVisible());
    f->actGaiExecute();  // every question answered Yes
    EXPECT_EQ(text(f, 2, 15), QStringLiteral("外泊"));
    // The transfer day belongs to both stretches, so both rows change in the grid and in T_HYOUKA.
    EXPECT_EQ(text(f, 3, 15), QStringLiteral("外泊"));
    EXPECT_EQ(stored(2, 15), dcOuting);
    EXPECT_EQ(stored(3, 15), dcOuting);
    // The view stays on the same cell.
    EXPECT_EQ(f->dbgMei->currentRecNo(), rowOf(f, 2));
    EXPECT_EQ(f->Fcol, 15);
    // After an outing the menu offers only its cancel.
    EXPECT_FALSE(f->actGai->isVisible());
    EXPECT_TRUE(f->actGaiCancel->isVisible());
    EXPECT_FALSE(f->actInpHyo->isVisible());

    f->actGaiCancelExecute();
    // The cancel brings both rows back to 未.
    EXPECT_EQ(text(f, 2, 15), QStringLiteral("未"));
    EXPECT_EQ(text(f, 3, 15), QStringLiteral("未"));
}

TEST_F(MonthScreenTest, CellMenuOffersNoInputOnLongTermCareRows)
{
    TFrmMainSelect2 *f = openJune();
    f->cbRyo->click();
    cell(f, 5, 4);
    EXPECT_TRUE(f->actGai->isVisible());
    // A long-term row offers an outing but no input.
    EXPECT_FALSE(f->actInpHyo->isVisible());
    f->selectCell(rowOf(f, 5), 2);
    // A fixed column offers nothing.
    EXPECT_FALSE(f->actGai->isVisible());
    EXPECT_FALSE(f->actGaiCancel->isVisible());
    EXPECT_FALSE(f->actInpHyo->isVisible());
}

TEST_F(MonthScreenTest, ADayChangedInTheDayListShowsTheCodeOfANewFill)
{
    TFrmMainSelect2 *f = openJune();
    cell(f, 3, 20);
    ui.onModal = [&](QDialog *d) {
        auto *s = qobject_cast<TFrmSelInp *>(d);
        if (!s)
            return 0;
        // FormShow loads the day list before its outing button is pressed.
        s->FormShow();
        s->bbtnGaiClick();  // registers the outing and writes the cell back
        return 0;
    };
    f->bbtnSelInpClick();
    // The grid shows the outing without a refill and keeps the cursor on the same cell.
    EXPECT_EQ(text(f, 3, 20), QStringLiteral("外泊"));
    EXPECT_EQ(f->dbgMei->currentRecNo(), rowOf(f, 3));
    EXPECT_EQ(f->Fcol, 20);
    const QString before = text(f, 3, 20);
    f->FillMonthTable();
    // A full refill gives the same text and stored code, so the write-back matches the fill.
    EXPECT_EQ(text(f, 3, 20), before);
    EXPECT_EQ(stored(3, 20), dcOuting);
}

TEST_F(MonthScreenTest, ATransactionBegunElsewhereSurvivesAFill)
{
    TFrmMainSelect2 *f = openJune();
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM2\" = 55 WHERE \"CODE\" = 10"));
    // Both fills run inside the caller's transaction; no message appears and the transaction stays
    // open.
    f->bbtnRefreshClick();
    f->btnMBefClick();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    // The rollback undoes NUM2, so the fills committed nothing.
    EXPECT_NE(scalar(QStringLiteral("SELECT COALESCE(\"NUM2\", 0) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10")),
              QStringLiteral("55"));
}

TEST_F(MonthScreenTest, TitleClicksSortByTheRuleOfTheLists)
{
    TFrmMainSelect2 *f = openJune();
    // The list is already in stretch-number order, so the first click only records ascending
    // order.
    f->dbgMei->titleClick(0);  // № ascending: nothing sorted yet
    EXPECT_EQ(f->FOldField, QStringLiteral("NTKNO"));
    EXPECT_TRUE(f->FSortAsc);
    // A second click on the same column turns to descending, putting stretch 3 first.
    f->dbgMei->titleClick(0);
    EXPECT_FALSE(f->FSortAsc);
    EXPECT_EQ(f->list().value(0, QStringLiteral("NTKNO")).toInt(), 3);
    // Another column starts descending, so patient 2 comes first.
    f->dbgMei->titleClick(4);  // another column: descending
    EXPECT_EQ(f->FOldField, QStringLiteral("ID"));
    EXPECT_FALSE(f->FSortAsc);
    EXPECT_EQ(f->list().value(0, QStringLiteral("ID")).toInt(), 2);
    // A re-read keeps the order.
    f->bbtnRefreshClick();
    // The re-read keeps descending ID, so patient 1 is last.
    EXPECT_EQ(f->list().value(f->list().recordCount() - 1, QStringLiteral("ID")).toInt(), 1);
}

TEST_F(MonthScreenTest, FebruaryHidesItsMissingDaysAndARepairRunsFirstWhenCustomised)
{
    TFrmMainSelect2 *f = openJune();
    int repairs = 0;
    MainSelectLinks().RepairAdmissionChains = [&repairs] { ++repairs; };
    // The repair hook runs only with gintCustKbn 1. Both are reset before any assertion so that
    // later tests are unaffected.
    gintCustKbn = 1;
    f->pdeYM->setDate(QDate(2025, 2, 1));
    f->bbtnRefreshClick();
    gintCustKbn = 0;
    MainSelectLinks().RepairAdmissionChains = nullptr;
    EXPECT_EQ(repairs, 1);
    EXPECT_FALSE(f->dbgMei->isColumnHidden(7 + 28));
    for (int d : {29, 30, 31})
        EXPECT_TRUE(f->dbgMei->isColumnHidden(7 + d)) << d;
    // Stretches 1 and 2 have ended, and stretch 5 is hidden.
    ASSERT_EQ(f->list().recordCount(), 1);  // stretch 3, still open
    EXPECT_EQ(stored(3, 28), dcNone);
    // Day 28 is stored as dcNone and day 29, which February 2025 lacks, as dcOutsideStay.
    EXPECT_EQ(stored(3, 29), dcOutsideStay);
    f->pdeYM->setDate(QDate(2024, 2, 1));
    f->bbtnRefreshClick();
    EXPECT_FALSE(f->dbgMei->isColumnHidden(7 + 29));
    EXPECT_TRUE(f->dbgMei->isColumnHidden(7 + 30));
}

TEST_F(MonthScreenTest, AFailedWriteKeepsTheGridAndTheTable)
{
    TFrmMainSelect2 *f = openJune();
    exec(QStringLiteral("ALTER TABLE \"T_HYOUKA\" ADD CONSTRAINT \"NO3\" CHECK (\"D20\" <> 3) NOT VALID"));
    // In July the open stretch 3 would need code 3 on the 20th, which the new check refuses.
    f->btnMAftClick();  // July would write a 3 on the 20th
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("評価入力月別選択"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("期間データ書込に失敗しました。"));
    // After the failure the progress label is hidden, the grid keeps June's rows and T_HYOUKA
    // keeps June's three rows.
    EXPECT_FALSE(f->lblProgress->isVisible());
    EXPECT_EQ(f->list().recordCount(), 3);  // June's rows
    EXPECT_EQ(text(f, 1, 2), QStringLiteral("○"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 3);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(MonthScreenTest, AFailedStartNamesItsStageAndKeepsTheScreen)
{
    // With M_KA renamed, the start fails and reports its stage in a plain message, yet the screen
    // stays open.
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_KA\" RENAME TO \"M_KA_GONE\""));
    TFrmMainSelect2 *f = open();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Plain);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Step-3 Error"));
    EXPECT_TRUE(f->isVisible());
}

TEST(YearMonthEdit, ReadsEraAndWesternMonths)
{
    struct Case {
        const char *text;
        QDate month;
    } cases[] = {
        {"令和6年10月", QDate(2024, 10, 1)}, {"R6.1", QDate(2024, 1, 1)},      {"2024/10", QDate(2024, 10, 1)},
        {"202402", QDate(2024, 2, 1)},       {"平成31年4月", QDate(2019, 4, 1)}, {"2024/10/15", QDate(2024, 10, 1)},
        {"令和元年5月", QDate(2019, 5, 1)},  {"13月", QDate()},                  {"", QDate()},
    };
    // Era and western forms are both read. 元年 is year 1, a day part is dropped, and 13月 or empty
    // text gives a null date.
    for (const Case &c : cases)
        EXPECT_EQ(TplYearMonthEdit::parseMonth(QString::fromUtf8(c.text)), c.month) << c.text;
    TplYearMonthEdit e;
    e.setDate(QDate(2024, 10, 15));
    // setDate snaps to the first of the month, and the text shows the era with a two-digit year.
    EXPECT_EQ(e.date(), QDate(2024, 10, 1));
    EXPECT_EQ(e.text(), QStringLiteral("令和06年10月"));
    e.setText(QStringLiteral("nonsense"));
    // Unreadable text fails to commit; the text stays as typed and the date is unchanged.
    EXPECT_FALSE(e.commitText());
    EXPECT_EQ(e.text(), QStringLiteral("nonsense"));
    EXPECT_EQ(e.date(), QDate(2024, 10, 1));
}

}  // namespace
}  // namespace daily

// Nursing-summary menu and lists on screen: the menu's screens, one
// patient's stays, the conditional list's filters, colours, sort and the
// hand-over of a line to the entry screen, the print and the stay history.

#include "SummaryListFixture.h"

#include "FrmDispInfoU.h"
#include "FrmMainMenuU.h"
#include "FrmMntSummCtrlU.h"
#include "FrmOptMenu2U.h"
#include "FrmReportDlgU.h"
#include "FrmSelSumm2U.h"
#include "FrmSelSummU.h"
#include "FrmSrcKanjaU.h"
#include "SummListKitU.h"
#include "IniFile.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace summarytest {
namespace {

// Fixture of the screen tests. It replaces the entry and print links with fakes that only record
// the stay they are given, so a test sees what each screen hands over without opening the real
// entry or print screens.
class SummaryListScreen : public SummaryListTest {
protected:
    void SetUp() override
    {
        SummaryListTest::SetUp();
        // Entry and print as the program links them are replaced by fakes
        // (and given back afterwards: other tests use the real ones).
        linked = SummaryLinks();
        // The fake entry records the stay, then returns entryResult's answer. With no entryResult
        // set it returns false, which the lists take as a cancelled entry and so do not read
        // again.
        SummaryLinks().InpSumm = [this](QWidget *, int ntkno) {
            entered << ntkno;
            return entryResult ? entryResult(ntkno) : false;
        };
        SummaryLinks().PrintSumm = [this](QWidget *, int ntkno) { printed << ntkno; };
        // Each test starts with no settings file, so the conditional list has no stored ward; the
        // ward-picker test writes the file per case.
        QFile::remove(IniFileName());
    }
    void TearDown() override
    {
        // The links saved in SetUp come back before the base tear-down, so the fakes, which
        // capture this, are never called after the fixture is gone.
        SummaryLinks() = linked;
        SummaryListTest::TearDown();
    }
    TSummaryLinks linked;
    // Shows the form and lets the queued events run, so the form's first reading of its list has
    // finished before the test looks at it.
    template <class TForm>
    std::unique_ptr<TForm> open()
    {
        auto f = std::make_unique<TForm>();
        f->show();
        settle();
        return f;
    }
    // NTKNO of the grid's current line, or 0 when no line is current (currentRecNo below zero, as
    // after reading an empty list).
    static int current(const TDBGridEx *g) { return g->currentRecNo() < 0 ? 0 : g->gridModel()->dataset().value(g->currentRecNo(), QStringLiteral("NTKNO")).toInt(); }
    static QString cell(const TDBGridEx *g, int row, const char *field)
    {
        return g->gridModel()->dataset().value(row, QString::fromLatin1(field)).toString();
    }
    // Name of the colour the grid model gives the first cell of a line, e.g. "#ffffb3". The
    // background carries the summary state; the foreground marks the current line.
    static QString background(const TDBGridEx *g, int row)
    {
        return g->model()->data(g->model()->index(row, 0), Qt::BackgroundRole).value<QColor>().name();
    }
    static QString foreground(const TDBGridEx *g, int row)
    {
        return g->model()->data(g->model()->index(row, 0), Qt::ForegroundRole).value<QColor>().name();
    }
    // NTKNO of every line in the order the grid holds them, so it also sees a sort made by a title
    // click.
    static QList<int> lines(const TDBGridEx *g)
    {
        QList<int> out;
        for (int r = 0; r < g->gridModel()->dataset().recordCount(); ++r)
            out << g->gridModel()->dataset().value(r, QStringLiteral("NTKNO")).toInt();
        return out;
    }
    // Stores ward byo under MAINSELECT/BYO, creating the app folder first. An ASSERT here leaves
    // only this helper, not the calling test.
    void writeSettings(int byo)
    {
        ASSERT_TRUE(EnsureAppFolder());
        ASSERT_TRUE(WriteIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("BYO"), byo));
    }
    LinksScope links;
    QList<int> entered, printed;
    std::function<bool(int)> entryResult;
};

// Each of the three menu buttons opens exactly one modal screen. onModal rejects every dialog so
// none blocks, and it records each dialog's objectName to compare with the screen expected.
TEST_F(SummaryListScreen, MenuOpensItsThreeScreens)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtnOpt2")));
    QStringList opened;
    ui.onModal = [&](QDialog *d) {
        opened << d->objectName();
        return int(QDialog::Rejected);
    };
    // The main menu offers the option only while it is switched on.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 2000"));
    TFrmOptMenu2 menu;
    menu.show();
    settle();
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("看護要約"));
    struct Case {
        QPushButton *button;
        QString caption, hint, screen;
    };
    // Per button: caption, tooltip and the objectName of the one dialog its click must open.
    const QList<Case> cases{
        {menu.bbtnO1, QStringLiteral("看護要約入出力"), QStringLiteral("患者指定看護要約入出力を行います。"), QStringLiteral("FrmSelSumm")},
        {menu.bbtnO2, QStringLiteral("看護要約入出力一覧"), QStringLiteral("条件指定一覧看護要約入出力を行います。"), QStringLiteral("FrmSelSumm2")},
        {menu.bbtnO3, QStringLiteral("看護要約印刷制御"), QStringLiteral("看護要約印刷制御を行います。"), QStringLiteral("FrmMntSummCtrl")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        opened.clear();
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->toolTip(), c.hint);
        ASSERT_TRUE(c.button->isEnabled());
        c.button->click();
        EXPECT_EQ(opened, QStringList{c.screen});
    }
    // No message may appear during any of the three clicks.
    EXPECT_TRUE(ui.messages.isEmpty());
}

// With no patient given, entry stays enabled but warns instead of calling the entry link, and
// print is disabled.
TEST_F(SummaryListScreen, FreshPatientScreenIsEmptyAndWarnsOnEntry)
{
    auto f = open<TFrmSelSumm>();
    EXPECT_EQ(f->nedtID->value(), 0);
    for (QLabel *l : {f->lblKANA, f->lblNAME, f->lblBIRTH, f->lblSEX, f->lblAGE})
        EXPECT_TRUE(l->text().isEmpty());
    EXPECT_TRUE(f->dbgMei->dataset().isEmpty());
    EXPECT_TRUE(f->bbtnInp->isEnabled());
    EXPECT_FALSE(f->bbtnPrint->isEnabled());
    f->bbtnInp->click();
    EXPECT_TRUE(entered.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("看護要約入力対象となる入院情報が存在しません。"));
    // The print handler is called directly, past the disabled button, to show that it also hands
    // nothing to the print link.
    f->bbtnPrintClick();
    EXPECT_TRUE(printed.isEmpty());
}

// nedtIDExit reads the patient's labels and stays, newest first, and the first line becomes
// current. Stay 2 has no discharge, so its TDTE shows 入院中; stay 1 shows its discharge day.
TEST_F(SummaryListScreen, PatientLookupFillsLabelsAndList)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"), 1, QStringLiteral("2024-04-10 10:00"));
    admit(2, 100, QStringLiteral("2024-06-01 10:00"));
    summary(1, 1, 1, 1);
    auto f = open<TFrmSelSumm>();
    f->nedtID->setValue(100);
    f->nedtIDExit();
    EXPECT_EQ(f->lblKANA->text(), QStringLiteral("やまだ"));
    EXPECT_EQ(f->lblNAME->text(), QStringLiteral("山田"));
    EXPECT_EQ(f->lblSEX->text(), QStringLiteral("男性"));
    EXPECT_EQ(f->lblBIRTH->text(), QStringLiteral("昭和 25年(1950) 1月1日"));
    EXPECT_FALSE(f->lblAGE->text().isEmpty());
    ASSERT_EQ(lines(f->dbgMei), (QList<int>{2, 1}));
    EXPECT_EQ(cell(f->dbgMei, 0, "TDTE"), QStringLiteral("入院中"));
    EXPECT_EQ(cell(f->dbgMei, 1, "TDTE"), QStringLiteral("2024/04/10"));
    EXPECT_EQ(current(f->dbgMei), 2);

    // An unknown ID clears the labels and the list without any message.
    f->nedtID->setValue(999);
    f->nedtIDExit();
    for (QLabel *l : {f->lblKANA, f->lblNAME, f->lblBIRTH, f->lblSEX, f->lblAGE})
        EXPECT_TRUE(l->text().isEmpty());
    EXPECT_TRUE(f->dbgMei->dataset().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Stays with no summary (1), KFLG 0 (2), KFLG 1 (3) and KFLG 7 (4) get the same colour and print
// state in both lists. Print is enabled once a summary row exists, and a click then hands the stay
// to the print link once per screen.
TEST_F(SummaryListScreen, PrintFollowsTheLinesState)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"));
    admit(2, 100, QStringLiteral("2024-04-02 10:00"));
    admit(3, 100, QStringLiteral("2024-04-03 10:00"));
    admit(4, 100, QStringLiteral("2024-04-04 10:00"));
    summary(2, 1, 1, 0);
    summary(3, 1, 1, 1);
    summary(4, 1, 1, 7);
    auto one = open<TFrmSelSumm>();
    one->nedtID->setValue(100);
    one->nedtIDExit();
    auto all = open<TFrmSelSumm2>();
    struct Case {
        int ntkno;
        bool print;
        QString colour;
    };
    // Background per case: white with no row or with KFLG 7, yellow for KFLG 0, blue for KFLG 1.
    const QList<Case> cases{{1, false, QStringLiteral("#ffffff")},
                            {2, true, QStringLiteral("#ffffb3")},
                            {3, true, QStringLiteral("#bfdfff")},
                            {4, true, QStringLiteral("#ffffff")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ntkno);
        printed.clear();
        for (TDBGridEx *g : {one->dbgMei, all->dbgMei}) {
            // SelectStay makes the stay's line current. The current line's text is blue and
            // another line's text is black; row 1 is checked when the current line is row 0, row 0
            // otherwise.
            ASSERT_TRUE(summlist::SelectStay(g, c.ntkno));
            EXPECT_EQ(background(g, g->currentRecNo()), c.colour);
            EXPECT_EQ(foreground(g, g->currentRecNo()), QStringLiteral("#0000ff"));
            EXPECT_EQ(foreground(g, g->currentRecNo() == 0 ? 1 : 0), QStringLiteral("#000000"));
        }
        EXPECT_EQ(one->bbtnPrint->isEnabled(), c.print);
        EXPECT_EQ(all->bbtnPrint->isEnabled(), c.print);
        one->bbtnPrintClick();
        all->bbtnPrintClick();
        // Two entries (one per screen) when printing is allowed, none otherwise.
        EXPECT_EQ(printed, c.print ? (QList<int>{c.ntkno, c.ntkno}) : QList<int>());
    }
}

// With default-constructed links, entry and print are disabled on both screens while the detail
// button stays enabled. Calling the entry handlers directly then shows no message and does nothing
// visible.
TEST_F(SummaryListScreen, ActionsWithoutTheirScreenStayDisabled)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"));
    summary(1, 1, 1, 0);
    SummaryLinks() = TSummaryLinks();
    auto one = open<TFrmSelSumm>();
    one->nedtID->setValue(100);
    one->nedtIDExit();
    auto all = open<TFrmSelSumm2>();
    ASSERT_EQ(current(one->dbgMei), 1);
    ASSERT_EQ(current(all->dbgMei), 1);
    EXPECT_FALSE(one->bbtnInp->isEnabled());
    EXPECT_FALSE(one->bbtnPrint->isEnabled());
    EXPECT_FALSE(all->bbtnSelInp->isEnabled());
    EXPECT_FALSE(all->bbtnPrint->isEnabled());
    EXPECT_TRUE(all->bbtnShosai->isEnabled());
    one->bbtnInpClick();
    all->actSelInpExecute();
    EXPECT_TRUE(ui.messages.isEmpty());
}

// After an entry that returns true, the list is read again and the same stay is current again. The
// entry wrote a KFLG 0 row, so the line now shows 作成中 in yellow and print becomes enabled.
TEST_F(SummaryListScreen, LineIsSelectedAgainAfterTheEntryEndsWithOk)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"));
    admit(2, 100, QStringLiteral("2024-04-02 10:00"));
    admit(3, 100, QStringLiteral("2024-04-03 10:00"));
    // The entry saves a summary in progress for its stay.
    entryResult = [this](int ntkno) {
        summary(ntkno, 1, 1, 0);
        return true;
    };
    struct Case {
        const char *name;
        bool patientScreen;
    };
    // Both screens go through the same steps: the form is held as a QDialog, and grid, print and
    // enter point into it.
    for (const Case &c : {Case{"one patient's stays", true}, Case{"conditional list", false}}) {
        SCOPED_TRACE(c.name);
        // Summaries are cleared so each case starts with stay 2 unwritten and print disabled.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        entered.clear();
        std::unique_ptr<QDialog> form;
        TDBGridEx *grid = nullptr;
        QPushButton *print = nullptr;
        std::function<void()> enter;
        if (c.patientScreen) {
            auto f = open<TFrmSelSumm>();
            f->nedtID->setValue(100);
            f->nedtIDExit();
            grid = f->dbgMei;
            print = f->bbtnPrint;
            enter = [p = f.get()] { p->bbtnInpClick(); };
            form = std::move(f);
        } else {
            auto f = open<TFrmSelSumm2>();
            grid = f->dbgMei;
            print = f->bbtnPrint;
            enter = [p = f.get()] { p->actSelInpExecute(); };
            form = std::move(f);
        }
        ASSERT_TRUE(summlist::SelectStay(grid, 2));
        EXPECT_FALSE(print->isEnabled());
        enter();
        EXPECT_EQ(entered, QList<int>{2});
        EXPECT_EQ(current(grid), 2);
        // Lines are newest first (3, 2, 1), so stay 2 is row 1.
        EXPECT_EQ(grid->currentRecNo(), 1);
        EXPECT_EQ(cell(grid, 1, "JOTAI"), QStringLiteral("作成中"));
        EXPECT_EQ(background(grid, 1), QStringLiteral("#ffffb3"));
        EXPECT_TRUE(print->isEnabled());
    }
    // Cancelled: the list is not read again.
    auto f = open<TFrmSelSumm2>();
    // The row the last case wrote is deleted after this form read it. An entry returning false
    // leaves the earlier reading in place, so the line still shows 作成中.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
    entryResult = [](int) { return false; };
    ASSERT_TRUE(summlist::SelectStay(f->dbgMei, 2));
    f->bbtnSelInp->click();
    EXPECT_EQ(current(f->dbgMei), 2);
    EXPECT_EQ(cell(f->dbgMei, f->dbgMei->currentRecNo(), "JOTAI"), QStringLiteral("作成中"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The picker lists 全て and the wards without DSPKBN 1, so hidden ward 3 is left out. A stored ward
// missing from the picker shows 全て and filters nothing; with no file nothing is chosen and nothing
// is filtered either.
TEST_F(SummaryListScreen, WardPickerFollowsTheSettingsFile)
{
    testsupport::insertWard(conn(), 3, QStringLiteral("隠し病棟"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"DSPKBN\" = 1 WHERE \"BYOCD\" = 3"));
    admit(1, 100, QStringLiteral("2024-04-01 10:00"), 1);
    admit(2, 100, QStringLiteral("2024-04-02 10:00"), 2);
    admit(3, 100, QStringLiteral("2024-04-03 10:00"), 3);
    struct Case {
        const char *name;
        int stored;  // -1: no settings file
        QString shown;
        QList<int> expected;
    };
    const QList<Case> cases{
        {"no settings file: no ward, nothing filtered", -1, QString(), {3, 2, 1}},
        {"stored 0", 0, QStringLiteral("全て"), {3, 2, 1}},
        {"stored ward 2", 2, QStringLiteral("西病棟"), {2}},
        {"stored hidden ward", 3, QStringLiteral("全て"), {3, 2, 1}},
        {"stored unknown ward", 9, QStringLiteral("全て"), {3, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(IniFileName());
        // With stored at -1 the file stays removed.
        if (c.stored >= 0)
            writeSettings(c.stored);
        auto f = open<TFrmSelSumm2>();
        QStringList items;
        for (int i = 0; i < f->cmbByo->count(); ++i)
            items << f->cmbByo->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("全て"), QStringLiteral("東病棟"), QStringLiteral("西病棟")}));
        EXPECT_EQ(f->cmbByo->currentText(), c.shown);
        EXPECT_EQ(lines(f->dbgMei), c.expected);
        f->close();
        // The screen never writes the settings.
        int v = -5;
        EXPECT_EQ(ReadIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("BYO"), v), c.stored >= 0);
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Defaults: from 1980-01-01 to today's server date, state choice 0. States 1, 2 and 3 keep stays
// with no summary, in progress and completed. The ward comes from the picker and the patient from
// the ID on exit; each change reads the list again.
TEST_F(SummaryListScreen, ConditionalListFiltersOnScreen)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"), 1);
    admit(2, 200, QStringLiteral("2024-04-02 10:00"), 2);
    admit(3, 200, QStringLiteral("2024-04-03 10:00"), 1);
    summary(2, 1, 1, 0);
    summary(3, 1, 1, 1);
    auto f = open<TFrmSelSumm2>();
    EXPECT_EQ(f->dtpFDte->date(), QDate(1980, 1, 1));
    EXPECT_EQ(f->dtpTDte->date(), GetServerNow().date());
    EXPECT_EQ(f->rdgSel->itemIndex(), 0);
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{3, 2, 1}));
    EXPECT_EQ(current(f->dbgMei), 3);

    f->rdgSel->click(1);
    EXPECT_EQ(lines(f->dbgMei), QList<int>{1});
    f->rdgSel->click(2);
    EXPECT_EQ(lines(f->dbgMei), QList<int>{2});
    f->rdgSel->click(3);
    EXPECT_EQ(lines(f->dbgMei), QList<int>{3});
    f->rdgSel->click(0);
    // Ward 1 is chosen by its item data, not by its position in the picker.
    f->cmbByo->setCurrentIndex(f->cmbByo->findData(1));
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{3, 1}));
    f->cmbByo->setCurrentIndex(0);
    f->nedtID->setValue(200);
    f->nedtIDExit();
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{3, 2}));
    f->nedtID->setValue(0);
    f->nedtIDExit();

    // The from date after the to date: an empty list, no message.
    f->dtpFDte->setDate(QDate(2024, 4, 3));
    // With from 2024-04-03 and to 2024-04-02 the list is empty, and all three line actions are
    // disabled.
    f->dtpTDte->setDate(QDate(2024, 4, 2));
    EXPECT_TRUE(f->dbgMei->dataset().isEmpty());
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());
    EXPECT_FALSE(f->bbtnShosai->isEnabled());
    EXPECT_FALSE(f->bbtnPrint->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
    // The day buttons move each end and read again.
    f->btnTAft->click();
    EXPECT_EQ(f->dtpTDte->date(), QDate(2024, 4, 3));
    EXPECT_EQ(lines(f->dbgMei), QList<int>{3});
    f->btnFBef->click();
    f->btnFBef->click();
    EXPECT_EQ(f->dtpFDte->date(), QDate(2024, 4, 1));
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{3, 2, 1}));
    f->btnTBef->click();
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{2, 1}));
    f->btnTToday->click();
    EXPECT_EQ(f->dtpTDte->date(), GetServerNow().date());
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{3, 2, 1}));

    // F5 reads again.
    admit(4, 100, QStringLiteral("2024-04-04 10:00"), 1);
    // Stay 4 was added after the last reading, so it shows only once F5, sent to the form itself,
    // reads the list again.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(f.get(), &f5);
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{4, 3, 2, 1}));
}

// Stays 1, 2 and 3 belong to patients 300, 100 and 200. On column 2 the first click after a sort
// on another column orders the IDs descending (1, 3, 2), and the next click reverses that (2, 3,
// 1).
TEST_F(SummaryListScreen, TitleClickSortsTheRowsRead)
{
    testsupport::insertPatient(conn(), 300, QStringLiteral("さとう"), QStringLiteral("佐藤"));
    admit(1, 300, QStringLiteral("2024-04-01 10:00"));
    admit(2, 100, QStringLiteral("2024-04-02 10:00"));
    admit(3, 200, QStringLiteral("2024-04-03 10:00"));
    auto f = open<TFrmSelSumm2>();
    // Columns: 0 №, 2 患者ID.
    struct Step {
        int column;
        QList<int> expected;
    };
    const QList<Step> steps{
        {0, {1, 2, 3}},  // first sort: ascending
        {0, {3, 2, 1}},  // same column: reversed
        {2, {1, 3, 2}},  // another column after a sort: descending
        {2, {2, 3, 1}},  // reversed
    };
    for (const Step &s : steps) {
        f->dbgMei->titleClick(s.column);
        EXPECT_EQ(lines(f->dbgMei), s.expected);
    }
    // A new reading keeps the sort.
    f->bbtnRequeryClick();
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{2, 3, 1}));
    // An empty list ignores title clicks.
    f->nedtID->setValue(999);
    f->nedtIDExit();
    f->dbgMei->titleClick(0);
    f->nedtID->setValue(0);
    f->nedtIDExit();
    EXPECT_EQ(lines(f->dbgMei), (QList<int>{2, 3, 1}));
}

// Stay 5 ends with kind 2 and stay 6 continues it through chain(5). Only stay 5 is a line, and the
// detail button opens TFrmDispInfo with FintNNTKNO set to that stay.
TEST_F(SummaryListScreen, StayHistoryOfTheLine)
{
    testsupport::insertStay(conn(), Stay(5, 100, QStringLiteral("2024-04-01 10:00")).ends(QStringLiteral("2024-04-02 09:59:59"), 2));
    testsupport::insertStay(conn(), Stay(6, 100, QStringLiteral("2024-04-02 10:00")).chain(5).at(2, 201));
    auto f = open<TFrmSelSumm2>();
    ASSERT_EQ(lines(f->dbgMei), QList<int>{5});
    int nntkno = -1;
    ui.onModal = [&](QDialog *d) {
        if (auto *h = qobject_cast<TFrmDispInfo *>(d))
            nntkno = h->FintNNTKNO;
        return int(QDialog::Rejected);
    };
    f->bbtnShosai->click();
    EXPECT_EQ(nntkno, 5);
}

TEST_F(SummaryListScreen, PatientSearchHandsOverItsChoice)
{
    admit(1, 100, QStringLiteral("2024-04-01 10:00"));
    admit(2, 200, QStringLiteral("2024-04-02 10:00"));
    struct Case {
        const char *name;
        int result;
        int expectedId;
    };
    for (const Case &c : {Case{"chosen", QDialog::Accepted, 200}, Case{"cancelled", QDialog::Rejected, 0}}) {
        SCOPED_TRACE(c.name);
        // The fake search always sets FintID to 200 and returns the case's result. Accepted, both
        // screens take ID 200 and read its stays; rejected, the ID stays 0 and the conditional
        // list keeps every stay.
        ui.onModal = [&c](QDialog *d) {
            if (auto *s = qobject_cast<TFrmSrcKanja *>(d))
                s->FintID = 200;
            return c.result;
        };
        auto one = open<TFrmSelSumm>();
        one->sbSrc->click();
        EXPECT_EQ(one->nedtID->value(), c.expectedId);
        EXPECT_EQ(lines(one->dbgMei), c.expectedId ? QList<int>{2} : QList<int>());
        EXPECT_EQ(one->lblNAME->text(), c.expectedId ? QStringLiteral("鈴木") : QString());
        auto all = open<TFrmSelSumm2>();
        all->sbSrc->click();
        EXPECT_EQ(all->nedtID->value(), c.expectedId);
        EXPECT_EQ(lines(all->dbgMei), c.expectedId ? QList<int>{2} : (QList<int>{2, 1}));
    }
}

}  // namespace
}  // namespace summarytest

// The daily selection screen driven headless: settings, list, sorting, the
// re-read that keeps the view, and the actions on a row.

#include "DailyFixture.h"
#include "GridPaint.h"
#include "FrmInpHyoukaU.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelectU.h"
#include "FrmSelInpU.h"
#include "IniFile.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace daily {
namespace {

// Each test starts with no settings file and with the organisation data. today is the server's
// date, so dates built from it match the screen's day.
class MainSelectScreenTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        EnsureAppFolder();
        QFile::remove(IniFileName());
        organisation();
        // Read from the database rather than the local clock, since the screen opens on the
        // server's day.
        today = QDate::fromString(scalar(QStringLiteral("SELECT TO_CHAR(NOW(), 'YYYY-MM-DD')")), Qt::ISODate);
    }
    // Deletes a screen the test left open before the base fixture tears down, and removes the
    // settings file the screen wrote.
    void TearDown() override
    {
        if (FrmMainSelect)
            delete FrmMainSelect.data();
        QFile::remove(IniFileName());
        DailyTest::TearDown();
    }

    // Callers get a screen whose list is already read.
    TFrmMainSelect *open()
    {
        auto *f = new TFrmMainSelect;
        FrmMainSelect = f;  // as the main menu keeps it
        f->setWindowState(Qt::WindowNoState);
        f->resize(1100, 560);
        f->show();  // runs the start of the screen
        return f;
    }
    void closeScreen(TFrmMainSelect *f)
    {
        f->close();
        // close() only schedules deletion. Flushing DeferredDelete destroys the screen now, so
        // FrmMainSelect is null afterwards, as the tests check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString at(TFrmMainSelect *f, int row, const char *field)
    {
        // Values come from the screen's list by row index, in the order shown.
        return f->list().value(row, QString::fromLatin1(field)).toString();
    }
    QStringList column(TFrmMainSelect *f, const char *field)
    {
        QStringList r;
        for (int i = 0; i < f->list().recordCount(); ++i)
            r << at(f, i, field);
        return r;
    }
    int rowOf(TFrmMainSelect *f, int NTKNO)
    {
        for (int i = 0; i < f->list().recordCount(); ++i)
            if (f->list().value(i, QStringLiteral("NTKNO")).toInt() == NTKNO)
                return i;
        return -1;
    }
    QColor background(TFrmMainSelect *f, int row)
    {
        // Column 4 is the name column; its BackgroundRole is the row's day colour.
        return f->dbgMei->model()->index(row, 4).data(Qt::BackgroundRole).value<QColor>();
    }
    // Stays of `n` patients on ward 1, kana in list order, admitted a week ago.
    void ward1(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int id = 2000 + i;
            patient(id, QStringLiteral("かな%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("患者%1").arg(i), i % 2,
                    QStringLiteral("1950-01-01"));
            // Admitted a week before today at 10:00, so every stay covers today.
            const QByteArray start = today.addDays(-7).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8();
            stretch(Stretch(100 + i, id, start.constData()));
        }
    }
    // Builds "yyyy-MM-dd hh:mm" on the server's day for evaluation times.
    QString todayAt(const char *time) { return today.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time); }

    QDate today;
    UiScript ui;
};

TEST_F(MainSelectScreenTest, StartsOnTheServersDayWithDefaultsAndRestoresSettingsOnNextOpen)
{
    // Three stays on ward 1 plus one on ward 2, admitted yesterday, give four rows when no ward is
    // chosen.
    ward1(3);
    patient(3000, QStringLiteral("にし"), QStringLiteral("西"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(300, 3000, today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8().constData())
                .at(2, 201, 2));

    // No settings file: nothing chosen in the pickers, which counts as "全て".
    TFrmMainSelect *f = open();
    EXPECT_EQ(f->dtpDte->date(), today);
    EXPECT_EQ(f->cmbKa->currentIndex(), -1);
    EXPECT_EQ(f->cmbByo->currentIndex(), -1);
    EXPECT_EQ(f->cmbByo->count(), 3);
    EXPECT_FALSE(f->cbJogai->isChecked());
    EXPECT_FALSE(f->cbSumi->isChecked());
    EXPECT_FALSE(f->cbTen->isChecked());
    EXPECT_TRUE(f->cbRyo->isChecked());
    EXPECT_FALSE(f->largeFont());
    EXPECT_TRUE(f->miMojiM->isChecked());
    EXPECT_EQ(f->list().recordCount(), 4);
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("4"));

    // The user's choices reload the list and are kept at close.
    f->cmbByo->setCurrentIndex(f->cmbByo->findData(2));
    // Choosing ward 2 re-reads the list at once, leaving only stretch 300.
    EXPECT_EQ(column(f, "NTKNO"), QStringList{QStringLiteral("300")});
    f->cbJogai->click();
    f->cbRyo->click();
    f->miMojiL->trigger();
    EXPECT_TRUE(f->largeFont());
    EXPECT_FALSE(f->miMojiM->isChecked());
    closeScreen(f);
    EXPECT_TRUE(FrmMainSelect.isNull());

    // RYO is stored inverted: the box was unchecked and 1 is written, while a missing key, read as
    // 0, leaves it checked. KA is 0 because no department was picked, and MOJI 1 is the large
    // font.
    struct Key {
        const char *key;
        int value;
    } written[] = {{"KA", 0}, {"BYO", 2}, {"JOGAI", 1}, {"SUMI", 0}, {"TEN", 0}, {"RYO", 1}, {"MOJI", 1}};
    for (const Key &k : written) {
        int v = -1;
        ASSERT_TRUE(ReadIniInt(QStringLiteral("MAINSELECT"), QString::fromLatin1(k.key), v));
        EXPECT_EQ(v, k.value) << k.key;
    }

    f = open();
    EXPECT_EQ(f->cmbByo->currentData().toInt(), 2);
    EXPECT_EQ(f->cmbKa->currentText(), QStringLiteral("全て"));
    EXPECT_TRUE(f->cbJogai->isChecked());
    EXPECT_FALSE(f->cbRyo->isChecked());
    EXPECT_TRUE(f->largeFont());
    EXPECT_EQ(column(f, "NTKNO"), QStringList{QStringLiteral("300")});
    closeScreen(f);

    // A file without the screen's keys: every key reads 0.
    QFile::remove(IniFileName());
    // Only a key of another section is written, so every MAINSELECT key reads 0: both pickers show
    // 全て and ryo is checked.
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("USER"), QStringLiteral("admin"));
    f = open();
    EXPECT_EQ(f->cmbByo->currentText(), QStringLiteral("全て"));
    EXPECT_EQ(f->cmbKa->currentText(), QStringLiteral("全て"));
    EXPECT_TRUE(f->cbRyo->isChecked());
    EXPECT_FALSE(f->largeFont());
}

TEST_F(MainSelectScreenTest, MainMenuButtonOpensOneInstance)
{
    // BitBtn6Click keeps a single screen: a second click returns the same window, and only after
    // that window is closed does a click build a new one.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn08")));
    {
        TFrmMainMenu menu;
        menu.ApplyUserRights();
        ASSERT_TRUE(menu.button(QStringLiteral("bbtn08"))->isEnabled());
        menu.BitBtn6Click();
        ASSERT_FALSE(FrmMainSelect.isNull());
        TFrmMainSelect *first = FrmMainSelect.data();
        // The menu owns the screen as its child.
        EXPECT_EQ(first->parent(), &menu);
        menu.BitBtn6Click();
        EXPECT_EQ(FrmMainSelect.data(), first);
        closeScreen(first);
        EXPECT_TRUE(FrmMainSelect.isNull());
        menu.BitBtn6Click();
        EXPECT_FALSE(FrmMainSelect.isNull());
        closeScreen(FrmMainSelect.data());
    }
    CreateCommonQueries();  // the main menu frees them when it goes
}

// The three rows are a valid evaluation, leave at 00:00 and an EF import alone. They give ○, ― and
// no mark, with light blue, white and light yellow backgrounds.
TEST_F(MainSelectScreenTest, ListMarksColoursAndCount)
{
    patient(1, QStringLiteral("あ"), QStringLiteral("亜"), 0, QStringLiteral("1950-01-01"));
    patient(2, QStringLiteral("い"), QStringLiteral("伊"), 0, QStringLiteral("1950-01-01"));
    patient(3, QStringLiteral("う"), QStringLiteral("宇"), 0, QStringLiteral("1950-01-01"));
    const QByteArray start = today.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8();
    stretch(Stretch(1, 1, start.constData()));
    stretch(Stretch(2, 2, start.constData()));
    stretch(Stretch(3, 3, start.constData()));
    evaluation(1, 0, todayAt("23:59"), 1);
    evaluation(2, 0, todayAt("00:00"), 0, 1);
    evaluation(3, 0, todayAt("23:59"), 1, 0, 1);  // EF import only

    TFrmMainSelect *f = open();
    ASSERT_EQ(column(f, "NTKNO"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(f, "KANMK"), (QStringList{"○", "―", ""}));
    EXPECT_EQ(column(f, "GAIMK"), (QStringList{"", "外泊", ""}));
    EXPECT_EQ(background(f, 0), QColor(191, 223, 255));
    EXPECT_EQ(background(f, 1), QColor(Qt::white));
    EXPECT_EQ(background(f, 2), QColor(255, 255, 179));
    EXPECT_EQ(f->lblKENSU->text(), QStringLiteral("3"));

    // The actions offered follow the current row.
    f->dbgMei->setCurrentRecNo(1);
    // On a leave row only cancelling the leave is offered; input and leave are off.
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());
    EXPECT_FALSE(f->bbtnGai->isEnabled());
    EXPECT_TRUE(f->bbtnGaiCancel->isEnabled());
    EXPECT_FALSE(f->actGai->isVisible());
    EXPECT_TRUE(f->actGaiCancel->isVisible());
    EXPECT_FALSE(f->actInpHyo->isVisible());
    f->dbgMei->setCurrentRecNo(0);
    EXPECT_TRUE(f->bbtnSelInp->isEnabled());
    EXPECT_TRUE(f->actInpHyo->isVisible());
    EXPECT_FALSE(f->actGaiCancel->isVisible());

    // A day without stays: empty count, nothing offered.
    f->btnFAftClick();
    f->btnFAftClick();
    // No patient has ID 99, so the re-read list is empty. The count label is then blank rather
    // than "0", and no row action is offered.
    f->nedtID->setValue(99);
    f->bbtnRefreshClick();
    EXPECT_TRUE(f->list().isEmpty());
    EXPECT_EQ(f->lblKENSU->text(), QString());
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());
    EXPECT_FALSE(f->bbtnGai->isEnabled());
    EXPECT_FALSE(f->actGai->isVisible());
    EXPECT_FALSE(f->actInpHyo->isVisible());
}

TEST_F(MainSelectScreenTest, MarksAndLabelsShowWholeInTheirCellsAtBothFontSizes)
{
    // One stretch of every kind, each with its own evaluation, one on leave and one excluded.
    const QByteArray start = today.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8();
    // Seven stretches of kinds 0 to 6, admitted three days ago. Kinds up to 4 get their own
    // evaluation, kind 5 is on leave and kind 6 is excluded.
    for (int k = 0; k <= 6; ++k) {
        patient(10 + k, QStringLiteral("か%1").arg(k), QStringLiteral("患者%1").arg(k), k % 2, QStringLiteral("1950-01-01"));
        Stretch s(10 + k, 10 + k, start.constData());
        s.kind(k);
        if (k == 6)
            s.excluded();
        stretch(s);
        if (k <= 4)
            evaluation(10 + k, k, todayAt("23:59"), 1);
    }
    evaluation(15, 5, todayAt("00:00"), 0, 1);  // kind 5 on leave
    // Written before open, so the screen starts with ryo unchecked and lists all seven rows.
    WriteIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("RYO"), 1);  // kinds 5 and 6 listed

    TFrmMainSelect *f = open();
    // Widened so every column is in view and painted.
    f->resize(1600, 560);  // every column in view
    ASSERT_EQ(f->list().recordCount(), 7);
    const char *fields[] = {"SEXNM", "NDTM", "KARNM", "BKNM", "GAIMK", "KANMK", "HCUMK", "ICUMK", "KEAMK", "KAIMK", "JOGMK"};
    for (bool large : {false, true}) {
        f->SetFontSize(large);
        // Lets the new font size lay the grid out again before it is painted.
        QApplication::processEvents();
        const QList<PaintedText> cells = paintCells(f->dbgMei);
        int checked = 0;
        for (int row = 0; row < f->list().recordCount(); ++row) {
            for (const char *field : fields) {
                const QString value = at(f, row, field);
                if (value.isEmpty())
                    continue;
                int col = 0;
                // The grid column is found by matching its fieldName to the field.
                while (f->dbgMei->gridModel()->columns()[col].fieldName != QLatin1String(field))
                    ++col;
                const QRect cell = f->dbgMei->visualRect(f->dbgMei->model()->index(row, col));
                QString shown;
                QRectF box;
                // Texts whose box centre lies inside the cell are joined in paint order. A value
                // that is elided or cut then fails to equal the stored one.
                for (const PaintedText &t : cells)
                    if (cell.contains(t.box.center().toPoint())) {
                        shown += t.text;
                        box = box.isNull() ? t.box : box.united(t.box);
                    }
                EXPECT_EQ(shown, value) << field << " row " << row << (large ? " large" : " regular");
                // Half a pixel of slack allows for fractional advances. The right edge gets one
                // more pixel because QRect::right() is one pixel left of left() + width().
                EXPECT_GE(box.left() + 0.5, cell.left()) << field << " row " << row << (large ? " large" : " regular");
                EXPECT_LE(box.right() - 0.5, cell.right() + 1) << field << " row " << row << (large ? " large" : " regular");
                ++checked;
            }
        }
        // Guards against a pass where no cell had a value to compare.
        EXPECT_GT(checked, 20);

        // Titles too.
        const QList<PaintedText> titles = paintHeader(f->dbgMei);
        QHeaderView *h = f->dbgMei->horizontalHeader();
        // Each title must be painted whole within its section's horizontal span.
        for (int col = 0; col < f->dbgMei->gridModel()->columnCount(); ++col) {
            const QString title = f->dbgMei->gridModel()->columns()[col].title;
            const int x = h->sectionViewportPosition(col), w = h->sectionSize(col);
            QString shown;
            for (const PaintedText &t : titles)
                if (t.box.center().x() >= x && t.box.center().x() < x + w)
                    shown += t.text;
            EXPECT_EQ(shown, title) << col << (large ? " large" : " regular");
        }
    }
}

TEST_F(MainSelectScreenTest, SelectedRowsKeepTheirDayColourAndShowBlueText)
{
    patient(1, QStringLiteral("あ"), QStringLiteral("亜"), 0, QStringLiteral("1950-01-01"));
    patient(2, QStringLiteral("い"), QStringLiteral("伊"), 0, QStringLiteral("1950-01-01"));
    patient(3, QStringLiteral("う"), QStringLiteral("宇"), 0, QStringLiteral("1950-01-01"));
    const QByteArray start = today.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8();
    for (int i = 1; i <= 3; ++i)
        stretch(Stretch(i, i, start.constData()));
    // Only stretch 1 has an evaluation, so row 0 is light blue and rows 1 and 2 are light yellow.
    evaluation(1, 0, todayAt("23:59"), 1);

    TFrmMainSelect *f = open();
    ASSERT_EQ(f->list().recordCount(), 3);
    const int nameCol = 4, emptyCol = 9;  // 退室日時: empty for open stretches
    auto backgroundShown = [&](int row) {
        // The colour is sampled from the grabbed viewport at the centre of an empty cell, where no
        // text covers the background.
        const QImage img = f->dbgMei->viewport()->grab().toImage();
        const QRect r = f->dbgMei->visualRect(f->dbgMei->model()->index(row, emptyCol));
        return QColor(img.pixel(r.center()));
    };
    auto textColour = [&](int row) {
        const QRect r = f->dbgMei->visualRect(f->dbgMei->model()->index(row, nameCol));
        // The text colour is the pen recorded for the name drawn in that row's name cell.
        for (const PaintedText &t : paintCells(f->dbgMei))
            if (r.contains(t.box.center().toPoint()))
                return t.color;
        return QColor();
    };
    struct Case {
        const char *name;
        QList<int> selected;  // rows selected; the first one current
        int row;
        QColor background;
        QColor text;
    } cases[] = {
        {"current row, entered", {0}, 0, QColor(191, 223, 255), QColor(Qt::blue)},
        {"current row, nothing entered", {1}, 1, QColor(255, 255, 179), QColor(Qt::blue)},
        {"row outside the selection", {1}, 2, QColor(255, 255, 179), QColor(Qt::black)},
        {"second row of a multi-selection", {1, 2}, 2, QColor(255, 255, 179), QColor(Qt::blue)},
    };
    for (const Case &c : cases) {
        // The selection is rebuilt each case: the first listed row is made current, then every
        // listed row is selected whole. Selection never replaces the day colour; selected rows
        // draw blue text, others black.
        f->dbgMei->clearSelection();
        f->dbgMei->setCurrentRecNo(c.selected.first());
        for (int r : c.selected)
            f->dbgMei->selectionModel()->select(f->dbgMei->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
        EXPECT_EQ(backgroundShown(c.row), c.background) << c.name;
        EXPECT_EQ(textColour(c.row), c.text) << c.name;
    }
}

TEST_F(MainSelectScreenTest, TitleClicksSortByTheRuleAndSurviveReloads)
{
    // Kana and names are in different orders, so each sort can be told apart. Rooms 101 to 103 fix
    // the first order, which goes by room.
    patient(1, QStringLiteral("う"), QStringLiteral("A"), 0, QStringLiteral("1950-01-01"));
    patient(2, QStringLiteral("あ"), QStringLiteral("C"), 0, QStringLiteral("1950-01-01"));
    patient(3, QStringLiteral("い"), QStringLiteral("B"), 0, QStringLiteral("1950-01-01"));
    const QByteArray start = today.addDays(-3).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8();
    for (int i = 1; i <= 3; ++i)
        stretch(Stretch(i, i, start.constData()).at(1, 100 + i));
    TFrmMainSelect *f = open();
    EXPECT_EQ(column(f, "KANA"), (QStringList{"う", "あ", "い"}));  // ward, room, kana
    const int name = 4, kana = 5;
    QHeaderView *h = f->dbgMei->horizontalHeader();
    // Clicks 5 pixels inside the left edge of the section's title.
    auto click = [&](int col) { QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5)); };

    click(name);  // nothing sorted yet: ascending
    EXPECT_EQ(column(f, "NAME"), (QStringList{"A", "B", "C"}));
    click(kana);  // another column after a sort: descending
    EXPECT_EQ(column(f, "KANA"), (QStringList{"う", "い", "あ"}));
    EXPECT_EQ(f->FOldField, QStringLiteral("KANA"));
    EXPECT_FALSE(f->FSortAsc);
    // F5 re-reads the list, and FOldField and FSortAsc are applied again, so the order holds.
    QTest::keyClick(f, Qt::Key_F5);  // the sort holds over a reload
    EXPECT_EQ(column(f, "KANA"), (QStringList{"う", "い", "あ"}));
    click(kana);  // the same column again: reversed
    EXPECT_EQ(column(f, "KANA"), (QStringList{"あ", "い", "う"}));
    EXPECT_TRUE(f->FSortAsc);
}

TEST_F(MainSelectScreenTest, SavingFromTheInputFormReReadsWithTheSameTopRowAndSelection)
{
    // Forty rows let the grid scroll, so the top row can be 15.
    ward1(40);
    TFrmMainSelect *f = open();
    ASSERT_EQ(f->list().recordCount(), 40);
    f->dbgMei->setTopRecNo(15);
    f->dbgMei->setCurrentRecNo(18);
    QApplication::processEvents();
    ASSERT_EQ(f->dbgMei->topRecNo(), 15);
    const int NTKNO = f->list().value(18, QStringLiteral("NTKNO")).toInt();

    int opened = 0;
    // Stands in for the input form. It checks what the screen passed (no evaluation yet, so
    // FintINPKNO is 0), writes the row a save would, then accepts.
    ui.onModal = [&](QDialog *d) {
        auto *form = qobject_cast<TFrmInpHyouka *>(d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(form->FintNTKNO, NTKNO);
        EXPECT_EQ(form->FintINPKNO, 0);
        EXPECT_EQ(form->FintBKSYU, 0);
        EXPECT_EQ(form->FdtmNDTE.date(), today);
        // What a save writes: the day's valid evaluation of the stretch.
        evaluation(NTKNO, 0, todayAt("23:59"), 1);
        return int(QDialog::Accepted);
    };
    f->actInpHyo->trigger();
    EXPECT_EQ(opened, 1);
    // After the accepted form the list is re-read with the same top and current rows, and row 18
    // now shows ○ on light blue.
    EXPECT_EQ(f->dbgMei->topRecNo(), 15);
    EXPECT_EQ(f->dbgMei->currentRecNo(), 18);
    EXPECT_EQ(at(f, 18, "KANMK"), QStringLiteral("○"));
    EXPECT_EQ(background(f, 18), QColor(191, 223, 255));

    // Correcting opens the valid evaluation; a cancelled form re-reads nothing.
    const int valid = scalar(QStringLiteral("SELECT MAX(\"INPKNO\") FROM \"RIV2\".\"D_INPDT\"")).toInt();
    ui.onModal = [&](QDialog *d) {
        auto *form = qobject_cast<TFrmInpHyouka *>(d);
        EXPECT_EQ(form ? form->FintINPKNO : -1, valid);
        // Writes an evaluation for row 19, then rejects. The row keeps showing no mark, because a
        // rejected form brings no re-read.
        evaluation(f->list().value(19, QStringLiteral("NTKNO")).toInt(), 0, todayAt("23:59"), 1);
        return int(QDialog::Rejected);
    };
    f->actInpHyo->trigger();
    EXPECT_EQ(at(f, 19, "KANMK"), QString());

    // A closed day refuses before the form opens.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = CURRENT_DATE WHERE \"CODE\" = 10"));
    ui.clear();
    ui.onModal = [&](QDialog *) {
        ADD_FAILURE() << "the input form opened on a closed day";
        return int(QDialog::Rejected);
    };
    // With DTM1 of that row at today's date, the screen refuses input for today before opening the
    // form.
    f->actInpHyo->trigger();
    ASSERT_NE(ui.last(), nullptr);
    EXPECT_EQ(ui.last()->text, QStringLiteral("確定日以前の情報は更新できません。"));
    EXPECT_EQ(ui.last()->caption, QStringLiteral("評価入力日別選択"));
}

TEST_F(MainSelectScreenTest, OvernightLeaveFromTheRowKeepsThePosition)
{
    ward1(30);
    TFrmMainSelect *f = open();
    f->dbgMei->setTopRecNo(10);
    f->dbgMei->setCurrentRecNo(12);
    QApplication::processEvents();
    const int NTKNO = f->list().value(12, QStringLiteral("NTKNO")).toInt();

    // Writes one evaluation row with GAI 1 and NKBN 1 for the stretch, then re-reads with the view
    // kept.
    f->bbtnGai->click();
    EXPECT_EQ(f->dbgMei->topRecNo(), 10);
    EXPECT_EQ(f->dbgMei->currentRecNo(), 12);
    EXPECT_EQ(at(f, 12, "GAIMK"), QStringLiteral("外泊"));
    EXPECT_EQ(at(f, 12, "KANMK"), QStringLiteral("―"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1 AND \"NKBN\" = 1 AND \"NTKNO\" = %1")
                        .arg(NTKNO)),
              1);
    EXPECT_TRUE(f->bbtnGaiCancel->isEnabled());
    EXPECT_FALSE(f->bbtnSelInp->isEnabled());

    // A double click still opens the day's list of an outing day.
    int lists = 0;
    ui.onModal = [&](QDialog *d) {
        auto *l = qobject_cast<TFrmSelInp *>(d);
        EXPECT_NE(l, nullptr);
        if (l) {
            ++lists;
            EXPECT_EQ(l->FintNTKNO, NTKNO);
            EXPECT_EQ(l->FdtmNDTE.date(), today);
            EXPECT_FALSE(l->FblnTMP);
        }
        return int(QDialog::Rejected);
    };
    // Emitting recordActivated stands for the double click on row 12.
    Q_EMIT f->dbgMei->recordActivated(12);
    EXPECT_EQ(lists, 1);

    // Cancelling the leave clears the mark, and the row goes back to light yellow in the same
    // position.
    f->actGaiCancel->trigger();
    EXPECT_EQ(f->dbgMei->topRecNo(), 10);
    EXPECT_EQ(f->dbgMei->currentRecNo(), 12);
    EXPECT_EQ(at(f, 12, "GAIMK"), QString());
    EXPECT_EQ(background(f, 12), QColor(255, 255, 179));

    // Declining the question about the day's evaluations leaves everything.
    evaluation(NTKNO, 0, todayAt("23:59"), 1);
    // The re-read makes row 12 show the new evaluation before leave is asked for again.
    QTest::keyClick(f, Qt::Key_F5);
    f->dbgMei->setCurrentRecNo(12);
    ui.clear();
    // The queued false declines the question, so neither the evaluation nor the mark changes.
    ui.answers.enqueue(false);
    f->actGai->trigger();
    EXPECT_TRUE(ui.saw(QStringLiteral("この患者は既に評価入力されています。評価が削除されますがよろしいですか？")));
    EXPECT_EQ(at(f, 12, "GAIMK"), QString());
    EXPECT_EQ(at(f, 12, "KANMK"), QStringLiteral("○"));
}

TEST_F(MainSelectScreenTest, TheDayListOpensFromTheButtonAndTheListReReadsAfterIt)
{
    ward1(3);
    TFrmMainSelect *f = open();
    f->dbgMei->setCurrentRecNo(2);
    const int NTKNO = f->list().value(2, QStringLiteral("NTKNO")).toInt();
    // Runs the day list's start by hand and takes leave from inside it, then rejects. The main
    // list is still re-read afterwards, so row 2 shows 外泊 and stays current.
    ui.onModal = [&](QDialog *d) {
        auto *l = qobject_cast<TFrmSelInp *>(d);
        EXPECT_NE(l, nullptr);
        if (!l)
            return int(QDialog::Rejected);
        l->FormShow();
        l->bbtnGai->click();  // overnight leave from the day's list
        return int(QDialog::Rejected);
    };
    f->bbtnSelInp->click();
    EXPECT_EQ(f->dbgMei->currentRecNo(), 2);
    EXPECT_EQ(f->list().value(2, QStringLiteral("NTKNO")).toInt(), NTKNO);
    EXPECT_EQ(at(f, 2, "GAIMK"), QStringLiteral("外泊"));
}

TEST_F(MainSelectScreenTest, LoadingLeavesAnOpenTransactionToItsOwner)
{
    ward1(2);
    TFrmMainSelect *f = open();
    conn().beginTrans();
    // Stretch 100 is row 0; this evaluation stays uncommitted.
    evaluation(100, 0, todayAt("23:59"), 1);
    QTest::keyClick(f, Qt::Key_F5);
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(at(f, 0, "KANMK"), QStringLiteral("○"));  // read inside that transaction
    // After the rollback, the next re-read shows the row without a mark.
    conn().rollbackTrans();
    QTest::keyClick(f, Qt::Key_F5);
    EXPECT_EQ(at(f, 0, "KANMK"), QString());
}

TEST_F(MainSelectScreenTest, ChainRepairRunsBeforeTheListOnlyForCustomisationOne)
{
    patient(1, QStringLiteral("あ"), QStringLiteral("亜"), 0, QStringLiteral("1950-01-01"));
    int runs = 0;
    // Only the first run inserts a stretch, so the list holds it only if the repair ran before the
    // read.
    MainSelectLinks().RepairAdmissionChains = [&] {
        ++runs;
        if (runs == 1)
            stretch(Stretch(1, 1, today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd 10:00")).toUtf8().constData()));
    };
    // Clears the hook on every exit from the test, so later tests see no repair.
    struct Reset {
        ~Reset() { MainSelectLinks().RepairAdmissionChains = nullptr; }
    } reset;
    // With gintCustKbn 2 the hook does not run on open; with 1 it runs on open and again on each
    // F5.
    gintCustKbn = 2;
    TFrmMainSelect *f = open();
    EXPECT_EQ(runs, 0);
    closeScreen(f);
    gintCustKbn = 1;
    f = open();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f->list().recordCount(), 1);  // the repaired rows are read
    QTest::keyClick(f, Qt::Key_F5);
    EXPECT_EQ(runs, 2);
}

TEST_F(MainSelectScreenTest, StartFailureNamesTheStageAndKeepsTheScreen)
{
    // Dropping M_BYOTO makes the start fail. The screen reports a plain "Step-3 Error" message and
    // stays shown.
    exec(QStringLiteral("DROP TABLE \"RIV2\".\"M_BYOTO\""));
    TFrmMainSelect *f = open();
    ASSERT_NE(ui.last(), nullptr);
    EXPECT_EQ(ui.last()->kind, Ui::Kind::Plain);
    EXPECT_EQ(ui.last()->text, QStringLiteral("Step-3 Error"));
    EXPECT_TRUE(f->isVisible());
}

}  // namespace
}  // namespace daily

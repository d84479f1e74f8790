// Leaving a date, month or number field runs the screen's handler for it
// with what was typed: a new value typed with real keys, then the field left,
// each time on a fresh screen, by Tab, by Shift+Tab, by Enter and by a click
// into another field. The
// handler's work shows on the screen (labels, the record loaded, the list
// read again).

#include "FitScreens.h"
#include "RealKeys.h"
#include "OptionTablesU.h"
#include "Seed.h"
#include "widgets/DBGridEx.h"
#include "widgets/plDateEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QComboBox>

namespace fittest {
namespace {

// Runs every case in one test rather than one per screen, so the rows seeded at its start serve
// all of them.
class FieldExitTest : public ScreenDbTest {};

using Reader = std::function<QString(QWidget *)>;

// Reads the named child's text if it is a label or line edit; any other or missing control gives a
// "<no name>" text, so the comparison fails with a readable value instead of crashing.
Reader text(const char *name)
{
    return [name](QWidget *w) {
        QWidget *c = w->findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        if (auto *e = qobject_cast<QLineEdit *>(c))
            return e->text();
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    };
}

// Reads the row count of the grid's dataset, or "<no grid>" when the window has no grid of that
// name.
Reader rows(const char *grid = "dbgMei")
{
    return [grid](QWidget *w) {
        auto *g = w->findChild<TDBGridEx *>(QString::fromLatin1(grid));
        return g ? QString::number(g->dataset().recordCount()) : QStringLiteral("<no grid>");
    };
}

// Reads one field of the grid's current row; a negative current record number means no row is
// selected and gives "<no row>".
Reader currentValue(const char *field, const char *grid = "dbgMei")
{
    return [field, grid](QWidget *w) {
        auto *g = w->findChild<TDBGridEx *>(QString::fromLatin1(grid));
        if (!g || g->currentRecNo() < 0)
            return QStringLiteral("<no row>");
        return g->dataset().value(g->currentRecNo(), QString::fromLatin1(field)).toString();
    };
}

// Joins two readings with " | ", the same separator the birth-date cases put between age and era
// in their expected text.
Reader both(Reader a, Reader b)
{
    return [a, b](QWidget *w) { return a(w) + QStringLiteral(" | ") + b(w); };
}

// One field to leave: the screen's name, the field's objectName, the keys to type (Latin-1), how
// to read the result, and the text that result must equal.
struct ExitCase {
    const char *screen;  // as the screen table names it
    const char *field;
    const char *typed;
    Reader effect;
    QString expected;
    // Puts the screen where the handler's work shows.
    std::function<void(QWidget *)> prepare = nullptr;
};

// Whole years from `birth` to today.
int yearsSince(const QDate &birth)
{
    const QDate today = QDate::currentDate();
    // One year less while this year's birthday is still to come: born 1990-05-15 and read on
    // 2026-03-01 gives 2026 − 1990 − 1 = 35.
    return today.year() - birth.year() - (QDate(today.year(), birth.month(), birth.day()) > today ? 1 : 0);
}

// Another field of the window to click into: an edit the user can type in.
QWidget *otherField(QWidget *window, QWidget *field)
{
    // Takes the first plain edit found; the field itself, edits inside it, and edits inside spin
    // or combo boxes are skipped so the click really leaves the field.
    for (auto *e : window->findChildren<QLineEdit *>()) {
        QWidget *p = e->parentWidget();
        if (e == field || field->isAncestorOf(e) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p))
            continue;
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && (e->focusPolicy() & Qt::ClickFocus))
            return e;
    }
    // Without such an edit the window's grid is clicked instead; null when there is none, which
    // the test asserts against.
    return window->findChild<TDBGridEx *>();
}

// Looks a screen up by its table name; null when no screen has that name.
const ScreenCase *screenNamed(const char *name)
{
    for (const ScreenCase &sc : screenCases())
        if (qstrcmp(sc.name, name) == 0)
            return &sc;
    return nullptr;
}

}  // namespace

TEST_F(FieldExitTest, LeavingAFieldRunsItsHandlerWithWhatWasTyped)
{
    // Staff 102 is the row that the nedtCD "102" cases expect to see loaded as 介護 次郎.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHONM\", \"SHOKNM\", \"SEX\", \"DELKBN\")"
                        " VALUES (101, 1, 1, '看護 花子', 'かんご はなこ', 1, 0), (102, 1, 1, '介護 次郎', 'かいご じろう', 0, 0)"));
    // Ward 2 and department 2 are the rows the nedtCD "2" cases expect to load.
    testsupport::insertWard(conn(), 2, QStringLiteral("西病棟"));
    testsupport::insertDept(conn(), 2, QStringLiteral("外科"), QStringLiteral("外"));
    ASSERT_TRUE(EnsureSummaryTable());  // the summary lists read it
    // Worked out from today's date so the expected age stays right whenever the test is run.
    const QString age = QString::number(yearsSince(QDate(1990, 5, 15)));
    const QString era = QStringLiteral("1990/5/15 (平成2年5月15日)");
    const QString name = QStringLiteral("山田　太郎");
    const ExitCase cases[] = {
        {"TFrmMntKanja", "pdeBirth", "19900515", both(text("lblAGE"), text("lblBIRTH")), age + QStringLiteral(" | ") + era},
        {"TFrmMntShoku", "pdeBirth", "19900515", both(text("lblAGE"), text("lblBIRTH")), age + QStringLiteral(" | ") + era},
        {"TFrmMntKanja", "nedtID", "1001", text("edtName"), name},
        {"TFrmMntShoku", "nedtCD", "102", text("edtName"), QStringLiteral("介護 次郎")},
        {"TFrmMntUser", "nedtCD", "102", text("lblSHONM"), QStringLiteral("介護 次郎")},
        {"TFrmMntShokin", "nedtSHOCD", "102", currentValue("SHOCD"), QStringLiteral("102")},
        {"TFrmMntByoto", "nedtCD", "2", text("edtName"), QStringLiteral("西病棟")},
        {"TFrmMntKa", "nedtCD", "2", text("edtName"), QStringLiteral("外科")},
        {"TFrmMntRoom", "nedtCD", "302", text("edtName"), QStringLiteral("302号室")},
        {"TFrmMainSelect2", "pdeYM", "202610", rows(), QStringLiteral("0")},
        {"TFrmMainSelect", "nedtID", "999", rows(), QStringLiteral("0")},
        {"TFrmNTMain", "nedtID", "999", rows(), QStringLiteral("0")},
        {"TFrmSelSumm2", "nedtID", "999", rows(), QStringLiteral("0"),
         [](QWidget *w) {
             // A period around the stay's admission.
             w->findChild<TplDateEdit *>(QStringLiteral("dtpFDte"))->setDate(QDate(2026, 12, 1));
             w->findChild<TplDateEdit *>(QStringLiteral("dtpTDte"))->setDate(QDate(2026, 12, 31));
         }},
        {"TFrmInpNyu", "nedtID", "1001", text("lblKANNM"), name},
        {"TFrmMntJogai", "nedtID", "1001", text("lblKANNM"), name},
        {"TFrmUpdAllC", "nedtID", "1001", text("lblNAME"), name},
        {"TFrmInpC", "nedtID", "1001", text("lblKANNM"), name},
        {"TFrmInpKSK", "nedtID", "1001", text("lblKANNM"), name},
        {"TFrmSelSumm", "nedtID", "1001", text("lblNAME"), name},
        {"TFrmOutKnjHyouka", "nedtID", "1001", text("lblNAME"), name},
        {"TFrmInpTani", "nedtID", "1001", text("lblName"), name},
    };
    for (const ExitCase &c : cases) {
        // Each way of leaving opens its own window, so what one way loaded cannot make the next
        // one pass.
        for (const char *way : {"Tab", "Shift+Tab", "Enter", "a click"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2, left by %3")
                             .arg(QString::fromLatin1(c.screen), QString::fromLatin1(c.field), QString::fromLatin1(way))
                             .toStdString());
            const ScreenCase *sc = screenNamed(c.screen);
            ASSERT_TRUE(sc);
            const std::unique_ptr<QWidget> window = openSettled(*sc);
            ASSERT_TRUE(window);
            ASSERT_TRUE(testsupport::showActive(window.get()));
            auto *field = window->findChild<QWidget *>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            if (c.prepare)
                c.prepare(window.get());
            // The result must not be shown yet; otherwise a pass would not prove that leaving the
            // field ran the handler.
            ASSERT_NE(c.effect(window.get()), c.expected) << "shown before the field was left; said " << qPrintable(ui->texts().join(QLatin1Char('/')));
            // A click moves the focus as a user would, and the next assertion checks that it
            // landed on the field.
            QTest::mouseClick(field, Qt::LeftButton);
            testsupport::settleEvents();
            ASSERT_EQ(QApplication::focusWidget(), field);
            // Ctrl+A selects what the field holds, so the typed keys replace it rather than add to
            // it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            testsupport::typeText(field, QString::fromLatin1(c.typed));
            if (qstrcmp(way, "a click") == 0) {
                QWidget *other = otherField(window.get(), field);
                ASSERT_TRUE(other);
                // Clicks 4 px in from the left edge at mid-height, inside the other control's
                // area.
                QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(4, other->height() / 2));
            } else if (qstrcmp(way, "Shift+Tab") == 0) {
                QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
            } else {
                QTest::keyClick(field, qstrcmp(way, "Tab") == 0 ? Qt::Key_Tab : Qt::Key_Return);
            }
            // Lets the handler and any queued work finish before the result is read.
            testsupport::settleEvents();
            EXPECT_EQ(c.effect(window.get()), c.expected);
            window->close();
            // Lets the close finish before the next window opens.
            testsupport::settleEvents();
        }
    }
}

}  // namespace fittest

// Every screen of the program opened offscreen with the IPA fonts it loads:
// each edit, date, time and number box, label and grid column whose content
// has a known longest form is filled with that form, and the text must fit
// the control's contents rectangle (frame, margins and buttons taken off).
// A screen class found in the sources but missing from the table fails.

#include "FitScreens.h"

#include "ListColumnsU.h"

#include "CoreDbTest.h"
#include "Fonts.h"
#include "Seed.h"
#include "TestScreen.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FitText.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QValidator>
#include <gtest/gtest.h>

#include <cmath>

using namespace fittest;

namespace {

// The desktop of the pictures: the maximised screens get its area.
const bool kScreen = testsupport::setOffscreenScreen(QSize(1600, 1000));

// ------------------------------------------------------------ measurements

// One control filled with its longest form and what it has for it.
struct Fit {
    QString control;
    QString text;
    int need = 0;
    int avail = 0;
};

// A line edit scrolls its text as soon as the text and the cursor need more
// than the contents rectangle less Qt's margin of 2 on each side.
Fit measureLineEdit(const QLineEdit *e, const QString &name)
{
    const QRect r = lineEditTextRect(e).adjusted(2, 0, -2, 0);
    Fit f;
    f.control = name;
    f.text = e->text();
    f.need = qRound(QFontMetricsF(e->font()).horizontalAdvance(f.text)) + 1;
    f.avail = visiblePart(e, r).width();
    return f;
}

Fit measureLabel(const QLabel *l, const QString &name)
{
    const QRect r = labelTextRect(l);
    Fit f;
    f.control = name;
    f.text = l->text();
    f.need = int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(f.text)));
    f.avail = visiblePart(l, r).width();
    return f;
}

// A grid cell's text keeps the style's focus margin plus one on each side;
// the grid line takes a pixel of the column.
Fit measureColumn(TDBGridEx *g, int column, const QString &name)
{
    TDatasetModel *m = g->gridModel();
    const QModelIndex i = m->index(0, column);
    QFont font = g->font();
    const QVariant fv = m->data(i, Qt::FontRole);
    if (fv.isValid())
        font = fv.value<QFont>();
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    Fit f;
    f.control = name + QStringLiteral("[") + m->columns()[column].title + QStringLiteral("]");
    f.text = m->data(i, Qt::DisplayRole).toString();
    f.need = int(std::ceil(QFontMetricsF(font).horizontalAdvance(f.text)));
    f.avail = g->columnWidth(column) - (g->showGrid() ? 1 : 0) - 2 * margin;
    return f;
}

// ------------------------------------------------------------ longest forms

// Dates that give the widest texts: every era with one- and two-digit
// years, months and days.
QList<QDate> sampleDates()
{
    QList<QDate> r;
    const QList<jpera::Era> &eras = jpera::eras();
    for (int i = 0; i < eras.size(); ++i) {
        const int first = eras[i].start.year();
        const int last = i + 1 < eras.size() ? eras[i + 1].start.year() : first + 98;
        for (int y = first; y <= last; ++y) {
            if (y - first > 12 && y != last)
                continue;
            for (int m : {1, 9, 10, 12})
                for (int d : {1, 9, 10, 28})
                    if (QDate(y, m, d) >= eras[i].start)
                        r << QDate(y, m, d);
        }
    }
    return r;
}

template <class TEdit>
QString fillWidestDate(TEdit *e)
{
    const QFontMetricsF fm(e->font());
    QDate best;
    qreal w = -1;
    for (const QDate &d : sampleDates()) {
        e->setDate(d);
        if (fm.horizontalAdvance(e->text()) > w) {
            w = fm.horizontalAdvance(e->text());
            best = d;
        }
    }
    e->setDate(best);
    return e->text();
}

QString fillWidestTime(TTimeEdit *e)
{
    const QFontMetricsF fm(e->font());
    QTime best;
    qreal w = -1;
    for (int h = 0; h < 24; ++h)
        for (int m : {0, 8, 10, 59}) {
            e->setTime(QTime(h, m));
            if (fm.horizontalAdvance(e->text()) > w) {
                w = fm.horizontalAdvance(e->text());
                best = QTime(h, m);
            }
        }
    e->setTime(best);
    return e->text();
}

// The longest number the box accepts: nines (and a minus) up to its length.
QString fillWidestNumber(QLineEdit *e)
{
    const QValidator *v = e->validator();
    QString best;
    for (int n = std::min(e->maxLength(), 20); n >= 1 && best.isEmpty(); --n)
        for (const QString &t : {QString(n, QLatin1Char('9')), QLatin1Char('-') + QString(n - 1, QLatin1Char('9'))}) {
            QString s = t;
            int pos = 0;
            if (!v || v->validate(s, pos) == QValidator::Acceptable) {
                if (QFontMetricsF(e->font()).horizontalAdvance(t) > QFontMetricsF(e->font()).horizontalAdvance(best))
                    best = t;
            }
        }
    e->setText(best);
    return best;
}

QString fillWidestDateTime(QDateTimeEdit *e)
{
    const QFontMetricsF fm(e->font());
    QDateTime best;
    qreal w = -1;
    for (const QDate &d : sampleDates())
        for (const QTime &t : {QTime(0, 0), QTime(10, 10), QTime(23, 59)}) {
            const QDateTime dt(d, t);
            if (dt < e->minimumDateTime() || dt > e->maximumDateTime())
                continue;
            e->setDateTime(dt);
            if (fm.horizontalAdvance(e->text()) > w) {
                w = fm.horizontalAdvance(e->text());
                best = dt;
            }
        }
    if (best.isValid())
        e->setDateTime(best);
    return e->text();
}

// Puts a row of the columns' longest values into every grid (after the rows
// it has, whose other fields the screen's colouring may read).
void fillGrid(TDBGridEx *g)
{
    db::Dataset ds = g->dataset();
    const QList<TGridColumn> cols = g->gridModel()->columns();
    for (const TGridColumn &c : cols)
        if (!c.fieldName.isEmpty() && !ds.hasField(c.fieldName))
            ds.fieldNames << c.fieldName;
    for (QVector<QVariant> &row : ds.rows)
        row.resize(ds.fieldNames.size());
    QVector<QVariant> row = ds.rows.isEmpty() ? QVector<QVariant>(ds.fieldNames.size()) : ds.rows.first();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].longest.isValid())
            row[ds.fieldIndex(cols[c].fieldName)] = g->gridModel()->longestValue(c, QFontMetrics(g->font()));
    ds.rows.prepend(row);
    // The screen's colouring reads fields of its own query, which a grid
    // that has not read any rows yet lacks: such a cell keeps the plain look.
    TDatasetModel *m = g->gridModel();
    if (m->rowStyle)
        m->rowStyle = [style = m->rowStyle](int r, int role) {
            try {
                return style(r, role);
            } catch (const std::exception &) {
                return QVariant();
            }
        };
    if (m->cellStyle)
        m->cellStyle = [style = m->cellStyle](int r, int c, int role) {
            try {
                return style(r, c, role);
            } catch (const std::exception &) {
                return QVariant();
            }
        };
    // The row is the test's: the screen does not follow it as a selection.
    const QSignalBlocker block(g->selectionModel());
    g->clearSort();
    g->setDataset(ds);
}

struct Filled {
    QWidget *w;
    int column = -1;  // grid column
};

// Fills every visible control of `window` that has a longest form; returns
// what to measure.
QList<Filled> fillControls(QWidget *window)
{
    QList<Filled> out;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(window))
            continue;
        const QSignalBlocker block(w);
        if (auto *g = qobject_cast<TDBGridEx *>(w)) {
            bool any = false;
            for (int c = 0; c < g->gridModel()->columnCount(); ++c)
                if (g->gridModel()->columns()[c].longest.isValid() && !g->isColumnHidden(c)) {
                    out << Filled{g, c};
                    any = true;
                }
            if (any)
                fillGrid(g);
        } else if (auto *d = qobject_cast<TplDateEdit *>(w)) {
            fillWidestDate(d);
            out << Filled{w};
        } else if (auto *m = qobject_cast<TplYearMonthEdit *>(w)) {
            fillWidestDate(m);
            out << Filled{w};
        } else if (auto *t = qobject_cast<TTimeEdit *>(w)) {
            fillWidestTime(t);
            out << Filled{w};
        } else if (auto *n = qobject_cast<TNumberEdit *>(w)) {
            fillWidestNumber(n);
            out << Filled{w};
        } else if (auto *dt = qobject_cast<QDateTimeEdit *>(w)) {
            fillWidestDateTime(dt);
            out << Filled{dt->findChild<QLineEdit *>()};
        } else if (!fit::longestForm(w).isEmpty()) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(fit::longestForm(w));
            else if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(fit::longestForm(w));
            else
                continue;
            out << Filled{w};
        }
    }
    return out;
}

QList<Fit> measure(QWidget *window, const QList<Filled> &filled)
{
    QList<Fit> r;
    for (const Filled &f : filled) {
        const QString name = nameOf(f.w, window);
        if (auto *g = qobject_cast<TDBGridEx *>(f.w))
            r << measureColumn(g, f.column, name);
        else if (auto *e = qobject_cast<QLineEdit *>(f.w))
            r << measureLineEdit(e, nameOf(qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ? e->parentWidget() : e, window));
        else if (auto *l = qobject_cast<QLabel *>(f.w))
            r << measureLabel(l, name);
    }
    return r;
}

// ------------------------------------------------------------ the fixture

class ScreenFitTest : public ScreenDbTest, public ::testing::WithParamInterface<ScreenCase> {};

}  // namespace

// The fonts must be the IPA faces the program maps its face names to; a
// fallback face would let every width below pass or fail by accident.
TEST(ScreenFonts, TheIpaFacesAreLoaded)
{
    fonts::installSubstitutions();
    const QStringList families = QFontDatabase::families();
    for (const auto &s : fonts::faceSubstitutions()) {
        EXPECT_TRUE(families.contains(s.second)) << s.second.toStdString() << " is not installed";
        QFont f(s.first);
        f.setPixelSize(15);
        EXPECT_EQ(QFontInfo(f).family(), s.second) << s.first.toStdString();
    }
}

// Every dialog class of the sources that no other class derives from is a
// screen and must be in the table.
TEST(ScreenTable, ListsEveryScreenOfTheSources)
{
    const QDir root(QStringLiteral(TEST_DATA_DIR "/../.."));
    static const QRegularExpression decl(QStringLiteral("^class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+([\\w:]+)"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, QString> baseOf;
    for (const char *dir : {"platform", "core", "evaluation", "admissions", "masters", "import", "reports", "wards",
                               "options", "installer"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(dir)), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString src = QString::fromUtf8(f.readAll());
            for (auto m = decl.globalMatch(src); m.hasNext();) {
                const auto x = m.next();
                baseOf.insert(x.captured(1), x.captured(2));
            }
        }
    }
    ASSERT_FALSE(baseOf.isEmpty());
    auto isDialog = [&](QString c) {
        for (int depth = 0; depth < 10 && !c.isEmpty(); ++depth) {
            if (c == QLatin1String("QDialog"))
                return true;
            c = baseOf.value(c);
        }
        return false;
    };
    QSet<QString> bases;
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it)
        bases.insert(it.value());
    QSet<QString> listed;
    for (const ScreenCase &s : screenCases())
        listed.insert(QString::fromLatin1(s.name));
    QStringList missing;
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it)
        if (isDialog(it.key()) && !bases.contains(it.key()) && !listed.contains(it.key()))
            missing << it.key();
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "screens missing from the fit table (FitScreens.cpp): "
                                   << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_P(ScreenFitTest, LongestFormsShowWhole)
{
    const ScreenCase &sc = GetParam();
    std::unique_ptr<QWidget> window = sc.open();
    ASSERT_TRUE(window) << sc.name;
    settle();
    // A grid whose screen left out the known forms of its fields would not
    // be measured below.
    for (TDBGridEx *g : window->findChildren<TDBGridEx *>()) {
        const QList<TGridColumn> cols = g->gridModel()->columns();
        const QList<TGridColumn> known = WithColumnForms(cols);
        for (int c = 0; c < cols.size(); ++c)
            EXPECT_EQ(cols[c].longest.isValid(), known[c].longest.isValid())
                << sc.name << " " << nameOf(g, window.get()).toStdString() << "[" << cols[c].fieldName.toStdString()
                << "] lacks the longest form of its field";
    }
    for (const auto &page : pageSwitches(window.get())) {
        page();
        settle();
        const QList<Filled> filled = fillControls(window.get());
        settle();
        for (const Fit &f : measure(window.get(), filled))
            EXPECT_LE(f.need, f.avail) << sc.name << " " << f.control.toStdString() << ": \"" << f.text.toStdString()
                                       << "\" needs " << f.need << " px, has " << f.avail << " px";
    }
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest, ::testing::ValuesIn(screenCases()),
                         [](const ::testing::TestParamInfo<ScreenCase> &i) { return std::string(i.param.name); });

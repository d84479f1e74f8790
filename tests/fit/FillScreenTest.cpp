// The screens the layouts open maximised fill the screen's available area
// also where the desktop does not maximise them, or before it answers: the
// daily list shows its last columns (除外, 備考) and the month grid its 31st
// day.

#include "FitScreens.h"

#include "CoreDbTest.h"
#include "FrmMainSelect2U.h"
#include "FrmMainSelectU.h"
#include "FrmNTMainU.h"
#include "FrmSelSumm2U.h"
#include "FrmTaniSelectU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <gtest/gtest.h>

using namespace fittest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

struct MaximisedCase {
    const char *name;
    // Opens the screen as the program does; the test owns it.
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<TDBGridEx *(QWidget *)> grid;
    // Title of the grid's column that must lie wholly inside the grid's view.
    const char *lastTitle;
};

template <class TForm>
MaximisedCase screen(const char *name, const char *lastTitle)
{
    return {name, [] { return shown<TForm>(); }, [](QWidget *w) { return static_cast<TForm *>(w)->dbgMei; },
            lastTitle};
}

const MaximisedCase kCases[] = {
    screen<TFrmMainSelect>("TFrmMainSelect", "備考"),
    screen<TFrmMainSelect2>("TFrmMainSelect2", "31日"),
    screen<TFrmNTMain>("TFrmNTMain", "備考"),
    screen<TFrmSelSumm2>("TFrmSelSumm2", nullptr),
    {"TFrmTaniSelect",
     [] {
         ShowUnitDayList(nullptr, 0);
         FrmTaniSelect->setAttribute(Qt::WA_DeleteOnClose, false);
         return std::unique_ptr<QWidget>(FrmTaniSelect.data());
     },
     nullptr, nullptr},
};

class FillScreenTest : public ScreenDbTest {};

int columnOf(TDBGridEx *g, const QString &title)
{
    for (int c = 0; c < g->gridModel()->columnCount(); ++c)
        if (g->gridModel()->columns()[c].title == title)
            return c;
    return -1;
}

}  // namespace

TEST_F(FillScreenTest, MaximisedScreensFillTheAvailableArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const MaximisedCase &k : kCases) {
        std::unique_ptr<QWidget> w = k.open();
        // As shown, before the desktop has answered the request to maximise.
        EXPECT_EQ(w->frameGeometry(), area) << k.name << " as shown";
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized) << k.name;
        settle();
        // A desktop that does not maximise windows leaves the window as the
        // program placed it.
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        settle();
        EXPECT_EQ(w->frameGeometry(), area) << k.name << " not maximised";
        if (k.lastTitle) {
            TDBGridEx *g = k.grid(w.get());
            const int c = columnOf(g, QString::fromUtf8(k.lastTitle));
            ASSERT_GE(c, 0) << k.name;
            EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width())
                << k.name << ": column " << k.lastTitle << " is off screen";
        }
        w->close();
    }
}

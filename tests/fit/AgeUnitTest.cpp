// On every screen that shows an age, the unit follows the figure on its
// line, "31 才", as the admission screen shows it.

#include "FitScreens.h"

#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"

#include <QLabel>

namespace fittest {
namespace {

class AgeUnitTest : public ScreenDbTest, public ::testing::WithParamInterface<ScreenCase> {};

QRect inWindow(const QWidget *w, const QWidget *window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// A stay entry opened on the seeded stay (without one, it closes at once).
template <class T>
ScreenCase onTheStay(const char *name, int T::*stay)
{
    return {name, [stay] {
                auto f = std::make_unique<T>();
                f.get()->*stay = 1;
                f->setAttribute(Qt::WA_DeleteOnClose, false);
                f->show();
                return std::unique_ptr<QWidget>(std::move(f));
            }};
}

// Every screen, and the discharge and transfer entries on a stay.
std::vector<ScreenCase> cases()
{
    std::vector<ScreenCase> r = screenCases();
    r.push_back(onTheStay("TFrmInpTaiOnAStay", &TFrmInpTai::FintNTKNO));
    r.push_back(onTheStay("TFrmInpTenOnAStay", &TFrmInpTen::FintMNTKNO));
    return r;
}

}  // namespace

TEST_P(AgeUnitTest, TheUnitFollowsTheAge)
{
    const ScreenCase &sc = GetParam();
    const std::unique_ptr<QWidget> window = openSettled(sc);
    if (!window)
        return;
    settle();
    int ages = 0;
    QList<QLabel *> units;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("才") && l->isVisible())
            units << l;
    for (QLabel *age : window->findChildren<QLabel *>()) {
        if (age->objectName().compare(QStringLiteral("lblAGE"), Qt::CaseInsensitive) != 0 || !age->isVisible())
            continue;
        ++ages;
        const QRect a = inWindow(age, window.get());
        int after = 0, before = 0;
        for (QLabel *u : units) {
            const QRect r = inWindow(u, window.get());
            if (qAbs(r.center().y() - a.center().y()) > a.height() / 2)
                continue;
            if (r.left() >= a.right())
                ++after;
            else
                ++before;
        }
        EXPECT_EQ(after, 1) << sc.name << ": no 才 after " << qPrintable(nameOf(age, window.get()));
        EXPECT_EQ(before, 0) << sc.name << ": 才 before " << qPrintable(nameOf(age, window.get()));
    }
    if (QByteArray(sc.name).endsWith("OnAStay")) {
        EXPECT_EQ(ages, 1) << sc.name << ": no age shown";
    }
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, AgeUnitTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ScreenCase> &i) { return std::string(i.param.name); });

}  // namespace fittest

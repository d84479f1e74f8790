#pragma once
// The table of every screen of the program for the fit test: how each is
// opened offscreen, and the rows they show.

#include "CoreDbTest.h"
#include "db/Db.h"
#include "ui/Ui.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class QLabel;
class QLineEdit;

namespace fittest {

struct ScreenCase {
    const char *name;  // the screen's class
    std::function<std::unique_ptr<QWidget>()> open;
};

// Test names read the class.
inline void PrintTo(const ScreenCase &s, std::ostream *os) { *os << s.name; }

const std::vector<ScreenCase> &screenCases();

// Each folder's screens (FitScreens<Folder>.cpp).
std::vector<ScreenCase> coreScreens();
std::vector<ScreenCase> admissionsScreens();
std::vector<ScreenCase> evaluationScreens();
std::vector<ScreenCase> mastersScreens();
std::vector<ScreenCase> importScreens();
std::vector<ScreenCase> reportsScreens();
std::vector<ScreenCase> wardsScreens();
std::vector<ScreenCase> optionsScreens();

// Built as the program builds it, without an owner, and shown offscreen.
// The test owns the window: a screen that frees itself on close does not.
template <class TForm>
std::unique_ptr<QWidget> shown()
{
    auto f = std::make_unique<TForm>();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
}

// Opens `sc` as the table does and lets it settle; null when the screen
// closed at once (one opened without the rows it is for).
std::unique_ptr<QWidget> openSettled(const ScreenCase &sc);

// Wards, rooms, a department, a patient and a stay, so the screens open on rows.
void seedScreens(db::Connection &c);

// ------------------------------------------------------------ measuring

// The control's objectName path below `window`, else its class.
QString nameOf(const QWidget *w, const QWidget *window);
// Whether `w` lies inside a scroll area's viewport, where it may scroll.
bool insideViewport(const QWidget *w);
// The part of `r` (in `w`'s coordinates) that the ancestors up to the
// window leave visible; a scrolled area counts as showing everything.
QRect visiblePart(const QWidget *w, QRect r);
// Where a line edit lays out its text: the contents rectangle less the
// frame and the text margins (Qt keeps 2 px more left and right, 1 above
// and below).
QRect lineEditTextRect(const QLineEdit *e);
// Where a label draws its text: the contents rectangle less its margin and
// indent.
QRect labelTextRect(const QLabel *l);
// Lets posted events run, so that layouts activate and the window shows as
// the user sees it.
void settle();
// Switches to each page of the tab widgets (the first entry keeps the page
// shown), so that controls on each are checked.
QList<std::function<void()>> pageSwitches(QWidget *window);

// A fresh database with those rows, the IPA faces and the message seam; the
// screens' own transaction is rolled back after each test.
class ScreenDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<UiScript> ui;
};

}  // namespace fittest

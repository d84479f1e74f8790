// Exactly the control with the keyboard focus is light cyan, on every
// screen that colours its edits: the focus is moved through each whole form
// with real focus changes on a shown, active window.

#include "FocusKit.h"

#include "FrmDBSettingU.h"
#include "FrmImpEFU.h"
#include "FrmImpNTdataU.h"
#include "FrmInpTaniU.h"
#include "FrmMntByotoU.h"
#include "FrmMntHelpU.h"
#include "FrmMntHkonU.h"
#include "FrmMntJogaiU.h"
#include "FrmMntKaU.h"
#include "FrmMntKanjaU.h"
#include "FrmMntRoomU.h"
#include "FrmMntRoomkinU.h"
#include "FrmMntShokinU.h"
#include "FrmMntShokuU.h"
#include "FrmMntSummCtrlU.h"
#include "FrmMntSystemU.h"
#include "FrmMntUserU.h"
#include "FrmOut49U.h"
#include "FrmOutBunpuU.h"
#include "FrmOutByoBedU.h"
#include "FrmOutByotoRoomU.h"
#include "FrmOutChkCU.h"
#include "FrmOutDayKanU.h"
#include "FrmOutKanjaU.h"
#include "FrmOutKikanKanU.h"
#include "FrmOutNyuKanU.h"
#include "FrmOutOpt3U.h"
#include "FrmOutShoHaiU.h"
#include "FrmOutShokuU.h"
#include "FrmOutTaiKanU.h"
#include "FrmReKanjaU.h"
#include "FrmReShokuU.h"
#include "FrmReUserU.h"
#include "FrmSelInpCU.h"
#include "FrmSetKakuteiU.h"
#include "FrmSrcBedU.h"
#include "FrmSrcNkanjaU.h"
#include "FrmSrcShokuU.h"
#include "FrmUpdAllCU.h"
#include "ui/Ui.h"

#include <QDateTimeEdit>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace focustest;

namespace {

class FocusColourTest : public testsupport::CoreDbTest {
protected:
    UiScript ui;  // what a screen says while it opens
};

struct Screen {
    const char *name;
    std::function<QWidget *()> make;
    // Only these controls take the colour; empty: every edit, date or time
    // edit and combo box of the form.
    QStringList coloured = {};
};

template <class T>
std::function<QWidget *()> make()
{
    return [] { return new T(nullptr); };
}

// The focus visits every control of the form that takes it; after each move
// the coloured controls are exactly the focused one, when it is a control
// the form colours, else none.
void walk(QWidget *form, const Screen &s, int &colouredVisits)
{
    QList<QWidget *> chain;
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (w->window() == form && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            chain << w;
    auto checkNow = [&] {
        QWidget *now = QApplication::focusWidget();
        if (!now)
            return;
        QWidget *target = widgets::focusColorTarget(now);
        QList<QWidget *> expected;
        if (target && (s.coloured.isEmpty() || s.coloured.contains(target->objectName())))
            expected << target;
        colouredVisits += expected.size();
        EXPECT_EQ(names(cyanControls(form)), names(expected)) << s.name << ", focus on " << qPrintable(names({now}));
    };
    // Twice round, so that leaving the last control for the first is seen too.
    for (int round = 0; round < 2; ++round)
        for (QWidget *w : chain) {
            if (!w->isVisible() || !w->isEnabled() || QApplication::activeWindow() != form)
                continue;
            w->setFocus(Qt::TabFocusReason);
            checkNow();
        }
    // Then as a person moves on: Tab from the first control, through the window.
    if (chain.isEmpty() || QApplication::activeWindow() != form)
        return;
    chain.first()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < chain.size() + 1; ++i) {
        if (QWindow *w = QGuiApplication::focusWindow())
            QTest::keyClick(w, Qt::Key_Tab);
        checkNow();
    }
}

TEST_F(FocusColourTest, ExactlyTheFocusedControlIsCyanOnEveryScreen)
{
    const Screen screens[] = {
        {"staff master", make<TFrmMntShoku>()},
        {"patient master", make<TFrmMntKanja>()},
        {"user master", make<TFrmMntUser>()},
        {"user history", make<TFrmReUser>()},
        {"staff history", make<TFrmReShoku>()},
        {"patient history", make<TFrmReKanja>()},
        {"patient output", make<TFrmOutKanja>()},
        {"staff output", make<TFrmOutShoku>()},
        {"staff picker", make<TFrmSrcShoku>(), {QStringLiteral("edtName"), QStringLiteral("edtTel"), QStringLiteral("edtAdr")}},
        {"department master", make<TFrmMntKa>()},
        {"ward master", make<TFrmMntByoto>()},
        {"room master", make<TFrmMntRoom>()},
        {"basis phrases", make<TFrmMntHkon>()},
        {"help texts", make<TFrmMntHelp>()},
        {"system settings", make<TFrmMntSystem>()},
        {"staff assignments", make<TFrmMntShokin>()},
        {"assignment output", make<TFrmOutShoHai>()},
        {"ward and room output", make<TFrmOutByotoRoom>()},
        {"data source", make<TFrmDBSetting>()},
        {"exclusions", make<TFrmMntJogai>()},
        {"admissions list", make<TFrmOutNyuKan>()},
        {"distribution", make<TFrmOutBunpu>()},
        {"day list", make<TFrmOutDayKan>()},
        {"discharges list", make<TFrmOutTaiKan>()},
        {"period list", make<TFrmOutKikanKan>()},
        {"form 49", make<TFrmOut49>()},
        {"units input", make<TFrmInpTani>()},
        {"room details", make<TFrmMntRoomkin>()},
        {"summary control", make<TFrmMntSummCtrl>()},
        {"bed search", make<TFrmSrcBed>()},
        {"inpatient search", make<TFrmSrcNkanja>()},
        {"beds output", make<TFrmOutByoBed>()},
        {"option 3 output", make<TFrmOutOpt3SR>()},
        {"EF import", make<TFrmImpEF>()},
        {"evaluation import", make<TFrmImpNTdata>()},
        {"confirmation", make<TFrmSetKakutei>()},
        {"C items for all", make<TFrmUpdAllC>()},
        {"C items check", make<TFrmOutChkC>()},
        {"C items choice", make<TFrmSelInpC>()},
    };
    for (const Screen &s : screens) {
        std::unique_ptr<QWidget> form(s.make());
        if (!showActive(form.get())) {
            ADD_FAILURE() << s.name << ": not shown or not active; said " << qPrintable(ui.texts().join(QLatin1Char('/')));
            continue;
        }
        int colouredVisits = 0;
        walk(form.get(), s, colouredVisits);
        EXPECT_GT(colouredVisits, 0) << s.name << ": no coloured control visited";
        form->close();
        settle();
    }
}

}  // namespace

namespace {

// The drop-down calendar of a focused date field keeps its normal face:
// only the field itself is cyan. Opened with a click on the field's arrow,
// first and once more.
TEST_F(FocusColourTest, TheCalendarOfAFocusedDateFieldIsNotCyan)
{
    const Screen screens[] = {
        {"confirmation", make<TFrmSetKakutei>()},
        {"assignment output", make<TFrmOutShoHai>()},
    };
    const QRgb cyan = widgets::focusCyan().rgb();
    for (const Screen &s : screens) {
        std::unique_ptr<QWidget> form(s.make());
        ASSERT_TRUE(showActive(form.get())) << s.name;
        const QList<QDateTimeEdit *> pickers = form->findChildren<QDateTimeEdit *>();
        ASSERT_FALSE(pickers.isEmpty()) << s.name;
        for (QDateTimeEdit *picker : pickers) {
            if (!picker->isVisible() || !picker->isEnabled() || !picker->calendarPopup())
                continue;
            for (int time = 1; time <= 2; ++time) {
                SCOPED_TRACE(QStringLiteral("%1 %2, opened %3 times")
                                 .arg(QString::fromLatin1(s.name), picker->objectName())
                                 .arg(time)
                                 .toStdString());
                picker->setFocus(Qt::TabFocusReason);
                settle();
                ASSERT_EQ(names(cyanControls(form.get())), names({picker}));
                QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
                settle();
                QWidget *popup = QApplication::activePopupWidget();
                ASSERT_TRUE(popup) << "no calendar opened";
                const QImage shot = popup->grab().toImage();
                int cyanPixels = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        cyanPixels += shot.pixel(x, y) == cyan;
                EXPECT_EQ(cyanPixels, 0);
                popup->close();
                settle();
            }
        }
        form->close();
        settle();
    }
}

}  // namespace

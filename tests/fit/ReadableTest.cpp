// Disabled controls stay readable on every screen: as painted, the text of
// a disabled button, label, edit or list stands out from its ground (3 : 1
// at least), and that ground is the normal face, never the aqua of a chosen
// option nor the cyan of the focus.

#include "FitScreens.h"
#include "Painted.h"
#include "RealKeys.h"
#include "widgets/FocusColor.h"
#include "widgets/ShineSpeedButton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace fittest {
namespace {

class ReadableTest : public ScreenDbTest, public ::testing::WithParamInterface<ScreenCase> {};

// The text `w` shows of its own, if it is a control that shows one.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())
                   ? QString()
                   : e->text();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return s->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

QString nameOf(QWidget *w)
{
    return QStringLiteral("%1(%2) \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), textOf(w));
}

// Every page of every tab or stack, one after the other.
QList<std::function<void()>> pages(QWidget *window)
{
    QList<std::function<void()>> r{[] {}};
    for (QStackedWidget *s : window->findChildren<QStackedWidget *>())
        for (int i = 0; i < s->count(); ++i)
            if (i != s->currentIndex())
                r << [s, i] { s->setCurrentIndex(i); };
    return r;
}

}  // namespace

TEST_P(ReadableTest, DisabledTextStandsOutFromTheNormalFace)
{
    const ScreenCase &sc = GetParam();
    const std::unique_ptr<QWidget> window = openSettled(sc);
    if (!window)
        return;  // nothing shown to look at
    for (const auto &page : pages(window.get())) {
        page();
        testsupport::settleEvents();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->isEnabled() || !w->isVisible() || w->window() != window.get() || textOf(w).trimmed().isEmpty() ||
                w->width() < 8 || w->height() < 8)
                continue;
            const testsupport::Painted p = testsupport::paintedOf(w, 3);
            EXPECT_GE(p.contrast, 3.0) << sc.name << " " << nameOf(w).toStdString() << ": ink " << p.ink.name().toStdString()
                                       << " on " << p.ground.name().toStdString();
            EXPECT_GT(testsupport::colourDistance(p.ground, chosenAqua()), 60)
                << sc.name << " " << nameOf(w).toStdString() << " on the chosen colour";
            EXPECT_GT(testsupport::colourDistance(p.ground, widgets::focusCyan()), 60)
                << sc.name << " " << nameOf(w).toStdString() << " on the focus colour";
        }
    }
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadableTest, ::testing::ValuesIn(screenCases()),
                         [](const ::testing::TestParamInfo<ScreenCase> &i) { return std::string(i.param.name); });

}  // namespace fittest

// Every screen of the program as the user sees it, shown and laid out with
// the IPA fonts it loads: each caption (push and tool buttons, check boxes,
// radio buttons, labels, group box titles) shows whole inside its control
// with the style's margins, no control is squashed below the height of its
// text and none lies outside its window. A window that can be resized is
// checked again at the smallest size it allows.

#include "FitScreens.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace fittest;

namespace {

// A text and the room its control gives it, both in pixels.
struct Room {
    QString text;
    QSize need;
    QSize have;
};

// Width as Qt lays the text out, height in whole lines as Qt draws them.
QSize textSize(const QFont &font, const QString &text, int flags = 0)
{
    return QSize(int(std::ceil(QFontMetricsF(font).size(flags, text).width())),
                 QFontMetrics(font).size(flags, text).height());
}

// Only the height of a control's text counts (an edit's width is the
// longest-form check's).
QSize heightOnly(const QFont &font)
{
    return QSize(0, QFontMetrics(font).height());
}

Room pushButton(const QPushButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (b->isDefault())
        opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    const QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    QSize need = textSize(b->font(), b->text(), Qt::TextShowMnemonic);
    // The margin the style keeps between the caption and the frame.
    need.rwidth() += b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    if (!b->icon().isNull())
        need.rwidth() += b->iconSize().width() + 4;
    return {b->text(), need, visiblePart(b, r).size()};
}

Room toolButton(const QToolButton *b)
{
    const int fw = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    const QRect r = b->rect().adjusted(fw, fw, -fw, -fw);
    return {b->text(), textSize(b->font(), b->text(), Qt::TextShowMnemonic), visiblePart(b, r).size()};
}

Room checkOrRadio(const QAbstractButton *b, QStyle::SubElement contents)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect r = b->style()->subElementRect(contents, &opt, b);
    return {b->text(), textSize(b->font(), b->text(), Qt::TextShowMnemonic), visiblePart(b, r).size()};
}

Room label(const QLabel *l)
{
    const QRect r = labelTextRect(l);
    const int mnemonic = l->buddy() ? Qt::TextShowMnemonic : 0;
    QSize need;
    if (l->wordWrap()) {
        // Laid out from the top, as the label measures itself.
        const int flags = int(l->alignment() & ~(Qt::AlignVCenter | Qt::AlignBottom)) | Qt::TextWordWrap | mnemonic;
        need = QFontMetrics(l->font()).boundingRect(QRect(0, 0, r.width(), 1 << 20), flags, l->text()).size();
    } else {
        need = textSize(l->font(), l->text(), mnemonic);
    }
    return {l->text(), need, visiblePart(l, r).size()};
}

Room groupTitle(const QGroupBox *g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // The style leaves the title's trailing blanks under the frame line.
    QString shown = g->title();
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return {g->title(), textSize(g->font(), shown, Qt::TextShowMnemonic),
            visiblePart(g, r.intersected(g->rect())).size()};
}

// An edit clips its text to its contents less one pixel above and below.
Room lineEdit(const QLineEdit *e)
{
    return {e->text(), heightOnly(e->font()), visiblePart(e, lineEditTextRect(e).adjusted(0, 1, 0, -1)).size()};
}

Room comboBox(const QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return {c->currentText(), heightOnly(c->font()), visiblePart(c, r).size()};
}

// What `w` shows as its text and the room it has; none for a control
// without a caption. A spin box's text lies in its line edit.
std::optional<Room> roomOf(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QPushButton *>(w))
        return b->text().isEmpty() ? std::nullopt : std::optional(pushButton(b));
    if (const auto *b = qobject_cast<const QToolButton *>(w))
        return b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly ? std::nullopt
                                                                                      : std::optional(toolButton(b));
    if (const auto *b = qobject_cast<const QCheckBox *>(w))
        return b->text().isEmpty() ? std::nullopt : std::optional(checkOrRadio(b, QStyle::SE_CheckBoxContents));
    if (const auto *b = qobject_cast<const QRadioButton *>(w))
        return b->text().isEmpty() ? std::nullopt : std::optional(checkOrRadio(b, QStyle::SE_RadioButtonContents));
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text().isEmpty() ? std::nullopt : std::optional(label(l));
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title().isEmpty() ? std::nullopt : std::optional(groupTitle(g));
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return lineEdit(e);
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable() ? std::nullopt : std::optional(comboBox(c));
    return std::nullopt;
}

// The control's name in a failure: its objectName, else its text.
QString controlName(const QWidget *w, const QWidget *window, const QString &text)
{
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return nameOf(w, window);
    const QWidget *named = w->parentWidget();
    while (named && named != window && qobject_cast<const QAbstractSpinBox *>(named) == nullptr
           && (named->objectName().isEmpty() || named->objectName().startsWith(QLatin1String("qt_"))))
        named = named->parentWidget();
    if (named && qobject_cast<const QAbstractSpinBox *>(named))
        return nameOf(named, window);
    const QString where = named && named != window ? nameOf(named, window) + QLatin1Char('.') : QString();
    return where + QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("「") + text + QStringLiteral("」");
}

std::string sizeText(const QSize &s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Checks what `window` shows now, on each page of its tab widgets.
void checkShown(const char *screen, QWidget *window, const char *state)
{
    for (const auto &page : pageSwitches(window)) {
        page();
        settle();
        const QRect inside = window->rect();
        // Found parents first: what lies on a panel outside the window is
        // told by the panel alone.
        QSet<const QWidget *> outside;
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            if (w->isWindow() || !w->isVisibleTo(window))
                continue;
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            // A control in a scroll area may scroll beyond what shows.
            if (!insideViewport(w) && !inside.contains(at)) {
                if (!outside.contains(w->parentWidget()))
                    ADD_FAILURE() << screen << " (" << state << ") " << controlName(w, window, QString()).toStdString()
                                  << " at " << at.x() << "," << at.y() << " " << sizeText(at.size())
                                  << " lies outside the window's " << sizeText(inside.size());
                outside.insert(w);
                continue;
            }
            const std::optional<Room> r = roomOf(w);
            if (!r)
                continue;
            if (r->need.width() > r->have.width() || r->need.height() > r->have.height())
                ADD_FAILURE() << screen << " (" << state << ") " << controlName(w, window, r->text).toStdString()
                              << ": \"" << r->text.toStdString() << "\" needs " << sizeText(r->need) << " px, has "
                              << sizeText(r->have) << " px";
        }
    }
}

class CaptionFitTest : public ScreenDbTest, public ::testing::WithParamInterface<ScreenCase> {};

}  // namespace

TEST_P(CaptionFitTest, CaptionsShowWholeInsideTheWindow)
{
    const ScreenCase &sc = GetParam();
    std::unique_ptr<QWidget> window = sc.open();
    ASSERT_TRUE(window) << sc.name;
    settle();
    // A screen that closed itself for want of rows is shown again, as the
    // user would see it.
    if (!window->isVisible()) {
        window->show();
        settle();
    }
    checkShown(sc.name, window.get(), "as opened");
    // The smallest the user can make it: a window manager lets a window be
    // dragged down to its minimum size.
    if (window->minimumSize() != window->maximumSize()) {
        window->setWindowState(Qt::WindowNoState);
        window->resize(window->minimumSize());
        settle();
        checkShown(sc.name, window.get(), "at its smallest");
    }
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptionFitTest, ::testing::ValuesIn(screenCases()),
                         [](const ::testing::TestParamInfo<ScreenCase> &i) { return std::string(i.param.name); });

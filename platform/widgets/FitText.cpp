#include "widgets/FitText.h"

#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace fit {

namespace {

const char *const kLongest = "riv2LongestForm";
const char *const kGrows = "riv2GrowsWithText";
// A line edit keeps this margin left and right of its text (Qt's own).
constexpr int kLineEditMargin = 2;

// Width of `text` as Qt lays it out in one line: the cursor takes one pixel
// more at its end.
int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

// What a line edit takes beside its text: frame, text margins, Qt's margin.
int lineEditExtra(const QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = QRect(0, 0, 400, qMax(e->height(), 20));
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins tm = e->textMargins();
    return opt.rect.width() - r.width() + tm.left() + tm.right() + 2 * kLineEditMargin;
}

// What a spin box takes beside its edit field: frame and buttons.
int spinBoxExtra(const QAbstractSpinBox *s)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(s);
    opt.rect = QRect(0, 0, 400, qMax(s->height(), 20));
    opt.frame = s->hasFrame();
    opt.buttonSymbols = s->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect r = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
    return opt.rect.width() - r.width() + 2 * kLineEditMargin;
}

// What a button takes beside its caption: frame, the style's margin and,
// for a check box or radio button, its indicator.
int buttonExtra(const QAbstractButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = QRect(0, 0, 400, qMax(b->height(), 20));
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int margin = 0;
    if (qobject_cast<const QCheckBox *>(b)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(b)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (const auto *p = qobject_cast<const QPushButton *>(b)) {
        if (p->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (p->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    } else {
        // A tool button draws its caption inside its frame.
        return 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    }
    return opt.rect.width() - b->style()->subElementRect(contents, &opt, b).width() + margin;
}

int labelExtra(const QLabel *l)
{
    const QMargins m = l->contentsMargins();
    int extra = m.left() + m.right() + 2 * l->margin();
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        extra += indent;
    return extra;
}

// Keeps the width rules of one control when its font or style changes.
class Fitter : public QObject {
public:
    enum class Mode { Minimum, Fixed };
    Fitter(QWidget *w, Mode mode, int design) : QObject(w), m_w(w), m_mode(mode), m_design(design)
    {
        setObjectName(QStringLiteral("riv2Fitter"));
        w->installEventFilter(this);
    }
    void set(Mode mode, int design)
    {
        m_mode = mode;
        m_design = design;
        apply();
    }
    void apply()
    {
        if (!m_w)
            return;
        const int need = std::max(m_design, widthToShow(m_w, longestForm(m_w)));
        if (m_mode == Mode::Fixed) {
            if (m_w->minimumWidth() != need || m_w->maximumWidth() != need)
                m_w->setFixedWidth(need);
            return;
        }
        // Only ever widened: a width the screen gave the control itself
        // (a fixed design width, say) stays where it is wide enough.
        if (m_w->maximumWidth() < need)
            m_w->setMaximumWidth(need);
        if (m_w->minimumWidth() < need)
            m_w->setMinimumWidth(need);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange
                         || e->type() == QEvent::Polish))
            apply();
        return false;
    }

private:
    QPointer<QWidget> m_w;
    Mode m_mode;
    int m_design;
};

Fitter *fitterOf(QWidget *w)
{
    return w->findChild<Fitter *>(QStringLiteral("riv2Fitter"), Qt::FindDirectChildrenOnly);
}

void track(QWidget *w, Fitter::Mode mode, int design)
{
    if (Fitter *f = fitterOf(w))
        f->set(mode, design);
    else
        (new Fitter(w, mode, design))->apply();
}

// Keeps a window's size limits at least what its layout needs.
class WindowKeeper : public QObject {
public:
    explicit WindowKeeper(QWidget *w) : QObject(w), m_w(w)
    {
        setObjectName(QStringLiteral("riv2WindowKeeper"));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Runs before the layout handles the request itself: activating it
        // here first lets the limits follow at once.
        if (o == m_w && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show))
            apply();
        return false;
    }

private:
    void apply()
    {
        QLayout *l = m_w->layout();
        if (!l)
            return;
        l->activate();
        QSize need = l->totalMinimumSize().expandedTo(m_w->minimumSize());
        // A wrapped text takes the most lines at the narrowest width.
        if (l->hasHeightForWidth())
            need.setHeight(std::max(need.height(), l->totalMinimumHeightForWidth(need.width())));
        if (m_w->minimumSize() != need)
            m_w->setMinimumSize(need);
        const QSize max = m_w->maximumSize().expandedTo(need);
        if (m_w->maximumSize() != max)
            m_w->setMaximumSize(max);
    }

    QWidget *m_w;
};

}  // namespace

QString fullWidth(int n)
{
    return QString(std::max(n, 0), QChar(0x6F22));  // 漢
}

QString nameOfBytes(int bytes)
{
    return fullWidth(bytes / 2);
}

QString widest(const QFontMetrics &fm, const QStringList &texts)
{
    QString best;
    int w = -1;
    for (const QString &t : texts) {
        const int tw = fm.horizontalAdvance(t);
        if (tw > w) {
            w = tw;
            best = t;
        }
    }
    return best;
}

int widthToShow(const QWidget *w, const QString &text)
{
    if (!w || text.isEmpty())
        return 0;
    const int tw = textWidth(w->font(), text);
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return tw + lineEditExtra(e);
    if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return tw + spinBoxExtra(s);
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return tw - 1 + labelExtra(l);
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return tw - 1 + buttonExtra(b);
    return tw;
}

QString longestForm(const QWidget *w)
{
    if (!w)
        return QString();
    const QVariant declared = w->property(kLongest);
    if (declared.isValid())
        return declared.toString();
    if (const auto *d = qobject_cast<const TplDateEdit *>(w))
        return d->longestText();
    if (const auto *m = qobject_cast<const TplYearMonthEdit *>(w))
        return m->longestText();
    if (const auto *n = qobject_cast<const TNumberEdit *>(w))
        return n->longestText();
    // A button's caption is what it shows.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    return QString();
}

void reserve(QWidget *w, const QString &text)
{
    w->setProperty(kLongest, text);
    w->setProperty(kGrows, false);
    if (Fitter *f = fitterOf(w))
        f->apply();
    else
        track(w, Fitter::Mode::Minimum, 0);
}

void growTo(QWidget *w, const QString &text)
{
    w->setProperty(kLongest, text);
    w->setProperty(kGrows, true);
}

bool growsWithText(const QWidget *w)
{
    return w->property(kGrows).toBool();
}

void fixWidth(QWidget *w, int designWidth)
{
    track(w, Fitter::Mode::Fixed, designWidth);
}

void minWidth(QWidget *w, int designWidth)
{
    track(w, Fitter::Mode::Minimum, designWidth);
}

void refresh(QWidget *w)
{
    if (Fitter *f = fitterOf(w))
        f->apply();
}

void keepWindowWhole(QWidget *w)
{
    if (!w->findChild<WindowKeeper *>(QStringLiteral("riv2WindowKeeper"), Qt::FindDirectChildrenOnly))
        new WindowKeeper(w);
}

}  // namespace fit

/*
 * Builds the shared frame of the two base forms: a fixed-height title strip, a stretching client
 * area and, for TFrmOBase, a coloured bottom strip with a close button. It also gives each form
 * one key handler. The handler is a KeyRules object parented to the form and found again by its
 * object name, so installKeyRules adds at most one and handleKey works only after it. KeyRules
 * watches key presses application-wide, keeps those aimed at widgets in its form's window and
 * decides Esc and Enter in handle(). FormKeyDown and FormKeyPress route Esc or Enter to that same
 * handle().
 */
#include "FrmOBaseU.h"

#include "widgets/FitText.h"
#include "widgets/FocusColor.h"
#include "widgets/ShadowLabel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace obase {

namespace {

bool isEnterKey(const QKeyEvent *e)
{
    // Both the main Return key and the keypad Enter count.
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Walks from the focused control up to the form looking for an opt-out.
bool wantsEnterItself(QWidget *w, QWidget *form)
{
    // Starts at the focused widget itself and stops below the form, so a property on the form or
    // on any window above it is not read.
    for (QWidget *p = w; p && p != form; p = p->parentWidget())
        if (p->property("handlesEnter").toBool())
            return true;
    return false;
}

// Moves the focus on like Tab would. The inner edit of a spin box or date
// edit hands the focus back to its box: the next control lies beyond it.
void focusNext(QWidget *form)
{
    QWidget *cur = form->focusWidget();
    // With no focused widget the search starts just after the form in the focus chain.
    QWidget *w = cur ? cur->nextInFocusChain() : form->nextInFocusChain();
    // One lap at most: the walk stops on coming back round to the starting widget, and if nothing
    // qualifies the focus stays where it is.
    while (w && w != cur) {
        // Only widgets that Tab could reach are taken: in this window, with TabFocus in their
        // policy, enabled and visible within the form.
        if (w->window() == form && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form) &&
            !(cur && cur->isAncestorOf(w))) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

class KeyRules : public QObject {
public:
    explicit KeyRules(QDialog *form) : QObject(form), m_form(form)
    {
        setObjectName(QStringLiteral("riv2KeyRules"));
        // An application-wide filter sees a key before the focused child does, which is what gives
        // the form key preview. The destructor removes it again when the form, and with it this
        // child, is deleted.
        qApp->installEventFilter(this);
    }
    ~KeyRules() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // m_form is a QPointer, so it reads as null once the form is gone.
        if (e->type() != QEvent::KeyPress || !m_form)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        // Keys aimed at other windows, including dialogs opened from this form, pass through
        // untouched.
        if (!w || w->window() != m_form)
            return false;
        return handle(static_cast<QKeyEvent *>(e));
    }

    bool handle(QKeyEvent *k)
    {
        // Esc with Shift, Ctrl or another modifier is not taken.
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            m_form->close();
            return true;
        }
        if (isEnterKey(k)) {
            QWidget *f = m_form->focusWidget();
            // A plain memo keeps Enter for its line break.
            if (f && f->metaObject() == &QPlainTextEdit::staticMetaObject)
                return false;
            // Returning false lets the button or control receive Enter in the normal way.
            if (f && (qobject_cast<QPushButton *>(f) || wantsEnterItself(f, m_form)))
                return false;
            focusNext(m_form);
            // The key is used up even when focusNext found no control to move to.
            return true;
        }
        return false;
    }

private:
    QPointer<QDialog> m_form;
};

KeyRules *rulesOf(QDialog *form)
{
    // The static_cast rests on the only object of this name being a KeyRules, which
    // installKeyRules creates; the result is null when none is installed.
    return static_cast<KeyRules *>(
        form->findChild<QObject *>(QStringLiteral("riv2KeyRules"), Qt::FindDirectChildrenOnly));
}

void buildTitle(QDialog *form, QVBoxLayout *root, QFrame *&pnlTop, TShadowLabel *&slblTitle)
{
    pnlTop = new QFrame(form);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    // The strip has a fixed height of 32 px; the client area takes the rest.
    pnlTop->setFixedHeight(32);
    pnlTop->setFrameShape(QFrame::NoFrame);
    auto *tl = new QHBoxLayout(pnlTop);
    tl->setContentsMargins(0, 0, 0, 0);
    slblTitle = new TShadowLabel(QString(), pnlTop);
    slblTitle->setObjectName(QStringLiteral("slblTitle"));
    QFont f = screenFont(16);
    slblTitle->setFont(f);
    slblTitle->setGradient(QColor(0, 0, 255), QColor(0, 0, 128));
    tl->addWidget(slblTitle);
    root->addWidget(pnlTop);
}

// Caption, font, the title strip and the client area shared by both forms.
void buildFrame(QDialog *form, QVBoxLayout *&root, QFrame *&pnlTop, TShadowLabel *&slblTitle, QWidget *&pnlClient)
{
    form->setWindowTitle(QStringLiteral("RIV2"));
    form->setFont(screenFont(15));
    // Zero margins and spacing let the strips meet the window edges and each other.
    root = new QVBoxLayout(form);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildTitle(form, root, pnlTop, slblTitle);
    widgets::installFormFocusColor(form);
    fit::keepWindowWhole(form);
    pnlClient = new QWidget(form);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // Stretch 1 makes the client area the only part that grows with the window, since both strips
    // have fixed heights.
    root->addWidget(pnlClient, 1);
}

}  // namespace

QHBoxLayout *buildBottomPanel(QDialog *form, QVBoxLayout *root, QFrame *&pnlBottom)
{
    pnlBottom = new QFrame(form);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(46);
    // Without autoFillBackground the palette's Window colour would not be painted.
    pnlBottom->setAutoFillBackground(true);
    QPalette p = pnlBottom->palette();
    p.setColor(QPalette::Window, QColor(224, 233, 254));
    pnlBottom->setPalette(p);
    auto *bl = new QHBoxLayout(pnlBottom);
    bl->setContentsMargins(6, 5, 8, 6);
    // The stretch comes before any buttons, so buttons added later line up on the right.
    bl->addStretch(1);
    root->addWidget(pnlBottom);
    return bl;
}

QPushButton *bottomButton(const QString &caption, const char *name, const QString &toolTip, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(toolTip);
    // With autoDefault off, QDialog does not make the button the default when it takes focus, so
    // Enter is not turned into its click.
    b->setAutoDefault(false);
    b->setFixedHeight(35);
    // 105 wide, or wider where the caption needs more.
    fit::fixWidth(b, 105);
    return b;
}

QFont screenFont(int pixels)
{
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    // The size is set in pixels, not points, so the text height does not follow the screen's DPI.
    f.setPixelSize(pixels);
    return f;
}

void installKeyRules(QDialog *form)
{
    if (!rulesOf(form))
        new KeyRules(form);
}

bool handleKey(QDialog *form, QKeyEvent *e)
{
    KeyRules *r = rulesOf(form);
    // False when no rules are installed, so the key goes on as usual.
    return r && r->handle(e);
}

}  // namespace obase

namespace {
bool handleKeyEsc(QDialog *form, QKeyEvent *e)
{
    // Any other key returns false without reaching the rules.
    if (e->key() == Qt::Key_Escape)
        return obase::handleKey(form, e);
    return false;
}
bool handleKeyEnter(QDialog *form, QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return obase::handleKey(form, e);
    return false;
}
}  // namespace

// ---------------------------------------------------------------- TFrmOBaseDlg

TFrmOBaseDlg::TFrmOBaseDlg(QWidget *owner) : QDialog(owner)
{
    obase::buildFrame(this, rootLayout, pnlTop, slblTitle, pnlClient);
    obase::installKeyRules(this);
}

void TFrmOBaseDlg::setTitle(const QString &t) { slblTitle->setText(t); }
bool TFrmOBaseDlg::FormKeyDown(QKeyEvent *e) { return handleKeyEsc(this, e); }
bool TFrmOBaseDlg::FormKeyPress(QKeyEvent *e) { return handleKeyEnter(this, e); }

// ------------------------------------------------------------------- TFrmOBase

TFrmOBase::TFrmOBase(QWidget *owner) : QDialog(owner)
{
    obase::buildFrame(this, rootLayout, pnlTop, slblTitle, pnlClient);
    // The bottom strip is built after buildFrame, so it is added to the layout below the client
    // area.
    QHBoxLayout *bl = obase::buildBottomPanel(this, rootLayout, pnlBottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("処理を終了します。"), pnlBottom);
    // With ClickFocus only, neither Tab nor focusNext, which needs TabFocus, lands on the close
    // button.
    bbtnClose->setFocusPolicy(Qt::ClickFocus);
    bl->addWidget(bbtnClose, 0, Qt::AlignRight | Qt::AlignTop);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmOBase::bbtnCloseClick);
    obase::installKeyRules(this);
}

void TFrmOBase::setTitle(const QString &t) { slblTitle->setText(t); }
bool TFrmOBase::FormKeyDown(QKeyEvent *e) { return handleKeyEsc(this, e); }
bool TFrmOBase::FormKeyPress(QKeyEvent *e) { return handleKeyEnter(this, e); }
void TFrmOBase::bbtnCloseClick() { close(); }

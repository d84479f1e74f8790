#include "widgets/EntryGuard.h"

#include "ui/Ui.h"
#include "widgets/FieldExit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace widgets {

namespace {

struct Rule {
    std::function<bool()> read;
    std::function<QString()> refusal;
    QString message;  // the screen's own wording, when it has one
};

QHash<const QWidget *, Rule> &rules()
{
    static QHash<const QWidget *, Rule> r;
    return r;
}

QString refusalOf(const QWidget *box)
{
    const auto it = rules().constFind(box);
    if (it == rules().cend())
        return QString();
    const QString why = it->refusal();
    return why.isEmpty() || it->message.isEmpty() ? why : it->message;
}

// Reads the entry of `box`; the warning when it cannot be read.
QString readOf(QWidget *box)
{
    const auto it = rules().constFind(box);
    if (it == rules().cend())
        return QString();
    // The reader may run a screen's handler: keep nothing of the table.
    const std::function<bool()> read = it->read;
    if (read())
        return QString();
    const QString why = refusalOf(box);
    // A reader that refuses says why; a plain word is never missing.
    return why.isEmpty() ? QStringLiteral("入力が正しくありません。") : why;
}

// The guarded box that `w` is or lies in.
QWidget *boxOf(QWidget *w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (rules().contains(w))
            return w;
    return nullptr;
}

// Reads every entry typed into a box of `window` (the one with the focus
// first, unless it is `skip`); the first box that cannot be read, with its
// warning.
QWidget *unreadIn(QWidget *window, QString *why, const QWidget *skip = nullptr)
{
    if (!window)
        return nullptr;
    QWidget *focused = boxOf(QApplication::focusWidget());
    if (focused && focused != skip && focused->window() == window) {
        *why = readOf(focused);
        if (!why->isEmpty())
            return focused;
    }
    QList<QPointer<QWidget>> others;
    for (auto it = rules().cbegin(); it != rules().cend(); ++it)
        if (it.key() != focused && it.key()->window() == window)
            others << const_cast<QWidget *>(it.key());
    for (const QPointer<QWidget> &box : others) {
        if (!box || !box->isVisible() || !box->isEnabled())
            continue;
        *why = readOf(box);
        if (!why->isEmpty())
            return box;
    }
    return nullptr;
}

// Whether a box of `window` shows an entry it cannot read.
bool refusedIn(const QWidget *window)
{
    for (auto it = rules().cbegin(); it != rules().cend(); ++it)
        if (it.key()->window() == window && it.key()->isVisible() && !refusalOf(it.key()).isEmpty())
            return true;
    return false;
}

// The buttons that close their window without reading it.
bool isCloser(QWidget *w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<QAbstractButton *>(w))
            return w->objectName() == QLatin1String("bbtnClose") || w->objectName() == QLatin1String("bbtnCancel");
    return false;
}

bool within(const QWidget *w, const QWidget *box) { return w == box || box->isAncestorOf(w); }

bool functionKey(const QKeyEvent *k) { return k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35; }

// Keys that leave a field or act on its window.
bool actingKey(const QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return functionKey(k);
    }
}

void selectEntry(QWidget *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit && qobject_cast<QAbstractSpinBox *>(box))
        edit = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    if (edit)
        edit->selectAll();
}

class EntryGuard : public QObject {
public:
    using QObject::QObject;

    // The box keeps (or gets back) the focus, the warning is said once, and
    // the text is selected for the next try.
    void refuse(QWidget *box, const QString &why, QWidget *taker, bool say = true)
    {
        m_busy = true;
        if (QApplication::focusWidget() != box) {
            // The control that was about to take the focus hears nothing of it.
            m_quiet = taker;
            box->setFocus(Qt::OtherFocusReason);
            m_quiet = nullptr;
        }
        selectEntry(box);
        const QString title = box->window()->windowTitle();
        const QPointer<QWidget> b(box);
        if (say)
            Ui::warn(why, title.isEmpty() ? Ui::applicationTitle() : title, box->window());
        if (b) {
            if (QApplication::focusWidget() != b && b->isVisible() && b->window()->isActiveWindow())
                b->setFocus(Qt::OtherFocusReason);
            selectEntry(b);
        }
        m_busy = false;
        // The click that moved the focus is delivered after this and must
        // not act, nor the rest of a double click; anything else ends it.
        m_eaten = taker;
        QTimer::singleShot(0, this, [this] { m_eaten = nullptr; });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (o == m_quiet)
                return true;
            return e->type() == QEvent::FocusOut && o->isWidgetType() &&
                   focusOut(static_cast<QWidget *>(o), static_cast<QFocusEvent *>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            return o->isWidgetType() && mouse(static_cast<QWidget *>(o), e);
        case QEvent::KeyPress:
            // A key ends the click that was refused.
            if (!m_busy)
                m_eaten = nullptr;
            return o->isWidgetType() && key(static_cast<QWidget *>(o), static_cast<QKeyEvent *>(e));
        case QEvent::Shortcut:
            return shortcut(o);
        default:
            return false;
        }
    }

private:
    // Leaving a box whose entry cannot be read for another control of its
    // window: the focus stays.
    bool focusOut(QWidget *w, const QFocusEvent *e)
    {
        if (m_busy || !changesField(e))
            return false;
        QWidget *box = boxOf(w);
        QWidget *to = QApplication::focusWidget();
        if (!box || !to || to->window() != box->window() || within(to, box) || isCloser(to) || !box->isVisible())
            return false;
        const QString why = readOf(box);
        if (why.isEmpty())
            return false;
        // The second press of a double click has been answered already.
        refuse(box, why, to, !(m_eaten && within(to, m_eaten)));
        return true;
    }

    bool mouse(QWidget *w, const QEvent *e)
    {
        if (m_eaten && within(w, m_eaten))
            return true;
        if (m_busy || e->type() == QEvent::MouseButtonRelease)
            return false;
        // A wheel would step the box's value or another control's; it reads
        // nothing.
        if (e->type() == QEvent::Wheel)
            return refusedIn(w->window());
        // Editing inside the box that has the focus, its calendar, and
        // closing the window stay free.
        QWidget *focused = boxOf(QApplication::focusWidget());
        if ((focused && within(w, focused)) || isCloser(w))
            return false;
        QString why;
        QWidget *box = unreadIn(w->window(), &why);
        if (!box)
            return false;
        if (within(w, box))
            return false;
        if (e->type() == QEvent::MouseButtonPress)
            refuse(box, why, nullptr);
        return true;
    }

    bool key(QWidget *w, const QKeyEvent *k)
    {
        // Only where the key arrives first, not again as it travels up.
        if (m_busy || !actingKey(k) || w != QApplication::focusWidget())
            return false;
        QString why;
        QWidget *focused = boxOf(w);
        if (focused) {
            // The box reads its own entry on the keys that leave or step it;
            // one that acts on the window has it read first.
            why = functionKey(k) ? readOf(focused) : refusalOf(focused);
            if (!why.isEmpty()) {
                refuse(focused, why, nullptr);
                return true;
            }
        }
        QWidget *box = unreadIn(w->window(), &why, focused);
        if (!box)
            return false;
        refuse(box, why, nullptr);
        return true;
    }

    bool shortcut(QObject *o)
    {
        if (m_busy)
            return false;
        QWidget *window = o->isWidgetType() ? static_cast<QWidget *>(o)->window() : QApplication::activeWindow();
        QString why;
        QWidget *box = unreadIn(window, &why);
        if (!box)
            return false;
        refuse(box, why, nullptr);
        return true;
    }

    bool m_busy = false;
    QPointer<QWidget> m_quiet;
    QPointer<QWidget> m_eaten;
};

EntryGuard *guard()
{
    static QPointer<EntryGuard> one;
    if (!one && qApp) {
        one = new EntryGuard(qApp);
        qApp->installEventFilter(one);
    }
    return one;
}

}  // namespace

void guardEntry(QWidget *box, std::function<bool()> read, std::function<QString()> refusal)
{
    rules().insert(box, {std::move(read), std::move(refusal), {}});
}

void unguardEntry(QWidget *box) { rules().remove(box); }

void setEntryMessage(QWidget *box, const QString &message)
{
    const auto it = rules().find(box);
    if (it != rules().end())
        it->message = message;
}

QString entryRefusal(const QWidget *box) { return refusalOf(box); }

bool entriesRead(std::initializer_list<QWidget *> boxes)
{
    for (QWidget *box : boxes) {
        const QString why = readOf(box);
        if (why.isEmpty())
            continue;
        if (EntryGuard *g = guard())
            g->refuse(box, why, nullptr);
        return false;
    }
    return true;
}

void installEntryGuard() { guard(); }

}  // namespace widgets

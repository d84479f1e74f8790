#include "widgets/FillScreen.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace widgets {

namespace {

QMargins frameMargins(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame is known once the desktop has framed the shown window: where the
// window still has the size it was given (no desktop maximised it, nothing
// placed it since), the frame too is brought inside the area, once; then
// the window is left to the user.
class FrameFit : public QObject {
public:
    FrameFit(QWidget *w, const QSize &given) : QObject(w), m_given(given)
    {
        setObjectName(QStringLiteral("riv2FillScreen"));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != parent() || (e->type() != QEvent::Show && e->type() != QEvent::Move && e->type() != QEvent::Resize))
            return false;
        auto *w = static_cast<QWidget *>(o);
        const QScreen *s = w->screen();
        if (!s || !w->isVisible())
            return false;
        const QMargins m = frameMargins(w);
        if (m.isNull())
            return false;
        w->removeEventFilter(this);
        deleteLater();
        const QRect area = s->availableGeometry();
        if (w->size() == m_given && (w->windowState() & Qt::WindowMaximized) && !area.contains(w->frameGeometry())) {
            const Qt::WindowStates state = w->windowState();
            // The geometry kept for the normal state is the one that fits.
            w->setWindowState(state & ~Qt::WindowMaximized);
            w->setGeometry(area.marginsRemoved(m));
            w->setWindowState(state);
        }
        return false;
    }

private:
    QSize m_given;
};

}  // namespace

void fillScreen(QWidget *w)
{
    delete w->findChild<FrameFit *>(QStringLiteral("riv2FillScreen"), Qt::FindDirectChildrenOnly);
    if (const QScreen *s = w->screen()) {
        QRect area = s->availableGeometry();
        // A shown window's frame is known already.
        if (w->isVisible())
            area = area.marginsRemoved(frameMargins(w));
        w->setGeometry(area);
    }
    if (!w->isVisible())
        new FrameFit(w, w->size());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

}  // namespace widgets

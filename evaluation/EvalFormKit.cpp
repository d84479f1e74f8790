#include "EvalFormKit.h"

#include "ui/Ui.h"

#include <QApplication>
#include <QPushButton>

namespace evalform {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

BusyScope::BusyScope(QWidget *w) : m_w(w), m_updates(w->updatesEnabled())
{
    m_w->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope()
{
    QApplication::restoreOverrideCursor();
    m_w->setUpdatesEnabled(m_updates);
}

void setBackground(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

QPushButton *bottomButton(QWidget *parent, const char *name, const QString &caption, int minWidth)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedHeight(35);
    b->setMinimumWidth(minWidth);
    b->setAutoDefault(false);
    return b;
}

TDayButtons dayButtons(QWidget *parent)
{
    auto make = [parent](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    return {make("btnFBef", QStringLiteral("前日")), make("btnFToday", QStringLiteral("本日")),
            make("btnFAft", QStringLiteral("翌日"))};
}

void showFailure(const std::exception &ex, QWidget *parent)
{
    Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), parent);
}

}  // namespace evalform

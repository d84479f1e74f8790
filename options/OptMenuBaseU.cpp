/*
 * Builds a sub-menu form whose client panel holds a vertical column of buttons, each mapped to an
 * opener function in m_openers. Subclasses call addButton for each entry and then finishButtons.
 * Clicks go through OpenScreen, which checks the menu right again before running the opener.
 */
#include "OptMenuBaseU.h"

#include "MenuRightsU.h"
#include "ui/Ui.h"

#include <QPushButton>
#include <QVBoxLayout>

TFrmOptMenuBase::TFrmOptMenuBase(QWidget *owner, const QString &objectName, const QString &title,
                                 const QString &menuButton)
    : TFrmOBase(owner), m_menuButton(menuButton)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setTitle(title);
    auto *l = new QVBoxLayout(pnlClient);
    l->setContentsMargins(40, 16, 40, 16);
    l->setSpacing(10);
}

QPushButton *TFrmOptMenuBase::addButton(const QString &name, const QString &caption, TOptMenuOpener opener,
                                        const QString &hint)
{
    auto *b = new QPushButton(caption, pnlClient);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setToolTip(hint);
    // A button without an opener is disabled, and showEvent leaves it out of the buttons handed to
    // FollowMenuRight.
    b->setEnabled(bool(opener));
    m_openers.insert(b, std::move(opener));
    // Relies on the QVBoxLayout the constructor set on pnlClient.
    static_cast<QVBoxLayout *>(pnlClient->layout())->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { OpenScreen(b); });
    return b;
}

void TFrmOptMenuBase::finishButtons()
{
    static_cast<QVBoxLayout *>(pnlClient->layout())->addStretch(1);
}

void TFrmOptMenuBase::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Each show reads the switch again; another workstation may have changed it.
    QList<QPushButton *> links;
    for (auto it = m_openers.cbegin(); it != m_openers.cend(); ++it)
        if (it.value())
            links << it.key();
    FollowMenuRight(this, m_menuButton, links);
}

void TFrmOptMenuBase::OpenScreen(QPushButton *b)
{
    const auto opener = m_openers.value(b);
    if (!opener || !MenuLinkAllowed(this, b, m_menuButton))
        return;
    try {
        // An exception thrown by the screen is shown as an error, and the menu stays open.
        opener(*this);
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}

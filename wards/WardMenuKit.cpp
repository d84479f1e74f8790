/*
 * Builds the ward sub-menu: the constructor sets up a fixed-size vertical box, and addButton
 * appends labelled buttons whose clicks first pass MenuLinkAllowed for the menu's main button and
 * then run their action. run catches std::exception and shows it, so a failing screen never closes
 * the menu. showEvent reapplies the menu right to the linked buttons on every show.
 */
#include "WardMenuKit.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmInpTaniU.h"
#include "MenuRightsU.h"
#include "ui/Ui.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmWardMenu::TFrmWardMenu(QWidget *owner, const QString &title, const QString &menuButton)
    : TFrmOBase(owner), m_menuButton(menuButton)
{
    setWindowTitle(title);
    setTitle(title);
    m_box = new QVBoxLayout(pnlClient);
    m_box->setContentsMargins(24, 12, 24, 12);
    // A fixed window at least 340 wide, as tall as its buttons and labels
    // need: its size follows them whenever the layout changes.
    pnlClient->setMinimumWidth(340);
    rootLayout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton *TFrmWardMenu::addButton(const char *name, const QString &caption, const QString &label,
                                     std::function<void()> open, const QString &hint)
{
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, pnlClient);
        l->setAlignment(Qt::AlignCenter);
        m_box->addWidget(l);
    }
    auto *b = evalform::bottomButton(pnlClient, name, caption, 260);
    b->setToolTip(hint);
    // A button without an action stays disabled and is left out of m_links, so the right check
    // never enables it.
    b->setEnabled(bool(open));
    m_box->addWidget(b);
    m_buttons.insert(QString::fromLatin1(name), b);
    if (open) {
        m_links << b;
        // The action is captured by value and outlives the call that added the button.
        connect(b, &QPushButton::clicked, this, [this, b, open] {
            if (MenuLinkAllowed(this, b, m_menuButton))
                run(open);
        });
    }
    return b;
}

void TFrmWardMenu::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Each show reads the right again: the user may have changed meanwhile.
    FollowMenuRight(this, m_menuButton, m_links);
}

void TFrmWardMenu::run(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmWardMenu::openUnitInput(int FCKKBN)
{
    TFrmInpTani f(this);
    f.FCKKBN = FCKKBN;
    f.FintID = 0;
    // The server's date, not the local clock.
    f.FdtmDTE = GetServerNow().date();
    Ui::execModal(&f);
}

#pragma once
// Base of the option modules' sub-menus: a column of buttons, each opening
// one screen; a button without a screen stays disabled.

#include "FrmOBaseU.h"
#include "ui/Ui.h"

#include <QHash>
#include <functional>
#include <memory>

class QPushButton;

using TOptMenuOpener = std::function<void(QWidget &owner)>;

// A screen created with the menu as owner, shown modally and freed when it
// closes (also when it raises an error).
template <class TForm>
TOptMenuOpener OptMenuModal()
{
    return [](QWidget &owner) {
        std::unique_ptr<TForm> f(new TForm(&owner));
        Ui::execModal(f.get());
    };
}

class TFrmOptMenuBase : public TFrmOBase {
    Q_OBJECT
public:
    // `menuButton`: this sub-menu's main-menu button, whose switch every
    // button here follows.
    TFrmOptMenuBase(QWidget *owner, const QString &objectName, const QString &title, const QString &menuButton);

    // Runs the opener of `b` (a button without one stays disabled); errors
    // of the screen are shown, the screen is freed.
    void OpenScreen(QPushButton *b);

protected:
    QPushButton *addButton(const QString &name, const QString &caption, TOptMenuOpener opener,
                           const QString &hint = QString());
    // Closes the column after the last button.
    void finishButtons();
    void showEvent(QShowEvent *e) override;

private:
    QString m_menuButton;
    QHash<QPushButton *, TOptMenuOpener> m_openers;
};

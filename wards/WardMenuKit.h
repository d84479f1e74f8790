#pragma once
// What the two ward sub-menus share: a fixed-size window of captioned
// buttons under their form labels, sized from them, kept by the main menu
// as a modeless single instance that closing only hides.

#include "FrmOBaseU.h"
#include "ui/Ui.h"

#include <QHash>
#include <functional>

class QPushButton;
class QVBoxLayout;

class TFrmWardMenu : public TFrmOBase {
    Q_OBJECT
public:
    // `menuButton`: this sub-menu's main-menu button, whose right every
    // button here follows (the sub-menu outlives a login as another user).
    TFrmWardMenu(QWidget *owner, const QString &title, const QString &menuButton);

    // A button `name` with its caption, the label above it (none when empty)
    // and what it opens (disabled without one).
    QPushButton *addButton(const char *name, const QString &caption, const QString &label,
                           std::function<void()> open, const QString &hint = QString());
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    // Opens `f` modally, reporting a failure of the screen instead of ending.
    template <class TForm>
    void openModal()
    {
        run([this] {
            TForm f(this);
            Ui::execModal(&f);
        });
    }
    // The modal unit input in this menu's mode on today's server date.
    void openUnitInput(int FCKKBN);

    // Runs an action of the menu; a failure is reported, the menu stays.
    void run(const std::function<void()> &f);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QVBoxLayout *m_box;
    QString m_menuButton;
    QHash<QString, QPushButton *> m_buttons;
    QList<QPushButton *> m_links;  // the buttons that open a screen
};

#pragma once
// Basic-master menu ("基本マスタメンテメニュー"): the door to users, function
// rights, help texts, phrases, departments, wards, rooms, room details and
// the system settings. Opened modally from main-menu button 01.
//
// Its buttons open what is registered for them (MntMenuLinks.h); a button
// without an opener stays disabled. Users (01), function rights (02) and the
// system settings (99) are for administrators only: whoever may open the
// menu could otherwise make himself one.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <QHash>
#include <memory>

class QPushButton;

class TFrmMntMenu : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntMenu(QWidget *owner = nullptr);
    ~TFrmMntMenu() override;

    QPushButton *bbtn01;
    QPushButton *bbtn02;
    QPushButton *bbtn03;
    QPushButton *bbtn04;
    QPushButton *bbtn05;
    QPushButton *bbtn06;
    QPushButton *bbtn07;
    QPushButton *bbtn08;
    QPushButton *bbtn99;

    // Ward tests of buttons 07 and 08.
    std::unique_ptr<db::Query> ADOQ;

    QPushButton *button(const QString &name) const { return m_buttons.value(name); }

    void InitMenu();
    // Enables each button from its opener and the user's rank.
    void ApplyButtonStates();

    void bbtn01Click() { OpenScreen(QStringLiteral("bbtn01")); }
    void bbtn02Click() { OpenScreen(QStringLiteral("bbtn02")); }
    void bbtn03Click() { OpenScreen(QStringLiteral("bbtn03")); }
    void bbtn04Click() { OpenScreen(QStringLiteral("bbtn04")); }
    void bbtn05Click() { OpenScreen(QStringLiteral("bbtn05")); }
    void bbtn06Click() { OpenScreen(QStringLiteral("bbtn06")); }
    void bbtn07Click();
    void bbtn08Click();
    void bbtn99Click() { OpenScreen(QStringLiteral("bbtn99")); }

    // True when M_BYOTO holds a ward (a displayed one when `displayedOnly`);
    // otherwise shows the ward warning. Throws DbError.
    bool HasWard(bool displayedOnly);
    // Runs the opener of an enabled button; an error of the screen is
    // reported and the menu stays.
    void OpenScreen(const QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption);
    QHash<QString, QPushButton *> m_buttons;
    bool m_shown = false;
};

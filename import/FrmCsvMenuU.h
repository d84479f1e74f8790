#pragma once
// Data-import menu ("データ取込メニュー"), modal from main-menu button 05:
// five buttons stacked in one panel, each opening its import dialog
// modally. The dialogs register their openers (CsvMenuLinks.h); a button
// without one stays disabled.

#include "FrmOBaseU.h"

#include <QHash>

class QPushButton;

class TFrmCsvMenu : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmCsvMenu(QWidget *owner = nullptr);

    QWidget *pnlButtons;
    QPushButton *bbtn01;
    QPushButton *bbtn02;
    QPushButton *bbtn03;
    QPushButton *bbtn04;
    QPushButton *bbtn05;

    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    // Enables each button whose dialog is registered.
    void ApplyButtonStates();

    void bbtn01Click() { OpenScreen(QStringLiteral("bbtn01")); }
    void bbtn02Click() { OpenScreen(QStringLiteral("bbtn02")); }
    void bbtn03Click() { OpenScreen(QStringLiteral("bbtn03")); }
    void bbtn04Click() { OpenScreen(QStringLiteral("bbtn04")); }
    void bbtn05Click() { OpenScreen(QStringLiteral("bbtn05")); }
    // Runs the opener of an enabled button; an error of the dialog is
    // reported and the menu stays.
    void OpenScreen(const QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption, const QString &hint);
    QHash<QString, QPushButton *> m_buttons;
};

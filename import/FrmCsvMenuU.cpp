/*
 * Builds the data-import menu as five buttons in one column, each kept in m_buttons under its
 * object name. A button is enabled only when CsvMenuScreen returns a non-empty opener for that
 * name, and the states are set at construction and again on every show. A click goes through
 * OpenScreen, which checks both the button's enabled state and the opener again before running the
 * opener on the menu through RunScreenOpener.
 */
#include "FrmCsvMenuU.h"

#include "CsvMenuLinks.h"
#include "FrmMainMenuU.h"
#include "ScreenOpenU.h"
#include "ui/Ui.h"

#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button "データ取込メニュー".
RIV2_MAIN_MENU_SCREEN(bbtn05, MainMenuModal<TFrmCsvMenu>());

TFrmCsvMenu::TFrmCsvMenu(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmCsvMenu"));
    setWindowTitle(QStringLiteral("データ取込メニュー"));
    setTitle(QStringLiteral("データ取込メニュー"));

    pnlButtons = new QWidget(pnlClient);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    // The outer layout only adds the menu's margins around the single button panel.
    auto *outer = new QVBoxLayout(pnlClient);
    outer->setContentsMargins(40, 16, 40, 16);
    outer->addWidget(pnlButtons);
    auto *col = new QVBoxLayout(pnlButtons);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The object name passed here is also the key of m_buttons, the name CsvMenuScreen is asked
    // about, and the name each bbtnNNClick hands to OpenScreen, so these must stay equal.
    bbtn01 = addButton(QStringLiteral("bbtn01"), QStringLiteral("患者情報CSV取込"),
                       QStringLiteral("患者情報のＣＳＶ取り込みを行います。"));
    bbtn02 = addButton(QStringLiteral("bbtn02"), QStringLiteral("患者入院情報CSV取込"),
                       QStringLiteral("患者入院情報のＣＳＶ取り込みを行います。"));
    bbtn03 = addButton(QStringLiteral("bbtn03"), QStringLiteral("職員情報CSV取込"),
                       QStringLiteral("職員情報のＣＳＶ取り込みを行います。"));
    bbtn04 = addButton(QStringLiteral("bbtn04"), QStringLiteral("職員配属CSV取込"),
                       QStringLiteral("職員配属のＣＳＶ取り込みを行います。"));
    bbtn05 = addButton(QStringLiteral("bbtn05"), QStringLiteral("ＥＦファイル取込"),
                       QStringLiteral("ＥＦファイルの取り込みを行います。"));
    for (QPushButton *b : {bbtn01, bbtn02, bbtn03, bbtn04, bbtn05})
        col->addWidget(b);
    connect(bbtn01, &QPushButton::clicked, this, &TFrmCsvMenu::bbtn01Click);
    connect(bbtn02, &QPushButton::clicked, this, &TFrmCsvMenu::bbtn02Click);
    connect(bbtn03, &QPushButton::clicked, this, &TFrmCsvMenu::bbtn03Click);
    connect(bbtn04, &QPushButton::clicked, this, &TFrmCsvMenu::bbtn04Click);
    connect(bbtn05, &QPushButton::clicked, this, &TFrmCsvMenu::bbtn05Click);
    setFixedSize(360, 400);
    ApplyButtonStates();
}

QPushButton *TFrmCsvMenu::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, pnlButtons);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setMinimumHeight(40);
    b->setAutoDefault(false);
    b->setFont(obase::screenFont(15));
    // A second button with the same name would replace the first in the map, and only the later
    // one would then be enabled or opened.
    m_buttons.insert(name, b);
    return b;
}

void TFrmCsvMenu::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Running this on every show, not only at construction, lets an opener registered after the
    // menu was built enable its button.
    ApplyButtonStates();
}

void TFrmCsvMenu::ApplyButtonStates()
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setEnabled(bool(CsvMenuScreen(it.key())));
}

void TFrmCsvMenu::OpenScreen(const QString &name)
{
    // An unknown name gives a null button, and a disabled button is refused here even if its click
    // was somehow delivered.
    QPushButton *b = m_buttons.value(name);
    if (!b || !b->isEnabled())
        return;
    // The opener is looked up again here, so an opener that is empty at click time does nothing
    // even though the button was enabled.
    const TCsvMenuOpener opener = CsvMenuScreen(name);
    if (!opener)
        return;
    // The opener receives the menu itself; RunScreenOpener wraps the call, so a failing dialog
    // leaves the menu open.
    RunScreenOpener(this, [&] { opener(*this); });
}

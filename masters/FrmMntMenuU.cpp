/*
 * Lays out the nine master-menu buttons in two columns. A click opens whatever screen is
 * registered under the button's object name. A button is enabled only when an opener is registered
 * for it, and for 01, 02 and 99 only when the user rank is 2. Buttons 07 and 08 first check
 * M_BYOTO for a ward through ADOQ, which InitMenu or HasWard creates on first need. m_buttons,
 * keyed by object name, is what ties buttons to openers and to rights.
 */
#include "FrmMntMenuU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "MntMenuLinks.h"
#include "ScreenOpenU.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button "基本マスタメンテメニュー"; the main menu re-reads its
// option switches when it closes.
RIV2_MAIN_MENU_SCREEN(bbtn01, MainMenuModal<TFrmMntMenu>());

namespace {
const QString kNoWard = QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。");

// Matches by object name, which is also the m_buttons key.
bool adminOnly(const QString &name)
{
    return name == QLatin1String("bbtn01") || name == QLatin1String("bbtn02") || name == QLatin1String("bbtn99");
}
}  // namespace

TFrmMntMenu::TFrmMntMenu(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntMenu"));
    setWindowTitle(QStringLiteral("基本マスタメンテメニュー"));
    setTitle(QStringLiteral("基本マスタメンテメニュー"));

    auto *grid = new QGridLayout(pnlClient);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    // Creation order is the tab order: 01 to 08, then 99.
    bbtn01 = addButton(QStringLiteral("bbtn01"), QStringLiteral("ユーザーメンテ"));
    bbtn02 = addButton(QStringLiteral("bbtn02"), QStringLiteral("機能権限メンテ"));
    bbtn03 = addButton(QStringLiteral("bbtn03"), QStringLiteral("定義・基準・留意メンテ"));
    bbtn04 = addButton(QStringLiteral("bbtn04"), QStringLiteral("判断の根拠メンテ"));
    bbtn05 = addButton(QStringLiteral("bbtn05"), QStringLiteral("診療科メンテ"));
    bbtn06 = addButton(QStringLiteral("bbtn06"), QStringLiteral("病棟メンテ"));
    bbtn07 = addButton(QStringLiteral("bbtn07"), QStringLiteral("病室メンテ"));
    bbtn08 = addButton(QStringLiteral("bbtn08"), QStringLiteral("病室詳細メンテ"));
    bbtn99 = addButton(QStringLiteral("bbtn99"), QStringLiteral("システム設定画面"));
    // Column 0 holds 01 to 04 and then 99; column 1 holds 05 to 08.
    grid->addWidget(bbtn01, 0, 0);
    grid->addWidget(bbtn02, 1, 0);
    grid->addWidget(bbtn03, 2, 0);
    grid->addWidget(bbtn04, 3, 0);
    grid->addWidget(bbtn99, 4, 0);
    grid->addWidget(bbtn05, 0, 1);
    grid->addWidget(bbtn06, 1, 1);
    grid->addWidget(bbtn07, 2, 1);
    grid->addWidget(bbtn08, 3, 1);
    QWidget::setTabOrder(bbtn01, bbtn02);
    QWidget::setTabOrder(bbtn02, bbtn03);
    QWidget::setTabOrder(bbtn03, bbtn04);
    QWidget::setTabOrder(bbtn04, bbtn05);
    QWidget::setTabOrder(bbtn05, bbtn06);
    QWidget::setTabOrder(bbtn06, bbtn07);
    QWidget::setTabOrder(bbtn07, bbtn08);
    QWidget::setTabOrder(bbtn08, bbtn99);

    connect(bbtn01, &QPushButton::clicked, this, &TFrmMntMenu::bbtn01Click);
    connect(bbtn02, &QPushButton::clicked, this, &TFrmMntMenu::bbtn02Click);
    connect(bbtn03, &QPushButton::clicked, this, &TFrmMntMenu::bbtn03Click);
    connect(bbtn04, &QPushButton::clicked, this, &TFrmMntMenu::bbtn04Click);
    connect(bbtn05, &QPushButton::clicked, this, &TFrmMntMenu::bbtn05Click);
    connect(bbtn06, &QPushButton::clicked, this, &TFrmMntMenu::bbtn06Click);
    connect(bbtn07, &QPushButton::clicked, this, &TFrmMntMenu::bbtn07Click);
    connect(bbtn08, &QPushButton::clicked, this, &TFrmMntMenu::bbtn08Click);
    connect(bbtn99, &QPushButton::clicked, this, &TFrmMntMenu::bbtn99Click);

    setFixedSize(520, 330);
    // Button states are set at construction and set again by InitMenu on the first show.
    ApplyButtonStates();
}

TFrmMntMenu::~TFrmMntMenu() = default;

QPushButton *TFrmMntMenu::addButton(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, pnlClient);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setAutoDefault(false);
    b->setFont(obase::screenFont(15));
    // The name used as the key here is the one ApplyButtonStates, adminOnly and OpenScreen look
    // up.
    m_buttons.insert(name, b);
    return b;
}

void TFrmMntMenu::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Centred on the main form.
    if (QWidget *p = parentWidget())
        move(p->window()->frameGeometry().center() - rect().center());
    InitMenu();
}

void TFrmMntMenu::InitMenu()
{
    // The query is created only if HasWard has not already made it.
    if (!ADOQ)
        ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ApplyButtonStates();
    QCoreApplication::processEvents();
}

void TFrmMntMenu::ApplyButtonStates()
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        // For example, a user of rank 1 gets 01, 02 and 99 disabled even when their openers are
        // registered. Every other button needs only its opener.
        const bool rightOk = !adminOnly(it.key()) || gintUserRank == 2;
        it.value()->setEnabled(rightOk && IsMntMenuScreenRegistered(it.key()));
    }
}

bool TFrmMntMenu::HasWard(bool displayedOnly)
{
    if (!ADOQ)
        ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ->close();
    ADOQ->clear();
    // Button 07 passes true and needs a ward with DSPKBN = 0. Button 08 accepts any ward.
    if (displayedOnly)
        ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    else
        ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" ORDER BY \"BYOCD\""));
    bool any = false;
    try {
        any = !ADOQ->open().isEmpty();
    } catch (...) {
        // The shared query is closed before rethrowing so it is not left open for the next check.
        // The clicking handler reports the error.
        ADOQ->close();
        throw;
    }
    ADOQ->close();
    if (!any)
        Ui::warn(kNoWard, QStringLiteral("RIV2"), this);
    return any;
}

void TFrmMntMenu::bbtn07Click()
{
    if (!bbtn07->isEnabled())
        return;
    try {
        // No ward means HasWard has already warned, so the room screen is not opened.
        if (!HasWard(true))
            return;
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        return;
    }
    OpenScreen(QStringLiteral("bbtn07"));
}

void TFrmMntMenu::bbtn08Click()
{
    if (!bbtn08->isEnabled())
        return;
    try {
        if (!HasWard(false))
            return;
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        return;
    }
    OpenScreen(QStringLiteral("bbtn08"));
}

void TFrmMntMenu::OpenScreen(const QString &name)
{
    QPushButton *b = m_buttons.value(name);
    // An unknown name gives a null button, and a disabled one is skipped. This way a direct call
    // cannot bypass ApplyButtonStates.
    if (!b || !b->isEnabled())
        return;
    const TMntMenuOpener opener = MntMenuScreen(name);
    if (!opener)
        return;
    // The opener receives the menu itself as its argument.
    RunScreenOpener(this, [&] { opener(*this); });
}

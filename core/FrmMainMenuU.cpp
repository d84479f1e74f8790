/*
 * Builds the main menu window (menu bar, user strip, grouped screen buttons), then on first show
 * runs the login, reads the customisation number and option switches, and sets which controls may
 * be used. A control is enabled only when its name has true in m_allowed and an opener is
 * registered under that name in the registry map, and refreshControl joins the two, so a change to
 * either takes effect only once refreshControl runs for that name. Rights read through
 * ReadMenuRights govern bbtn01..bbtn24, the user's rank governs the database menu items, and
 * M_SYSTEM rows govern the option buttons. Shared queries and the four global customisation
 * queries are created after the window first shows and are freed once by FormClose, which runs on
 * close or in the destructor.
 */
#include "FrmMainMenuU.h"

#include "CommonU.h"
#include "CustQueriesU.h"
#include "FrmLoginU.h"
#include "FrmVerU.h"
#include "MenuRightsU.h"
#include "PasswordHash.h"
#include "ScreenOpenU.h"
#include "ui/Ui.h"
#include "widgets/ShadowLabel.h"
#include "widgets/WakuLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Globals shared with customisation code. They are null until CreateCustQueries runs, and
// FreeCustQueries sets them back to null, so freeing or creating again never deletes a query
// twice.
db::Query *gadoqCust1 = nullptr;
db::Query *gadoqCust2 = nullptr;
db::Query *gadoqCust3 = nullptr;
db::Query *gadoqCust4 = nullptr;

// ------------------------------------------------------------ screen registry

namespace {
QMap<QString, TMainMenuOpener> &registry()
{
    // A function-local static is built on first use, so a registration from another file's static
    // initialiser finds the map ready whatever order the files are initialised in.
    static QMap<QString, TMainMenuOpener> r;
    return r;
}

// Pads to two digits: 1 gives "bbtn01" and 24 gives "bbtn24", which match the object names given
// to the buttons in the constructor.
QString buttonName(int n) { return QStringLiteral("bbtn%1").arg(n, 2, 10, QLatin1Char('0')); }

// Database menu items that ApplyUserRights opens by rank alone, not by a function right.
const QStringList kAdminItems{QStringLiteral("N7"), QStringLiteral("N8"), QStringLiteral("N10"),
                              QStringLiteral("N11")};
}  // namespace

// QMap::insert replaces an earlier opener under the same name. Controls that already exist pick up
// a new registration only when refreshControl next runs for that name.
bool RegisterMainMenuScreen(const QString &name, TMainMenuOpener opener)
{
    registry().insert(name, std::move(opener));
    return true;
}

void UnregisterMainMenuScreen(const QString &name) { registry().remove(name); }

bool IsMainMenuScreenRegistered(const QString &name) { return registry().contains(name); }

// Returns 32 names: 24 numbered buttons, the custom button, three option buttons and four admin
// items.
QStringList MainMenuScreenNames()
{
    QStringList r;
    for (int i = 1; i <= 24; ++i)
        r << buttonName(i);
    r << QStringLiteral("bbtnCust") << QStringLiteral("bbtnOpt1") << QStringLiteral("bbtnOpt2")
      << QStringLiteral("bbtnOpt3") << kAdminItems;
    return r;
}

// ------------------------------------------------------------------ the form

TFrmMainMenu::TFrmMainMenu(QWidget *parent) : TFrmOBaseDlg(parent)
{
    setObjectName(QStringLiteral("FrmMainMenu"));
    setWindowTitle(QStringLiteral("RIV2"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(640);  // the height follows the buttons
    setTitle(QStringLiteral("看護必要度管理システム　―　ＱＡＬ２　―"));
    FstrHelpDir = QCoreApplication::applicationDirPath();
    // dmMAIN may still be null when the window is built; InitMainMenu creates ADOQ again either
    // way.
    if (dmMAIN)
        ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    // Menus.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    rootLayout->setMenuBar(MainMenu1);
    // Records each action under its object name in m_items, so refreshControl, OpenScreen and
    // menuItem can find it by name.
    auto item = [this](QMenu *m, const QString &name, const QString &caption) {
        QAction *a = m->addAction(caption);
        a->setObjectName(name);
        m_items.insert(name, a);
        return a;
    };
    N1 = MainMenu1->addMenu(QStringLiteral("管理"));
    N1->setObjectName(QStringLiteral("N1"));
    miLogIn = item(N1, QStringLiteral("miLogIn"), QStringLiteral("別ユーザーでログイン"));
    miSU = item(N1, QStringLiteral("miSU"), QStringLiteral("職員→ユーザー生成"));
    N2 = MainMenu1->addMenu(QStringLiteral("データベース"));
    N2->setObjectName(QStringLiteral("N2"));
    N7 = item(N2, QStringLiteral("N7"), QStringLiteral("バックアップ"));
    N8 = item(N2, QStringLiteral("N8"), QStringLiteral("リストア"));
    N2->addSeparator();
    N10 = item(N2, QStringLiteral("N10"), QStringLiteral("過去データ退避"));
    N11 = item(N2, QStringLiteral("N11"), QStringLiteral("過去データ復元"));
    N3 = MainMenu1->addMenu(QStringLiteral("ヘルプ"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = item(N3, QStringLiteral("N4"), QStringLiteral("ヘルプを開く"));
    N4->setShortcut(QKeySequence(Qt::Key_F1));
    N4->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well lets F1 work while no menu is open.
    addAction(N4);
    N3->addSeparator();
    N6 = item(N3, QStringLiteral("N6"), QStringLiteral("バージョン情報"));
    connect(miLogIn, &QAction::triggered, this, &TFrmMainMenu::miLogInClick);
    connect(miSU, &QAction::triggered, this, &TFrmMainMenu::miSUClick);
    connect(N7, &QAction::triggered, this, &TFrmMainMenu::N7Click);
    connect(N8, &QAction::triggered, this, &TFrmMainMenu::N8Click);
    connect(N10, &QAction::triggered, this, &TFrmMainMenu::N10Click);
    connect(N11, &QAction::triggered, this, &TFrmMainMenu::N11Click);
    connect(N4, &QAction::triggered, this, &TFrmMainMenu::N4Click);
    connect(N6, &QAction::triggered, this, &TFrmMainMenu::N6Click);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(6);

    // User strip.
    pnlUser = new QWidget(pnlClient);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    pnlUser->setAutoFillBackground(true);
    QPalette up = pnlUser->palette();
    up.setColor(QPalette::Window, QColor(166, 202, 240));
    pnlUser->setPalette(up);
    pnlUser->setFixedHeight(34);
    auto *ul = new QHBoxLayout(pnlUser);
    ul->setContentsMargins(6, 4, 6, 4);
    lblUserRank = new TWakuLabel(QString(), pnlUser);
    lblUserRank->setObjectName(QStringLiteral("lblUserRank"));
    lblUserRank->setFixedWidth(80);
    lblUserID = new TWakuLabel(QString(), pnlUser);
    lblUserID->setObjectName(QStringLiteral("lblUserID"));
    lblUserID->setFixedWidth(110);
    lblUserNm = new TWakuLabel(QString(), pnlUser);
    lblUserNm->setObjectName(QStringLiteral("lblUserNm"));
    ul->addWidget(lblUserRank);
    ul->addWidget(lblUserID);
    ul->addWidget(lblUserNm, 1);
    client->addWidget(pnlUser);

    // Button groups.
    auto group = [this](const QString &name, const QString &caption) {
        auto *g = new QGroupBox(caption, pnlClient);
        g->setObjectName(name);
        new QVBoxLayout(g);
        return g;
    };
    grpSettings = group(QStringLiteral("grpSettings"), QStringLiteral("　設定関係　"));
    grpDaily = group(QStringLiteral("grpDaily"), QStringLiteral("　日次業務　"));
    grpOutput = group(QStringLiteral("grpOutput"), QStringLiteral("　出力関係　"));
    grpOption = group(QStringLiteral("grpOption"), QStringLiteral("　オプション　"));
    grpWards = group(QStringLiteral("grpWards"), QStringLiteral("　地域包括ケア・回復期関係　"));

    addButton(grpSettings, QStringLiteral("bbtn01"), QStringLiteral("基本マスタメンテメニュー"));
    addButton(grpSettings, QStringLiteral("bbtn02"), QStringLiteral("患者情報メンテ"));
    addButton(grpSettings, QStringLiteral("bbtn03"), QStringLiteral("職員情報メンテ"));
    addButton(grpSettings, QStringLiteral("bbtn04"), QStringLiteral("職員配属メンテ"));
    addButton(grpSettings, QStringLiteral("bbtn05"), QStringLiteral("データ取込メニュー"));
    addButton(grpSettings, QStringLiteral("bbtn06"), QStringLiteral("確定処理"));
    addButton(grpSettings, QStringLiteral("bbtn24"), QStringLiteral("Ｃ項目評価一括修正"));
    addButton(grpDaily, QStringLiteral("bbtn08"), QStringLiteral("評価入力日別選択画面"));
    addButton(grpDaily, QStringLiteral("bbtn14"), QStringLiteral("評価入力月別選択画面"));
    addButton(grpDaily, QStringLiteral("bbtn07"), QStringLiteral("入退院管理"));
    bbtnCust = addButton(grpDaily, QStringLiteral("bbtnCust"), QStringLiteral("カスタマイズメニュー"));
    addButton(grpDaily, QStringLiteral("bbtn21"), QStringLiteral("評価集計除外患者設定"));
    addButton(grpDaily, QStringLiteral("bbtn22"), QStringLiteral("Ｃ項目該当日入力"));
    addButton(grpOutput, QStringLiteral("bbtn09"), QStringLiteral("入院患者一覧"));
    addButton(grpOutput, QStringLiteral("bbtn10"), QStringLiteral("指定患者看護必要度評価"));
    addButton(grpOutput, QStringLiteral("bbtn11"), QStringLiteral("病棟別評価集計一覧"));
    addButton(grpOutput, QStringLiteral("bbtn12"), QStringLiteral("日別患者評価一覧"));
    addButton(grpOutput, QStringLiteral("bbtn13"), QStringLiteral("評価別得点分布表"));
    addButton(grpOutput, QStringLiteral("bbtn15"), QStringLiteral("退院患者一覧"));
    addButton(grpOutput, QStringLiteral("bbtn16"), QStringLiteral("退院先集計表"));
    addButton(grpOutput, QStringLiteral("bbtn17"), QStringLiteral("患者評価一覧"));
    addButton(grpOutput, QStringLiteral("bbtn18"), QStringLiteral("入退出情報"));
    addButton(grpOutput, QStringLiteral("bbtn23"), QStringLiteral("Ｃ項目評価入力チェック"));
    bbtnOpt1 = addButton(grpOption, QStringLiteral("bbtnOpt1"), QStringLiteral("簡易病床管理"));
    bbtnOpt2 = addButton(grpOption, QStringLiteral("bbtnOpt2"), QStringLiteral("看護要約"));
    bbtnOpt3 = addButton(grpOption, QStringLiteral("bbtnOpt3"), QStringLiteral("経口摂取回復率管理"));
    addButton(grpWards, QStringLiteral("bbtn19"), QStringLiteral("地域包括ケア関係"));
    addButton(grpWards, QStringLiteral("bbtn20"), QStringLiteral("回復期リハ関係"));
    // The stretch after the last button keeps each group's buttons packed at the top.
    for (QGroupBox *g : {grpSettings, grpDaily, grpOutput, grpOption, grpWards})
        static_cast<QVBoxLayout *>(g->layout())->addStretch(1);

    auto *groups = new QGridLayout;
    groups->setContentsMargins(8, 0, 8, 0);
    groups->addWidget(grpSettings, 0, 0);
    // The output group spans rows 0 and 1 of column 1, next to the settings and daily groups.
    groups->addWidget(grpOutput, 0, 1, 2, 1);
    groups->addWidget(grpDaily, 1, 0);
    groups->addWidget(grpOption, 2, 0);
    groups->addWidget(grpWards, 2, 1);
    client->addLayout(groups, 1);

    // Bottom panel with the close button.
    auto *bottom = new QFrame(pnlClient);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(46);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 5, 8, 6);
    bl->addStretch(1);
    bbtnClose = new QPushButton(QStringLiteral(" 閉じる"), bottom);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setFixedSize(105, 35);
    bbtnClose->setAutoDefault(false);
    bl->addWidget(bbtnClose);
    client->addWidget(bottom);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmMainMenu::bbtnCloseClick);

    // Maps each button's object name to its handler. Some names lead to handlers with other names:
    // bbtn06 to BitBtn10Click, bbtn08 to BitBtn6Click and bbtn07 to BitBtn5Click.
    const QHash<QString, void (TFrmMainMenu::*)()> handlers{
        {QStringLiteral("bbtn01"), &TFrmMainMenu::bbtn01Click},   {QStringLiteral("bbtn02"), &TFrmMainMenu::bbtn02Click},
        {QStringLiteral("bbtn03"), &TFrmMainMenu::bbtn03Click},   {QStringLiteral("bbtn04"), &TFrmMainMenu::bbtn04Click},
        {QStringLiteral("bbtn05"), &TFrmMainMenu::bbtn05Click},   {QStringLiteral("bbtn06"), &TFrmMainMenu::BitBtn10Click},
        {QStringLiteral("bbtn24"), &TFrmMainMenu::bbtn24Click},   {QStringLiteral("bbtn08"), &TFrmMainMenu::BitBtn6Click},
        {QStringLiteral("bbtn14"), &TFrmMainMenu::bbtn14Click},   {QStringLiteral("bbtn07"), &TFrmMainMenu::BitBtn5Click},
        {QStringLiteral("bbtnCust"), &TFrmMainMenu::bbtnCustClick}, {QStringLiteral("bbtn21"), &TFrmMainMenu::bbtn21Click},
        {QStringLiteral("bbtn22"), &TFrmMainMenu::bbtn22Click},   {QStringLiteral("bbtn09"), &TFrmMainMenu::bbtn09Click},
        {QStringLiteral("bbtn10"), &TFrmMainMenu::bbtn10Click},   {QStringLiteral("bbtn11"), &TFrmMainMenu::bbtn11Click},
        {QStringLiteral("bbtn12"), &TFrmMainMenu::bbtn12Click},   {QStringLiteral("bbtn13"), &TFrmMainMenu::bbtn13Click},
        {QStringLiteral("bbtn15"), &TFrmMainMenu::bbtn15Click},   {QStringLiteral("bbtn16"), &TFrmMainMenu::bbtn16Click},
        {QStringLiteral("bbtn17"), &TFrmMainMenu::bbtn17Click},   {QStringLiteral("bbtn18"), &TFrmMainMenu::bbtn18Click},
        {QStringLiteral("bbtn23"), &TFrmMainMenu::bbtn23Click},   {QStringLiteral("bbtnOpt1"), &TFrmMainMenu::bbtnOpt1Click},
        {QStringLiteral("bbtnOpt2"), &TFrmMainMenu::bbtnOpt2Click}, {QStringLiteral("bbtnOpt3"), &TFrmMainMenu::bbtnOpt3Click},
        {QStringLiteral("bbtn19"), &TFrmMainMenu::bbtn19Click},   {QStringLiteral("bbtn20"), &TFrmMainMenu::bbtn20Click},
    };
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        auto fn = it.value();
        // The lambda captures the member pointer by value, so each button keeps its own handler
        // after the hash goes out of scope.
        connect(m_buttons.value(it.key()), &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
    }

    // Hidden until the customisation number says otherwise.
    bbtnCust->setVisible(false);
    miSU->setVisible(false);
    // Every other control waits for its right or switch; the custom menu has
    // neither.
    m_allowed.insert(QStringLiteral("bbtnCust"), true);
    // Every other name has no entry in m_allowed yet, so each starts disabled. bbtnCust is enabled
    // only if an opener is already registered for it.
    for (const QString &n : MainMenuScreenNames())
        refreshControl(n);
    miSU->setEnabled(false);
}

// FormClose guards itself with m_closed, so calling it here is harmless after closeEvent has
// already run.
TFrmMainMenu::~TFrmMainMenu() { FormClose(); }

// Turning off autoDefault stops Enter from firing a button. The button is stored under its object
// name, which is the key used by the handlers, refreshControl and OpenScreen.
QPushButton *TFrmMainMenu::addButton(QWidget *group, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, group);
    b->setObjectName(name);
    b->setMinimumHeight(30);
    b->setAutoDefault(false);
    group->layout()->addWidget(b);
    m_buttons.insert(name, b);
    return b;
}

QPushButton *TFrmMainMenu::button(const QString &name) const { return m_buttons.value(name); }

QAction *TFrmMainMenu::menuItem(const QString &name) const { return m_items.value(name); }

void TFrmMainMenu::refreshControl(const QString &name)
{
    // A missing entry counts as false. For example, bbtn09 with a granted right but no registered
    // opener stays disabled.
    const bool on = m_allowed.value(name, false) && IsMainMenuScreenRegistered(name);
    if (QPushButton *b = m_buttons.value(name))
        b->setEnabled(on);
    else if (QAction *a = m_items.value(name))
        a->setEnabled(on);
}

void TFrmMainMenu::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // showEvent runs again after a restore or re-show; only the first show starts the
    // initialisation.
    if (m_initDone)
        return;
    m_initDone = true;
    // Centred on the screen at start; the login opens in its middle.
    Ui::placeCentred(this, nullptr);
    // Runs inside the message loop, so the login can close itself and us.
    QTimer::singleShot(0, this, [this] {
        try {
            InitMainMenu();
        } catch (const std::exception &ex) {
            Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        }
    });
}

bool TFrmMainMenu::InitMainMenu()
{
    // Set again so that a direct call, not made through showEvent, also blocks a later
    // initialisation from the show.
    m_initDone = true;
    CreateCommonQueries();
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    // Lets the main window paint before the modal login takes over the event loop.
    QCoreApplication::processEvents();

    {
        // The dialog is scoped so it is destroyed before the rest of the start-up runs.
        TFrmLogin login(this);
        if (Ui::execModal(&login) != QDialog::Accepted) {
            // close() leads to closeEvent and so to FormClose, which frees the queries created
            // above.
            close();
            return false;
        }
        setUserLabels();
        ApplyUserRights();
    }
    // qMax keeps the width at zero or more while the strip is narrower than 211 pixels.
    lblUserNm->setMinimumWidth(qMax(0, pnlUser->width() - 211));

    ADOQ->clear();
    ADOQ->add(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 5000"));
    ADOQ->open();
    // A missing row or a NULL value counts as 0, which hides the custom button and the
    // staff-to-user item.
    gintCustKbn = ADOQ->isEmpty() || ADOQ->isNull(QStringLiteral("NUM1")) ? 0 : ADOQ->asInt(QStringLiteral("NUM1"));
    ADOQ->close();

    // Any positive number shows the custom button. Exactly 1 also shows the staff-to-user item and
    // creates the global customisation queries.
    bbtnCust->setVisible(gintCustKbn > 0);
    miSU->setVisible(gintCustKbn == 1);
    // Runs again after the visibility change so the item's enabled state is set afresh for the
    // current rank.
    applyStaffToUserState();
    if (gintCustKbn == 1)
        createCustQueries();
    ApplyOptionSwitches();
    return true;
}

void TFrmMainMenu::setUserLabels()
{
    lblUserID->setText(gstrUserID);
    lblUserNm->setText(QLatin1Char(' ') + gstrUserNm);
    static const QStringList ranks{QStringLiteral("一般"), QStringLiteral("更新者"), QStringLiteral("管理者")};
    // Rank 0, 1 or 2 selects a caption; any other rank leaves the previous caption in place.
    if (gintUserRank >= 0 && gintUserRank < ranks.size())
        lblUserRank->setText(ranks[gintUserRank]);
}

void TFrmMainMenu::createCustQueries()
{
    CreateCustQueries();
}

void TFrmMainMenu::freeCustQueries()
{
    FreeCustQueries();
}

void CreateCustQueries()
{
    // Freeing first means a repeat call replaces the queries instead of leaking the earlier ones.
    // gadoqCust1 and gadoqCust2 get no SQL here.
    FreeCustQueries();
    db::Connection &cn = dmMAIN->ADOCPOST;
    gadoqCust1 = new db::Query(cn);
    gadoqCust2 = new db::Query(cn);
    gadoqCust3 = new db::Query(cn);
    gadoqCust3->add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET"));
    gadoqCust3->add(QStringLiteral("  \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS')"));
    gadoqCust3->add(QStringLiteral(", \"TAIKBN\" = :TAIKBN"));
    gadoqCust3->add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    // The length 19 matches the text length of the 'YYYY-MM-DD HH24:MI:SS' format given to
    // TO_TIMESTAMP.
    gadoqCust3->setParam(QStringLiteral("TAIDTM"), db::ParamType::Text, QVariant(), 19);
    gadoqCust3->setParam(QStringLiteral("TAIKBN"), db::ParamType::Integer, QVariant());
    gadoqCust3->setParam(QStringLiteral("NTKNO"), db::ParamType::Integer, QVariant());
    // A repaired-away stretch keeps its rows: its current version is marked
    // deleted as the duplicate merge marks its rows, so the history keeps it.
    gadoqCust4 = new db::Query(cn);
    gadoqCust4->add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET"));
    gadoqCust4->add(QStringLiteral("  \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'p'"));
    gadoqCust4->add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    gadoqCust4->setParam(QStringLiteral("NTKNO"), db::ParamType::Integer, QVariant());
}

void FreeCustQueries()
{
    // Works through the addresses so that each global itself is reset. Deleting a null pointer
    // does nothing, so a second free is harmless.
    for (db::Query **q : {&gadoqCust1, &gadoqCust2, &gadoqCust3, &gadoqCust4}) {
        delete *q;
        *q = nullptr;
    }
}

void TFrmMainMenu::ApplyOptionSwitches()
{
    // A missing row disables its button; only option 1's flag is reset,
    // the others change only where their row exists.
    gblnOpt1 = false;
    // Each entry ties an M_SYSTEM option number to its button name and its global flag.
    const struct {
        int n;
        const char *button;
        bool *flag;
    } opts[] = {{1, "bbtnOpt1", &gblnOpt1}, {2, "bbtnOpt2", &gblnOpt2}, {3, "bbtnOpt3", &gblnOpt3}};
    for (const auto &o : opts) {
        // If a read throws, the options after it keep their earlier flags and controls.
        // bbtn01Click catches the error, while InitMainMenu passes it on to the handler in
        // showEvent.
        const std::optional<bool> on = ReadOptionSwitch(*ADOQ, o.n);
        if (on)
            *o.flag = *on;
        m_allowed.insert(QString::fromLatin1(o.button), on.value_or(false));
        refreshControl(QString::fromLatin1(o.button));
    }
}

void TFrmMainMenu::ApplyUserRights()
{
    // Rank 2 is the administrator, matching the third caption in setUserLabels.
    const bool admin = gintUserRank == 2;
    // Nothing of the previous user may outlive a read that fails: every
    // governed button closes first and opens only by its own row.
    for (int i = 1; i <= 24; ++i) {
        m_allowed.insert(buttonName(i), false);
        refreshControl(buttonName(i));
    }
    gblnInpC = false;
    // Whole-database operations are for administrators.
    for (const QString &n : kAdminItems) {
        m_allowed.insert(n, admin);
        refreshControl(n);
    }
    applyStaffToUserState();

    // If this read throws, every numbered button stays disabled and gblnInpC stays false; the
    // callers catch the error.
    const QMap<int, int> rights = ReadMenuRights(*ADOQ);
    for (int i = 1; i <= 24; ++i) {
        // MenuRightAdmits decides for each button number from the rights map and the current rank.
        m_allowed.insert(buttonName(i), MenuRightAdmits(rights, i, gintUserRank));
        refreshControl(buttonName(i));
    }
    // The C-item entry follows the right, whether or not its list screen is built yet.
    gblnInpC = m_allowed.value(QStringLiteral("bbtn22"));
}

void TFrmMainMenu::OpenScreen(const QString &name)
{
    QPushButton *b = m_buttons.value(name);
    QAction *a = m_items.value(name);
    // This repeats the enabled check, so a direct call for a disabled control opens nothing.
    if ((b && !b->isEnabled()) || (a && !a->isEnabled()))
        return;
    // QMap::value returns a copy, so unregistering the name while its screen is open does not
    // destroy the running opener.
    const TMainMenuOpener opener = registry().value(name);
    if (!opener)
        return;
    RunScreenOpener(this, [&] { opener(*this); });
}

void TFrmMainMenu::bbtn01Click()
{
    // The switches below are read again whenever bbtn01 is registered, even when OpenScreen
    // returned early because the button was disabled.
    OpenScreen(QStringLiteral("bbtn01"));
    // The system settings reached from the master menu may switch an option.
    if (IsMainMenuScreenRegistered(QStringLiteral("bbtn01")) && ADOQ) {
        try {
            ApplyOptionSwitches();
        } catch (const std::exception &ex) {
            Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        }
    }
}

void TFrmMainMenu::miLogInClick()
{
    TFrmLogin login(this);
    const int r = Ui::execModal(&login);
    // This is checked before the result, because a failed show also ends with the cancel result
    // but must close the whole program.
    if (login.FblnTerminate) {
        close();
        return;
    }
    // A plain cancel keeps the current user, labels and rights.
    if (r != QDialog::Accepted)
        return;
    setUserLabels();
    try {
        ApplyUserRights();
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}

void TFrmMainMenu::applyStaffToUserState()
{
    // Creates accounts for the whole hospital: administrators only. (A hidden
    // action cannot be enabled, so this follows every change of visibility.)
    miSU->setEnabled(gintUserRank == 2);
}

void TFrmMainMenu::miSUClick()
{
    // Only rank 2 goes on. An exception from the generation is shown, and the menu stays open.
    if (gintUserRank != 2)
        return;
    try {
        GenerateUsersFromStaff();
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}

bool TFrmMainMenu::GenerateUsersFromStaff()
{
    struct recUser {
        QString USERID;
        QString USERNM;
        QString USERK;
        int SHOCD;
    };
    // All staff rows are read into memory first, because ADOQ is reused for every query in the
    // loop below.
    QVector<recUser> users;
    ADOQ->clear();
    ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SHOKU\" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    ADOQ->open();
    // A staff member without a name gets an account with an empty one (the
    // user's name may not be NULL).
    auto text = [this](const char *field) {
        const QString v = ADOQ->asStr(QLatin1String(field));
        return v.isNull() ? QStringLiteral("") : v;
    };
    for (ADOQ->first(); !ADOQ->eof(); ADOQ->next()) {
        const int cd = ADOQ->asInt(QStringLiteral("SHOCD"));
        // The staff code becomes the user ID as decimal text, so SHOCD 42 gives user ID "42".
        users.push_back({QString::number(cd), text("SHONM"), text("SHOKNM"), cd});
    }
    ADOQ->close();

    db::Connection &cn = dmMAIN->ADOCPOST;
    try {
        // Every insert is in one transaction, so any failure rolls back the whole run and no
        // account is created. Errors from the staff read above are not caught here and reach
        // miSUClick.
        db::TransactionGuard tr(cn);
        for (const recUser &u : users) {
            ADOQ->clear();
            ADOQ->add(QStringLiteral(
                "SELECT * FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = :USERID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
            ADOQ->setStr(QStringLiteral("USERID"), u.USERID, 24);
            ADOQ->open();
            const bool has = !ADOQ->isEmpty();
            ADOQ->close();
            // A staff member who already has an active, undeleted account is skipped, so running
            // this twice creates nothing new.
            if (has)
                continue;
            // Retired or deleted versions of the ID stay as its history; the
            // account is the version after the highest.
            ADOQ->clear();
            ADOQ->add(QStringLiteral(
                "SELECT COALESCE(MAX(\"RNO\"), 0) AS \"RNO\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = :USERID"));
            ADOQ->setStr(QStringLiteral("USERID"), u.USERID, 24);
            ADOQ->open();
            // When the ID has no rows at all, COALESCE gives 0, so the new account gets RNO 1.
            const int rno = ADOQ->asInt(QStringLiteral("RNO")) + 1;
            ADOQ->close();
            ADOQ->clear();
            ADOQ->add(QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\""));
            ADOQ->add(QStringLiteral("( \"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERKANA\", \"USERNM\""));
            ADOQ->add(QStringLiteral(", \"RANK\", \"DELKBN\", \"INSDTM\", \"INSUSERID\", \"SHOCD\") VALUES"));
            ADOQ->add(QStringLiteral("(:USERID,:RNO, 1,:PASSW,:USERKANA,:USERNM,:RANK, 0, NOW(),:INSUSERID,:SHOCD)"));
            ADOQ->setStr(QStringLiteral("USERID"), u.USERID, 24);
            ADOQ->setInt(QStringLiteral("RNO"), rno);
            // The first password is the user ID, stored only as its hash.
            ADOQ->setStr(QStringLiteral("PASSW"), pwhash::hash(u.USERID));
            ADOQ->setStr(QStringLiteral("USERKANA"), u.USERK, 50);
            ADOQ->setStr(QStringLiteral("USERNM"), u.USERNM, 50);
            // Rank 1 shows as the second caption in setUserLabels.
            ADOQ->setInt(QStringLiteral("RANK"), 1);
            ADOQ->setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
            ADOQ->setInt(QStringLiteral("SHOCD"), u.SHOCD);
            ADOQ->execSql();
        }
        tr.commit();
    } catch (const std::exception &) {
        ADOQ->close();
        cn.rollbackQuietly();
        Ui::warn(QStringLiteral("更新に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
    Ui::info(QStringLiteral("更新しました。"), QStringLiteral("RIV2"), this);
    return true;
}

QString TFrmMainMenu::HelpFileName() const
{
    // Looks for HTML, then PDF, then CHM in the help folder; the first one that exists is used.
    for (const char *n : {"RIV2.html", "RIV2.pdf", "RIV2.chm"}) {
        const QString f = FstrHelpDir + QLatin1Char('/') + QLatin1String(n);
        if (QFileInfo::exists(f))
            return f;
    }
    return QString();
}

void TFrmMainMenu::N4Click()
{
    // No help file beside the program: nothing happens.
    const QString f = HelpFileName();
    if (f.isEmpty())
        return;
    // The desktop may find no program for the page only after it started.
    auto cannotOpen = [this, f] {
        Ui::warn(QStringLiteral("ヘルプファイルを開けませんでした。\n") + f, QStringLiteral("RIV2"), this);
    };
    // A false return means the open failed at once. The same callback is also passed on for a
    // failure found later.
    if (!Ui::openExternal(f, this, cannotOpen))
        cannotOpen();
}

void TFrmMainMenu::N6Click()
{
    TFrmVer f(this);
    f.FstrName = QStringLiteral("看護必要度管理システム『ＱＡＬ２』");
    Ui::execModal(&f);
}

void TFrmMainMenu::BringToFront()
{
    // A minimised window is restored first, because raise and activate alone leave it minimised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TFrmMainMenu::closeEvent(QCloseEvent *e)
{
    // Queries are freed before the base class handles the event.
    FormClose();
    TFrmOBaseDlg::closeEvent(e);
}

void TFrmMainMenu::FormClose()
{
    if (m_closed)
        return;
    // The flag makes this run only once, whether it is reached from closeEvent, the destructor or
    // both.
    m_closed = true;
    ADOQ.reset();
    FreeCommonQueries();
    freeCustQueries();
}

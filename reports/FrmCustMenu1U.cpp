/*
 * Shows a modal menu of three customised reports and a close button, and is itself tied to the
 * main menu entry bbtnCust through RIV2_MAIN_MENU_SCREEN. The constructor places the report
 * buttons in a group on pnlClient and connects each click to a handler. Each report handler
 * creates its dialog with this menu as owner, runs it modally and destroys it when it returns.
 */
#include "FrmCustMenu1U.h"

#include "FrmCust1_1U.h"
#include "FrmCust1_2U.h"
#include "FrmCust1_3U.h"
#include "FrmMainMenuU.h"
#include "ui/Ui.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

RIV2_MAIN_MENU_SCREEN(bbtnCust, MainMenuModal<TFrmCustMenu1>());

namespace {
// Builds one menu button with its object name, caption and tooltip; autoDefault is off so the
// button does not become the dialog's default button when it gets focus.
QPushButton *menuButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    return b;
}
}  // namespace

TFrmCustMenu1::TFrmCustMenu1(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmCustMenu1"));
    setWindowTitle(QStringLiteral("カスタマイズメニュー"));
    setTitle(QStringLiteral("カスタマイズメニュー"));
    auto *root = new QVBoxLayout(pnlClient);
    auto *grp = new QGroupBox(QStringLiteral("　出力関係　"), pnlClient);
    auto *g = new QVBoxLayout(grp);
    bbtnCust1 = menuButton(grp, "bbtnCust1", QStringLiteral("日別患者評価一覧"), QStringLiteral("日別患者評価一覧の出力を行います。"));
    bbtnCust2 = menuButton(grp, "bbtnCust2", QStringLiteral("評価別得点別明細"), QStringLiteral("評価別得点別明細の出力を行います。"));
    bbtnCust3 = menuButton(grp, "bbtnCust3", QStringLiteral("病棟別評価集計一覧"), QStringLiteral("病棟別評価集計一覧の出力を行います。"));
    g->addWidget(bbtnCust1);
    g->addWidget(bbtnCust2);
    g->addWidget(bbtnCust3);
    root->addWidget(grp);
    bbtnClose = menuButton(pnlClient, "bbtnClose", QStringLiteral(" 閉じる"), QStringLiteral("処理を終了します。"));
    root->addWidget(bbtnClose);
    connect(bbtnCust1, &QPushButton::clicked, this, &TFrmCustMenu1::bbtnCust1Click);
    connect(bbtnCust2, &QPushButton::clicked, this, &TFrmCustMenu1::bbtnCust2Click);
    connect(bbtnCust3, &QPushButton::clicked, this, &TFrmCustMenu1::bbtnCust3Click);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmCustMenu1::bbtnCloseClick);
    resize(360, 300);
}

void TFrmCustMenu1::bbtnCust1Click()
{
    // The unique_ptr deletes the dialog once execModal returns, so each click works with a new
    // dialog.
    std::unique_ptr<TFrmCust1_1> f(new TFrmCust1_1(this));
    Ui::execModal(f.get());
}

void TFrmCustMenu1::bbtnCust2Click()
{
    std::unique_ptr<TFrmCust1_2> f(new TFrmCust1_2(this));
    Ui::execModal(f.get());
}

void TFrmCustMenu1::bbtnCust3Click()
{
    std::unique_ptr<TFrmCust1_3> f(new TFrmCust1_3(this));
    Ui::execModal(f.get());
}

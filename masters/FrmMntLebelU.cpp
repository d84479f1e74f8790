/*
 * Edits, for each main-menu function, the lowest user rank that may use it, kept as rows of
 * M_BCTRL group 10. On first show the screen creates its two queries, seeds kDefaults when the
 * group is empty, and lists the group. Moving through the grid copies the row's name and rank into
 * the label and the radio group. The update button writes the chosen rank to the current row in a
 * transaction, reloads the list and selects that row again by NO.
 */
#include "FrmMntLebelU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "MntMenuLinks.h"
#include "MntScreenKit.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Master-menu button "機能権限メンテ" (administrators only, by the menu).
RIV2_MNT_MENU_SCREEN(bbtn02, MntMenuModal<TFrmMntLebel>());

namespace {
// Holds one seed row: NO, the function name stored as KNAME, and RANK. RANK values 0 to 2 match
// the radio ids and the RANKNM texts.
struct DefaultRight {
    int no;
    const char16_t *kname;
    int rank;
};
const DefaultRight kDefaults[] = {
    {1, u"基本マスタメンテメニュー", 2},   {2, u"患者情報メンテ", 1},          {3, u"職員情報メンテ", 1},
    {4, u"職員配属メンテ", 1},             {5, u"ＣＳＶ取込メニュー", 1},      {6, u"確定処理", 2},
    {7, u"入退院管理", 1},                 {8, u"評価入力選択画面", 0},        {9, u"入院患者一覧出力", 0},
    {10, u"指定患者看護必要度評価出力", 0}, {11, u"病棟別評価集計一覧出力", 0}, {12, u"日別患者評価一覧出力", 0},
    {13, u"評価別得点分布表出力", 0},
};
}  // namespace

TFrmMntLebel::TFrmMntLebel(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntLebel"));
    setWindowTitle(QStringLiteral("機能権限メンテ"));
    setTitle(QStringLiteral("機能権限メンテ"));

    auto *body = new QHBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);
    dbgMei = mntmaster::listPanel(pnlClient, pnlMain);
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("KNAME"), QStringLiteral("機能名"), 200},
                        {QStringLiteral("RANKNM"), QStringLiteral("権限"), 100}}));
    // A stretch of 3 against the right column's 2 gives the list about three fifths of the width.
    body->addWidget(pnlMain, 3);

    auto *right = new QVBoxLayout;
    lblTitle = new QLabel(pnlClient);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(obase::screenFont(16));
    right->addWidget(lblTitle);
    rgRank = new QGroupBox(QStringLiteral("　使用機能権限　"), pnlClient);
    rgRank->setObjectName(QStringLiteral("rgRank"));
    auto *rl = new QVBoxLayout(rgRank);
    // Button ids 0 to 2 are the RANK values themselves, so checkedId reads back directly as a
    // rank.
    rgRankItems = new QButtonGroup(this);
    const QStringList items{QStringLiteral("一般ユーザー以上"), QStringLiteral("更新ユーザー以上"), QStringLiteral("管理者のみ")};
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], rgRank);
        rgRankItems->addButton(b, i);
        rl->addWidget(b);
    }
    right->addWidget(rgRank);
    right->addStretch(1);
    body->addLayout(right, 2);

    bbtnExec = obase::bottomButton(QStringLiteral(" 更　新"), "bbtnExec", QString(), pnlBottom);
    // This cast assumes the base gave pnlBottom a QHBoxLayout. Index 0 puts the button ahead of
    // the widgets already there.
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bl->insertWidget(0, bbtnExec, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnExec, &QPushButton::clicked, this, &TFrmMntLebel::bbtnExecClick);
    mntmaster::followSelection(this, dbgMei, [this] { ADOQMeiAfterScroll(); });
    pnlMain->installEventFilter(this);
    resize(620, 520);
}

TFrmMntLebel::~TFrmMntLebel()
{
    // Cuts the selection-model connections first, so a selection change during teardown no longer
    // reaches ADOQMeiAfterScroll.
    disconnect(dbgMei->selectionModel(), nullptr, this, nullptr);
}

bool TFrmMntLebel::eventFilter(QObject *o, QEvent *e)
{
    if (o == pnlMain && e->type() == QEvent::Resize)
        pnlMainResize();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntLebel::pnlMainResize()
{
    mntmaster::shareColumns(dbgMei, {0.6, 0.4});
}

void TFrmMntLebel::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Only the first show initialises; later shows keep the loaded list.
    if (m_shown)
        return;
    m_shown = true;
    InitPermissionScreen();
}

void TFrmMntLebel::InitPermissionScreen()
{
    // ADOQ stays null until this point, and bbtnExecClick returns early while it is.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    // Errors from the group check or the list load are shown here. The column widths and the radio
    // state are still refreshed, so a failed load leaves the label blank and no rank chosen.
    try {
        SeedPermissionRows();
        LoadPermissionList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    pnlMainResize();
    ADOQMeiAfterScroll();
}

void TFrmMntLebel::SeedPermissionRows()
{
    ADOQ->close();
    ADOQ->clear();
    ADOQ->clearParams();
    ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
    const bool any = !ADOQ->open().isEmpty();
    ADOQ->close();
    // Any row in group 10 counts as seeded, so a partly filled group is never topped up.
    if (any)
        return;
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        ADOQ->clear();
        // One statement text is re-bound and executed for each kDefaults entry. commit is reached
        // only after all of them succeed.
        ADOQ->add(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" (\"GRP\", \"NO\", \"KNAME\", \"RANK\") VALUES (10, :NO, :KNAME, :RANK)"));
        for (const DefaultRight &d : kDefaults) {
            ADOQ->setInt(QStringLiteral("NO"), d.no);
            ADOQ->setStr(QStringLiteral("KNAME"), QString::fromUtf16(d.kname), 64);
            ADOQ->setInt(QStringLiteral("RANK"), d.rank);
            ADOQ->execSql();
        }
        tx.commit();
    } catch (const std::exception &) {
        // The failure is reported and swallowed, so InitPermissionScreen still goes on to load the
        // list.
        Ui::plain(QStringLiteral("初期登録に失敗しました。一度画面を閉じ再処理願います。"), this);
    }
}

void TFrmMntLebel::LoadPermissionList()
{
    db::Dataset d;
    {
        evalform::WaitCursor wait;
        ADOQMei->close();
        ADOQMei->clear();
        ADOQMei->add(QStringLiteral("SELECT *"));
        // varchar(5) fits the longest text, 更新者以上, which has five characters.
        ADOQMei->add(QStringLiteral(", CAST(CASE \"RANK\" WHEN 0 THEN '一般以上' WHEN 1 THEN '更新者以上' WHEN 2 THEN '管理者のみ'"
                                    " ELSE '' END AS varchar(5)) AS \"RANKNM\""));
        ADOQMei->add(QStringLiteral(" FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 ORDER BY \"NO\""));
        d = ADOQMei->open();
    }
    dbgMei->setDataset(d);
}

int TFrmMntLebel::chosenRank() const { return rgRankItems->checkedId(); }

void TFrmMntLebel::chooseRank(int rank)
{
    // Any id without a button, such as -1 or a stored RANK above 2, takes the clearing path below.
    // The group is made non-exclusive first because an exclusive group keeps one button checked.
    if (QAbstractButton *b = rgRankItems->button(rank)) {
        b->setChecked(true);
        return;
    }
    // No item: clear the group.
    rgRankItems->setExclusive(false);
    for (QAbstractButton *b : rgRankItems->buttons())
        b->setChecked(false);
    rgRankItems->setExclusive(true);
}

void TFrmMntLebel::ADOQMeiAfterScroll()
{
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    if (d.isEmpty() || r < 0) {
        lblTitle->clear();
        chooseRank(-1);
        return;
    }
    lblTitle->setText(d.value(r, QStringLiteral("KNAME")).toString());
    const QVariant rank = d.value(r, QStringLiteral("RANK"));
    // A NULL RANK means no choice. Without this test, toInt would turn it into 0 and check the
    // first button.
    chooseRank(rank.isNull() ? -1 : rank.toInt());
}

void TFrmMntLebel::bbtnExecClick()
{
    // ADOQ is null until the first show has run InitPermissionScreen.
    if (!ADOQ)
        return;
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    const int rank = chosenRank();
    // Nothing listed or no rank chosen: nothing to store.
    if (d.isEmpty() || r < 0 || rank < 0)
        return;
    // NO is read before the reload so the same row can be found again afterwards.
    const int no = d.value(r, QStringLiteral("NO")).toInt();
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        ADOQ->add(QStringLiteral("UPDATE \"RIV2\".\"M_BCTRL\" SET \"RANK\" = :RANK WHERE \"GRP\" = 10 AND \"NO\" = :NO"));
        ADOQ->setInt(QStringLiteral("RANK"), rank);
        ADOQ->setInt(QStringLiteral("NO"), no);
        ADOQ->execSql();
        tx.commit();
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("更新に失敗しました。一度画面を閉じ再処理願います。"), this);
        // A failed update skips the reload, so the grid keeps its old values.
        return;
    }
    try {
        LoadPermissionList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    // Selecting the updated row by NO in the reloaded list refreshes the label and radio group
    // from the stored rank.
    mntmaster::selectRow(dbgMei, [no](const db::Dataset &nd, int i) { return nd.value(i, QStringLiteral("NO")).toInt() == no; });
}

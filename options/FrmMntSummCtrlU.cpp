/*
 * Edits the nursing-summary print settings on two tabs, loading them once on first show and
 * writing them back in one transaction after a confirm. Each section group is a row of lstvSumm
 * whose second column holds the included or excluded label and whose hidden third column holds its
 * code as text. fromScreen rebuilds the whole settings value from the widgets, and both saving and
 * moving rows start from it. A move passes that list through summctrl::MoveSummaryGroup, and
 * showGroups then rebuilds the list and reselects the moved row. Resizes of the list reach
 * lstvSummResize through the event filter the constructor installs.
 */
#include "FrmMntSummCtrlU.h"

#include "CommonU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These labels are also the stored state of each row: fromScreen treats any column-1 text other
// than kIncluded as excluded, so changing either string changes what is read back.
const QString kIncluded = QStringLiteral("対象");
const QString kExcluded = QStringLiteral("対象外");

// Builds the small page buttons with auto-default off, so that taking focus in a dialog does not
// make them the button that Enter presses.
QPushButton *pageButton(const QString &caption, const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TFrmMntSummCtrl::TFrmMntSummCtrl(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntSummCtrl"));
    setWindowTitle(QStringLiteral("看護要約印刷制御"));
    setTitle(QStringLiteral("看護要約印刷制御"));
    setMinimumSize(340, 380);

    auto *body = new QVBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);
    PageControl1 = new QTabWidget(pnlClient);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    body->addWidget(PageControl1);

    // 設定１: title, comments, contacts.
    auto *page1 = new QWidget(PageControl1);
    auto *p1 = new QVBoxLayout(page1);
    auto *titleBox = new QGroupBox(QStringLiteral("　タイトル部分　"), page1);
    auto *tg = new QGridLayout(titleBox);
    edtTitle = new QLineEdit(titleBox);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setMaxLength(48);
    nedtFontSize = new TNumberEdit(titleBox);
    nedtFontSize->setObjectName(QStringLiteral("nedtFontSize"));
    // The range is 1 to 24, and 12 stands only until LoadSummaryPrintControl sets the stored size.
    nedtFontSize->setRange(1, 24);
    nedtFontSize->setValue(12);
    nedtFontSize->setToolTip(QStringLiteral("フォントサイズを入力してください。"));
    cbTitleBold = new QCheckBox(QStringLiteral("太字"), titleBox);
    cbTitleBold->setObjectName(QStringLiteral("cbTitleBold"));
    cmbLayout = new QComboBox(titleBox);
    cmbLayout->setObjectName(QStringLiteral("cmbLayout"));
    cmbLayout->addItems({QStringLiteral("左寄せ"), QStringLiteral("中央"), QStringLiteral("右寄せ")});
    cmbLayout->setCurrentIndex(0);
    tg->addWidget(new QLabel(QStringLiteral("印刷タイトル"), titleBox), 0, 0);
    tg->addWidget(edtTitle, 0, 1, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("フォントサイズ"), titleBox), 1, 0);
    tg->addWidget(nedtFontSize, 1, 1);
    tg->addWidget(cbTitleBold, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("タイトル位置"), titleBox), 2, 0);
    tg->addWidget(cmbLayout, 2, 1);
    p1->addWidget(titleBox);
    p1->addWidget(new QLabel(QStringLiteral("コメント"), page1));
    edtCOMM1 = new QLineEdit(page1);
    edtCOMM1->setObjectName(QStringLiteral("edtCOMM1"));
    edtCOMM1->setMaxLength(48);
    edtCOMM2 = new QLineEdit(page1);
    edtCOMM2->setObjectName(QStringLiteral("edtCOMM2"));
    edtCOMM2->setMaxLength(48);
    p1->addWidget(edtCOMM1);
    p1->addWidget(edtCOMM2);
    cbKazoFlg = new QCheckBox(QStringLiteral("家族構成の連絡先を氏名のみにする場合チェック"), page1);
    cbKazoFlg->setObjectName(QStringLiteral("cbKazoFlg"));
    p1->addWidget(cbKazoFlg);
    p1->addStretch(1);
    PageControl1->addTab(page1, QStringLiteral("設定１"));

    // 設定２: which groups print and in what order.
    auto *page2 = new QWidget(PageControl1);
    auto *p2 = new QVBoxLayout(page2);
    p2->addWidget(new QLabel(QStringLiteral("出力対象項目制御"), page2));
    auto *listRow = new QHBoxLayout;
    lstvSumm = new QTreeWidget(page2);
    lstvSumm->setObjectName(QStringLiteral("lstvSumm"));
    lstvSumm->setToolTip(QStringLiteral("出力する対象と順番を指定する一覧です。"));
    lstvSumm->setColumnCount(3);
    lstvSumm->setHeaderLabels({QStringLiteral("項目グループ"), QStringLiteral("出力対象"), QString()});
    lstvSumm->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lstvSumm->setRootIsDecorated(false);
    lstvSumm->setSortingEnabled(false);
    lstvSumm->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvSumm->setSelectionMode(QAbstractItemView::SingleSelection);
    lstvSumm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvSumm->header()->setSectionsClickable(false);
    lstvSumm->header()->setStretchLastSection(false);
    // Column 2 carries each group's code as text so that fromScreen can recover it; it is hidden
    // because it is never meant to be shown.
    lstvSumm->setColumnHidden(2, true);
    // The filter lets eventFilter see the list's own Resize events, which keeps the two visible
    // columns in proportion.
    lstvSumm->installEventFilter(this);
    listRow->addWidget(lstvSumm, 1);
    auto *moveBox = new QVBoxLayout;
    moveBox->addWidget(new QLabel(QStringLiteral("出力順変更"), page2));
    bbtnUp = pageButton(QStringLiteral("▲"), "bbtnUp", QStringLiteral("順番上移動"), page2);
    bbtnDown = pageButton(QStringLiteral("▼"), "bbtnDown", QStringLiteral("順番下移動"), page2);
    moveBox->addWidget(bbtnUp);
    moveBox->addWidget(bbtnDown);
    moveBox->addStretch(1);
    listRow->addLayout(moveBox);
    p2->addLayout(listRow, 1);
    auto *targetRow = new QHBoxLayout;
    bbtnTAI = pageButton(kIncluded, "bbtnTAI", QString(), page2);
    bbtnGAI = pageButton(kExcluded, "bbtnGAI", QString(), page2);
    targetRow->addWidget(bbtnTAI);
    targetRow->addWidget(bbtnGAI);
    targetRow->addStretch(1);
    p2->addLayout(targetRow);
    PageControl1->addTab(page2, QStringLiteral("設定２"));

    bbtnInsert = obase::bottomButton(QStringLiteral("　更　新"), "bbtnInsert", QStringLiteral("確定更新します。"), pnlBottom);
    // The static_cast relies on pnlBottom already having a QHBoxLayout; index 0 puts 更新 ahead of
    // the buttons the base form placed there.
    static_cast<QHBoxLayout *>(pnlBottom->layout())->insertWidget(0, bbtnInsert, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnUp, &QPushButton::clicked, this, &TFrmMntSummCtrl::bbtnUpClick);
    connect(bbtnDown, &QPushButton::clicked, this, &TFrmMntSummCtrl::bbtnDownClick);
    connect(bbtnTAI, &QPushButton::clicked, this, &TFrmMntSummCtrl::bbtnTAIClick);
    connect(bbtnGAI, &QPushButton::clicked, this, &TFrmMntSummCtrl::bbtnGAIClick);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntSummCtrl::bbtnInsertClick);
    resize(420, 480);
}

void TFrmMntSummCtrl::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Loading happens only on the first show, so a hidden and reshown form keeps unsaved edits
    // rather than reloading from the database.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

bool TFrmMntSummCtrl::eventFilter(QObject *o, QEvent *e)
{
    if (o == lstvSumm && e->type() == QEvent::Resize)
        lstvSummResize();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntSummCtrl::lstvSummResize()
{
    // The width is reduced by 22 and split 70/30; for a list 322 pixels wide, w is 300, so the
    // name column gets 210 and the flag column 90.
    const int w = lstvSumm->width() - 22;
    lstvSumm->setColumnWidth(0, w * 70 / 100);
    lstvSumm->setColumnWidth(1, w * 30 / 100);
}

void TFrmMntSummCtrl::FormShow()
{
    // Any exception from the load is reported as a warning and the form stays open with whatever
    // the widgets held.
    try {
        LoadSummaryPrintControl();
    } catch (const std::exception &ex) {
        Ui::warn(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}

void TFrmMntSummCtrl::LoadSummaryPrintControl()
{
    db::Query q(dmMAIN->ADOCPOST);
    const summctrl::TSummPrintControl c = summctrl::LoadSummaryPrintControl(q);
    // Passing -1 leaves no row current, so a move or flag button needs a click on a row first.
    showGroups(c.groups, -1);
    edtCOMM1->setText(c.comment1);
    edtCOMM2->setText(c.comment2);
    cbKazoFlg->setChecked(c.contactsByNameOnly);
    edtTitle->setText(c.title);
    nedtFontSize->setValue(c.fontSize);
    // A stored layout outside the combo's items falls back to 0; a stored 5 with three items shows
    // 左寄せ.
    cmbLayout->setCurrentIndex(c.layout >= 0 && c.layout < cmbLayout->count() ? c.layout : 0);
    cbTitleBold->setChecked(c.bold);
    edtTitle->setFocus();
}

void TFrmMntSummCtrl::showGroups(const QList<summctrl::TSummGroupLine> &groups, int current)
{
    // clear() deletes every item, so pointers to old rows are invalid after this call.
    lstvSumm->clear();
    for (const summctrl::TSummGroupLine &g : groups) {
        // Each item is appended under lstvSumm in list order, so row index equals the group's
        // position in `groups`.
        auto *it = new QTreeWidgetItem(lstvSumm, {g.name, g.excluded ? kExcluded : kIncluded, QString::number(g.code)});
        it->setTextAlignment(1, Qt::AlignCenter);
    }
    // The current row is set only for an index inside the rebuilt list; -1 or an index past the
    // end leaves none.
    if (current >= 0 && current < lstvSumm->topLevelItemCount())
        lstvSumm->setCurrentItem(lstvSumm->topLevelItem(current));
}

summctrl::TSummPrintControl TFrmMntSummCtrl::fromScreen() const
{
    summctrl::TSummPrintControl c;
    for (int i = 0; i < lstvSumm->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lstvSumm->topLevelItem(i);
        // The code is read back with toInt, which gives 0 for text that is not a number.
        c.groups << summctrl::TSummGroupLine{it->text(0), it->text(1) != kIncluded, it->text(2).toInt()};
    }
    c.title = edtTitle->text();
    c.fontSize = nedtFontSize->value();
    c.bold = cbTitleBold->isChecked();
    c.layout = cmbLayout->currentIndex();
    c.comment1 = edtCOMM1->text();
    c.comment2 = edtCOMM2->text();
    c.contactsByNameOnly = cbKazoFlg->isChecked();
    return c;
}

void TFrmMntSummCtrl::SetSummaryGroupTarget(bool excluded)
{
    QTreeWidgetItem *it = lstvSumm->currentItem();
    // Both a current item and its selection are required, because a tree can keep a current item
    // after its selection is cleared.
    if (!it || !it->isSelected()) {
        Ui::warn(QStringLiteral("項目グループが選択されていません。"), QStringLiteral("RIV2"), this);
        return;
    }
    it->setText(1, excluded ? kExcluded : kIncluded);
    lstvSumm->setFocus();
}

void TFrmMntSummCtrl::moveSelected(int delta)
{
    QTreeWidgetItem *it = lstvSumm->currentItem();
    if (it && it->isSelected()) {
        // The groups are read from the screen rather than from the last load, so flag changes made
        // since then survive the rebuild.
        QList<summctrl::TSummGroupLine> groups = fromScreen().groups;
        const int from = lstvSumm->indexOfTopLevelItem(it);
        const int to = summctrl::MoveSummaryGroup(groups, from, delta);
        // When MoveSummaryGroup returns the same index, the list is not rebuilt and the selection
        // is untouched.
        if (to != from)
            showGroups(groups, to);
    }
    // Focus goes back to the list whether or not a move happened, so repeated ▲ or ▼ presses keep
    // working on the selection.
    lstvSumm->setFocus();
}

void TFrmMntSummCtrl::bbtnInsertClick()
{
    if (!Ui::confirm(QStringLiteral("更新します。よろしいですか？"), QStringLiteral("RIV2"), this))
        return;
    SaveSummaryPrintControl();
}

bool TFrmMntSummCtrl::SaveSummaryPrintControl()
{
    try {
        // Only when the store call returns without throwing is commit reached; any std::exception
        // leads to the warning and false, and the widgets are left as typed so the save can be
        // retried.
        db::TransactionGuard tx(dmMAIN->ADOCPOST);
        db::Query q(dmMAIN->ADOCPOST);
        summctrl::SaveSummaryPrintControl(q, fromScreen());
        tx.commit();
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("更新に失敗しました。再処理が必要です。"), QStringLiteral("RIV2"), this);
        return false;
    }
    // The success message appears only after the commit.
    Ui::info(QStringLiteral("更新しました。"), QStringLiteral("RIV2"), this);
    return true;
}

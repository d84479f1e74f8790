/*
 * Edits the periods in which each staff member is assigned to a ward. The left grid lists staff;
 * the right grid lists the selected member's periods above date and ward editors and the insert,
 * update and delete buttons. A staff row change runs ADOQMeiAfterScroll, which reloads the periods
 * through LoadAssignments. LoadAssignments ends in ADOQHaiAfterScroll, which copies the current
 * period into the editors and enables the buttons. Each button validates, calls assignstore,
 * reloads the periods and reselects one. FormShow runs once, on the first show.
 */
#include "FrmMntShokinU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainMenuU.h"
#include "FrmOutShoHaiU.h"
#include "ListColumnsU.h"
#include "PeopleKit.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FieldExit.h"
#include "widgets/NumberEdit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button "職員配属メンテ".
RIV2_MAIN_MENU_SCREEN(bbtn04, MainMenuModal<TFrmMntShokin>());

namespace {
// Caption used for every message box on this screen.
const QString kRIV2 = QStringLiteral("RIV2");
}

// Builds a staff grid and a right-hand column in a 2:3 stretch ratio. The column holds the period
// grid, the editors and the three action buttons.
TFrmMntShokin::TFrmMntShokin(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntShokin"));
    setWindowTitle(QStringLiteral("職員配属メンテナンス"));
    setTitle(QStringLiteral("職員配属メンテナンス"));
    auto *root = new QHBoxLayout(pnlClient);
    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    // Staff titles sort on click. The period grid's sorting is off, so rows keep the order
    // assignstore::LoadAssignments returns, which moveToWard and the row-0 default rely on.
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    dbgMei->setColumns(WithColumnForms({TGridColumn(QStringLiteral("SHOCD"), QStringLiteral("番号"), 80, Qt::AlignRight | Qt::AlignVCenter),
                        TGridColumn(QStringLiteral("SHONM"), QStringLiteral("職員名")),
                        TGridColumn(QStringLiteral("SHOKNM"), QStringLiteral("かな"))}));
    root->addWidget(dbgMei, 2);
    // Column widths follow shares of 0.2, 0.5 and 0.3 of the grid width.
    peoplekit::installShareWidths(dbgMei, {0.2, 0.5, 0.3});

    auto *right = new QVBoxLayout;
    dbgHai = new TDBGridEx(pnlClient);
    dbgHai->setObjectName(QStringLiteral("dbgHai"));
    dbgHai->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgHai->setColumns(WithColumnForms({TGridColumn(QStringLiteral("BYONM"), QStringLiteral("病棟"), 160),
                        TGridColumn(QStringLiteral("HSTR"), QStringLiteral("配属開始"), 110),
                        TGridColumn(QStringLiteral("HEND"), QStringLiteral("配属終了"), 110)}));
    right->addWidget(dbgHai, 1);
    auto *g = new QGridLayout;
    nedtSHOCD = new TNumberEdit(pnlClient);
    nedtSHOCD->setObjectName(QStringLiteral("nedtSHOCD"));
    lblSHONM = new QLabel(pnlClient);
    lblSHONM->setObjectName(QStringLiteral("lblSHONM"));
    dtpHdteStr = new peoplekit::TCheckedDate(pnlClient);
    dtpHdteStr->setObjectName(QStringLiteral("dtpHdteStr"));
    dtpHdteEnd = new peoplekit::TCheckedDate(pnlClient);
    dtpHdteEnd->setObjectName(QStringLiteral("dtpHdteEnd"));
    cmbBYO = new QComboBox(pnlClient);
    cmbBYO->setObjectName(QStringLiteral("cmbBYO"));
    cmbBYO->setMaxVisibleItems(12);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("職員番号")), 0, 0);
    g->addWidget(nedtSHOCD, 0, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("職員氏名")), 1, 0);
    g->addWidget(lblSHONM, 1, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("配属開始")), 2, 0);
    g->addWidget(dtpHdteStr, 2, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("配属終了")), 3, 0);
    g->addWidget(dtpHdteEnd, 3, 1);
    g->addWidget(peoplekit::caption(pnlClient, QStringLiteral("配属病棟")), 4, 0);
    g->addWidget(cmbBYO, 4, 1);
    right->addLayout(g);
    auto *btns = new QHBoxLayout;
    bbtnInsert = new QPushButton(QStringLiteral("　登　録"), pnlClient);
    bbtnInsert->setObjectName(QStringLiteral("bbtnInsert"));
    bbtnUpdate = new QPushButton(QStringLiteral("　修　正"), pnlClient);
    bbtnUpdate->setObjectName(QStringLiteral("bbtnUpdate"));
    bbtnDelete = new QPushButton(QStringLiteral("　削　除"), pnlClient);
    bbtnDelete->setObjectName(QStringLiteral("bbtnDelete"));
    for (QPushButton *b : {bbtnInsert, bbtnUpdate, bbtnDelete}) {
        // Turning autoDefault off keeps these buttons from becoming the default button that Enter
        // presses while a field has focus.
        b->setAutoDefault(false);
        btns->addWidget(b);
    }
    right->addLayout(btns);
    root->addLayout(right, 3);

    bbtnOutShoHai = obase::bottomButton(QStringLiteral("職員配属一覧"), "bbtnOutShoHai", QString(), pnlBottom);
    // The stretch is inserted in front of the new button, which pushes the button right next to
    // the existing bottom buttons. This is skipped unless the bottom layout is a QHBoxLayout.
    if (auto *bl = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bl->insertWidget(0, bbtnOutShoHai);
        bl->insertStretch(0, 1);
    }

    // Row changes drive the reload chain. LoadStaffList and LoadAssignments block these signals
    // while swapping datasets and call the handlers themselves.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() { ADOQMeiAfterScroll(); });
    connect(dbgHai->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() { ADOQHaiAfterScroll(); });
    // The filter records the code on focus-in, so nedtSHOCDExit can restore it.
    nedtSHOCD->installEventFilter(this);
    connect(nedtSHOCD, &TNumberEdit::exited, this, &TFrmMntShokin::nedtSHOCDExit);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntShokin::bbtnInsertClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmMntShokin::bbtnUpdateClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntShokin::bbtnDeleteClick);
    connect(bbtnOutShoHai, &QPushButton::clicked, this, &TFrmMntShokin::bbtnOutShoHaiClick);
    resize(980, 600);
}

void TFrmMntShokin::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // m_shown keeps FormShow to the first show, so hiding and showing again does not reset the
    // screen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFrmMntShokin::eventFilter(QObject *o, QEvent *e)
{
    if (o == nedtSHOCD) {
        // Records the code only for focus-in events that widgets::changesField accepts. Every
        // event is still passed to the base filter.
        if (e->type() == QEvent::FocusIn && widgets::changesField(static_cast<QFocusEvent *>(e)))
            nedtSHOCDEnter();
    }
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntShokin::FormShow()
{
    InitAssignmentScreen();
}

void TFrmMntShokin::InitAssignmentScreen()
{
    // Clears any earlier sort, fills the ward combo from assignstore::LoadWards and loads the
    // staff list. Then it sorts by the first title, the staff number, and selects the first row.
    // The explicit ADOQMeiAfterScroll also covers an empty list, where no row change is emitted.
    dbgMei->clearSort();
    const db::Dataset wards = assignstore::LoadWards(dmMAIN->ADOCPOST);
    cmbBYO->clear();
    for (int i = 0; i < wards.recordCount(); ++i)
        cmbBYO->addItem(wards.value(i, QStringLiteral("BYONM")).toString(), wards.value(i, QStringLiteral("BYOCD")).toInt());
    cmbBYO->setCurrentIndex(cmbBYO->count() > 0 ? 0 : -1);
    LoadStaffList();
    if (!staff().isEmpty()) {
        dbgMei->titleClick(0);
        dbgMei->setCurrentRecNo(0);
    }
    ADOQMeiAfterScroll();
    cmbBYO->setFocus();
}

const db::Dataset &TFrmMntShokin::staff() const
{
    return dbgMei->gridModel()->dataset();
}

const db::Dataset &TFrmMntShokin::periods() const
{
    return dbgHai->gridModel()->dataset();
}

void TFrmMntShokin::LoadStaffList()
{
    // The wait cursor lives only for the query block; the grid update after it runs with the
    // normal cursor.
    db::Dataset d;
    {
        evalform::WaitCursor wait;
        d = assignstore::LoadStaffList(dmMAIN->ADOCPOST);
    }
    // Blocks the row signal so setting the dataset does not trigger a reload with a stale row; the
    // caller runs ADOQMeiAfterScroll itself.
    const QSignalBlocker block(dbgMei->selectionModel());
    dbgMei->setDataset(d);
    // An empty list disables all three buttons. ADOQMeiAfterScroll re-enables Insert from the same
    // emptiness test.
    if (d.isEmpty()) {
        bbtnInsert->setEnabled(false);
        bbtnUpdate->setEnabled(false);
        bbtnDelete->setEnabled(false);
    }
}

int TFrmMntShokin::selectedStaff() const
{
    const int r = dbgMei->currentRecNo();
    // 0 when the list is empty or no row is current.
    return staff().isEmpty() || r < 0 ? 0 : staff().value(r, QStringLiteral("SHOCD")).toInt();
}

void TFrmMntShokin::ADOQMeiAfterScroll()
{
    // Fills the code field and name label from the current staff row, blank without one, then
    // reloads that member's periods.
    bbtnInsert->setEnabled(!staff().isEmpty());
    const int r = dbgMei->currentRecNo();
    nedtSHOCD->setValue(selectedStaff());
    lblSHONM->setText(staff().isEmpty() || r < 0 ? QString() : staff().value(r, QStringLiteral("SHONM")).toString());
    LoadAssignments();
}

void TFrmMntShokin::LoadAssignments()
{
    const QSignalBlocker block(dbgHai->selectionModel());
    // Clearing first means an empty staff list leaves no periods of an earlier member visible.
    // ADOQHaiAfterScroll then disables Update and Delete.
    dbgHai->setDataset(db::Dataset());
    if (staff().isEmpty()) {
        ADOQHaiAfterScroll();
        return;
    }
    evalform::WaitCursor wait;
    dbgHai->setDataset(assignstore::LoadAssignments(dmMAIN->ADOCPOST, selectedStaff()));
    if (!periods().isEmpty())
        dbgHai->setCurrentRecNo(0);
    ADOQHaiAfterScroll();
}

// Identifies a period by ward and start date in yyyy-MM-dd form. This key goes to update and
// delete and is excluded from the overlap check. Returns false and leaves *key untouched when
// there is no current row.
bool TFrmMntShokin::selectedPeriod(assignstore::TPeriodKey *key) const
{
    const int r = dbgHai->currentRecNo();
    if (periods().isEmpty() || r < 0)
        return false;
    key->BYOCD = periods().value(r, QStringLiteral("BYOCD")).toInt();
    key->HDTESTR = periods().value(r, QStringLiteral("HDTESTR")).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

void TFrmMntShokin::ADOQHaiAfterScroll()
{
    const bool any = !periods().isEmpty();
    bbtnUpdate->setEnabled(any);
    bbtnDelete->setEnabled(any);
    if (!any) {
        dtpHdteStr->setChecked(false);
        dtpHdteEnd->setChecked(false);
        return;
    }
    // Falls back to row 0 when no row is current.
    const int r = std::max(0, dbgHai->currentRecNo());
    const QDate today = GetServerNow().date();
    const QDate s = periods().value(r, QStringLiteral("HDTESTR")).toDateTime().date();
    const QVariant ev = periods().value(r, QStringLiteral("HDTEEND"));
    // A null end is treated like the far-end sentinel, so both count as open.
    const QDate e = ev.isNull() ? QDate(9999, 12, 31) : ev.toDateTime().date();
    // Open ends show today's date with the box unchecked; a set end shows its date checked. For
    // example, a row with a null end gives today with the end box unchecked.
    const bool openStart = s == QDate(1899, 12, 31);
    const bool openEnd = e == QDate(9999, 12, 31);
    dtpHdteStr->setDate(openStart ? today : s);
    dtpHdteStr->setChecked(!openStart);
    dtpHdteEnd->setDate(openEnd ? today : e);
    dtpHdteEnd->setChecked(!openEnd);
    // findData gives -1, a blank combo, when the period's ward is not among the listed wards.
    cmbBYO->setCurrentIndex(cmbBYO->findData(periods().value(r, QStringLiteral("BYOCD")).toInt()));
}

// Linear search by SHOCD. If the match is already current, no row change would be emitted, so the
// handler is called directly.
bool TFrmMntShokin::MoveToStaff(int code)
{
    for (int i = 0; i < staff().recordCount(); ++i)
        if (staff().value(i, QStringLiteral("SHOCD")).toInt() == code) {
            if (dbgMei->currentRecNo() == i)
                ADOQMeiAfterScroll();
            else
                dbgMei->setCurrentRecNo(i);
            return true;
        }
    return false;
}

void TFrmMntShokin::nedtSHOCDEnter()
{
    // Remembers the code as it was when the field was entered, for nedtSHOCDExit to restore.
    FintSHOCD = nedtSHOCD->value();
}

// Moves to the typed staff number. For example, an unlisted 999 warns, puts back the remembered
// code and returns the list to that member. Does nothing while the list is empty.
void TFrmMntShokin::nedtSHOCDExit()
{
    if (staff().isEmpty())
        return;
    if (MoveToStaff(nedtSHOCD->value()))
        return;
    Ui::warn(QStringLiteral("存在しない職員番号です。職員番号を戻します。"), kRIV2, this);
    nedtSHOCD->setValue(FintSHOCD);
    MoveToStaff(FintSHOCD);
}

int TFrmMntShokin::chosenWard() const
{
    // 0 when no ward is chosen.
    return cmbBYO->currentIndex() < 0 ? 0 : cmbBYO->currentData().toInt();
}

// Checks the dates first, then the ward, then overlap, and finally asks for confirmation. The end
// and start texts from assignstore are compared as strings. Overlaps queries the database and may
// throw db::DbError, which the button handlers catch. On update the selected period's key is
// passed, so the row being edited is not counted as overlapping itself.
bool TFrmMntShokin::ValidateAssignment(bool isUpdate)
{
    const QDate s = dtpHdteStr->value(), e = dtpHdteEnd->value();
    const QString start = assignstore::StartText(s), end = assignstore::EndText(e);
    if (end < start) {
        Ui::warn(QStringLiteral("配属開始が配属終了より大きくなっています。"), kRIV2, this);
        dtpHdteStr->setFocus();
        return false;
    }
    if (cmbBYO->count() == 0 || cmbBYO->currentIndex() < 0) {
        Ui::warn(QStringLiteral("病棟が登録されていません。"), kRIV2, this);
        cmbBYO->setFocus();
        return false;
    }
    assignstore::TPeriodKey self;
    const bool hasSelf = isUpdate && selectedPeriod(&self);
    if (assignstore::Overlaps(dmMAIN->ADOCPOST, selectedStaff(), chosenWard(), start, end, hasSelf ? &self : nullptr)) {
        Ui::warn(QStringLiteral("既に期間が重複する配属が登録されています。"), kRIV2, this);
        dtpHdteStr->setFocus();
        return false;
    }
    return Ui::plainConfirm(QStringLiteral("更新します。\r\nよろしいですか？"), this);
}

void TFrmMntShokin::moveToWard(int byocd)
{
    for (int i = 0; i < periods().recordCount(); ++i)
        if (periods().value(i, QStringLiteral("BYOCD")).toInt() == byocd) {
            dbgHai->setCurrentRecNo(i);
            ADOQHaiAfterScroll();
            return;
        }
}

void TFrmMntShokin::bbtnInsertClick()
{
    try {
        if (!ValidateAssignment(false))
            return;
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    // The ward is captured before reloading, because LoadAssignments resets cmbBYO to the first
    // period's ward.
    const int ward = chosenWard();
    try {
        assignstore::InsertAssignment(dmMAIN->ADOCPOST, selectedStaff(), ward, assignstore::StartText(dtpHdteStr->value()),
                                      assignstore::EndText(dtpHdteEnd->value()), gstrUserID);
    } catch (const std::exception &) {
        // A failed insert still reloads, so the grid shows what the database holds.
        Ui::warn(QStringLiteral("登録に失敗しました。"), kRIV2, this);
    }
    LoadAssignments();
    // Selects the first period of the ward just saved; if none is listed, the first row stays
    // current.
    moveToWard(ward);
    cmbBYO->setFocus();
}

void TFrmMntShokin::bbtnUpdateClick()
{
    // The old key is read before validation; without a selected period the button does nothing.
    assignstore::TPeriodKey old;
    if (!selectedPeriod(&old))
        return;
    try {
        if (!ValidateAssignment(true))
            return;
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    const int ward = chosenWard();
    try {
        assignstore::UpdateAssignment(dmMAIN->ADOCPOST, selectedStaff(), old, ward,
                                      assignstore::StartText(dtpHdteStr->value()),
                                      assignstore::EndText(dtpHdteEnd->value()), gstrUserID);
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("修正に失敗しました。"), kRIV2, this);
    }
    LoadAssignments();
    moveToWard(ward);
    cmbBYO->setFocus();
}

void TFrmMntShokin::bbtnDeleteClick()
{
    assignstore::TPeriodKey key;
    if (!selectedPeriod(&key))
        return;
    // After deletion the reload selects the first remaining period, if any.
    if (!Ui::confirm(QStringLiteral("削除してよろしいですか？"), kRIV2, this))
        return;
    try {
        assignstore::DeleteAssignment(dmMAIN->ADOCPOST, selectedStaff(), key);
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("削除に失敗しました。"), kRIV2, this);
    }
    LoadAssignments();
}

void TFrmMntShokin::bbtnOutShoHaiClick()
{
    // The unique_ptr deletes the modal output form when the handler returns.
    std::unique_ptr<TFrmOutShoHai> f(new TFrmOutShoHai(this));
    Ui::execModal(f.get());
}

/*
 * Maintains the validity periods of the rooms in a ward. Picking a ward in the combo reloads the
 * room grid (LoadWardRooms). Moving in the room grid fills the room labels and reloads that room's
 * period grid (ADOQMeiAfterScroll, LoadRoomPeriods). Moving in the period grid copies the period
 * into the edit fields (ADOQHaiAfterScroll). m_loading is raised while datasets are replaced in
 * code, so the change handlers stay quiet until the reload is complete. Insert, update and delete
 * each check the entered period, write it in one transaction through writePeriod, and then reload
 * the period grid.
 */
#include "FrmMntRoomkinU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "MntMenuLinks.h"
#include "PeopleKit.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"
#include "widgets/NumberEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Master-menu button "病室詳細メンテ": the same opener as the bed menu's,
// whether the option is on or not.
RIV2_MNT_MENU_SCREEN(bbtn08, [](QWidget &owner) { OpenRoomDetailMaint(owner); });

namespace {
const QString kCaption = QStringLiteral("RIV2");
const QString kGridStyle = QStringLiteral(
    "QTableView { background: white; color: black; selection-background-color: navy; selection-color: white; }");
}  // namespace

// Returns true as soon as at least one ward row exists. Otherwise it warns with the shared no-ward
// text and returns false, so callers can stop before building a screen that would have no wards to
// list.
bool BedWardCheck(QWidget *owner, const QString &caption)
{
    if (!beds::ReadAllWards(dmMAIN->ADOCPOST).isEmpty())
        return true;
    Ui::warn(beds::NoWardText(), caption, owner);
    return false;
}

// The dialog is only built when the ward check passes. The unique_ptr deletes it once the modal
// run returns.
void OpenRoomDetailMaint(QWidget &owner)
{
    if (!BedWardCheck(&owner, kCaption))
        return;
    std::unique_ptr<TFrmMntRoomkin> f(new TFrmMntRoomkin(&owner));
    Ui::execModal(f.get());
}

// Builds two panes. The left one holds the ward combo and the room grid. The right one holds the
// room labels, the period grid and the edit fields for the selected period. The data is loaded
// later, on the first show.
TFrmMntRoomkin::TFrmMntRoomkin(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntRoomkin"));
    setWindowTitle(QStringLiteral("病室詳細メンテナンス"));
    setTitle(QStringLiteral("病室詳細メンテナンス"));

    auto *body = new QHBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);

    m_pnlMain = new QWidget(pnlClient);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *left = new QVBoxLayout(m_pnlMain);
    left->setContentsMargins(0, 0, 0, 0);
    auto *wardRow = new QHBoxLayout;
    cmbBYO = new QComboBox(m_pnlMain);
    cmbBYO->setObjectName(QStringLiteral("cmbBYO"));
    wardRow->addWidget(new QLabel(QStringLiteral("病棟名"), m_pnlMain));
    wardRow->addWidget(cmbBYO, 1);
    left->addLayout(wardRow);
    dbgMei = new TDBGridEx(m_pnlMain);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setStyleSheet(kGridStyle);
    left->addWidget(dbgMei, 1);
    body->addWidget(m_pnlMain, 1);

    auto *right = new QWidget(pnlClient);
    auto *g = new QGridLayout(right);
    g->setContentsMargins(12, 0, 0, 0);
    lblROOMCD = new QLabel(right);
    lblROOMCD->setObjectName(QStringLiteral("lblROOMCD"));
    lblROOMNM = new QLabel(right);
    lblROOMNM->setObjectName(QStringLiteral("lblROOMNM"));
    g->addWidget(new QLabel(QStringLiteral("病室コード"), right), 0, 0);
    g->addWidget(lblROOMCD, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("病 室 名"), right), 1, 0);
    g->addWidget(lblROOMNM, 1, 1);
    dbgHai = new TDBGridEx(right);
    dbgHai->setObjectName(QStringLiteral("dbgHai"));
    dbgHai->setStyleSheet(kGridStyle);
    // Title sorting stays off here, so the period grid keeps the query's ORDER BY YDTESTR.
    dbgHai->setTitleSort(TDBGridEx::TitleSort::Off);
    g->addWidget(dbgHai, 2, 0, 1, 2);
    // Periods are shown as the room lists show them, over the whole range.
    const auto periodDate = [right] {
        // A checked date holds a bound. When the date is unchecked, typedPeriod leaves that bound
        // as the RoomPeriod default.
        auto *d = new peoplekit::TCheckedDate(right);
        d->edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->edit->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 30));
        return d;
    };
    dtpHdteStr = periodDate();
    dtpHdteStr->setObjectName(QStringLiteral("dtpHdteStr"));
    dtpHdteEnd = periodDate();
    dtpHdteEnd->setObjectName(QStringLiteral("dtpHdteEnd"));
    g->addWidget(new QLabel(QStringLiteral("有効開始"), right), 3, 0);
    g->addWidget(dtpHdteStr, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("有効終了"), right), 4, 0);
    g->addWidget(dtpHdteEnd, 4, 1);
    rgrpRSex = new QGroupBox(QStringLiteral("　性別規則　"), right);
    rgrpRSex->setObjectName(QStringLiteral("rgrpRSex"));
    rgrpRSexItems = new QButtonGroup(rgrpRSex);
    auto *sexRow = new QHBoxLayout(rgrpRSex);
    const QStringList sexItems{QStringLiteral("指定無し"), QStringLiteral("男性部屋"), QStringLiteral("女性部屋")};
    // Button ids 0 to 2 equal the stored SEXTYP values. The period query shows 1 and 2 as men's
    // and women's rooms and anything else as no rule.
    for (int i = 0; i < sexItems.size(); ++i) {
        auto *rb = new QRadioButton(sexItems[i], rgrpRSex);
        rgrpRSexItems->addButton(rb, i);
        sexRow->addWidget(rb);
    }
    g->addWidget(rgrpRSex, 5, 0, 1, 2);
    cbKositu = new QCheckBox(QStringLiteral("個室ならチェックしてください。"), right);
    cbKositu->setObjectName(QStringLiteral("cbKositu"));
    g->addWidget(cbKositu, 6, 1);
    nedtNinzu = new TNumberEdit(right);
    nedtNinzu->setObjectName(QStringLiteral("nedtNinzu"));
    // Zero is allowed here but is refused on save unless the room is marked private.
    nedtNinzu->setRange(0, 999);
    auto *ninRow = new QHBoxLayout;
    ninRow->addWidget(nedtNinzu);
    ninRow->addWidget(new QLabel(QStringLiteral("人"), right));
    ninRow->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("病室定員"), right), 7, 0);
    g->addLayout(ninRow, 7, 1);
    edtComm = new QLineEdit(right);
    edtComm->setObjectName(QStringLiteral("edtComm"));
    edtComm->setMaxLength(50);
    g->addWidget(new QLabel(QStringLiteral("コメント"), right), 8, 0);
    g->addWidget(edtComm, 8, 1);
    auto *note = new QLabel(QStringLiteral("【注　意】\n"
                                           "簡易病床管理はここで有効期間指定された部屋のみが対象となります。\n"
                                           "期間登録されていない部屋は稼働率、空き部屋検索等の対象になりません。"),
                            right);
    g->addWidget(note, 9, 0, 1, 2);
    body->addWidget(right, 1);

    // The three buttons are inserted at positions 0 to 2, so they sit before anything the base
    // class already placed in the bottom layout.
    bbtnInsert = obase::bottomButton(QStringLiteral("　登　録"), "bbtnInsert", QString(), pnlBottom);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　修　正"), "bbtnUpdate", QString(), pnlBottom);
    bbtnDelete = obase::bottomButton(QStringLiteral("　削　除"), "bbtnDelete", QString(), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bl->insertWidget(0, bbtnInsert, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(1, bbtnUpdate, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(2, bbtnDelete, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntRoomkin::bbtnInsertClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmMntRoomkin::bbtnUpdateClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntRoomkin::bbtnDeleteClick);
    connect(cbKositu, &QCheckBox::toggled, this, &TFrmMntRoomkin::cbKosituClick);
    // While InitRoomDetailMaint fills the combo, m_loading is set, so the ward change does not
    // reload rooms before the grid columns exist.
    connect(cmbBYO, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            cmbBYOChange();
    });
    // The dataset's record number follows the grid's current row first, because ADOQMeiAfterScroll
    // and selectedRoom read the room from the current record.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid())
            dbgMei->dataset().setRecNo(cur.row());
        if (!m_loading)
            ADOQMeiAfterScroll();
    });
    connect(dbgHai->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid())
            dbgHai->dataset().setRecNo(cur.row());
        if (!m_loading)
            ADOQHaiAfterScroll();
    });
    // The filter routes resizes of m_pnlMain to pnlMainResize, so the room columns keep their
    // width shares.
    m_pnlMain->installEventFilter(this);
    resize(900, 560);
}

TFrmMntRoomkin::~TFrmMntRoomkin()
{
    // These signal links are cut first, so selection or combo changes that fire while child
    // widgets are being destroyed do not reach handlers on a form that is half torn down.
    disconnect(dbgMei->selectionModel(), nullptr, this, nullptr);
    disconnect(dbgHai->selectionModel(), nullptr, this, nullptr);
    disconnect(cmbBYO, nullptr, this, nullptr);
}

void TFrmMntRoomkin::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    InitRoomDetailMaint();
}

void TFrmMntRoomkin::closeEvent(QCloseEvent *e)
{
    dbgMei->setDataset(db::Dataset());
    TFrmOBase::closeEvent(e);
}

bool TFrmMntRoomkin::eventFilter(QObject *o, QEvent *e)
{
    // Only resizes of the main pane are handled here. Every event still goes on to the base
    // filter.
    if (o == m_pnlMain && e->type() == QEvent::Resize)
        pnlMainResize();
    return TFrmOBase::eventFilter(o, e);
}

// Gives 0 when no ward is selected. Otherwise it returns the BYOCD stored as the item's data.
int TFrmMntRoomkin::chosenWard() const { return cmbBYO->currentIndex() < 0 ? 0 : cmbBYO->currentData().toInt(); }

int TFrmMntRoomkin::selectedRoom() const
{
    const db::Dataset &d = const_cast<TDBGridEx *>(dbgMei)->dataset();
    const int r = dbgMei->currentRecNo();
    // Gives 0 when the grid has no valid current record.
    return r < 0 || r >= d.recordCount() ? 0 : d.value(r, QStringLiteral("ROOMNO")).toInt();
}

// checkedId is -1 when no button is checked, and that is read as 0 (no rule).
int TFrmMntRoomkin::sexRule() const { return std::max(0, rgrpRSexItems->checkedId()); }

void TFrmMntRoomkin::setSexRule(int i)
{
    // A value outside 0 to 2 selects button 0.
    if (QAbstractButton *b = rgrpRSexItems->button(i >= 0 && i <= 2 ? i : 0))
        b->setChecked(true);
}

beds::RoomPeriod TFrmMntRoomkin::typedPeriod() const
{
    beds::RoomPeriod p;
    if (dtpHdteStr->checked())
        p.start = dtpHdteStr->date();
    if (dtpHdteEnd->checked())
        p.end = dtpHdteEnd->date();
    p.SEXTYP = sexRule();
    p.private_ = cbKositu->isChecked();
    p.NINZU = nedtNinzu->value();
    p.COMM = edtComm->text();
    return p;
}

// Runs once, from the first showEvent. If any load throws, the error is shown and the column
// sizing, sorting and focus steps are skipped.
void TFrmMntRoomkin::InitRoomDetailMaint()
{
    dbgMei->clearSort();
    try {
        const db::Dataset wards = beds::ReadAllWards(dmMAIN->ADOCPOST);
        m_loading = true;
        cmbBYO->clear();
        for (int r = 0; r < wards.recordCount(); ++r)
            cmbBYO->addItem(wards.value(r, QStringLiteral("BYONM")).toString(), wards.value(r, QStringLiteral("BYOCD")).toInt());
        if (cmbBYO->count() > 0)
            cmbBYO->setCurrentIndex(0);
        m_loading = false;

        const auto c = Qt::AlignCenter;
        dbgMei->setColumns(WithColumnForms({{QStringLiteral("ROOMNO"), QStringLiteral("番号"), 60, Qt::AlignRight | Qt::AlignVCenter},
                            {QStringLiteral("ROOMNM"), QStringLiteral("病室名"), 120},
                            {QStringLiteral("BKNM"), QStringLiteral("種別"), 60, c},
                            {QStringLiteral("DSPMK"), QStringLiteral("表示"), 40, c}}));
        dbgHai->setColumns(WithColumnForms({{QStringLiteral("YSTR"), QStringLiteral("有効開始"), 80},
                            {QStringLiteral("YEND"), QStringLiteral("有効終了"), 80},
                            {QStringLiteral("RTYP"), QStringLiteral("部屋"), 50},
                            {QStringLiteral("NINZU"), QStringLiteral("人数"), 40, Qt::AlignRight | Qt::AlignVCenter},
                            {QStringLiteral("COMM"), QStringLiteral("説明"), 80}}));
        LoadWardRooms();
        LoadRoomPeriods();
    } catch (const std::exception &ex) {
        m_loading = false;
        evalform::showFailure(ex, this);
        return;
    }
    // The period columns share the grid width minus 22 in the ratio 25:25:15:10:25. For a grid 422
    // wide, w is 400, which gives widths 100, 100, 60, 40 and 100.
    const int w = dbgHai->width() - 22;
    const double shares[] = {0.25, 0.25, 0.15, 0.10, 0.25};
    for (int i = 0; i < 5; ++i)
        dbgHai->setColumnWidth(i, int(w * shares[i]));
    // Clicking the first title sorts the rooms by number. It is skipped when the ward has no
    // rooms.
    if (!dbgMei->dataset().isEmpty())
        dbgMei->titleClick(0);
    pnlMainResize();
    // Fills the room labels and the Insert button state for the first room.
    ADOQMeiAfterScroll();
    cmbBYO->setFocus();
}

void TFrmMntRoomkin::pnlMainResize()
{
    // The same scheme as the period grid, in the ratio 20:40:25:15. For a width of 522, w is 500,
    // which gives 100, 200, 125 and 75.
    const int w = dbgMei->width() - 22;
    const double shares[] = {0.20, 0.40, 0.25, 0.15};
    for (int i = 0; i < 4; ++i)
        dbgMei->setColumnWidth(i, int(w * shares[i]));
}

// Loads all rooms of the chosen ward. It adds two display columns: BKNM, the room kind name taken
// from BKSYU 0 to 4 (blank for other values), and DSPMK, a mark taken from DSPKBN. The wait cursor
// lasts only as long as the query runs.
void TFrmMntRoomkin::LoadWardRooms()
{
    db::Dataset d;
    {
        evalform::WaitCursor wait;
        db::Query q(dmMAIN->ADOCPOST);
        q.add(QStringLiteral("SELECT *"));
        q.add(QStringLiteral(",CAST((CASE WHEN \"BKSYU\" = 0 THEN '一般'"));
        q.add(QStringLiteral("  WHEN \"BKSYU\" = 1 THEN 'HCU'"));
        q.add(QStringLiteral("  WHEN \"BKSYU\" = 2 THEN 'ICU'"));
        q.add(QStringLiteral("  WHEN \"BKSYU\" = 3 THEN 'ケア'"));
        q.add(QStringLiteral("  WHEN \"BKSYU\" = 4 THEN '回復'"));
        q.add(QStringLiteral(" ELSE '' END) AS character varying(3)) AS BKNM"));
        q.add(QStringLiteral(",CAST((CASE WHEN \"DSPKBN\" = 0"));
        q.add(QStringLiteral("  THEN '○' WHEN \"DSPKBN\" = 1"));
        q.add(QStringLiteral("  THEN '×' ELSE '' END) AS character varying(1)) AS DSPMK"));
        q.add(QStringLiteral("  FROM \"RIV2\".\"M_ROOM\""));
        q.add(QStringLiteral(" WHERE \"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), chosenWard());
        d = q.open();
    }
    // The selection changes caused by replacing the dataset must not reload periods here. Callers
    // run ADOQMeiAfterScroll themselves once the reload is complete.
    m_loading = true;
    // Sorting by title is switched off for an empty result.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::Toggle);
    dbgMei->setDataset(d);  // the current sort applies again
    if (!d.isEmpty())
        dbgMei->setCurrentRecNo(0);
    m_loading = false;
}

void TFrmMntRoomkin::LoadRoomPeriods()
{
    db::Dataset d;
    // When the ward has no rooms, no query runs and the empty dataset clears the period grid.
    if (!dbgMei->dataset().isEmpty()) {
        evalform::WaitCursor wait;
        db::Query q(dmMAIN->ADOCPOST);
        q.add(QStringLiteral("SELECT *"));
        // Start 1899-12-31 and end 9999-12-31 mark open bounds, and they are shown as blank text.
        q.add(QStringLiteral(" ,CASE WHEN to_char(\"YDTESTR\",'YYYYMMDD') = '18991231' THEN ''"));
        q.add(QStringLiteral("  ELSE to_char(\"YDTESTR\",'YYYY/MM/DD') END AS YSTR"));
        q.add(QStringLiteral(" ,CASE WHEN to_char(\"YDTEEND\",'YYYYMMDD') = '99991231' THEN ''"));
        q.add(QStringLiteral("  ELSE to_char(\"YDTEEND\",'YYYY/MM/DD') END AS YEND"));
        q.add(QStringLiteral(" ,CAST((CASE WHEN \"SEXTYP\" = 1 THEN '男部屋' WHEN \"SEXTYP\" = 2 THEN '女部屋'"));
        q.add(QStringLiteral("  ELSE '指定無' END) AS character varying(3)) AS RTYP"));
        q.add(QStringLiteral("  FROM \"RIV2\".\"M_ROOMKIN\""));
        q.add(QStringLiteral(" WHERE \"BYOCD\"  = :BYOCD"));
        q.add(QStringLiteral("   AND \"ROOMNO\" = :ROOMNO"));
        q.add(QStringLiteral(" ORDER BY \"YDTESTR\""));
        q.setInt(QStringLiteral("BYOCD"), chosenWard());
        q.setInt(QStringLiteral("ROOMNO"), selectedRoom());
        d = q.open();
    }
    m_loading = true;
    dbgHai->setDataset(d);
    if (!d.isEmpty())
        dbgHai->setCurrentRecNo(0);
    m_loading = false;
    // Called in every case, even with no rows, so the edit fields and the Update and Delete
    // buttons always match the new grid.
    ADOQHaiAfterScroll();
}

// If the room load fails, the error is shown and the labels and periods are left as they were.
void TFrmMntRoomkin::cmbBYOChange()
{
    try {
        LoadWardRooms();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    ADOQMeiAfterScroll();
}

void TFrmMntRoomkin::ADOQMeiAfterScroll()
{
    const bool any = !dbgMei->dataset().isEmpty();
    // Insert needs a room, so it is enabled only when the ward has at least one.
    bbtnInsert->setEnabled(any);
    const int r = dbgMei->currentRecNo();
    if (any && r >= 0 && r < dbgMei->dataset().recordCount()) {
        lblROOMCD->setText(dbgMei->dataset().value(r, QStringLiteral("ROOMNO")).toString());
        lblROOMNM->setText(dbgMei->dataset().value(r, QStringLiteral("ROOMNM")).toString());
    } else {
        lblROOMCD->clear();
        lblROOMNM->clear();
    }
    // A failure to load periods is reported, but the room labels set above stay in place.
    try {
        LoadRoomPeriods();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// Copies the current period into the fields. Update and Delete are enabled only when a valid
// period row is current.
void TFrmMntRoomkin::ADOQHaiAfterScroll()
{
    const db::Dataset &d = dbgHai->dataset();
    const int r = dbgHai->currentRecNo();
    const bool any = !d.isEmpty() && r >= 0 && r < d.recordCount();
    bbtnUpdate->setEnabled(any);
    bbtnDelete->setEnabled(any);
    // With no period row, the fields are reset to their empty defaults: both dates unchecked, no
    // sex rule, not private, capacity 0, no comment.
    if (!any) {
        dtpHdteStr->setChecked(false);
        dtpHdteEnd->setChecked(false);
        setSexRule(0);
        cbKositu->setChecked(false);
        nedtNinzu->setValue(0);
        edtComm->clear();
        // Re-applies the private rule, so the capacity field is enabled again after the reset.
        cbKosituClick();
        return;
    }
    setSexRule(d.value(r, QStringLiteral("SEXTYP")).toInt());
    cbKositu->setChecked(d.value(r, QStringLiteral("PVFLG")).toInt() == 1);
    nedtNinzu->setValue(d.value(r, QStringLiteral("NINZU")).toInt());
    edtComm->setText(d.value(r, QStringLiteral("COMM")).toString());
    // Must run after nedtNinzu is set, so that a private room shows 1 however many were stored.
    cbKosituClick();
    QDate today;
    const QDate s = d.value(r, QStringLiteral("YDTESTR")).toDate();
    const QDate e = d.value(r, QStringLiteral("YDTEEND")).toDate();
    // An open start is the 1899-12-31 marker. An open end is a null value or 9999-12-31.
    const bool openS = s == QDate(1899, 12, 31);
    const bool openE = e.isNull() || e == QDate(9999, 12, 31);
    if (openS || openE) {
        // Today's date is fetched only when a bound is open. It comes from the server, or from the
        // local clock if that call throws, and it is shown in the unchecked box.
        try {
            today = GetServerNow().date();
        } catch (const std::exception &) {
            today = QDate::currentDate();
        }
    }
    dtpHdteStr->setChecked(!openS);
    dtpHdteStr->setDate(openS ? today : s);
    dtpHdteEnd->setChecked(!openE);
    dtpHdteEnd->setDate(openE ? today : e);
}

void TFrmMntRoomkin::cbKosituClick()
{
    // A private room forces capacity 1 and locks the field. Unchecking it unlocks the field but
    // keeps the 1.
    if (cbKositu->isChecked())
        nedtNinzu->setValue(1);
    nedtNinzu->setEnabled(!cbKositu->isChecked());
}

// The checks run in this order: start not after end (compared as text), a ward exists, the ward
// has rooms, capacity above 0 unless private, no overlap, and finally the user confirms. The first
// failure warns, focuses the field at fault and returns false.
bool TFrmMntRoomkin::ValidateRoomPeriod(bool isUpdate)
{
    const beds::RoomPeriod p = typedPeriod();
    const auto fail = [this](const QString &text, QWidget *focus) {
        Ui::warn(text, kCaption, this);
        focus->setFocus();
        return false;
    };
    if (p.startText() > p.endText())
        return fail(QStringLiteral("配属開始が配属終了より大きくなっています。"), dtpHdteStr);
    if (cmbBYO->count() == 0)
        return fail(QStringLiteral("病棟が登録されていません。"), cmbBYO);
    if (dbgMei->dataset().isEmpty())
        return fail(QStringLiteral("病室が登録されてない病棟です。"), cmbBYO);
    if (!p.private_ && p.NINZU == 0)
        return fail(QStringLiteral("人数を入力してください。"), nedtNinzu);
    // For an update, the edited row's stored start is passed to the overlap check as well. For an
    // insert, nothing extra is passed.
    std::optional<QString> corrected;
    if (isUpdate) {
        const int r = dbgHai->currentRecNo();
        corrected = beds::DateText(dbgHai->dataset().value(r, QStringLiteral("YDTESTR")).toDate());
    }
    bool overlaps = false;
    try {
        overlaps = beds::PeriodOverlaps(dmMAIN->ADOCPOST, chosenWard(), selectedRoom(), p, corrected);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return false;
    }
    if (overlaps)
        return fail(QStringLiteral("既に重複する有効期間が登録されています。"), dtpHdteStr);
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kCaption, this);
}

// Runs `write` in a transaction that is committed only if `write` returns. Any exception skips the
// commit and shows `failure`. The periods are reloaded whether the write worked or not, so the
// grid matches the database.
void TFrmMntRoomkin::writePeriod(const std::function<void(db::Connection &)> &write, const QString &failure)
{
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        write(conn);
        tx.commit();
    } catch (const std::exception &) {
        Ui::warn(failure, kCaption, this);
    }
    try {
        LoadRoomPeriods();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMntRoomkin::bbtnInsertClick()
{
    if (!ValidateRoomPeriod(false))
        return;
    // The new period goes to the ward picked in the combo and the room that is current in the room
    // grid.
    const int byo = chosenWard();
    const int room = selectedRoom();
    const beds::RoomPeriod p = typedPeriod();
    writePeriod([&](db::Connection &c) { beds::InsertRoomPeriod(c, byo, room, p, gstrUserID); },
                QStringLiteral("登録に失敗しました。"));
}

void TFrmMntRoomkin::bbtnUpdateClick()
{
    const int r = dbgHai->currentRecNo();
    if (dbgHai->dataset().isEmpty() || r < 0)
        return;
    if (!ValidateRoomPeriod(true))
        return;
    // An update is keyed by the ward and room of the period row itself, together with that row's
    // old start date as text. The typed period then replaces that row.
    const int byo = dbgHai->dataset().value(r, QStringLiteral("BYOCD")).toInt();
    const int room = dbgHai->dataset().value(r, QStringLiteral("ROOMNO")).toInt();
    const QString old = beds::DateText(dbgHai->dataset().value(r, QStringLiteral("YDTESTR")).toDate());
    const beds::RoomPeriod p = typedPeriod();
    writePeriod([&](db::Connection &c) { beds::UpdateRoomPeriod(c, byo, room, old, p, gstrUserID); },
                QStringLiteral("修正に失敗しました。"));
    cmbBYO->setFocus();
}

void TFrmMntRoomkin::bbtnDeleteClick()
{
    const int r = dbgHai->currentRecNo();
    if (dbgHai->dataset().isEmpty() || r < 0)
        return;
    // Nothing is deleted without confirmation. The row is found by ward, room and its stored start
    // date.
    if (!Ui::confirm(QStringLiteral("削除してよろしいですか？"), kCaption, this))
        return;
    const int byo = dbgHai->dataset().value(r, QStringLiteral("BYOCD")).toInt();
    const int room = dbgHai->dataset().value(r, QStringLiteral("ROOMNO")).toInt();
    const QString start = beds::DateText(dbgHai->dataset().value(r, QStringLiteral("YDTESTR")).toDate());
    writePeriod([&](db::Connection &c) { beds::DeleteRoomPeriod(c, byo, room, start); },
                QStringLiteral("削除に失敗しました。"));
}

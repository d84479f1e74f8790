/*
 * Lists one day's stays of a ward kind with their rehabilitation units and overnight-leave marks,
 * and acts on the current row. The filter strip (department, ward, patient ID, date, exclusion
 * tick) feeds currentFilter. QueryUnitSelection opens the list through UnitStore into the grid,
 * and ADOQMeiAfterScroll then sets which actions the current row allows. m_quiet stops the filter
 * signals from re-reading while the form sets its own controls. reloadKeeping returns the cursor
 * to the same stay after unit input or a leave change.
 */
#include "FrmTaniSelectU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "ListFilterU.h"
#include "FrmInpTaniU.h"
#include "FrmMainSelectU.h"
#include "FrmSrcKanjaU.h"
#include "MainSelectStore.h"
#include "OutingU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmTaniSelect> FrmTaniSelect;

namespace {

const QString kOutingCaption = QStringLiteral("単位入力日別選択");

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;

// One grid column: heading, dataset field, alignment and default width in pixels.
struct ColumnDef {
    const char *title;
    const char *field;
    Qt::Alignment align;
    int width;
};
// Order matters: index 15 is kTan5Column, and the last entry, 備考, takes the leftover width in
// Panel1Resize.
const ColumnDef kColumns[] = {
    {"№", "NTKNO", R, 60},      {"病棟", "BYONM", L, 80},     {"病室", "ROOMNM", L, 74},
    {"患者ID", "ID", R, 80},    {"氏名", "NAME", L, 128},     {"かな", "KANA", L, 96},
    {"性別", "SEXNM", C, 38},   {"入室日時", "NDTM", L, 130}, {"退室日時", "TDTM", L, 130},
    {"科", "KARNM", C, 36},     {"外泊", "GAIMK", C, 40},     {"心", "TAN1", R, 38},
    {"脳", "TAN2", R, 38},      {"運", "TAN3", R, 38},        {"呼", "TAN4", R, 38},
    {"廃", "TAN5", R, 38},      {"除外", "JOGMK", C, 38},     {"備考", "BIKO", L, 40},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
// Index of the TAN5 column, whose heading InitUnitSelection sets by mode.
constexpr int kTan5Column = 15;

}  // namespace

// The QPointer empties when the window is destroyed, so a new one is made then. The mode is stored
// before show(). A hidden window then runs FormShow from its show event. A visible window gets no
// show event, so FormShow is called directly when its mode changed.
void ShowUnitDayList(QWidget *owner, int FCKKBN)
{
    if (!FrmTaniSelect)
        FrmTaniSelect = new TFrmTaniSelect(owner);
    TFrmTaniSelect *f = FrmTaniSelect;
    const bool visible = f->isVisible();
    const bool modeChanged = f->FCKKBN != FCKKBN;
    f->FCKKBN = FCKKBN;
    widgets::fillScreen(f);
    f->show();
    if (visible && modeChanged)
        f->FormShow();  // a list left open in the other mode takes this mode's titles
    f->raise();
    f->activateWindow();
}

TFrmTaniSelect::TFrmTaniSelect(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmTaniSelect"));
    setWindowTitle(QStringLiteral("単位入力選択画面"));
    setTitle(QStringLiteral("単位入力選択画面"));
    setMinimumSize(882, 420);
    resize(1200, 700);
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    evalform::dayFilterStrip(pnlClient, client, "sbSrc", QStringLiteral("対象日付"), "bbtnRequery",
                             {cmbKa, cmbByo, nedtID, sbSrc, dtpDte, btnFBef, btnFToday, btnFAft, bbtnRequery});

    auto *checks = new QHBoxLayout;
    cbJogai = new QCheckBox(QStringLiteral("評価集計除外患者は表示しない"), pnlClient);
    cbJogai->setObjectName(QStringLiteral("cbJogai"));
    checks->addWidget(cbJogai);
    lblKENSU = evalform::countRow(pnlClient, client, checks);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMei->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgMei->setPlainSelection(true);
    dbgMei->gridModel()->rowStyle = [this](int row, int role) { return rowStyle(row, role); };
    client->addWidget(dbgMei, 1);

    pmMei = new QMenu(this);
    pmMei->setObjectName(QStringLiteral("pmMei"));
    actGai = pmMei->addAction(QStringLiteral("外泊２日目以降"));
    actGai->setObjectName(QStringLiteral("actGai"));
    actGaiBack = pmMei->addAction(QStringLiteral("外泊取消"));
    actGaiBack->setObjectName(QStringLiteral("actGaiBack"));

    // Relies on pnlBottom already having a horizontal layout. The four row buttons go in front of
    // what it holds.
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnShosai = evalform::bottomButton(pnlBottom, "bbtnShosai", QStringLiteral("入院情報"), 100);
    bbtnGai = evalform::bottomButton(pnlBottom, "bbtnGai", QStringLiteral("外泊２日目以降"), 130);
    bbtnBackGai = evalform::bottomButton(pnlBottom, "bbtnBackGai", QStringLiteral("外泊取消"), 100);
    bbtnSelInp = evalform::bottomButton(pnlBottom, "bbtnSelInp", QStringLiteral("単位入力"), 100);
    int at = 0;
    for (QPushButton *b : {bbtnShosai, bbtnGai, bbtnBackGai, bbtnSelInp})
        bl->insertWidget(at++, b);

    connect(btnFBef, &QPushButton::clicked, this, &TFrmTaniSelect::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmTaniSelect::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmTaniSelect::btnFAftClick);
    connect(bbtnRequery, &QPushButton::clicked, this, &TFrmTaniSelect::bbtnRequeryClick);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmTaniSelect::sbSrcClick);
    connect(bbtnSelInp, &QPushButton::clicked, this, &TFrmTaniSelect::bbtnSelInpClick);
    // An activated record goes to dbgMeiDblClick, which applies its own row test rather than the
    // button's enabled state.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { dbgMeiDblClick(); });
    connect(bbtnShosai, &QPushButton::clicked, this, &TFrmTaniSelect::bbtnShosaiClick);
    connect(bbtnGai, &QPushButton::clicked, this, &TFrmTaniSelect::actGaiExecute);
    connect(actGai, &QAction::triggered, this, &TFrmTaniSelect::actGaiExecute);
    connect(bbtnBackGai, &QPushButton::clicked, this, &TFrmTaniSelect::actGaiBackExecute);
    connect(actGaiBack, &QAction::triggered, this, &TFrmTaniSelect::actGaiBackExecute);
    // Refreshes the menu items for the current row first, and shows the menu only when the list
    // has rows.
    connect(dbgMei, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        ADOQMeiAfterScroll();
        if (!list().isEmpty())
            pmMei->popup(dbgMei->viewport()->mapToGlobal(p));
    });
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ADOQMeiAfterScroll(); });
    // Sets the buttons for an empty grid before the first query.
    ADOQMeiAfterScroll();
}

TFrmTaniSelect::~TFrmTaniSelect() = default;

void TFrmTaniSelect::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Spontaneous show events, such as a restore from minimised, keep the list as it is; only a
    // show() call sets it up again.
    if (!e->spontaneous())
        FormShow();
}

void TFrmTaniSelect::FormShow()
{
    // A failure during setup is shown as a message instead of leaving the show event.
    try {
        InitUnitSelection();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmTaniSelect::InitUnitSelection()
{
    // Done's destructor clears m_quiet on every exit, including an exception, so the filter
    // signals reload again afterwards.
    m_quiet = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_quiet};
    setListDate(GetServerNow().date());
    const QString title = FCKKBN == 1 ? QStringLiteral("回復期リハ単位入力選択画面")
                                      : QStringLiteral("地域包括ケア単位入力選択画面");
    setTitle(title);
    setWindowTitle(title);
    const wards::TUnitDaySettings s = wards::ReadUnitDaySettings();
    // Saved settings apply only when their file was found. Otherwise the tick is off and both
    // combos show no choice.
    cbJogai->setChecked(s.fileFound && s.jogai);
    evalform::fillKaCombo(cmbKa);
    evalform::fillByoCombo(cmbByo);
    if (s.fileFound) {
        evalform::selectByCode(cmbKa, s.KA);
        evalform::selectByCode(cmbByo, s.BYO);
    } else {
        cmbKa->setCurrentIndex(-1);
        cmbByo->setCurrentIndex(-1);
    }
    QList<TGridColumn> cols;
    for (int i = 0; i < kColumnCount; ++i) {
        const ColumnDef &c = kColumns[i];
        QString t = QString::fromUtf8(c.title);
        // Column 15 is headed 廃 in rehabilitation mode and が in community care.
        if (i == kTan5Column)
            t = FCKKBN == 1 ? QStringLiteral("廃") : QStringLiteral("が");
        cols << TGridColumn(QString::fromLatin1(c.field), t, c.width, c.align);
    }
    dbgMei->setColumns(WithColumnForms(cols));
    Panel1Resize();
    // The list is read while still quiet. The filter signals are hooked only once, because the
    // window lives on and this setup runs again on each show or mode change. Hooking again would
    // reload several times per change.
    QueryUnitSelection();
    if (!m_hooked) {
        m_hooked = true;
        connect(cmbKa, &QComboBox::currentIndexChanged, this, &TFrmTaniSelect::cmbKaChange);
        connect(cmbByo, &QComboBox::currentIndexChanged, this, &TFrmTaniSelect::cmbKaChange);
        connect(dtpDte, &TplDateEdit::dateChanged, this, &TFrmTaniSelect::cmbKaChange);
        connect(cbJogai, &QCheckBox::clicked, this, &TFrmTaniSelect::cmbKaChange);
    }
}

db::Dataset &TFrmTaniSelect::list() { return dbgMei->dataset(); }

QDate TFrmTaniSelect::listDate() const
{
    dtpDte->commitText();
    return dtpDte->date();
}

void TFrmTaniSelect::setListDate(const QDate &d)
{
    evalform::setDateQuietly(dtpDte, d, m_quiet);
}

wards::TUnitDayFilter TFrmTaniSelect::currentFilter() const
{
    wards::TUnitDayFilter f;
    f.day = listDate();
    f.FCKKBN = FCKKBN;
    f.KACD = evalform::comboCode(cmbKa);
    f.BYOCD = evalform::comboCode(cmbByo);
    f.ID = nedtID->value();
    f.jogai = cbJogai->isChecked();
    return f;
}

void TFrmTaniSelect::QueryUnitSelection()
{
    evalform::WaitCursor wait;
    db::Dataset &d = wards::OpenUnitDayList(*ADOQMei, currentFilter());
    dbgMei->setDataset(d);
    // From here on, rows are read through the grid's dataset rather than through ADOQMei.
    ADOQMei->close();
    if (list().isEmpty()) {
        lblKENSU->clear();
    } else {
        lblKENSU->setText(FormatCount(list().recordCount()));
        dbgMei->setCurrentRecNo(0);
    }
    ADOQMeiAfterScroll();
}

void TFrmTaniSelect::reload()
{
    try {
        QueryUnitSelection();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// Re-reads the list and puts the cursor back on the stay with this NTKNO, if given and still
// listed. Otherwise it uses the old record number and scroll position, if that number is still in
// range. The top record is set around setCurrentRecNo so that moving the current record does not
// leave the view scrolled. For example, with oldCur 12 and only 5 rows now, the cursor stays on
// the first row that QueryUnitSelection chose.
void TFrmTaniSelect::reloadKeeping(int NTKNO)
{
    const int oldCur = dbgMei->currentRecNo();
    const int oldTop = dbgMei->topRecNo();
    try {
        QueryUnitSelection();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (NTKNO != 0) {
        for (int i = 0; i < list().recordCount(); ++i)
            if (list().value(i, QStringLiteral("NTKNO")).toInt() == NTKNO) {
                dbgMei->setCurrentRecNo(i);
                ADOQMeiAfterScroll();
                return;
            }
    }
    if (oldCur >= 0 && oldCur < list().recordCount()) {
        dbgMei->setTopRecNo(oldTop);
        dbgMei->setCurrentRecNo(oldCur);
        dbgMei->setTopRecNo(oldTop);
    }
    ADOQMeiAfterScroll();
}

QVariant TFrmTaniSelect::currentValue(const QString &field) const
{
    const int r = dbgMei->currentRecNo();
    if (r < 0 || r >= dbgMei->gridModel()->dataset().recordCount())
        return {};
    return dbgMei->gridModel()->dataset().value(r, field);
}

void TFrmTaniSelect::ADOQMeiAfterScroll()
{
    const bool row = !dbgMei->gridModel()->dataset().isEmpty() && dbgMei->currentRecNo() >= 0;
    const bool outing = row && currentValue(QStringLiteral("GAIHAKU")).toInt() == 1;
    // A row on leave offers only the cancel. A row not on leave offers the leave and the unit
    // input. With no current record, all are off.
    actGai->setVisible(row && !outing);
    actGaiBack->setVisible(row && outing);
    // The stay history opens once admissions has registered it.
    bbtnShosai->setEnabled(row && bool(MainSelectLinks().DispInfo));
    bbtnGai->setEnabled(row && !outing);
    bbtnBackGai->setEnabled(row && outing);
    bbtnSelInp->setEnabled(row && !outing);
}

QVariant TFrmTaniSelect::rowStyle(int row, int role) const
{
    const db::Dataset &d = dbgMei->gridModel()->dataset();
    if (role == Qt::BackgroundRole)
        return wards::UnitDayRowColour(d.value(row, QStringLiteral("SUMI")).toInt() != 0);
    if (role == Qt::ForegroundRole)
        return QColor(dbgMei->currentRecNo() == row ? Qt::blue : Qt::black);
    return {};
}

void TFrmTaniSelect::Panel1Resize()
{
    // Widths are set only once all columns exist, which is not so before InitUnitSelection sets
    // them.
    if (dbgMei->gridModel()->columnCount() < kColumnCount)
        return;
    int sum = 0;
    for (int i = 0; i < kColumnCount - 1; ++i) {
        dbgMei->setColumnWidth(i, kColumns[i].width);
        sum += kColumns[i].width;
    }
    // The other columns sum to 1120 pixels, so a 1200-pixel grid gives 1200 - 22 - 1120 = 58 to
    // 備考. Below 1182 pixels it stays at 40.
    dbgMei->setColumnWidth(kColumnCount - 1, std::max(40, dbgMei->width() - 22 - sum));
}

void TFrmTaniSelect::resizeEvent(QResizeEvent *e)
{
    TFrmOBase::resizeEvent(e);
    Panel1Resize();
}

// ---------------------------------------------------------------- triggers

void TFrmTaniSelect::cmbKaChange()
{
    // All four filter signals come here. The check is skipped during setup and quiet date changes,
    // so one setup reads the list once.
    if (!m_quiet)
        reload();
}

void TFrmTaniSelect::bbtnRequeryClick() { reload(); }

void TFrmTaniSelect::btnFBefClick() { stepDay(-1); }
void TFrmTaniSelect::btnFTodayClick() { stepDay(0); }
void TFrmTaniSelect::btnFAftClick() { stepDay(1); }

void TFrmTaniSelect::stepDay(int days)
{
    evalform::stepListDay(dtpDte, listDate(), days, m_quiet, this, [this] { reload(); });
}

void TFrmTaniSelect::sbSrcClick()
{
    int id = 0;
    // A cancelled search leaves the ID as it was, but the list is read again either way.
    if (ChoosePatient(this, id))
        nedtID->setValue(id);
    reload();
}

// ------------------------------------------------------------ row actions

void TFrmTaniSelect::openUnitInput()
{
    // NTKNO is read before the modal dialog so the same stay can be found again after the reload.
    const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    {
        // The dialog lives in this block, so it is destroyed before the list is re-read.
        TFrmInpTani f(this);
        f.FCKKBN = FCKKBN;
        f.FintID = currentValue(QStringLiteral("ID")).toInt();
        f.FdtmDTE = listDate();
        Ui::execModal(&f);
    }
    reloadKeeping(NTKNO);
}

void TFrmTaniSelect::dbgMeiDblClick()
{
    // The same rule as the 単位入力 button: a listed stay that is not on leave.
    if (!currentValue(QStringLiteral("NTKNO")).isNull() && currentValue(QStringLiteral("GAIHAKU")).toInt() == 0)
        openUnitInput();
}

void TFrmTaniSelect::bbtnSelInpClick()
{
    // Re-checks the enabled state set by ADOQMeiAfterScroll before opening.
    if (bbtnSelInp->isEnabled())
        openUnitInput();
}

void TFrmTaniSelect::bbtnShosaiClick()
{
    const auto &open = MainSelectLinks().DispInfo;
    // Nothing opens without the DispInfo link or without an NNTKNO on the row.
    if (open && !currentValue(QStringLiteral("NNTKNO")).isNull())
        open(this, currentValue(QStringLiteral("NNTKNO")).toInt());
}

// The argument is the GAIHAKU value the row must have: 0 to set a leave, 1 to cancel one.
void TFrmTaniSelect::actGaiExecute() { setOuting(0); }
void TFrmTaniSelect::actGaiBackExecute() { setOuting(1); }

void TFrmTaniSelect::setOuting(int kind)
{
    // 0 sets the leave of a row without one, 1 cancels a row's leave.
    if (currentValue(QStringLiteral("NTKNO")).isNull() || currentValue(QStringLiteral("GAIHAKU")).toInt() != kind)
        return;
    try {
        const QDateTime day = listDate().startOfDay();
        // A day on or before the fixed date is refused before any confirmation.
        if (IsFixedDate(day)) {
            Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kOutingCaption, this);
            return;
        }
        const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
        bool done = false;
        {
            evalform::WaitCursor wait;
            // The set or cancel runs only after the confirmation is accepted. The list is re-read
            // only when both succeed, and NTKNO 0 restores the cursor by record number.
            done = ConfirmForcedOuting(kind, NTKNO, day)
                   && (kind == 0 ? SetForcedOuting(NTKNO, day) : CancelOuting(NTKNO, day));
        }
        if (done)
            reloadKeeping(0);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

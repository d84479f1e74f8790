/*
 * Month-by-day evaluation grid: one row per stay stretch, with eight fixed columns and one
 * colour-coded cell for each day of the month. From this grid the user sets or cancels leaves and
 * opens the evaluation forms. On the first show the database work is deferred one event-loop turn
 * to InitMonthScreen, which restores the saved settings, builds the columns and fills the work
 * table. After a fill, the full result is kept in m_all, and ApplyListFilter narrows it into the
 * grid by ID, department and ward. Fcol tracks the day number of the current cell, or 0 on a fixed
 * column, and drives the cell actions. Closing drops the work table and stores the settings.
 */
#include "FrmMainSelect2U.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "ListFilterU.h"
#include "FrmInpHyoukaU.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelectU.h"
#include "FrmSelInpU.h"
#include "MenuRightsU.h"
#include "MainSelectStore.h"
#include "OutingU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/FitText.h"
#include "widgets/NumberEdit.h"
#include "widgets/plYearMonthEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer, so it reads null once the form is gone; the form is deleted on close.
QPointer<TFrmMainSelect2> FrmMainSelect2;

RIV2_MAIN_MENU_SCREEN(bbtn14, MainMenuModeless<TFrmMainSelect2>(FrmMainSelect2));

namespace {

const QString kCaption = QStringLiteral("評価入力月別選択");
const QString kFixedDate = QStringLiteral("確定日以前の情報は更新できません。");
// Day d is shown in column kFixedColumns + d − 1, so day 1 is column 8 and day 31 is column 38.
constexpr int kFixedColumns = 8;

struct ColumnDef {
    const char *title;
    const char *field;
    Qt::Alignment align;
    int regular;
    int large;
};

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;

// SetFontSize uses the regular and large widths for the normal and large font sizes.
const ColumnDef kColumns[kFixedColumns] = {
    {"№", "NTKNO", R, 42, 48},  {"病棟", "BYONM", L, 60, 70}, {"病室", "ROOMNM", L, 44, 60},
    {"科", "KARNM", L, 24, 30}, {"ID", "ID", R, 60, 80},      {"氏名", "NAME", L, 80, 95},
    {"かな", "KANA", L, 50, 50}, {"種別", "BKNM", L, 34, 44},
};

QLabel *legend(QWidget *parent, const QColor &c, const QString &mark)
{
    auto *box = new QLabel(mark, parent);
    box->setAlignment(Qt::AlignCenter);
    // 28 wide, or wider where the mark needs more; as high as its text.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fit::reserve(box, mark);
    fit::minWidth(box, 28);
    box->setFrameShape(QFrame::Box);
    evalform::setBackground(box, c);
    return box;
}

}  // namespace

TFrmMainSelect2::TFrmMainSelect2(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMainSelect2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("評価入力月別選択画面"));
    setTitle(QStringLiteral("評価入力月別選択画面"));
    setMinimumSize(880, 480);
    resize(1200, 700);
    widgets::fillScreen(this);

    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    client->setSpacing(4);

    auto monthButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pnlClient);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const evalform::TFilterStrip strip = evalform::filterStrip(
        pnlClient, client, "spbSrcKanja", QStringLiteral("対象年月"),
        [&] {
            pdeYM = new TplYearMonthEdit(pnlClient);
            pdeYM->setObjectName(QStringLiteral("pdeYM"));
            pdeYM->setFixedWidth(130);
            btnMBef = monthButton("btnMBef", QStringLiteral("前月"));
            btnMToday = monthButton("btnMToday", QStringLiteral("当月"));
            btnMAft = monthButton("btnMAft", QStringLiteral("翌月"));
            return QList<QWidget *>{pdeYM, btnMBef, btnMToday, btnMAft};
        },
        "bbtnRefresh");
    cmbKa = strip.cmbKa;
    cmbByo = strip.cmbByo;
    nedtID = strip.nedtID;
    spbSrcKanja = strip.search;
    bbtnRefresh = strip.refresh;

    auto *checks = new QHBoxLayout;
    cbJogai = new QCheckBox(QStringLiteral("評価集計除外患者は表示しない"), pnlClient);
    cbJogai->setObjectName(QStringLiteral("cbJogai"));
    cbRyo = new QCheckBox(QStringLiteral("療養患者は表示しない"), pnlClient);
    cbRyo->setObjectName(QStringLiteral("cbRyo"));
    checks->addWidget(cbJogai);
    checks->addWidget(cbRyo);
    lblProgress = new QLabel(pnlClient);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setStyleSheet(QStringLiteral("color: red;"));
    lblProgress->hide();
    checks->addSpacing(12);
    checks->addWidget(lblProgress);
    lblKENSU = evalform::countRow(pnlClient, client, checks);

    // Legend of the cell colours.
    auto *legendBox = new QHBoxLayout;
    legendBox->setSpacing(4);
    const struct {
        int code;
        const char *mark;
        const char *text;
    } legends[] = {
        {dcOutsideStay, "", "入院期間外"}, {dcOtherStretch, "", "別病棟（室）・診療科入院中"},
        {dcValid, "○", "評価済"},          {dcOtherOnly, "△", "別種別評価有"},
        {dcNone, "未", "未評価"},          {dcOuting, "外泊", "外泊二日目以降"},
        {dcValidEF, "EF", "EF取込後未入力"},
    };
    for (const auto &l : legends) {
        legendBox->addWidget(legend(pnlClient, MonthCellColour(l.code), QString::fromUtf8(l.mark)));
        legendBox->addWidget(new QLabel(QString::fromUtf8(l.text), pnlClient));
        legendBox->addSpacing(8);
    }
    legendBox->addStretch(1);
    client->addLayout(legendBox);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgMei->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgMei->setPlainSelection(true);
    // The grid model asks cellStyle for the background, text colour and font of every cell.
    dbgMei->gridModel()->cellStyle = [this](int row, int column, int role) { return cellStyle(row, column, role); };
    client->addWidget(dbgMei, 1);

    pmMei = new QMenu(this);
    pmMei->setObjectName(QStringLiteral("pmMei"));
    actGai = pmMei->addAction(QStringLiteral("外泊"));
    actGai->setObjectName(QStringLiteral("actGai"));
    actGaiCancel = pmMei->addAction(QStringLiteral("外泊取消"));
    actGaiCancel->setObjectName(QStringLiteral("actGaiCancel"));
    actInpHyo = pmMei->addAction(QStringLiteral("評価入力"));
    actInpHyo->setObjectName(QStringLiteral("actInpHyo"));
    evalform::fontSizeActions(pmMei, "miMojiL", "miMojiM", miMojiL, miMojiM, [this](bool large) { SetFontSize(large); });

    // Bottom bar, left of the close button.
    auto *bottom = qobject_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnSelInp = evalform::bottomButton(pnlBottom, "bbtnSelInp", QStringLiteral("評価入力"), 110);
    bbtnDispInfo = evalform::bottomButton(pnlBottom, "bbtnDispInfo", QStringLiteral("入院情報"), 110);
    bbtnInpC = evalform::bottomButton(pnlBottom, "bbtnInpC", QStringLiteral("C項目該当日入力"), 140);
    bbtnKyuhan = evalform::bottomButton(pnlBottom, "bbtnKyuhan", QStringLiteral("救急搬送日数確認"), 140);
    bbtnChkLst = evalform::bottomButton(pnlBottom, "bbtnChkLst", QStringLiteral("評価入力月別確認表"), 150);
    if (bottom) {
        int at = 0;
        for (QPushButton *b : {bbtnSelInp, bbtnDispInfo, bbtnInpC, bbtnKyuhan, bbtnChkLst})
            bottom->insertWidget(at++, b);
    }

    connect(btnMBef, &QPushButton::clicked, this, &TFrmMainSelect2::btnMBefClick);
    connect(btnMToday, &QPushButton::clicked, this, &TFrmMainSelect2::btnMTodayClick);
    connect(btnMAft, &QPushButton::clicked, this, &TFrmMainSelect2::btnMAftClick);
    connect(pdeYM, &TplYearMonthEdit::exited, this, &TFrmMainSelect2::pdeYMExit);
    connect(bbtnRefresh, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnRefreshClick);
    connect(spbSrcKanja, &QToolButton::clicked, this, &TFrmMainSelect2::spbSrcKanjaClick);
    // The ID filter works only after InitMonthScreen has run, so typing before then does not
    // filter an m_all that is still empty.
    connect(nedtID, &QLineEdit::textChanged, this, [this] {
        if (m_started)
            ApplyListFilter();
    });
    connect(bbtnSelInp, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnSelInpClick);
    connect(bbtnDispInfo, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnDispInfoClick);
    connect(bbtnInpC, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnInpCClick);
    connect(bbtnKyuhan, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnKyuhanClick);
    connect(bbtnChkLst, &QPushButton::clicked, this, &TFrmMainSelect2::bbtnChkLstClick);
    connect(actGai, &QAction::triggered, this, &TFrmMainSelect2::actGaiExecute);
    connect(actGaiCancel, &QAction::triggered, this, &TFrmMainSelect2::actGaiCancelExecute);
    connect(actInpHyo, &QAction::triggered, this, &TFrmMainSelect2::actInpHyoExecute);
    connect(dbgMei, &TDBGridEx::titleClicked, this, &TFrmMainSelect2::dbgMeiTitleClick);
    // A double-click on a day cell opens the evaluation selection; a double-click on a fixed
    // column opens the admission information.
    connect(dbgMei, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() >= kFixedColumns)
            bbtnSelInpClick();
        else
            bbtnDispInfoClick();
    });
    connect(dbgMei, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const QModelIndex i = dbgMei->indexAt(p);
        // A right-click first moves the current cell to the clicked one, so the menu's visible
        // actions and its handlers refer to that cell.
        if (i.isValid())
            dbgMei->setCurrentIndex(i);
        UpdateCellActions();
        pmMei->popup(dbgMei->viewport()->mapToGlobal(p));
    });
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur) {
                // Example: column 10 gives Fcol = 10 − 8 + 1 = 3, the 3rd of the month. Any fixed
                // column gives 0.
                Fcol = cur.isValid() && cur.column() >= kFixedColumns ? cur.column() - kFixedColumns + 1 : 0;
                UpdateCellActions();
            });

    // Screens of other subsystems stay disabled until they register.
    const TMainSelectLinks &links = MainSelectLinks();
    spbSrcKanja->setEnabled(bool(links.SrcKanja));
    // These buttons stay off until InitMonthScreen and ApplyListFilter enable them from the
    // settings and the rows.
    bbtnInpC->setEnabled(false);
    bbtnDispInfo->setEnabled(false);
    bbtnSelInp->setEnabled(false);
    bbtnKyuhan->setEnabled(bool(links.ChkKyuhan));
    bbtnChkLst->setEnabled(bool(links.OutChkLst));
    UpdateCellActions();
}

TFrmMainSelect2::~TFrmMainSelect2() = default;

// ------------------------------------------------------------------ start

void TFrmMainSelect2::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_initDone)
        FormShow();
}

void TFrmMainSelect2::FormShow()
{
    // The flag is set before the deferred call, so a second show cannot queue the initialisation
    // again.
    m_initDone = true;
    // The screen is painted before the database work starts.
    QTimer::singleShot(0, this, &TFrmMainSelect2::InitMonthScreen);
}

void TFrmMainSelect2::InitMonthScreen()
{
    FOldField.clear();
    FSortAsc = true;
    dbgMei->clearSort();
    // The stage number in the error message shows which phase failed: 3 for settings, combos and
    // the work table, 4 for the columns, 5 for the first fill.
    int stage = 3;
    try {
        const QDate today = GetServerNow().date();
        setMonth(today);
        Fdtm = month();
        bbtnInpC->setEnabled(gblnInpC && bool(MainSelectLinks().SelInpC) && MayOpenMenuScreen(kSelInpCButton));

        const TMainSelect2Settings s = ReadMainSelect2Settings();
        cbJogai->setChecked(s.jogai);
        cbRyo->setChecked(s.ryo);

        evalform::fillKaCombo(cmbKa);
        evalform::fillByoCombo(cmbByo);
        evalform::selectByCode(cmbKa, s.KAfound ? s.KA : 0);
        evalform::selectByCode(cmbByo, s.BYOfound ? s.BYO : 0);
        // The work table has to exist before the columns are built and FillMonthTable writes into
        // it.
        CreateMonthTable(dmMAIN->ADOCPOST, TMonthTable::Grid);

        stage = 4;
        QList<TGridColumn> cols;
        for (const ColumnDef &c : kColumns)
            cols << TGridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.regular, c.align);
        // All 31 day columns are always created; FillMonthTable hides 29 to 31 when the month is
        // shorter.
        for (int d = 1; d <= 31; ++d)
            cols << TGridColumn(QStringLiteral("D%1N").arg(d), QStringLiteral("%1日").arg(d), 27, C);
        dbgMei->setColumns(WithColumnForms(cols));

        stage = 5;
        SetFontSize(s.largeFont);
        FillMonthTable();
        // The sort memory is cleared again after the fill, so the first title click starts a fresh
        // sort.
        FOldField.clear();
        dbgMei->clearSort();
        // The combo and check-box handlers are connected only after the controls have been filled
        // and selected, so setting them up neither filters nor refills the grid.
        connect(cmbKa, &QComboBox::currentIndexChanged, this, [this] { ApplyListFilter(); });
        connect(cmbByo, &QComboBox::currentIndexChanged, this, [this] { ApplyListFilter(); });
        connect(cbJogai, &QCheckBox::clicked, this, [this] { fillFromTrigger(); });
        connect(cbRyo, &QCheckBox::clicked, this, [this] { fillFromTrigger(); });
        if (!list().isEmpty())
            selectCell(0, 0);
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-%1 Error").arg(stage), this);
    }
    // m_started is set even after an error, so the ID filter and the month edit respond from here
    // on.
    m_started = true;
}

// -------------------------------------------------------------------- fill

db::Dataset &TFrmMainSelect2::list()
{
    return dbgMei->dataset();
}

QDate TFrmMainSelect2::month() const
{
    return pdeYM->date();
}

void TFrmMainSelect2::setMonth(const QDate &d)
{
    pdeYM->setDate(MonthFirst(d));
}

bool TFrmMainSelect2::WriteMonthRow(const TMonthRow &row)
{
    return WriteMonthRows(dmMAIN->ADOCPOST, TMonthTable::Grid, {row}, 0, 1);
}

int TFrmMainSelect2::GetDayCode(int NTKNO, const QDate &day)
{
    return ::GetDayCode(dmMAIN->ADOCPOST, NTKNO, day);
}

bool TFrmMainSelect2::UpdateMonthCell(int NTKNO, int dayOfMonth, int code)
{
    return ::UpdateMonthCell(dmMAIN->ADOCPOST, NTKNO, dayOfMonth, code);
}

void TFrmMainSelect2::FillMonthTable()
{
    evalform::WaitCursor wait;
    // The local guard hides the progress label on every exit path, including the early return and
    // exceptions.
    struct HideProgress {
        QLabel *l;
        ~HideProgress() { l->hide(); }
    } hide{lblProgress};
    // Read inside whatever transaction the connection holds: this screen
    // commits nothing it did not begin.
    if (gintCustKbn == 1 && MainSelectLinks().RepairAdmissionChains)
        MainSelectLinks().RepairAdmissionChains();
    const QDate F = month();

    // Each repaint paints the label at once, because the fill below blocks the event loop until it
    // finishes.
    lblProgress->setText(QStringLiteral("評価一時テーブル初期化中"));
    lblProgress->show();
    lblProgress->repaint();
    lblProgress->setText(QStringLiteral("期間中評価情報設定中"));
    lblProgress->repaint();

    TMonthScope scope;
    scope.month = F;
    scope.hideExcluded = cbJogai->isChecked();
    scope.hideLongTerm = cbRyo->isChecked();
    const TFillResult r = ::FillMonthTable(dmMAIN->ADOCPOST, TMonthTable::Grid, scope);
    if (r != TFillResult::Done) {
        // The dialog caption depends on which failure the fill reports.
        Ui::warn(FailureMessage(QStringLiteral("期間データ書込に失敗しました。"), dmMAIN->ADOCPOST),
                 r == TFillResult::WriteFailedLast ? kCaption : QStringLiteral("RIV2"), this);
        return;
    }
    // Day columns 29 to 31 only where the month has them.
    const int n = MonthLast(F).day();
    // Example: a 28-day February gives n = 28, so the columns for days 29, 30 and 31 are hidden.
    for (int d = 29; d <= 31; ++d)
        dbgMei->setColumnHidden(kFixedColumns + d - 1, d > n);
    // m_all keeps the whole unfiltered month, so later filter changes do not need a new fill. The
    // query is closed once it has been read.
    m_all = OpenMonthGrid(*ADOQMei);
    ADOQMei->close();
    ApplyListFilter();
}

void TFrmMainSelect2::fillFromTrigger()
{
    // Any failure is shown to the user instead of leaving the slot that triggered the fill.
    try {
        FillMonthTable();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect2::ApplyListFilter()
{
    TMonthListFilter f;
    f.ID = nedtID->value();
    f.KACD = evalform::comboCode(cmbKa);
    f.BYOCD = evalform::comboCode(cmbByo);
    const db::Dataset rows = FilterMonthRows(m_all, f);
    // Title sorting is turned off while the list is empty; otherwise the chosen direction is kept
    // across the new dataset.
    dbgMei->setTitleSort(rows.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::KeepDirection);
    dbgMei->setDataset(rows);  // keeps the title sort
    if (list().isEmpty())
        lblKENSU->clear();
    else
        lblKENSU->setText(FormatCount(list().recordCount()));
    updateRowButtons();
    UpdateCellActions();
}

void TFrmMainSelect2::updateRowButtons()
{
    const bool rows = !list().isEmpty();
    bbtnSelInp->setEnabled(rows);
    bbtnDispInfo->setEnabled(rows && bool(MainSelectLinks().DispInfo));
}

void TFrmMainSelect2::selectCell(int row, int column)
{
    // A row outside the list is ignored, so callers can pass a remembered row that no longer
    // exists.
    if (row < 0 || row >= list().recordCount())
        return;
    dbgMei->setCurrentIndex(dbgMei->gridModel()->index(row, column));
    list().setRecNo(row);
}

void TFrmMainSelect2::ReloadGrid()
{
    // The current row, top row and column are remembered here so the view can be restored after
    // the reload and refilter.
    const int oldCur = dbgMei->currentRecNo();
    const int oldTop = dbgMei->topRecNo();
    const int oldCol = dbgMei->currentIndex().isValid() ? dbgMei->currentIndex().column() : 0;
    evalform::BusyScope busy(dbgMei);
    m_all = OpenMonthGrid(*ADOQMei);
    ADOQMei->close();
    ApplyListFilter();
    evalform::RestoreListView(dbgMei, oldTop, oldCur, [&](int row) { selectCell(row, oldCol); });
}

// ------------------------------------------------------------------- cells

QVariant TFrmMainSelect2::currentValue(const QString &field) const
{
    const int r = dbgMei->currentRecNo();
    if (r < 0)
        return {};
    return dbgMei->gridModel()->dataset().value(r, field);
}

int TFrmMainSelect2::currentCode() const
{
    // Field D<n> holds the day code used for logic and colour, while the visible column shows
    // D<n>N. A fixed column gives −1.
    return Fcol == 0 ? -1 : currentValue(QStringLiteral("D%1").arg(Fcol)).toInt();
}

QDate TFrmMainSelect2::currentDay() const
{
    // With Fcol = 0 the date is invalid. Every caller runs after checkDayCell, which rejects that
    // case.
    return QDate(month().year(), month().month(), Fcol);
}

QVariant TFrmMainSelect2::cellStyle(int row, int column, int role) const
{
    const db::Dataset &d = dbgMei->gridModel()->dataset();
    if (role == Qt::BackgroundRole) {
        if (column < kFixedColumns)
            return QColor(Qt::white);
        // The background colour comes from the day code in D<n>, not from the text shown in the
        // cell.
        return MonthCellColour(d.value(row, QStringLiteral("D%1").arg(column - kFixedColumns + 1)).toInt());
    }
    if (role == Qt::ForegroundRole) {
        const QModelIndex cur = dbgMei->currentIndex();
        return QColor(cur.isValid() && cur.row() == row && cur.column() == column ? Qt::blue : Qt::black);
    }
    if (role == Qt::FontRole) {
        QFont f = dbgMei->font();
        if (column >= kFixedColumns)
            f.setPointSize(10);
        return f;
    }
    return {};
}

void TFrmMainSelect2::UpdateCellActions()
{
    const bool row = !list().isEmpty() && dbgMei->currentRecNo() >= 0;
    const bool day = row && Fcol != 0;
    // A cell that is already on leave offers only cancellation. Evaluation input is offered only
    // for a day not on leave whose row has a kind below 5.
    const bool outing = day && currentCode() == dcOuting;
    const QVariant kind = currentValue(QStringLiteral("BKSYU"));
    actGai->setVisible(day && !outing);
    actGaiCancel->setVisible(day && outing);
    actInpHyo->setVisible(day && !outing && !kind.isNull() && kind.toInt() < 5);
}

bool TFrmMainSelect2::checkDayCell()
{
    // There is nothing to act on when no row is current or the cell is a fixed column.
    if (list().isEmpty() || dbgMei->currentRecNo() < 0 || Fcol == 0)
        return false;
    const int code = currentCode();
    // Days outside the stay, and days spent in another ward, room or department, are refused with
    // a notice.
    if (code == dcOutsideStay) {
        Ui::info(QStringLiteral("入院期間外です。"), kCaption, this);
        return false;
    }
    if (code == dcOtherStretch) {
        Ui::info(QStringLiteral("別の病棟（室）・診療科にいる期間です。"), kCaption, this);
        return false;
    }
    return true;
}

bool TFrmMainSelect2::checkNotFixed()
{
    if (IsFixedDate(currentDay().startOfDay())) {
        Ui::warn(kFixedDate, kCaption, this);
        return false;
    }
    return true;
}

void TFrmMainSelect2::bbtnSelInpClick()
{
    if (!checkDayCell())
        return;
    try {
        // The selection form gets the stretch and the day. The grid is reloaded after it closes,
        // whatever its result.
        auto f = std::make_unique<TFrmSelInp>(this);
        f->FintNTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
        f->FdtmNDTE = currentDay().startOfDay();
        f->FblnTMP = true;
        Ui::execModal(f.get());
        f.reset();
        ReloadGrid();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect2::actInpHyoExecute()
{
    if (!checkDayCell())
        return;
    try {
        if (!checkNotFixed())
            return;
        const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
        const QDate day = currentDay();
        // FindInputTarget supplies both the evaluation to correct (0 for new) and the kind to
        // enter for that day.
        const TInputTarget t = FindInputTarget(*ADOQ, NTKNO, day, currentValue(QStringLiteral("BKSYU")).toInt());
        ADOQ->close();
        auto f = std::make_unique<TFrmInpHyouka>(this);
        f->FintNTKNO = NTKNO;
        f->FintINPKNO = t.INPKNO;
        f->FdtmNDTE = day.startOfDay();
        f->FintBKSYU = t.BKSYU;
        const int r = Ui::execModal(f.get());
        f.reset();
        // Only an Accepted result, meaning a save or delete happened, changes the grid.
        if (r != QDialog::Accepted)
            return;
        // Only this day's cell is recalculated and rewritten before the whole grid is reloaded.
        if (!UpdateMonthCell(NTKNO, day.day(), GetDayCode(NTKNO, day)))
            Ui::warn(QStringLiteral("評価一時ファイル更新失敗"), kCaption, this);
        ReloadGrid();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect2::actGaiExecute()
{
    setOuting(0);
}

void TFrmMainSelect2::actGaiCancelExecute()
{
    setOuting(1);
}

void TFrmMainSelect2::setOuting(int kind)
{
    if (!checkDayCell())
        return;
    // 0 sets a leave on a day without one, 1 cancels a day's leave.
    if ((currentCode() == dcOuting) != (kind == 1))
        return;
    try {
        if (!checkNotFixed())
            return;
        const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
        const QDate day = currentDay();
        // The confirmation runs first, and && stops the change when the user declines. Kind 0 sets
        // a forced leave; kind 1 cancels it.
        const bool done = kind == 0 ? ConfirmForcedOuting(0, NTKNO, day.startOfDay())
                                          && SetForcedOuting(NTKNO, day.startOfDay())
                                    : ConfirmForcedOuting(1, NTKNO, day.startOfDay())
                                          && CancelOuting(NTKNO, day.startOfDay());
        if (!done)
            return;
        evalform::BusyScope busy(dbgMei);
        // The leave touches every stretch of the patient on that day (both
        // rows of a transfer day).
        bool ok = true;
        // The stretches are looked up by patient ID, not by row, so a transfer day updates both
        // rows.
        for (int no : StretchesCoveringDay(dmMAIN->ADOCPOST, currentValue(QStringLiteral("ID")).toInt(), day))
            ok = UpdateMonthCell(no, day.day(), GetDayCode(no, day)) && ok;
        if (!ok)
            Ui::warn(QStringLiteral("評価一時ファイル更新失敗"), kCaption, this);
        ReloadGrid();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// -------------------------------------------------------------- row actions

void TFrmMainSelect2::bbtnDispInfoClick()
{
    const auto &open = MainSelectLinks().DispInfo;
    // The admission information is opened with the row's NNTKNO value.
    if (open && !list().isEmpty() && dbgMei->currentRecNo() >= 0)
        open(this, currentValue(QStringLiteral("NNTKNO")).toInt());
}

void TFrmMainSelect2::bbtnInpCClick()
{
    const auto &open = MainSelectLinks().SelInpC;
    // Passes the current row's patient ID, or 0 when no row is current.
    if (open && MenuLinkAllowed(this, bbtnInpC, kSelInpCButton))
        open(this, !list().isEmpty() && dbgMei->currentRecNo() >= 0 ? currentValue(QStringLiteral("ID")).toInt() : 0);
}

void TFrmMainSelect2::bbtnKyuhanClick()
{
    if (const auto &open = MainSelectLinks().ChkKyuhan)
        open(this);
}

void TFrmMainSelect2::bbtnChkLstClick()
{
    if (const auto &open = MainSelectLinks().OutChkLst)
        open(this, month());
}

void TFrmMainSelect2::spbSrcKanjaClick()
{
    const auto &search = MainSelectLinks().SrcKanja;
    if (!search)
        return;
    int id = 0;
    // The ID is replaced only when the search reports a choice, but the grid is refilled either
    // way.
    if (search(this, id))
        nedtID->setValue(id);
    fillFromTrigger();
}

// ------------------------------------------------------------------ sorting

void TFrmMainSelect2::dbgMeiTitleClick(int column, const QString &field)
{
    Q_UNUSED(column);
    // Title clicks on an empty list are ignored; otherwise the field and direction are remembered
    // for the grid's sort.
    if (!list().isEmpty())
        evalform::MirrorTitleSort(field, FOldField, FSortAsc);
}

// -------------------------------------------------------------------- fonts

void TFrmMainSelect2::SetFontSize(bool large)
{
    m_largeFont = large;
    evalform::setGridFontSize(dbgMei, large ? 12 : 10, large ? 12 : 10);
    const QFont grid = dbgMei->font();
    // Widths are set only once all 8 + 31 columns exist, because SetFontSize can be reached before
    // InitMonthScreen has built them.
    if (dbgMei->gridModel()->columnCount() >= kFixedColumns + 31) {
        for (int i = 0; i < kFixedColumns; ++i)
            dbgMei->setColumnWidth(i, large ? kColumns[i].large : kColumns[i].regular);
        // Day cells are drawn in 10 point; the widest mark must show whole.
        QFont dayFont = grid;
        dayFont.setPointSize(10);
        const QFontMetrics fm(dayFont);
        // The day width is at least 27 (regular) or 30 (large), widened to fit "外泊" plus 6 pixels.
        // For example, if the mark measures 28 pixels, every day column becomes 34.
        const int need = fm.horizontalAdvance(QStringLiteral("外泊")) + 6;
        const int w = std::max(large ? 30 : 27, need);
        for (int d = 0; d < 31; ++d)
            dbgMei->setColumnWidth(kFixedColumns + d, w);
    }
    miMojiL->setChecked(large);
    miMojiM->setChecked(!large);
    dbgMei->viewport()->update();
}

// ------------------------------------------------------------------- months

void TFrmMainSelect2::btnMBefClick()
{
    // The month moves by one from the edit's current value, and the grid is refilled at once.
    setMonth(month().addMonths(-1));
    fillFromTrigger();
}

void TFrmMainSelect2::btnMTodayClick()
{
    try {
        // Only the server-time read is guarded here; fillFromTrigger handles its own errors.
        setMonth(GetServerNow().date());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    fillFromTrigger();
}

void TFrmMainSelect2::btnMAftClick()
{
    setMonth(month().addMonths(1));
    fillFromTrigger();
}

void TFrmMainSelect2::pdeYMExit()
{
    if (!m_started)
        return;
    // The typed text is committed first. The grid is refilled only when the month differs from the
    // one last filled.
    pdeYM->commitText();
    if (month() != Fdtm)
        fillFromTrigger();
    Fdtm = month();
}

void TFrmMainSelect2::bbtnRefreshClick()
{
    fillFromTrigger();
}

void TFrmMainSelect2::keyPressEvent(QKeyEvent *e)
{
    // F5 refills the grid the same way the refresh button does.
    if (e->key() == Qt::Key_F5) {
        fillFromTrigger();
        return;
    }
    TFrmOBase::keyPressEvent(e);
}

// ------------------------------------------------------------------ closing

void TFrmMainSelect2::FormClose()
{
    ADOQMei->close();
    // The work table is dropped before the settings are stored. A failure to store them is shown,
    // but the form still closes.
    DropMonthTable(dmMAIN->ADOCPOST, TMonthTable::Grid);
    TMainSelect2Settings s;
    s.KA = evalform::comboCode(cmbKa);
    s.BYO = evalform::comboCode(cmbByo);
    s.jogai = cbJogai->isChecked();
    s.ryo = cbRyo->isChecked();
    s.largeFont = m_largeFont;
    try {
        WriteMainSelect2Settings(s);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect2::closeEvent(QCloseEvent *e)
{
    FormClose();
    TFrmOBase::closeEvent(e);
}

/*
 * Shows one day's evaluation list, with one row per stay, filtered by department, ward, patient ID
 * and four check boxes, and starts evaluation input and overnight leave from the chosen row. The
 * first show runs FormShow once, then InitDayScreen, which sets today's server date, applies the
 * saved settings, fills the combos, builds the columns, loads the list and only then hooks the
 * filter controls. Every filter change, F5 and the refresh button go through reloadFromTrigger to
 * LoadDayList, which reads the rows through ADOQMei and hands them to the grid. Actions that write
 * data reload with ReloadKeepingPosition so the grid stays on the same NTKNO. Optional screens are
 * reached through the MainSelectLinks registry, and closing saves the filters and the font size.
 */
#include "FrmMainSelectU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "ListFilterU.h"
#include "FrmInpHyoukaU.h"
#include "FrmMainMenuU.h"
#include "FrmSelInpU.h"
#include "MenuRightsU.h"
#include "OutingU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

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
#include <QToolButton>
#include <QVBoxLayout>

// The open instance. The form deletes itself on close (WA_DeleteOnClose), and the QPointer then
// becomes empty.
QPointer<TFrmMainSelect> FrmMainSelect;

RIV2_MAIN_MENU_SCREEN(bbtn08, MainMenuModeless<TFrmMainSelect>(FrmMainSelect));

// A function-local static, so every caller shares one registry, created on first use. An entry
// tested false by bool() means that screen is not registered, and its button stays disabled or its
// handler does nothing.
TMainSelectLinks &MainSelectLinks()
{
    static TMainSelectLinks links;
    return links;
}

namespace {

const QString kCaption = QStringLiteral("評価入力日別選択");
const QString kFixedDate = QStringLiteral("確定日以前の情報は更新できません。");

// regular and large are the column widths for the normal and the large font. labels, when set,
// lets ResizeColumns widen the column so each listed text fits whole.
struct ColumnDef {
    const char *title;
    const char *field;
    Qt::Alignment align;
    int regular;
    int large;
    const char *labels = nullptr;  // '|'-separated: every text the column can show
};

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;

// The two marks shared by the five ward-kind columns (一般 to 回復).
const char *const kMarks = "○|―";

// Array order is grid column order. ResizeColumns indexes by position and treats the last entry
// (備考) as the filler that takes the remaining width, so a new column must go before it.
const ColumnDef kColumns[] = {
    {"№", "NTKNO", R, 54, 60},     {"病棟", "BYONM", L, 80, 90},      {"病室", "ROOMNM", L, 74, 80},
    {"患者ID", "ID", R, 80, 90},    {"氏名", "NAME", L, 128, 140},     {"かな", "KANA", L, 84, 100},
    {"性別", "SEXNM", C, 34, 34, "男|女"},
    {"日数", "NSU", R, 38, 38},
    {"入室日時", "NDTM", L, 126, 170, "0000/00/00 00:00"},
    {"退室日時", "TDTM", L, 126, 170, "0000/00/00 00:00"},
    {"年齢", "KAGE", R, 36, 36},    {"科", "KARNM", C, 34, 42},
    {"評価", "BKNM", C, 34, 48, "一般|HCU|ICU|ケア|回復|療養|療届"},
    {"外泊", "GAIMK", C, 34, 34, "外泊"},
    {"一般", "KANMK", C, 34, 34, kMarks},
    {"HCU", "HCUMK", C, 34, 34, kMarks},
    {"ICU", "ICUMK", C, 34, 34, kMarks},
    {"ケア", "KEAMK", C, 34, 34, kMarks},
    {"回復", "KAIMK", C, 34, 34, kMarks},
    {"除外", "JOGMK", C, 34, 34, "除"},
    {"備考", "BIKO", L, 40, 40},
};
// 21 with the table as it stands. ResizeColumns skips its work until the grid has at least this
// many columns.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

QPushButton *bottomButton(QWidget *parent, const char *name, const QString &caption, int width = 120)
{
    return evalform::bottomButton(parent, name, caption, width);
}

}  // namespace

// Builds the widgets, the menu and the connections but loads no data; the first show does that.
TFrmMainSelect::TFrmMainSelect(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMainSelect"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("評価入力日別選択画面"));
    setTitle(QStringLiteral("評価入力日別選択画面"));
    setMinimumSize(880, 480);
    resize(1200, 700);
    widgets::fillScreen(this);

    // Two queries on the same connection: ADOQMei reads the list and ADOQ finds the input target.
    // Each is closed right after its use.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    client->setSpacing(4);

    // Filters.
    evalform::dayFilterStrip(pnlClient, client, "spbSrcKanja", QStringLiteral("調査日付"), "bbtnRefresh",
                             {cmbKa, cmbByo, nedtID, spbSrcKanja, dtpDte, btnFBef, btnFToday, btnFAft, bbtnRefresh});

    auto *checks = new QHBoxLayout;
    cbJogai = new QCheckBox(QStringLiteral("評価集計除外患者は表示しない"), pnlClient);
    cbJogai->setObjectName(QStringLiteral("cbJogai"));
    cbSumi = new QCheckBox(QStringLiteral("有効評価済患者は表示しない"), pnlClient);
    cbSumi->setObjectName(QStringLiteral("cbSumi"));
    cbTen = new QCheckBox(QStringLiteral("転出日は表示しない"), pnlClient);
    cbTen->setObjectName(QStringLiteral("cbTen"));
    cbRyo = new QCheckBox(QStringLiteral("療養患者は表示しない"), pnlClient);
    cbRyo->setObjectName(QStringLiteral("cbRyo"));
    // Default for a first run; when a settings file exists, InitDayScreen overrides it.
    cbRyo->setChecked(true);
    for (QCheckBox *c : {cbJogai, cbSumi, cbTen, cbRyo})
        checks->addWidget(c);
    lblKENSU = evalform::countRow(pnlClient, client, checks);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid asks this form for each row's colours and font; see rowStyle.
    dbgMei->gridModel()->rowStyle = [this](int row, int role) { return rowStyle(row, role); };
    // Selected rows keep the colour of their day state; their text turns blue.
    dbgMei->setPlainSelection(true);
    client->addWidget(dbgMei, 1);

    // Pop-up menu of the grid.
    pmMei = new QMenu(this);
    pmMei->setObjectName(QStringLiteral("pmMei"));
    actGai = pmMei->addAction(QStringLiteral("外泊"));
    actGai->setObjectName(QStringLiteral("actGai"));
    actGaiCancel = pmMei->addAction(QStringLiteral("外泊取消"));
    actGaiCancel->setObjectName(QStringLiteral("actGaiCancel"));
    actInpHyo = pmMei->addAction(QStringLiteral("評価入力"));
    actInpHyo->setObjectName(QStringLiteral("actInpHyo"));
    evalform::fontSizeActions(pmMei, "miMojiL", "miMojiM", miMojiL, miMojiM, [this](bool large) { SetFontSize(large); });

    // Buttons of the bottom panel, left of the close button.
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnSelInp = bottomButton(pnlBottom, "bbtnSelInp", QStringLiteral("評価入力"), 100);
    bbtnGai = bottomButton(pnlBottom, "bbtnGai", QStringLiteral("外泊二日目以降"));
    bbtnGaiCancel = bottomButton(pnlBottom, "bbtnGaiCancel", QStringLiteral("外泊取消"), 90);
    bbtnDispInfo = bottomButton(pnlBottom, "bbtnDispInfo", QStringLiteral("入院情報"), 90);
    bbtnInpC = bottomButton(pnlBottom, "bbtnInpC", QStringLiteral("C項目該当日入力"), 130);
    bbtnKyuhan = bottomButton(pnlBottom, "bbtnKyuhan", QStringLiteral("救急搬送日数確認"), 130);
    bbtnChkLst = bottomButton(pnlBottom, "bbtnChkLst", QStringLiteral("評価入力月別確認表"), 140);
    bbtnChkLst->setToolTip(QStringLiteral("月別評価入力確認表の印刷を行います。"));
    bbtnCopy = bottomButton(pnlBottom, "bbtnCopy", QStringLiteral("一括更新"), 90);
    bbtnPrint = bottomButton(pnlBottom, "bbtnPrint", QStringLiteral("評価票一括印刷"), 120);
    // Inserting from index 0 puts these buttons, in this order, before the close button already in
    // the bottom layout.
    int at = 0;
    for (QPushButton *b : {bbtnSelInp, bbtnGai, bbtnGaiCancel, bbtnDispInfo, bbtnInpC, bbtnKyuhan, bbtnChkLst,
                           bbtnCopy, bbtnPrint})
        bl->insertWidget(at++, b);

    connect(btnFBef, &QPushButton::clicked, this, &TFrmMainSelect::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmMainSelect::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmMainSelect::btnFAftClick);
    connect(bbtnRefresh, &QPushButton::clicked, this, &TFrmMainSelect::bbtnRefreshClick);
    connect(spbSrcKanja, &QToolButton::clicked, this, &TFrmMainSelect::spbSrcKanjaClick);
    // Leaving the ID field reloads only after InitDayScreen has set m_hooked, so no query runs
    // before the first load.
    connect(nedtID, &TNumberEdit::exited, this, [this] {
        if (m_hooked)
            reloadFromTrigger();
    });
    connect(bbtnSelInp, &QPushButton::clicked, this, &TFrmMainSelect::bbtnSelInpClick);
    // A double click on a record does the same as the 評価入力 button.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnSelInpClick(); });
    connect(bbtnGai, &QPushButton::clicked, this, &TFrmMainSelect::actGaiExecute);
    connect(actGai, &QAction::triggered, this, &TFrmMainSelect::actGaiExecute);
    connect(bbtnGaiCancel, &QPushButton::clicked, this, &TFrmMainSelect::actGaiCancelExecute);
    connect(actGaiCancel, &QAction::triggered, this, &TFrmMainSelect::actGaiCancelExecute);
    connect(actInpHyo, &QAction::triggered, this, &TFrmMainSelect::actInpHyoExecute);
    connect(bbtnDispInfo, &QPushButton::clicked, this, &TFrmMainSelect::bbtnDispInfoClick);
    connect(bbtnInpC, &QPushButton::clicked, this, &TFrmMainSelect::bbtnInpCClick);
    connect(bbtnKyuhan, &QPushButton::clicked, this, &TFrmMainSelect::bbtnKyuhanClick);
    connect(bbtnChkLst, &QPushButton::clicked, this, &TFrmMainSelect::bbtnChkLstClick);
    connect(bbtnCopy, &QPushButton::clicked, this, &TFrmMainSelect::bbtnCopyClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmMainSelect::bbtnPrintClick);
    connect(dbgMei, &TDBGridEx::titleClicked, this, &TFrmMainSelect::dbgMeiTitleClick);
    // UpdateRowActions runs before the popup so the menu shows only the actions valid for the
    // current record.
    connect(dbgMei, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateRowActions();
        pmMei->popup(dbgMei->viewport()->mapToGlobal(p));
    });
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateRowActions(); });

    // Screens that do not exist yet stay disabled until they register.
    const TMainSelectLinks &links = MainSelectLinks();
    spbSrcKanja->setEnabled(bool(links.SrcKanja));
    bbtnInpC->setEnabled(false);
    bbtnKyuhan->setEnabled(bool(links.ChkKyuhan));
    bbtnChkLst->setEnabled(bool(links.OutChkLst));
    bbtnCopy->setEnabled(false);
    bbtnPrint->setEnabled(bool(links.PrintEvaluationSheets));
    bbtnDispInfo->setEnabled(false);
    // With no current record, every row action is hidden and its button disabled.
    UpdateRowActions();
}

TFrmMainSelect::~TFrmMainSelect() = default;

// ------------------------------------------------------------------ start

void TFrmMainSelect::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // m_initDone makes the start run only on the first show; a later show, such as after a
    // restore, keeps the list as it is.
    if (!m_initDone)
        FormShow();
}

void TFrmMainSelect::FormShow()
{
    // Set before the start so it never runs twice, even when InitDayScreen ends with a step error.
    m_initDone = true;
    InitDayScreen();
}

void TFrmMainSelect::InitDayScreen()
{
    FOldField.clear();
    FSortAsc = true;
    dbgMei->clearSort();
    // The stage number is the only detail of a failure shown to the user. For example, an
    // exception thrown by LoadDayList shows "Step-5 Error", and the exception's own text is
    // dropped.
    int stage = 3;
    try {
        // Goes through setListDate so the dateChanged hook, once connected, ignores this change.
        setListDate(GetServerNow().date());
        // Enabled only when the global gblnInpC is set, SelInpC is registered and the menu rights
        // allow kSelInpCButton.
        bbtnInpC->setEnabled(gblnInpC && bool(MainSelectLinks().SelInpC) && MayOpenMenuScreen(kSelInpCButton));

        const TMainSelectSettings s = ReadMainSelectSettings();
        // Without a settings file, the check boxes keep the constructor defaults (only 療養 checked)
        // and both combos are left with no selection (index -1).
        if (s.fileFound) {
            cbJogai->setChecked(s.jogai);
            cbSumi->setChecked(s.sumi);
            cbTen->setChecked(s.ten);
            cbRyo->setChecked(s.ryo);
        }
        SetFontSize(s.largeFont);
        // Lets the new font size take effect on screen before the slower combo filling and list
        // load.
        QApplication::processEvents();

        evalform::fillKaCombo(cmbKa);
        evalform::fillByoCombo(cmbByo);
        if (s.fileFound) {
            evalform::selectByCode(cmbKa, s.KA);
            evalform::selectByCode(cmbByo, s.BYO);
        } else {
            cmbKa->setCurrentIndex(-1);
            cmbByo->setCurrentIndex(-1);
        }

        stage = 4;
        QList<TGridColumn> cols;
        for (const ColumnDef &c : kColumns)
            cols << TGridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.regular, c.align);
        // Columns start at their regular widths; ResizeColumns then applies the widths for the
        // current font and the label checks.
        dbgMei->setColumns(WithColumnForms(cols));
        ResizeColumns();

        stage = 5;
        LoadDayList();
        // Clears the sort again after the load, so the first list keeps the query's own order even
        // though setDataset re-applies a title sort.
        FOldField.clear();
        FSortAsc = true;
        dbgMei->clearSort();

        // The hooks are connected once per instance, and only after the combos are filled, so
        // filling them triggers no reload. m_hooked also unlocks the ID field's exit reload.
        if (!m_hooked) {
            m_hooked = true;
            connect(cmbKa, &QComboBox::currentIndexChanged, this, [this] { reloadFromTrigger(); });
            connect(cmbByo, &QComboBox::currentIndexChanged, this, [this] { reloadFromTrigger(); });
            // Date changes made quietly by setListDate or stepDay raise m_settingDate and are
            // skipped here.
            connect(dtpDte, &TplDateEdit::dateChanged, this, [this] {
                if (!m_settingDate)
                    reloadFromTrigger();
            });
            for (QCheckBox *c : {cbJogai, cbSumi, cbTen, cbRyo})
                connect(c, &QCheckBox::clicked, this, [this] { reloadFromTrigger(); });
        }
        // Bulk update needs a chosen ward (a non-zero code) and a registered BulkUpdateEvaluations
        // link. LoadDayList applies the same rule after each reload.
        bbtnCopy->setEnabled(evalform::comboCode(cmbByo) != 0 && bool(MainSelectLinks().BulkUpdateEvaluations));
        if (!list().isEmpty())
            dbgMei->setCurrentRecNo(0);
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-%1 Error").arg(stage), this);
    }
}

// -------------------------------------------------------------------- list

db::Dataset &TFrmMainSelect::list()
{
    return dbgMei->dataset();
}

QDate TFrmMainSelect::listDate() const
{
    return dtpDte->date();
}

void TFrmMainSelect::setListDate(const QDate &d)
{
    // m_settingDate is the flag the dateChanged hook tests.
    evalform::setDateQuietly(dtpDte, d, m_settingDate);
}

// Built fresh from the controls on every load, so the query always matches what is on screen.
TDayListFilter TFrmMainSelect::currentFilter() const
{
    TDayListFilter f;
    f.date = listDate();
    f.KACD = evalform::comboCode(cmbKa);
    f.BYOCD = evalform::comboCode(cmbByo);
    f.ID = nedtID->value();
    f.jogai = cbJogai->isChecked();
    f.sumi = cbSumi->isChecked();
    f.ten = cbTen->isChecked();
    f.ryo = cbRyo->isChecked();
    return f;
}

void TFrmMainSelect::LoadDayList()
{
    evalform::WaitCursor wait;
    // The list is read inside whatever transaction the connection holds; this
    // screen begins none and so commits none.
    if (gintCustKbn == 1 && MainSelectLinks().RepairAdmissionChains)
        MainSelectLinks().RepairAdmissionChains();
    db::Dataset &d = OpenDayList(*ADOQMei, currentFilter());
    // Title sorting is off for an empty list. Otherwise the direction chosen earlier is kept
    // across reloads.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::KeepDirection);
    dbgMei->setDataset(d);  // re-applies the title sort
    // The names and numbers listed may have widened their columns.
    ResizeColumns();
    // Closed only after the grid has taken the rows.
    ADOQMei->close();
    bbtnDispInfo->setEnabled(!list().isEmpty() && bool(MainSelectLinks().DispInfo));
    UpdateRowActions();
    // With no rows, the count is cleared, bulk update is disabled and no record is made current,
    // so hasCurrentRow stays false.
    if (list().isEmpty()) {
        lblKENSU->clear();
        bbtnCopy->setEnabled(false);
        return;
    }
    // Every load starts on the first row; ReloadKeepingPosition moves the cursor afterwards.
    dbgMei->setCurrentRecNo(0);
    lblKENSU->setText(FormatCount(list().recordCount()));
    bbtnCopy->setEnabled(evalform::comboCode(cmbByo) != 0 && bool(MainSelectLinks().BulkUpdateEvaluations));
}

// The single reload path for triggers. Failures are shown in a message instead of leaving the
// signal handler.
void TFrmMainSelect::reloadFromTrigger()
{
    try {
        LoadDayList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// Remembers the current and the top record numbers, reloads (which moves to row 0), locates NTKNO
// and lets RestoreListView bring the view back. Painting is off meanwhile so the jump to row 0 is
// never seen, and it is turned back on in both the success and the failure path.
void TFrmMainSelect::ReloadKeepingPosition(int NTKNO)
{
    const int oldCur = dbgMei->currentRecNo();
    const int oldTop = dbgMei->topRecNo();
    dbgMei->setUpdatesEnabled(false);
    try {
        LoadDayList();
        list().locate(QStringLiteral("NTKNO"), NTKNO);
        evalform::RestoreListView(dbgMei, oldTop, oldCur, [this](int row) { dbgMei->setCurrentRecNo(row); });
    } catch (const std::exception &ex) {
        dbgMei->setUpdatesEnabled(true);
        evalform::showFailure(ex, this);
        return;
    }
    dbgMei->setUpdatesEnabled(true);
    UpdateRowActions();
}

bool TFrmMainSelect::hasCurrentRow() const
{
    // currentRecNo is negative when the grid has no current record.
    return dbgMei->currentRecNo() >= 0;
}

QVariant TFrmMainSelect::currentValue(const QString &field) const
{
    // Returns an empty QVariant without a row, so toInt() yields 0 and a GAIHAKU test reads as "no
    // leave".
    const int r = dbgMei->currentRecNo();
    if (r < 0)
        return {};
    return dbgMei->gridModel()->dataset().value(r, field);
}

int TFrmMainSelect::currentNTKNO() const
{
    return currentValue(QStringLiteral("NTKNO")).toInt();
}

// GAIHAKU 1 marks the day as on leave: only the cancel is offered then. Evaluation input through
// the menu also needs BKSYU between 0 and 4. For example, GAIHAKU 0 with BKSYU 2 shows 外泊 and
// 評価入力, while a null BKSYU hides 評価入力 but leaves bbtnSelInp enabled.
void TFrmMainSelect::UpdateRowActions()
{
    const bool row = hasCurrentRow();
    const bool outing = row && currentValue(QStringLiteral("GAIHAKU")).toInt() == 1;
    const QVariant kind = currentValue(QStringLiteral("BKSYU"));
    const bool kindOk = row && !kind.isNull() && kind.toInt() >= 0 && kind.toInt() <= 4;
    actGai->setVisible(row && !outing);
    actGaiCancel->setVisible(row && outing);
    actInpHyo->setVisible(row && kindOk && !outing);
    bbtnSelInp->setEnabled(row && !outing);
    bbtnGai->setEnabled(row && !outing);
    bbtnGaiCancel->setEnabled(row && outing);
}

QVariant TFrmMainSelect::rowStyle(int row, int role) const
{
    // The background comes from the row's day state. The text turns blue for selected rows, and
    // for the current row when nothing is selected. The font follows the grid so SetFontSize
    // reaches every cell.
    const db::Dataset &d = dbgMei->gridModel()->dataset();
    if (role == Qt::BackgroundRole)
        return DayRowColourValue(DayRowColour(d, row));
    if (role == Qt::ForegroundRole) {
        const QItemSelectionModel *sel = dbgMei->selectionModel();
        const bool selected = sel && sel->isRowSelected(row, QModelIndex());
        const bool focusedAlone = dbgMei->currentRecNo() == row && (!sel || !sel->hasSelection());
        return QColor((selected || focusedAlone) ? Qt::blue : Qt::black);
    }
    if (role == Qt::FontRole)
        return dbgMei->font();
    return {};
}

// ------------------------------------------------------------------ sorting

void TFrmMainSelect::dbgMeiTitleClick(int column, const QString &field)
{
    Q_UNUSED(column);
    // Records the grid's sort in FOldField and FSortAsc only when rows exist, matching the title
    // sort being off for an empty list.
    if (!list().isEmpty())
        evalform::MirrorTitleSort(field, FOldField, FSortAsc);
}

// ------------------------------------------------------------------- fonts

void TFrmMainSelect::SetFontSize(bool large)
{
    m_largeFont = large;
    // Passes the sizes for the chosen font, then keeps the two menu items mutually exclusive.
    evalform::setGridFontSize(dbgMei, large ? 12 : 10, large ? 14 : 11);
    miMojiL->setChecked(large);
    miMojiM->setChecked(!large);
    ResizeColumns();
}

void TFrmMainSelect::ResizeColumns()
{
    // SetFontSize runs in InitDayScreen before setColumns; this guard makes that early call do
    // nothing.
    if (dbgMei->gridModel()->columnCount() < kColumnCount)
        return;
    int sum = 0;
    // Every column except the last gets its design width, or more if needed; the last column takes
    // the rest.
    for (int i = 0; i < kColumnCount - 1; ++i) {
        const ColumnDef &c = kColumns[i];
        int w = m_largeFont ? c.large : c.regular;
        // The marks and short labels must show whole whatever the font's
        // width; a column that is too narrow for them grows.
        if (c.labels)
            w = std::max(w, dbgMei->widthToShow(QString::fromUtf8(c.labels).split(QLatin1Char('|')),
                                                QString::fromUtf8(c.title)));
        dbgMei->setColumnWidth(i, w);
        // A column may be wider than its design to show its longest form.
        sum += dbgMei->columnWidth(i);
    }
    // The filler gets the grid width minus 22 minus the sum, with 40 as the minimum. For example,
    // regular widths sum to 1166 with no label growth; a 1400-wide grid gives 1400 - 22 - 1166 =
    // 212, and a 1200-wide grid gives 12, which is raised to 40.
    dbgMei->setColumnWidth(kColumnCount - 1, std::max(40, dbgMei->width() - 22 - sum));
}

void TFrmMainSelect::resizeEvent(QResizeEvent *e)
{
    TFrmOBase::resizeEvent(e);
    // Keeps the filler column matched to the new width.
    ResizeColumns();
}

// ---------------------------------------------------------------- triggers

void TFrmMainSelect::keyPressEvent(QKeyEvent *e)
{
    // F5 reloads exactly like the refresh button.
    if (e->key() == Qt::Key_F5) {
        reloadFromTrigger();
        return;
    }
    TFrmOBase::keyPressEvent(e);
}

void TFrmMainSelect::btnFBefClick()
{
    stepDay(-1);
}

void TFrmMainSelect::btnFTodayClick()
{
    stepDay(0);
}

void TFrmMainSelect::btnFAftClick()
{
    stepDay(1);
}

void TFrmMainSelect::stepDay(int days)
{
    // Passes the offset (-1, 0 or 1 from the three buttons), the quiet-set flag and the reload to
    // the shared stepper.
    evalform::stepListDay(dtpDte, listDate(), days, m_settingDate, this, [this] { reloadFromTrigger(); });
}

void TFrmMainSelect::bbtnRefreshClick()
{
    reloadFromTrigger();
}

void TFrmMainSelect::spbSrcKanjaClick()
{
    const auto &search = MainSelectLinks().SrcKanja;
    if (!search)
        return;
    int id = 0;
    // The ID is replaced only when the search returns true. The list reloads either way.
    if (search(this, id))
        nedtID->setValue(id);
    reloadFromTrigger();
}

// ------------------------------------------------------------ row actions

bool TFrmMainSelect::checkNotFixed()
{
    // Refuses any change to a day that IsFixedDate reports as fixed, with a warning.
    if (IsFixedDate(listDate().startOfDay())) {
        Ui::warn(kFixedDate, kCaption, this);
        return false;
    }
    return true;
}

void TFrmMainSelect::bbtnSelInpClick()
{
    if (!hasCurrentRow())
        return;
    // The dialog may move to another stay, so FintNTKNO is read back before the dialog is freed
    // and the reload goes to that stay. The reload runs whatever the dialog's result.
    auto f = std::make_unique<TFrmSelInp>(this);
    f->FintNTKNO = currentNTKNO();
    f->FdtmNDTE = listDate().startOfDay();
    f->FblnTMP = false;
    Ui::execModal(f.get());
    const int NTKNO = f->FintNTKNO;
    f.reset();
    ReloadKeepingPosition(NTKNO);
}

void TFrmMainSelect::actInpHyoExecute()
{
    // The visibility check repeats UpdateRowActions' rules, so this runs only when the menu
    // offered it.
    if (!hasCurrentRow() || !actInpHyo->isVisible())
        return;
    try {
        if (!checkNotFixed())
            return;
        const int NTKNO = currentNTKNO();
        // Finds the input record number and the evaluation kind to open for this stay and day;
        // ADOQ is closed before the modal form opens.
        const TInputTarget t =
            FindInputTarget(*ADOQ, NTKNO, listDate(), currentValue(QStringLiteral("BKSYU")).toInt());
        ADOQ->close();
        auto f = std::make_unique<TFrmInpHyouka>(this);
        f->FintNTKNO = NTKNO;
        f->FintINPKNO = t.INPKNO;
        f->FdtmNDTE = listDate().startOfDay();
        f->FintBKSYU = t.BKSYU;
        dbgMei->setUpdatesEnabled(false);
        // The grid does not repaint while the modal form is open and reloads only when the input
        // was accepted.
        const int r = Ui::execModal(f.get());
        dbgMei->setUpdatesEnabled(true);
        f.reset();
        if (r == QDialog::Accepted)
            ReloadKeepingPosition(NTKNO);
    } catch (const std::exception &ex) {
        dbgMei->setUpdatesEnabled(true);
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect::actGaiExecute()
{
    setOuting(0);
}

void TFrmMainSelect::actGaiCancelExecute()
{
    setOuting(1);
}

// kind is both the action and the GAIHAKU value the row must have, so a set on a row already on
// leave, or a cancel on one without leave, returns silently. The list reloads only when the user
// confirms and the write succeeds; && skips the write when the confirmation fails.
void TFrmMainSelect::setOuting(int kind)
{
    // 0 sets the leave of a row without one, 1 cancels a row's leave.
    if (!hasCurrentRow() || currentValue(QStringLiteral("GAIHAKU")).toInt() != kind)
        return;
    try {
        if (!checkNotFixed())
            return;
        const int NTKNO = currentNTKNO();
        const QDateTime day = listDate().startOfDay();
        if (ConfirmForcedOuting(kind, NTKNO, day)
            && (kind == 0 ? SetForcedOuting(NTKNO, day) : CancelOuting(NTKNO, day)))
            ReloadKeepingPosition(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// The info screen receives the row's NNTKNO, not its NTKNO.
void TFrmMainSelect::bbtnDispInfoClick()
{
    const auto &open = MainSelectLinks().DispInfo;
    if (open && hasCurrentRow())
        open(this, currentValue(QStringLiteral("NNTKNO")).toInt());
}

void TFrmMainSelect::bbtnInpCClick()
{
    const auto &open = MainSelectLinks().SelInpC;
    // Rights are checked again at the click. Without a current row, the screen opens with ID 0.
    if (open && MenuLinkAllowed(this, bbtnInpC, kSelInpCButton))
        open(this, hasCurrentRow() ? currentValue(QStringLiteral("ID")).toInt() : 0);
}

void TFrmMainSelect::bbtnKyuhanClick()
{
    if (const auto &open = MainSelectLinks().ChkKyuhan)
        open(this);
}

void TFrmMainSelect::bbtnChkLstClick()
{
    // The checklist screen gets the list date.
    if (const auto &open = MainSelectLinks().OutChkLst)
        open(this, listDate());
}

void TFrmMainSelect::bbtnCopyClick()
{
    // Both batch links receive the whole form.
    if (const auto &run = MainSelectLinks().BulkUpdateEvaluations)
        run(*this);
}

void TFrmMainSelect::bbtnPrintClick()
{
    if (const auto &run = MainSelectLinks().PrintEvaluationSheets)
        run(*this);
}

// ------------------------------------------------------------------ closing

void TFrmMainSelect::FormClose()
{
    TMainSelectSettings s;
    s.KA = evalform::comboCode(cmbKa);
    s.BYO = evalform::comboCode(cmbByo);
    s.jogai = cbJogai->isChecked();
    s.sumi = cbSumi->isChecked();
    s.ten = cbTen->isChecked();
    s.ryo = cbRyo->isChecked();
    s.largeFont = m_largeFont;
    try {
        WriteMainSelectSettings(s);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMainSelect::closeEvent(QCloseEvent *e)
{
    // Settings are saved before the base close, while the controls still hold their values.
    FormClose();
    TFrmOBase::closeEvent(e);
}

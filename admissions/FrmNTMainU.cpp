/*
 * Runs the admission list window: a filter strip (department, ward, patient number, day), three
 * checkboxes, a grid of stays, and row actions shown both as bottom buttons and, except the stay
 * details action, in a context menu. The first show calls FormShow, and then InitAdmissionList,
 * which reads the saved settings, fills the combos, sets the columns, loads the list and only then
 * hooks the filter widgets. After that, each filter change goes through reloadFromTrigger to
 * RefreshAdmissionList, which opens the dataset for currentFilter and gives it to the grid. Input
 * dialogs and cancellations requery afterwards. Closing saves the filters.
 */
#include "FrmNTMainU.h"

#include "CancelStayU.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "ListFilterU.h"
#include "FrmDispInfoU.h"
#include "FrmInpNyuU.h"
#include "FrmInpTaiU.h"
#include "FrmInpTenU.h"
#include "FrmMainMenuU.h"
#include "FrmSrcKanjaU.h"
#include "KesoraU.h"
#include "MainSelectStore.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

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
#include <QToolButton>
#include <QVBoxLayout>

// Qt clears this QPointer when the window is deleted, and WA_DeleteOnClose deletes it on close, so
// a null pointer means no list is open.
QPointer<TFrmNTMain> FrmNTMain;

// The lambda sets FintID to 0, so the main menu always opens the list without a patient.
RIV2_MAIN_MENU_SCREEN(bbtn07, MainMenuModeless<TFrmNTMain>(FrmNTMain, [](TFrmNTMain &f) { f.FintID = 0; }));

bool NTMainExists()
{
    return !FrmNTMain.isNull();
}

void OpenNTMainForPatient(QWidget *owner, int FintID)
{
    // An open list is left as it is: its patient is not changed and it is not raised.
    if (FrmNTMain)
        return;
    FrmNTMain = new TFrmNTMain(owner);
    // Must be set before show(), because InitAdmissionList reads FintID during the first show.
    FrmNTMain->FintID = FintID;
    FrmNTMain->show();
    FrmNTMain->raise();
    FrmNTMain->activateWindow();
}

void CloseNTMain()
{
    if (FrmNTMain)
        FrmNTMain->close();
}

namespace {

// Used as the window title, the form title and the caption of every warning box.
const QString kCaption = QStringLiteral("入退院管理");

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;

// Maps code 1 to `one` and 2 to `two`; null or any other code gives an empty text. For example,
// NYUKBN 2 with ("入院", "入室") shows 入室.
QString codeText(const QVariant &v, const char *one, const char *two)
{
    if (v.isNull())
        return QString();
    const int k = v.toInt();
    return k == 1 ? QString::fromUtf8(one) : k == 2 ? QString::fromUtf8(two) : QString();
}

// One grid column: `regular` and `large` are widths for the two font sizes, and `display` is an
// optional formatter, passed on empty when the raw value is wanted.
struct ColumnDef {
    const char *title;
    const char *field;
    Qt::Alignment align;
    int regular;
    int large;
    std::function<QString(const QVariant &)> display;
};

// The order of this list is the order of the grid columns. ResizeColumns matches entry i to grid
// column i and stretches the last entry.
const QList<ColumnDef> &columns()
{
    static const QList<ColumnDef> cols = {
        {"№", "NTKNO", R, 60, 70, {}},
        {"病棟", "BYONM", L, 80, 100, {}},
        {"病室", "ROOMNM", L, 80, 80, {}},
        {"種別", "BKNM", C, 40, 46, {}},
        {"入区分", "NYUKBN", C, 50, 60, [](const QVariant &v) { return codeText(v, "入院", "入室"); }},
        {"入室日時", "NYUDTM", L, 125, 160, {}},
        {"退区分", "TAIKBN", C, 50, 60, [](const QVariant &v) { return codeText(v, "退院", "退室"); }},
        {"退室日時", "TAIDTM", L, 125, 160, {}},
        {"診療科", "KANM", L, 70, 70, {}},
        {"患者ID", "ID", R, 80, 80, {}},
        {"氏名", "NAME", L, 140, 140, {}},
        {"かな", "KANA", L, 80, 100, {}},
        {"性別", "SEX", L, 50, 50,
         [](const QVariant &v) {
             // Null is checked first because a null QVariant's toInt() is 0, which would show 男性.
             // Here 0 is male and 1 female, unlike codeText, which starts at 1.
             if (v.isNull())
                 return QString();
             return v.toInt() == 0 ? QStringLiteral("男性") : v.toInt() == 1 ? QStringLiteral("女性") : QString();
         }},
        {"除外", "JOGAI", C, 40, 40,
         [](const QVariant &v) { return !v.isNull() && v.toInt() == 1 ? QStringLiteral("除") : QString(); }},
        {"備考", "BIKO", L, 40, 40, {}},
    };
    return cols;
}

void bindButton(QPushButton *b, QAction *a)
{
    // A click triggers the action, so the action's isEnabled guard in its handler also covers the
    // button.
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    QObject::connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
    // QAction::changed fires only on later changes, so the button takes the action's current state
    // here.
    b->setEnabled(a->isEnabled());
}

}  // namespace

TFrmNTMain::TFrmNTMain(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmNTMain"));
    // The window frees itself on close, which clears FrmNTMain.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(kCaption);
    setTitle(kCaption);
    setMinimumSize(890, 480);
    resize(1200, 700);
    widgets::fillScreen(this);

    // Both queries use the same connection. ADOQMei feeds the list; ADOQ serves the room check and
    // the transfer source lookup.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    client->setSpacing(4);

    evalform::dayFilterStrip(pnlClient, client, "sbSrc", QStringLiteral("対象日付"), "bbtnRequery",
                             {cmbKa, cmbByo, nedtID, sbSrc, dtpDte, btnFBef, btnFToday, btnFAft, bbtnRequery});

    auto *checks = new QHBoxLayout;
    cbNOnly = new QCheckBox(QStringLiteral("対象日付時点入院中患者のみ表示"), pnlClient);
    cbNOnly->setObjectName(QStringLiteral("cbNOnly"));
    cbTTno = new QCheckBox(QStringLiteral("退院・転出入力済みは表示しない"), pnlClient);
    cbTTno->setObjectName(QStringLiteral("cbTTno"));
    cbJogai = new QCheckBox(QStringLiteral("評価集計除外患者は表示しない"), pnlClient);
    cbJogai->setObjectName(QStringLiteral("cbJogai"));
    for (QCheckBox *c : {cbNOnly, cbTTno, cbJogai})
        checks->addWidget(c);
    lblKENSU = evalform::countRow(pnlClient, client, checks);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid asks the form for each row's background, text colour and font.
    dbgMei->gridModel()->rowStyle = [this](int row, int role) { return rowStyle(row, role); };
    dbgMei->setPlainSelection(true);
    client->addWidget(dbgMei, 1);

    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actInpNyu = action("actInpNyu", QStringLiteral("入院入力"));
    actInpTai = action("actInpTai", QStringLiteral("退院入力"));
    actInpTen = action("actInpTen", QStringLiteral("転入入力"));
    actBackNyu = action("actBackNyu", QStringLiteral("入院取消"));
    actBackTai = action("actBackTai", QStringLiteral("退院取消"));
    actBackTen = action("actBackTen", QStringLiteral("転入取消"));
    actShosai = action("actShosai", QStringLiteral("入院情報"));

    pmMei = new QMenu(this);
    pmMei->setObjectName(QStringLiteral("pmMei"));
    // Only the six input and cancel actions go in the context menu; the stay details action has
    // just its bottom button.
    for (QAction *a : {actInpNyu, actInpTai, actInpTen, actBackNyu, actBackTai, actBackTen})
        pmMei->addAction(a);
    evalform::fontSizeActions(pmMei, "pmFontBig", "pmFontReg", pmFontBig, pmFontReg,
                              [this](bool large) { SetFontSize(large); });

    QHBoxLayout *bl = obase::buildBottomPanel(this, rootLayout, pnlBottom);
    auto button = [this](const char *name, QAction *a) {
        auto *b = evalform::bottomButton(pnlBottom, name, a->text(), 90);
        bindButton(b, a);
        return b;
    };
    bbtnInpNyu = button("bbtnInpNyu", actInpNyu);
    bbtnInpTai = button("bbtnInpTai", actInpTai);
    bbtnInpTen = button("bbtnInpTen", actInpTen);
    bbtnBackNyu = button("bbtnBackNyu", actBackNyu);
    bbtnBackTai = button("bbtnBackTai", actBackTai);
    bbtnBackTen = button("bbtnBackTen", actBackTen);
    bbtnShosai = button("bbtnShosai", actShosai);
    // insertWidget from index 0 puts the seven action buttons, in order, ahead of whatever
    // buildBottomPanel already placed in the row; Close is then added at the right end.
    int at = 0;
    for (QPushButton *b : {bbtnInpNyu, bbtnInpTai, bbtnInpTen, bbtnBackNyu, bbtnBackTai, bbtnBackTen, bbtnShosai})
        bl->insertWidget(at++, b);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("処理を終了します。"), pnlBottom);
    bl->addWidget(bbtnClose, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(actInpNyu, &QAction::triggered, this, &TFrmNTMain::actInpNyuExecute);
    connect(actInpTai, &QAction::triggered, this, &TFrmNTMain::actInpTaiExecute);
    connect(actInpTen, &QAction::triggered, this, &TFrmNTMain::actInpTenExecute);
    connect(actBackNyu, &QAction::triggered, this, &TFrmNTMain::actBackNyuExecute);
    connect(actBackTai, &QAction::triggered, this, &TFrmNTMain::actBackTaiExecute);
    connect(actBackTen, &QAction::triggered, this, &TFrmNTMain::actBackTenExecute);
    connect(actShosai, &QAction::triggered, this, &TFrmNTMain::actShosaiExecute);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmNTMain::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmNTMain::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmNTMain::btnFAftClick);
    connect(bbtnRequery, &QPushButton::clicked, this, &TFrmNTMain::reloadFromTrigger);
    connect(sbSrc, &QToolButton::clicked, this, &TFrmNTMain::sbSrcClick);
    // Leaving the number edit reloads only after InitAdmissionList has hooked the filters, so
    // nothing is queried before the list is set up.
    connect(nedtID, &TNumberEdit::exited, this, [this] {
        if (m_hooked)
            reloadFromTrigger();
    });
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { dbgMeiDblClick(); });
    connect(dbgMei, &TDBGridEx::titleClicked, this, &TFrmNTMain::dbgMeiTitleClick);
    connect(dbgMei, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // Brings the actions up to date for the current row before the menu appears.
        UpdateActions();
        pmMei->popup(dbgMei->viewport()->mapToGlobal(p));
    });
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateActions(); });
    // With no dataset yet, this disables every row action.
    UpdateActions();
}

TFrmNTMain::~TFrmNTMain() = default;

// ------------------------------------------------------------------ start

void TFrmNTMain::showEvent(QShowEvent *e)
{
    // The base handler runs first. FormShow runs only on the first show, so showing the window
    // again keeps its filters and rows.
    TFrmOBaseDlg::showEvent(e);
    if (!m_initDone)
        FormShow();
}

void TFrmNTMain::FormShow()
{
    // Set before the try, so a failed initialisation is not repeated on the next show.
    m_initDone = true;
    try {
        InitAdmissionList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::InitAdmissionList()
{
    FOldField.clear();
    FSortAsc = true;
    dbgMei->clearSort();
    // The list day is the server's date, not the workstation's.
    setListDate(GetServerNow().date());
    nedtID->setValue(FintID);

    const TNTMainSettings s = ReadNTMainSettings();
    m_canAdmit = true;
    evalform::fillKaCombo(cmbKa);
    // Patient mode picks index 0 to lift this filter, so one entry or none means no department is
    // listed beyond it, and admission input stays off.
    if (cmbKa->count() <= 1) {
        Ui::warn(QStringLiteral("診療科が登録されていません。診療科の登録をお願いします。"), kCaption, this);
        m_canAdmit = false;
    }
    evalform::selectByCode(cmbKa, s.KA);
    evalform::fillByoCombo(cmbByo);
    if (cmbByo->count() <= 1) {
        Ui::warn(QStringLiteral("入院可能な病棟が登録されていません。病棟の登録をお願いします。"), kCaption, this);
        m_canAdmit = false;
    }
    evalform::selectByCode(cmbByo, s.BYO);
    // The room query runs only while admission is still allowed, which saves a query and a third
    // warning after a failed combo check.
    if (m_canAdmit && !HasVisibleRoom(*ADOQ)) {
        Ui::warn(QStringLiteral("入院可能な病室が登録されていません。病室の登録をお願いします。"), kCaption, this);
        m_canAdmit = false;
    }
    // The admission input action is set only here; UpdateActions never touches it, so it keeps
    // this state until the next initialisation.
    actInpNyu->setEnabled(m_canAdmit);

    // In patient mode every filter is lifted, so all of the patient's stays are listed. The saved
    // department and ward chosen above are overridden, and the saved checkbox states are not used.
    if (FintID != 0) {
        cmbKa->setCurrentIndex(0);
        cmbByo->setCurrentIndex(0);
        cbNOnly->setChecked(false);
        cbTTno->setChecked(false);
        cbJogai->setChecked(false);
    } else {
        cbNOnly->setChecked(s.nonly);
        cbTTno->setChecked(s.ttno);
        cbJogai->setChecked(s.jogai);
    }

    QList<TGridColumn> cols;
    for (const ColumnDef &c : columns()) {
        // Columns start with their regular widths; SetFontSize then applies the large ones through
        // ResizeColumns when needed.
        TGridColumn col(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.regular, c.align);
        col.display = c.display;
        cols << col;
    }
    dbgMei->setColumns(WithColumnForms(cols));
    SetFontSize(s.largeFont);
    RefreshAdmissionList();
    // The load may re-apply a title sort, so the sort state is cleared again and the list starts
    // unsorted.
    FOldField.clear();
    FSortAsc = true;
    dbgMei->clearSort();

    // Hooked after the first load, so setting the combos and checkboxes above triggers no reloads.
    // The flag keeps a later call from connecting the signals twice.
    if (!m_hooked) {
        m_hooked = true;
        connect(cmbKa, &QComboBox::currentIndexChanged, this, [this] { reloadFromTrigger(); });
        connect(cmbByo, &QComboBox::currentIndexChanged, this, [this] { reloadFromTrigger(); });
        // m_settingDate is raised while code sets the date, so only user edits reload from here.
        connect(dtpDte, &TplDateEdit::dateChanged, this, [this] {
            if (!m_settingDate)
                reloadFromTrigger();
        });
        // clicked, unlike toggled, is not emitted by setChecked, so the setup above does not
        // reload.
        connect(cbTTno, &QCheckBox::clicked, this, [this] { reloadFromTrigger(); });
        connect(cbJogai, &QCheckBox::clicked, this, [this] { reloadFromTrigger(); });
        connect(cbNOnly, &QCheckBox::clicked, this, &TFrmNTMain::cbNOnlyClick);
    }
    applyDateEnabling();
    // Selects the first stay so that the actions have a row.
    if (!list().isEmpty())
        dbgMei->setCurrentRecNo(0);
    ResizeColumns();
}

// -------------------------------------------------------------------- list

db::Dataset &TFrmNTMain::list()
{
    return dbgMei->dataset();
}

TAdmListFilter TFrmNTMain::currentFilter() const
{
    TAdmListFilter f;
    f.nOnly = cbNOnly->isChecked();
    f.date = dtpDte->date();
    f.ttno = cbTTno->isChecked();
    f.jogai = cbJogai->isChecked();
    f.KACD = evalform::comboCode(cmbKa);
    f.BYOCD = evalform::comboCode(cmbByo);
    f.ID = nedtID->value();
    return f;
}

void TFrmNTMain::RefreshAdmissionList()
{
    // The list reads inside whatever transaction the connection holds: it
    // begins none and so ends none.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The destructor restores the cursor even when the repair or the open throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Only for customer kind 1 are the admission chains repaired before each read.
    if (gintCustKbn == 1)
        RepairAdmissionChains();
    db::Dataset &d = OpenAdmissionList(*ADOQMei, currentFilter());
    // An empty list turns title sorting off; otherwise the last direction is kept.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::KeepDirection);
    dbgMei->setDataset(d);  // re-applies the title sort
    // The names and numbers listed may have widened their columns.
    ResizeColumns();
    // The query is closed only after the grid has taken the dataset.
    ADOQMei->close();
    if (list().isEmpty())
        lblKENSU->clear();
    else
        lblKENSU->setText(FormatCount(list().recordCount()));
    UpdateActions();
}

// Signal handlers come through here, so a failed reload shows a message instead of leaving an
// exception inside a Qt slot.
void TFrmNTMain::reloadFromTrigger()
{
    try {
        RefreshAdmissionList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::requeryLocate(int NTKNO)
{
    evalform::BusyScope busy(dbgMei);
    RefreshAdmissionList();
    if (list().isEmpty())
        return;
    // Linear scan for the stay. When the filters exclude it, the selection stays where the reload
    // left it.
    for (int r = 0; r < list().recordCount(); ++r)
        if (list().value(r, QStringLiteral("NTKNO")).toInt() == NTKNO) {
            dbgMei->setCurrentRecNo(r);
            break;
        }
    UpdateActions();
}

void TFrmNTMain::requeryKeepView()
{
    // Read before the reload, which replaces the rows.
    const int oldCur = dbgMei->currentRecNo();
    const int oldTop = dbgMei->topRecNo();
    evalform::BusyScope busy(dbgMei);
    RefreshAdmissionList();
    evalform::RestoreListView(dbgMei, oldTop, oldCur, [this](int row) { dbgMei->setCurrentRecNo(row); });
    UpdateActions();
}

bool TFrmNTMain::hasCurrentRow() const
{
    return dbgMei->currentRecNo() >= 0 && !dbgMei->gridModel()->dataset().isEmpty();
}

QVariant TFrmNTMain::currentValue(const QString &field) const
{
    const int r = dbgMei->currentRecNo();
    // With no current row the result is null, and its toInt() is 0.
    if (r < 0)
        return {};
    return dbgMei->gridModel()->dataset().value(r, field);
}

void TFrmNTMain::UpdateActions()
{
    const bool row = hasCurrentRow();
    // Without a row both codes are passed as 0.
    const TAdmActions a = AdmissionActions(row, row ? currentValue(QStringLiteral("TAIKBN")).toInt() : 0,
                                           row ? currentValue(QStringLiteral("NYUKBN")).toInt() : 0);
    actInpTai->setEnabled(a.inpTai);
    actInpTen->setEnabled(a.inpTen);
    actBackNyu->setEnabled(a.backNyu);
    actBackTai->setEnabled(a.backTai);
    actBackTen->setEnabled(a.backTen);
    actShosai->setEnabled(a.shosai);
}

QVariant TFrmNTMain::rowStyle(int row, int role) const
{
    const db::Dataset &d = dbgMei->gridModel()->dataset();
    if (role == Qt::BackgroundRole)
        return AdmissionRowColour(row >= 0 && row < d.recordCount() ? d.value(row, QStringLiteral("TAIKBN")).toInt() : 0);
    // The current row's text is blue; every other row is black.
    if (role == Qt::ForegroundRole)
        return QColor(dbgMei->currentRecNo() == row ? Qt::blue : Qt::black);
    if (role == Qt::FontRole)
        return dbgMei->font();
    return {};
}

// ------------------------------------------------------------------ sorting

void TFrmNTMain::dbgMeiTitleClick(int column, const QString &field)
{
    Q_UNUSED(column);
    // The sort state is recorded only when there are rows, matching the grid, which turns title
    // sorting off for an empty list.
    if (!list().isEmpty())
        evalform::MirrorTitleSort(field, FOldField, FSortAsc);
}

// ------------------------------------------------------------------- fonts

void TFrmNTMain::SetFontSize(bool large)
{
    m_largeFont = large;
    // Large font uses the pair 12 and 14, and regular uses 10 and 11.
    evalform::setGridFontSize(dbgMei, large ? 12 : 10, large ? 14 : 11);
    pmFontBig->setChecked(large);
    pmFontReg->setChecked(!large);
    ResizeColumns();
}

void TFrmNTMain::ResizeColumns()
{
    const QList<ColumnDef> &cols = columns();
    // Returns before the columns are set, as when the constructor's first resize arrives.
    if (dbgMei->gridModel()->columnCount() < cols.size())
        return;
    int sum = 0;
    // Every column but the last gets its width for the font size. The last column takes what
    // remains of the grid width less 22. For example, at regular size the first fourteen widths
    // sum to 1070, so a 1200-pixel grid gives the last column 108. A negative remainder becomes 5.
    for (int i = 0; i < cols.size() - 1; ++i) {
        const int w = m_largeFont ? cols[i].large : cols[i].regular;
        dbgMei->setColumnWidth(i, w);
        // A column may be wider than its design to show its longest form.
        sum += dbgMei->columnWidth(i);
    }
    const int rest = dbgMei->width() - 22 - sum;
    dbgMei->setColumnWidth(cols.size() - 1, rest < 0 ? 5 : rest);
}

void TFrmNTMain::resizeEvent(QResizeEvent *e)
{
    TFrmOBaseDlg::resizeEvent(e);
    ResizeColumns();
}

// ---------------------------------------------------------------- triggers

void TFrmNTMain::keyPressEvent(QKeyEvent *e)
{
    // F5 reloads the list and is not passed on to the base dialog.
    if (e->key() == Qt::Key_F5) {
        reloadFromTrigger();
        return;
    }
    TFrmOBaseDlg::keyPressEvent(e);
}

void TFrmNTMain::setListDate(const QDate &d)
{
    // Sets the date with m_settingDate raised, so the dateChanged hook does not reload a second
    // time.
    evalform::setDateQuietly(dtpDte, d, m_settingDate);
}

void TFrmNTMain::applyDateEnabling()
{
    // The day applies only to the list of patients in hospital on that day, so its controls follow
    // that checkbox.
    const bool on = cbNOnly->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(dtpDte), static_cast<QWidget *>(btnFBef),
                       static_cast<QWidget *>(btnFToday), static_cast<QWidget *>(btnFAft)})
        w->setEnabled(on);
}

void TFrmNTMain::cbNOnlyClick()
{
    applyDateEnabling();
    reloadFromTrigger();
}

void TFrmNTMain::btnFBefClick()
{
    stepDay(-1);
}

void TFrmNTMain::btnFTodayClick()
{
    stepDay(0);
}

void TFrmNTMain::btnFAftClick()
{
    stepDay(1);
}

void TFrmNTMain::stepDay(int days)
{
    // The day is off while the list is not of one day.
    if (!dtpDte->isEnabled())
        return;
    // Step 0 goes to the server's today; the reload is called back after the date is set.
    evalform::stepListDay(dtpDte, dtpDte->date(), days, m_settingDate, this, [this] { reloadFromTrigger(); });
}

void TFrmNTMain::sbSrcClick()
{
    // When the search is cancelled, the edit keeps its number, but the list is still reloaded.
    int id = 0;
    if (ChoosePatient(this, id))
        nedtID->setValue(id);
    reloadFromTrigger();
}

// ------------------------------------------------------------ row actions

void TFrmNTMain::actInpNyuExecute()
{
    // The handler is also reached by a direct call, so it checks the state UpdateActions or
    // initialisation set.
    if (!actInpNyu->isEnabled())
        return;
    auto f = std::make_unique<TFrmInpNyu>(this);
    // Number 0 and mode 0 start a new admission; after acceptance, FintKNO holds the saved stay's
    // number, which the list then selects.
    f->FintKNO = 0;
    f->FintUPD = 0;
    if (Ui::execModal(f.get()) != QDialog::Accepted)
        return;
    const int NTKNO = f->FintKNO;
    // The dialog is freed before the requery.
    f.reset();
    try {
        requeryLocate(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::actInpTaiExecute()
{
    if (!actInpTai->isEnabled() || !hasCurrentRow())
        return;
    auto f = std::make_unique<TFrmInpTai>(this);
    f->FintNTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    f->FintUPD = 0;
    if (Ui::execModal(f.get()) != QDialog::Accepted)
        return;
    const int NTKNO = f->FintNTKNO;
    f.reset();
    try {
        requeryLocate(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::actInpTenExecute()
{
    if (!actInpTen->isEnabled() || !hasCurrentRow())
        return;
    auto f = std::make_unique<TFrmInpTen>(this);
    f->FintMNTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    // The current stay is the transfer source. After acceptance, FintSNTKNO holds the new
    // destination stay, which is the one located.
    f->FintSNTKNO = 0;
    f->FintSRNO = 0;
    f->FintUPD = 0;
    if (Ui::execModal(f.get()) != QDialog::Accepted)
        return;
    const int NTKNO = f->FintSNTKNO;
    f.reset();
    try {
        requeryLocate(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::actShosaiExecute()
{
    if (!actShosai->isEnabled() || !hasCurrentRow())
        return;
    // Opens the stay details by NNTKNO, not by the row's own NTKNO.
    OpenDispInfo(this, currentValue(QStringLiteral("NNTKNO")).toInt());
}

void TFrmNTMain::actBackNyuExecute()
{
    if (!actBackNyu->isEnabled() || !hasCurrentRow())
        return;
    try {
        // After cancelling an admission the list is only refreshed; no stay is located.
        if (CancelAdmission(currentValue(QStringLiteral("NTKNO")).toInt()))
            RefreshAdmissionList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::actBackTaiExecute()
{
    if (!actBackTai->isEnabled() || !hasCurrentRow())
        return;
    const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    try {
        if (CancelDischarge(NTKNO))
            requeryLocate(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::actBackTenExecute()
{
    if (!actBackTen->isEnabled() || !hasCurrentRow())
        return;
    const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    try {
        // Passes the row's NNTKNO with its NTKNO; on success the row's NTKNO is looked up again.
        if (CancelTransferIn(currentValue(QStringLiteral("NNTKNO")).toInt(), NTKNO))
            requeryLocate(NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

bool TFrmNTMain::CancelAdmission(int NTKNO)
{
    // The row's admission time is converted to local time before it is passed on.
    return cancel::CancelAdmission(NTKNO, currentValue(QStringLiteral("NYUDTM")).toDateTime().toLocalTime());
}

bool TFrmNTMain::CancelDischarge(int NTKNO)
{
    return cancel::CancelDischarge(NTKNO);
}

bool TFrmNTMain::CancelTransferIn(int NNTKNO, int NTKNO)
{
    return cancel::CancelTransferIn(NNTKNO, NTKNO, currentValue(QStringLiteral("TAIKBN")).toInt());
}

int TFrmNTMain::FindTransferSource(int NNTKNO, const QString &TAIDTM)
{
    return ::FindTransferSource(*ADOQ, NNTKNO, TAIDTM);
}

int TFrmNTMain::FindWardPeriodRow(int kind, int NNTKNO, const QDateTime &before)
{
    return cancel::FindWardPeriodRow(kind, NNTKNO, before);
}

void TFrmNTMain::dbgMeiDblClick()
{
    if (!hasCurrentRow())
        return;
    const int NTKNO = currentValue(QStringLiteral("NTKNO")).toInt();
    const int TAIKBN = currentValue(QStringLiteral("TAIKBN")).toInt();
    const int NYUKBN = currentValue(QStringLiteral("NYUKBN")).toInt();
    try {
        std::unique_ptr<QDialog> dlg;
        // The dialog is chosen in priority order: a discharged row (TAIKBN 1) opens the discharge
        // input, then NYUKBN 1 opens the admission input and NYUKBN 2 the transfer input; any
        // other row opens nothing. For example, a row with TAIKBN 1 and NYUKBN 2 opens the
        // discharge input in edit mode.
        if (TAIKBN == 1) {
            auto f = std::make_unique<TFrmInpTai>(this);
            f->FintNTKNO = NTKNO;
            f->FintUPD = 1;
            dlg = std::move(f);
        } else if (NYUKBN == 1) {
            auto f = std::make_unique<TFrmInpNyu>(this);
            f->FintKNO = NTKNO;
            f->FintUPD = 1;
            dlg = std::move(f);
        } else if (NYUKBN == 2) {
            auto f = std::make_unique<TFrmInpTen>(this);
            f->FintSNTKNO = NTKNO;
            f->FintSRNO = currentValue(QStringLiteral("RNO")).toInt();
            f->FintUPD = 1;
            const QDateTime start = currentValue(QStringLiteral("NYUDTM")).toDateTime().toLocalTime();
            // The source is searched for at one second before this stay's start, given as text. A
            // result of 0 means no source was found, and the dialog is not opened.
            f->FintMNTKNO = FindTransferSource(currentValue(QStringLiteral("NNTKNO")).toInt(),
                                               start.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (f->FintMNTKNO == 0) {
                Ui::warn(QStringLiteral("転入元データ矛盾エラーが発生しました。"), kCaption, this);
                return;
            }
            dlg = std::move(f);
        } else {
            return;
        }
        if (Ui::execModal(dlg.get()) != QDialog::Accepted)
            return;
        dlg.reset();
        // Keeps the top line and the selection instead of locating a stay.
        requeryKeepView();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

// ------------------------------------------------------------------ closing

void TFrmNTMain::FormClose()
{
    TNTMainSettings s;
    s.KA = evalform::comboCode(cmbKa);
    s.BYO = evalform::comboCode(cmbByo);
    s.nonly = cbNOnly->isChecked();
    s.ttno = cbTTno->isChecked();
    s.jogai = cbJogai->isChecked();
    s.largeFont = m_largeFont;
    try {
        // The second argument is true only when the list was opened without a patient.
        WriteNTMainSettings(s, FintID == 0);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmNTMain::closeEvent(QCloseEvent *e)
{
    // Settings are written before the base close handling, while the widgets still exist.
    FormClose();
    TFrmOBaseDlg::closeEvent(e);
}

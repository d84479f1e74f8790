/*
 * Builds the nursing-summary selection list: a filter area for patient, ward at admission,
 * admission period with day-step buttons and summary state, above a grid, with detail, entry and
 * print buttons in the bottom strip. Every filter change goes through reloadFromTrigger, which
 * reads the list again through the summlist store and reports any failure. Each reading ends in
 * ADOQMeiAfterScroll, which sets the buttons by the current line. m_initDone holds off reloads
 * until the first showing has set up the combo, columns and dates. m_settingDate keeps date
 * changes made in code from reloading on their own.
 */
#include "FrmSelSumm2U.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "EvalFormKit.h"
#include "FrmDispInfoU.h"
#include "FrmReportDlgU.h"
#include "FrmSrcKanjaU.h"
#include "IniFile.h"
#include "ListColumnsU.h"
#include "SummListKitU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FillScreen.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("看護要約選択一覧画面");
// Before a date was ever chosen the picker holds the zero date.
const QDate kZeroDate(1899, 12, 30);

// 前日 / 本日 / 翌日 of one picker; `prefix` "btnF" or "btnT".
evalform::TDayButtons dateButtons(QWidget *parent, const QString &prefix)
{
    // Each picker gets its own set of three buttons from the kit; only object names and tool tips
    // are set here.
    const evalform::TDayButtons b = evalform::dayButtons(parent);
    b.bef->setObjectName(prefix + QStringLiteral("Bef"));
    b.today->setObjectName(prefix + QStringLiteral("Today"));
    b.aft->setObjectName(prefix + QStringLiteral("Aft"));
    b.bef->setToolTip(QStringLiteral("日付を前日に設定します。"));
    b.today->setToolTip(QStringLiteral("日付を本日に設定します。"));
    b.aft->setToolTip(QStringLiteral("日付を翌日に設定します。"));
    return b;
}

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

TFrmSelSumm2::TFrmSelSumm2(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmSelSumm2"));
    setWindowTitle(kCaption);
    setTitle(kCaption);
    setMinimumSize(880, 480);
    resize(1200, 700);
    widgets::fillScreen(this);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 4);
    client->setSpacing(4);
    auto *filters = new QGridLayout;
    filters->setHorizontalSpacing(6);
    const auto caption = [this](const QString &t) { return new QLabel(t, pnlClient); };

    // PatientRow puts the ID field and the search button into nedtID and sbSrc and returns their
    // row, and the ward combo is appended to that row.
    QHBoxLayout *idBox = summlist::PatientRow(pnlClient, nedtID, sbSrc);
    cmbByo = new QComboBox(pnlClient);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbByo->setMinimumWidth(150);
    cmbByo->setToolTip(QStringLiteral("病棟を選択してください。"));
    filters->addWidget(caption(QStringLiteral("患者番号")), 0, 0);
    idBox->addSpacing(20);
    idBox->addWidget(caption(QStringLiteral("入院時病棟")));
    idBox->addWidget(cmbByo);
    idBox->addStretch(1);
    filters->addLayout(idBox, 0, 1);

    dtpFDte = evalform::conditionDate(pnlClient, "dtpFDte");
    dtpTDte = evalform::conditionDate(pnlClient, "dtpTDte");
    const evalform::TDayButtons f = dateButtons(pnlClient, QStringLiteral("btnF"));
    const evalform::TDayButtons t = dateButtons(pnlClient, QStringLiteral("btnT"));
    btnFBef = f.bef;
    btnFToday = f.today;
    btnFAft = f.aft;
    btnTBef = t.bef;
    btnTToday = t.today;
    btnTAft = t.aft;
    bbtnRequery = new QPushButton(QStringLiteral("最新の情報に更新"), pnlClient);
    bbtnRequery->setObjectName(QStringLiteral("bbtnRequery"));
    // With autoDefault off, pressing Enter in a filter field does not press the refresh button.
    bbtnRequery->setAutoDefault(false);
    filters->addWidget(caption(QStringLiteral("入院日付")), 1, 0);
    auto *dateBox = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{dtpFDte, btnFBef, btnFToday, btnFAft})
        dateBox->addWidget(w);
    dateBox->addWidget(caption(QStringLiteral("～")));
    for (QWidget *w : std::initializer_list<QWidget *>{dtpTDte, btnTBef, btnTToday, btnTAft})
        dateBox->addWidget(w);
    dateBox->addSpacing(12);
    dateBox->addWidget(bbtnRequery);
    dateBox->addStretch(1);
    filters->addLayout(dateBox, 1, 1);

    rdgSel = new TRadioGroup(QString(), {QStringLiteral("全て"), QStringLiteral("未作成"), QStringLiteral("作成中"),
                                         QStringLiteral("作成済")},
                             4, pnlClient);
    rdgSel->setObjectName(QStringLiteral("rdgSel"));
    // The group starts at 全て, index 0, which currentFilter passes on as state 0.
    rdgSel->setItemIndex(0);
    rdgSel->setFixedWidth(360);
    filters->addWidget(rdgSel, 2, 1, Qt::AlignLeft);
    filters->setColumnStretch(1, 1);
    client->addLayout(filters);

    dbgMei = summlist::StateGrid(pnlClient, QStringLiteral("評価対象患者一覧です。"));
    // The form watches the grid's resizes so the column widths follow the grid; see eventFilter.
    dbgMei->installEventFilter(this);
    client->addWidget(dbgMei, 1);

    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnShosai = obase::bottomButton(QStringLiteral("入院情報"), "bbtnShosai", QString(), pnlBottom);
    bbtnSelInp = obase::bottomButton(QStringLiteral("　入　力"), "bbtnSelInp", QString(), pnlBottom);
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QStringLiteral("対象の患者情報の印刷を行います。"),
                                    pnlBottom);
    int at = 1;  // after the strip's stretch, before 閉じる
    // Inserting at increasing positions keeps the three buttons in this order, to the left of 閉じる.
    for (QPushButton *b : {bbtnShosai, bbtnSelInp, bbtnPrint})
        bl->insertWidget(at++, b, 0, Qt::AlignRight | Qt::AlignTop);
    // All three start disabled; ADOQMeiAfterScroll enables them once a reading has a line.
    bbtnShosai->setEnabled(false);
    bbtnSelInp->setEnabled(false);
    bbtnPrint->setEnabled(false);

    connect(bbtnRequery, &QPushButton::clicked, this, &TFrmSelSumm2::bbtnRequeryClick);
    connect(rdgSel, &TRadioGroup::changed, this, &TFrmSelSumm2::rdgSelClick);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmSelSumm2::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmSelSumm2::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmSelSumm2::btnFAftClick);
    connect(btnTBef, &QPushButton::clicked, this, &TFrmSelSumm2::btnTBefClick);
    connect(btnTToday, &QPushButton::clicked, this, &TFrmSelSumm2::btnTTodayClick);
    connect(btnTAft, &QPushButton::clicked, this, &TFrmSelSumm2::btnTAftClick);
    // Typing or picking a date reloads the list, but only after the first showing, and never while
    // setDate is changing the picker in code.
    for (TplDateEdit *d : {dtpFDte, dtpTDte})
        connect(d, &TplDateEdit::dateChanged, this, [this] {
            if (!m_settingDate && m_initDone)
                reloadFromTrigger();
        });
    connect(bbtnShosai, &QPushButton::clicked, this, &TFrmSelSumm2::actShosaiExecute);
    connect(bbtnSelInp, &QPushButton::clicked, this, &TFrmSelSumm2::actSelInpExecute);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmSelSumm2::bbtnPrintClick);
    summlist::ConnectList(this, nedtID, sbSrc, dbgMei, m_initDone,
                          {[this] { nedtIDExit(); }, [this] { sbSrcClick(); }, [this] { actSelInpExecute(); },
                           [this] { ADOQMeiAfterScroll(); }});
}

void TFrmSelSumm2::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // FormShow runs only on the first showing, so later showings keep the filters and the list as
    // they were.
    if (!m_initDone)
        FormShow();
}

void TFrmSelSumm2::FormShow()
{
    // The flag is set before setup, so a failure partway still counts the screen as set up.
    // Inside, the setDate calls do not reload, because m_settingDate is raised around each one.
    m_initDone = true;
    try {
        InitSummaryList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelSumm2::InitSummaryList()
{
    // Any title sort from before is cleared before the first reading.
    dbgMei->clearSort();
    const QDate today = GetServerNow().date();
    // The start is set far back and the end to the server's today, both through setDate, so
    // neither change reloads.
    setDate(dtpFDte, QDate(1980, 1, 1));
    setDate(dtpTDte, today);

    try {
        evalform::fillCodeCombo(cmbByo,
                                QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\""
                                               " WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""),
                                QStringLiteral("BYOCD"), QStringLiteral("BYONM"));
        // Without a settings file no ward is chosen, which filters nothing.
        int byo = 0;
        // A ward code saved under MAINSELECT/BYO is selected by its code.
        if (ReadIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("BYO"), byo))
            evalform::selectByCode(cmbByo, byo);
        else
            cmbByo->setCurrentIndex(-1);
        // The change handler is connected only once, and after the combo is filled and set.
        // Filling and the initial choice therefore do not trigger a reload, and a second setup
        // does not connect the handler twice.
        if (!m_hooked) {
            m_hooked = true;
            connect(cmbByo, &QComboBox::currentIndexChanged, this, &TFrmSelSumm2::cmbByoChange);
        }
    } catch (const std::exception &) {
        // A failure here ends the setup, so the columns and the first reading are skipped.
        Ui::plain(QStringLiteral("Step-3 Error"), this);
        return;
    }

    try {
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        // These are ten columns in the order pnlMainResize sizes them by index, so adding or
        // moving a column means changing its width table too.
        dbgMei->setColumns(WithColumnForms({{QStringLiteral("NTKNO"), QStringLiteral("№"), 60, kRight},
                            {QStringLiteral("BYONM"), QStringLiteral("入院時病棟"), 80, left},
                            {QStringLiteral("ID"), QStringLiteral("患者ID"), 80, kRight},
                            {QStringLiteral("NAME"), QStringLiteral("氏名"), 120, left},
                            {QStringLiteral("KANA"), QStringLiteral("かな"), 80, left},
                            {QStringLiteral("NDTE"), QStringLiteral("入院日"), 100, left},
                            {QStringLiteral("TDTE"), QStringLiteral("退院日"), 100, left},
                            {QStringLiteral("SDTE"), QStringLiteral("作成日"), 100, left},
                            {QStringLiteral("SHONM"), QStringLiteral("作成者"), 120, left},
                            {QStringLiteral("JOTAI"), QStringLiteral("状態"), 60, left}}));
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-4 Error"), this);
        return;
    }

    try {
        LoadSummaryList();
        // The widths are applied right after the first reading, since no resize may follow it.
        pnlMainResize();
    } catch (const std::exception &) {
        Ui::plain(QStringLiteral("Step-5 Error"), this);
    }
}

summlist::TSummListFilter TFrmSelSumm2::currentFilter() const
{
    summlist::TSummListFilter f;
    f.from = dtpFDte->date();
    f.to = dtpTDte->date();
    // Index 0 and no selection (-1) both give BYOCD 0; only an item after the first sends its
    // stored code.
    f.BYOCD = cmbByo->currentIndex() > 0 ? cmbByo->currentData().toInt() : 0;
    // A -1 from the radio group is clamped to 0, which is 全て.
    f.state = std::max(0, rdgSel->itemIndex());
    f.ID = nedtID->value();
    return f;
}

void TFrmSelSumm2::LoadSummaryList()
{
    evalform::WaitCursor wait;
    db::Query q(dmMAIN->ADOCPOST);
    db::Dataset &d = summlist::OpenSummaryList(q, currentFilter());
    // A title sort chosen before is kept over the new reading.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::KeepDirection);
    dbgMei->setDataset(d);
    // This is called directly so the buttons match the new reading even when it has no line.
    ADOQMeiAfterScroll();
}

void TFrmSelSumm2::reloadFromTrigger()
{
    // Every reload trigger shows the shared failure message instead of letting the exception leave
    // the handler.
    try {
        LoadSummaryList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelSumm2::ADOQMeiAfterScroll()
{
    const bool line = summlist::HasLine(dbgMei);
    bbtnShosai->setEnabled(line);
    // Entry also needs summlist::CanEnter, while print is decided by CanPrint on the grid rather
    // than by having a line.
    bbtnSelInp->setEnabled(line && summlist::CanEnter());
    bbtnPrint->setEnabled(summlist::CanPrint(dbgMei));
    dbgMei->viewport()->update();
}

void TFrmSelSumm2::setDate(TplDateEdit *picker, const QDate &d)
{
    // The flag brackets the change so the dateChanged handler skips it; callers reload themselves
    // when they need to.
    m_settingDate = true;
    picker->setDate(d);
    m_settingDate = false;
}

void TFrmSelSumm2::stepDate(TplDateEdit *picker, int days)
{
    // A picker still at the zero date has no date to step from, so nothing changes and nothing
    // reloads.
    if (picker->date() == kZeroDate)
        return;
    // Stepping by -1 from the first of a month moves to the last day of the month before; one
    // reload then follows.
    setDate(picker, picker->date().addDays(days));
    reloadFromTrigger();
}

void TFrmSelSumm2::setToday(TplDateEdit *picker)
{
    try {
        // If the server time cannot be read, the picker stays as it was and no reload happens.
        setDate(picker, GetServerNow().date());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    reloadFromTrigger();
}

void TFrmSelSumm2::sbSrcClick()
{
    int id = 0;
    if (ChoosePatient(this, id))
        nedtID->setValue(id);
    // The list is read again even when the search is cancelled, with the ID field unchanged.
    reloadFromTrigger();
}

void TFrmSelSumm2::actSelInpExecute()
{
    // LoadSummaryList is passed as the way to read the list again, without the failure message
    // that reloadFromTrigger puts around it.
    summlist::EnterSummary(this, dbgMei, nedtID, [this] { LoadSummaryList(); });
}

void TFrmSelSumm2::actShosaiExecute()
{
    if (!summlist::HasLine(dbgMei))
        return;
    try {
        // The stay number NTKNO of the current line chooses the stay to show.
        OpenDispInfo(this, summlist::LineValue(dbgMei, QStringLiteral("NTKNO")).toInt());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelSumm2::bbtnPrintClick()
{
    summlist::PrintSummary(this, dbgMei);
}

void TFrmSelSumm2::pnlMainResize()
{
    // Before the columns are set, or after setup stopped at step 4, there are fewer than ten
    // columns, and the widths are left alone.
    if (dbgMei->gridModel()->columnCount() < 10)
        return;
    // The six fixed columns keep their widths, and the width beyond 522 is split 20, 30, 20 and 30
    // per cent among ID, name, kana and author. A grid 1022 pixels wide gives a rest of 500, so
    // those columns get 100, 150, 100 and 150. Below 522, all four get 0.
    const int rest = std::max(0, dbgMei->width() - 522);
    const int widths[] = {60, 80, rest * 20 / 100, rest * 30 / 100, rest * 20 / 100, 100, 100, 100, rest * 30 / 100, 60};
    for (int i = 0; i < 10; ++i)
        dbgMei->setColumnWidth(i, widths[i]);
}

bool TFrmSelSumm2::eventFilter(QObject *o, QEvent *e)
{
    // Resizes of the grid itself drive the widths, so any change to the grid's size is followed.
    if (o == dbgMei && e->type() == QEvent::Resize)
        pnlMainResize();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmSelSumm2::keyPressEvent(QKeyEvent *e)
{
    // F5 reads the list again, like the refresh button, and is not passed on to the base handler.
    if (e->key() == Qt::Key_F5) {
        reloadFromTrigger();
        return;
    }
    TFrmOBase::keyPressEvent(e);
}

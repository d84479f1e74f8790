/*
 * Implements the shared report dialog and its radio-group widget. The constructor lays out a cream
 * condition panel, with an explanation label over a grid, and a button panel below it. Each build
 * helper adds one row at m_row and advances it, so the order of calls in a subclass constructor is
 * the order on screen; buildButtons fills the lower panel. The condition getters read whatever
 * widgets the subclass built, and fall back to 0, empty text or the single date when a control is
 * absent. RunOutput chains a load and an output, each under the hourglass.
 */
#include "FrmReportDlgU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ui/Ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

// ------------------------------------------------------------ TRadioGroup

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QWidget(parent)
{
    // Zero margins let the group box fill the whole widget.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(caption, this);
    outer->addWidget(m_box);
    auto *grid = new QGridLayout(m_box);
    m_group = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], m_box);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        // The button id equals the item index, so itemIndex, setItemIndex, itemText and click all
        // address items by position.
        m_group->addButton(b, i);
        // Items fill each row left to right: with 5 items in 2 columns, item 4 sits at row 2,
        // column 0.
        grid->addWidget(b, i / columns, i % columns);
    }
    // idClicked fires on a user click or on click(), not on setItemIndex, so changed reports only
    // clicks.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::changed);
}

// checkedId gives -1 while no item is checked, which is why callers clamp the result with qMax.
int TRadioGroup::itemIndex() const { return m_group->checkedId(); }

void TRadioGroup::setItemIndex(int i)
{
    // An index with no button is ignored.
    if (QAbstractButton *b = m_group->button(i))
        b->setChecked(true);
}

int TRadioGroup::count() const { return m_group->buttons().size(); }

QString TRadioGroup::itemText(int i) const
{
    QAbstractButton *b = m_group->button(i);
    return b ? b->text() : QString();
}

void TRadioGroup::click(int i)
{
    if (QAbstractButton *b = m_group->button(i))
        b->click();
}

// Item k is rpt::KindName(k), so the list index equals the kind number.
QStringList ReportKindItems(int count)
{
    QStringList items;
    for (int k = 0; k < count; ++k)
        items << rpt::KindName(k);
    return items;
}

// ------------------------------------------------------------ TFrmReportDlg

TFrmReportDlg::TFrmReportDlg(QWidget *owner, const QString &title, const QString &explanation)
    : TFrmOBaseDlg(owner), FstrTitle(title)
{
    setWindowTitle(title);
    setTitle(title);
    // All four queries share the main data module's ADOCPOST connection.
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQFld = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQByo = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQGai = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    // This is only the default preview title; each report overwrites it before printing.
    plPrev1.Title = QStringLiteral("印刷プレビュー");
    plPrev1.plSetPrinter = &plSetPrinter1;

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(6, 6, 6, 6);
    Panel2 = new QWidget(pnlClient);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    evalform::setBackground(Panel2, QColor(0xFF, 0xFB, 0xF0));  // cream
    client->addWidget(Panel2);
    auto *p2 = new QVBoxLayout(Panel2);
    Label2 = new QLabel(explanation, Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    p2->addWidget(Label2);
    m_grid = new QGridLayout;
    // Column 2 takes the spare width, so rows spanning three columns stretch while the labels and
    // lists keep their size.
    m_grid->setColumnStretch(2, 1);
    p2->addLayout(m_grid);
    // The stretch keeps the condition rows at the top of the panel.
    p2->addStretch(1);

    Panel3 = new QWidget(pnlClient);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    client->addWidget(Panel3);
}

TFrmReportDlg::~TFrmReportDlg() = default;

void TFrmReportDlg::buildWardDept(bool withDept)
{
    cmbByo = new QComboBox(Panel2);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbByo->setMaxVisibleItems(20);
    cmbByo->setToolTip(QStringLiteral("病棟を選択してください。"));
    cmbByo->setMinimumWidth(200);
    m_grid->addWidget(new QLabel(QStringLiteral("病　棟"), Panel2), m_row, 0);
    m_grid->addWidget(cmbByo, m_row++, 1);
    // Without a department only one row is added and cmbKa stays null, which DeptCode, DeptText
    // and FillDeptCombo all check.
    if (!withDept)
        return;
    cmbKa = new QComboBox(Panel2);
    cmbKa->setObjectName(QStringLiteral("cmbKa"));
    cmbKa->setMaxVisibleItems(20);
    cmbKa->setToolTip(QStringLiteral("診療科を選択してください。"));
    cmbKa->setMinimumWidth(200);
    m_grid->addWidget(new QLabel(QStringLiteral("診療科"), Panel2), m_row, 0);
    m_grid->addWidget(cmbKa, m_row++, 1);
}

namespace {
TplDateEdit *makeDate(QWidget *parent, const char *name)
{
    return evalform::conditionDate(parent, name);
}

QPushButton *dayButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Keeps the button from becoming the dialog's default button when it gets focus.
    b->setAutoDefault(false);
    return b;
}

void addDayButtons(QHBoxLayout *box, QWidget *parent, const char *bef, const char *today, const char *aft,
                   QPushButton *&b1, QPushButton *&b2, QPushButton *&b3)
{
    b1 = dayButton(parent, bef, QStringLiteral("前日"), QStringLiteral("日付を前日に設定します。"));
    b2 = dayButton(parent, today, QStringLiteral("本日"), QStringLiteral("日付を本日に設定します。"));
    b3 = dayButton(parent, aft, QStringLiteral("翌日"), QStringLiteral("日付を翌日に設定します。"));
    box->addWidget(b1);
    box->addWidget(b2);
    box->addWidget(b3);
}
}  // namespace

void TFrmReportDlg::buildPeriod(const QString &label)
{
    dtpFDte = makeDate(Panel2, "dtpFDte");
    dtpTDte = makeDate(Panel2, "dtpTDte");
    auto *box = new QHBoxLayout;
    auto *fromBox = new QVBoxLayout;
    auto *fromBtns = new QHBoxLayout;
    // The start buttons take the btnF names; buildDate reuses the same names and slots for its
    // single date.
    addDayButtons(fromBtns, Panel2, "btnFBef", "btnFToday", "btnFAft", btnFBef, btnFToday, btnFAft);
    fromBox->addLayout(fromBtns);
    fromBox->addWidget(dtpFDte);
    auto *toBox = new QVBoxLayout;
    auto *toBtns = new QHBoxLayout;
    addDayButtons(toBtns, Panel2, "bbtnTBef", "bbtnTToday", "bbtnTAft", bbtnTBef, bbtnTToday, bbtnTAft);
    toBox->addLayout(toBtns);
    toBox->addWidget(dtpTDte);
    box->addLayout(fromBox);
    // The tilde is aligned to the bottom so it lines up with the date edits below the button rows.
    box->addWidget(new QLabel(QStringLiteral("～"), Panel2), 0, Qt::AlignBottom);
    box->addLayout(toBox);
    box->addStretch(1);
    // The label is bottom-aligned with the dates, and the period layout spans columns 1 and 2.
    m_grid->addWidget(new QLabel(label, Panel2), m_row, 0, Qt::AlignBottom);
    m_grid->addLayout(box, m_row++, 1, 1, 2);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmReportDlg::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmReportDlg::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmReportDlg::btnFAftClick);
    connect(bbtnTBef, &QPushButton::clicked, this, &TFrmReportDlg::bbtnTBefClick);
    connect(bbtnTToday, &QPushButton::clicked, this, &TFrmReportDlg::bbtnTTodayClick);
    connect(bbtnTAft, &QPushButton::clicked, this, &TFrmReportDlg::bbtnTAftClick);
}

void TFrmReportDlg::buildDate(const QString &label)
{
    dtpDte = makeDate(Panel2, "dtpDte");
    auto *box = new QHBoxLayout;
    box->addWidget(dtpDte);
    addDayButtons(box, Panel2, "btnFBef", "btnFToday", "btnFAft", btnFBef, btnFToday, btnFAft);
    box->addStretch(1);
    m_grid->addWidget(new QLabel(label, Panel2), m_row, 0);
    m_grid->addLayout(box, m_row++, 1, 1, 2);
    // The F handlers pick dtpDte whenever dtpFDte is null, so the same slots serve the single
    // date.
    connect(btnFBef, &QPushButton::clicked, this, &TFrmReportDlg::btnFBefClick);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmReportDlg::btnFTodayClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmReportDlg::btnFAftClick);
}

TRadioGroup *TFrmReportDlg::buildKind(const QString &name, const QString &caption, const QStringList &items,
                                      int columns)
{
    auto *g = new TRadioGroup(caption, items, columns, Panel2);
    g->setObjectName(name);
    // Starts on item 0 so itemIndex is not -1 unless the group has no items at all.
    g->setItemIndex(0);
    m_grid->addWidget(g, m_row++, 0, 1, 3);
    // Only a group named rgpBKSYU becomes the kind that Kind() reads. Any other group, such as a
    // sort order, is kept only by the caller.
    if (name == QLatin1String("rgpBKSYU"))
        rgpBKSYU = g;
    return g;
}

QCheckBox *TFrmReportDlg::buildCheck(const char *name, const QString &caption, bool checked)
{
    auto *c = new QCheckBox(caption, Panel2);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    // Checks span all three columns so that long captions are not cut off at the list column.
    m_grid->addWidget(c, m_row++, 0, 1, 3);
    return c;
}

void TFrmReportDlg::buildButtons()
{
    auto *box = new QHBoxLayout(Panel3);
    box->addStretch(1);
    bbtnCSV = evalform::bottomButton(Panel3, "bbtnCSV", QStringLiteral(" CSV出力"), 105);
    bbtnCSV->setToolTip(QStringLiteral("対象の患者情報のCSV出力を行います。"));
    bbtnPrint = evalform::bottomButton(Panel3, "bbtnPrint", QStringLiteral("　印　刷"), 105);
    bbtnPrint->setToolTip(QStringLiteral("対象の患者情報の印刷を行います。"));
    bbtnClose = evalform::bottomButton(Panel3, "bbtnClose", QStringLiteral(" 閉じる"), 105);
    box->addWidget(bbtnCSV);
    box->addWidget(bbtnPrint);
    box->addWidget(bbtnClose);
    connect(bbtnCSV, &QPushButton::clicked, this, [this] { bbtnCSVClick(); });
    connect(bbtnPrint, &QPushButton::clicked, this, [this] { bbtnPrintClick(); });
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmReportDlg::bbtnCloseClick);
}

void TFrmReportDlg::showEvent(QShowEvent *e)
{
    // Only shows triggered by the program run FormShow, so a show coming from the window system,
    // such as restoring a minimised window, does not reset the conditions.
    if (!e->spontaneous())
        FormShow();
    TFrmOBaseDlg::showEvent(e);
}

void TFrmReportDlg::RunReport(const QString &caption, const std::function<bool()> &prepare,
                              const std::function<void()> &output)
{
    if (prepare())
        rpt::RunWithHourglass(this, caption, output);
}

bool TFrmReportDlg::RequireRows(qsizetype count, const QString &caption)
{
    // Any count above 0 passes; a count of 0 or less shows the information and returns false.
    if (count > 0)
        return true;
    Ui::info(QStringLiteral("抽出対象データはありません。"), caption, this);
    return false;
}

// ------------------------------------------------------------ conditions

int TFrmReportDlg::DeptCode() const { return cmbKa && cmbKa->currentIndex() > 0 ? cmbKa->currentData().toInt() : 0; }
// Index 0 is the "全て" item, whose code 0 means no filter. A list that was never built also gives
// 0.
int TFrmReportDlg::WardCode() const
{
    return cmbByo && cmbByo->currentIndex() > 0 ? cmbByo->currentData().toInt() : 0;
}
// Returns the text of the current item, "全て" included, or empty text when the list was not built.
QString TFrmReportDlg::DeptText() const { return cmbKa ? cmbKa->currentText() : QString(); }
QString TFrmReportDlg::WardText() const { return cmbByo ? cmbByo->currentText() : QString(); }
// A -1 from an unchecked group and a missing group both map to kind 0.
int TFrmReportDlg::Kind() const { return rgpBKSYU ? qMax(0, rgpBKSYU->itemIndex()) : 0; }

QDate TFrmReportDlg::FromDate() const
{
    if (dtpFDte) {
        // commitText runs first so that a date typed but not yet confirmed is the one read.
        dtpFDte->commitText();
        return dtpFDte->date();
    }
    // On a one-date screen the single date serves as both ends, so one of the two date edits must
    // have been built.
    dtpDte->commitText();
    return dtpDte->date();
}

QDate TFrmReportDlg::ToDate() const
{
    if (dtpTDte) {
        dtpTDte->commitText();
        return dtpTDte->date();
    }
    dtpDte->commitText();
    return dtpDte->date();
}

void TFrmReportDlg::SetUpPrinter(TPrinterOrientation o)
{
    // The system default printer is chosen again on each call, dropping any earlier choice.
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo(false);
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(o);
    plSetPrinter1.CallSetting();
}

namespace {
void fillCombo(QComboBox *cmb, db::Query &q, const QString &sql, const QString &nameField,
               const QString &codeField)
{
    cmb->clear();
    // Item 0 is "全て" with data 0, matching the 0 that DeptCode and WardCode return for it.
    cmb->addItem(QStringLiteral("全て"), 0);
    // The query is cleared first because the same ADOQ serves the other loads too.
    q.clear();
    q.add(sql);
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        cmb->addItem(d.asStr(nameField), d.asInt(codeField));
    cmb->setCurrentIndex(0);
}
}  // namespace

void TFrmReportDlg::FillDeptCombo()
{
    // Does nothing when the dialog has no department list.
    if (cmbKa)
        fillCombo(cmbKa, *ADOQ,
                  QStringLiteral("SELECT * FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""),
                  QStringLiteral("KANM"), QStringLiteral("KACD"));
}

void TFrmReportDlg::FillWardCombo()
{
    if (cmbByo)
        fillCombo(cmbByo, *ADOQ,
                  QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""),
                  QStringLiteral("BYONM"), QStringLiteral("BYOCD"));
}

QDate TFrmReportDlg::ServerToday() { return GetServerNow().date(); }

void TFrmReportDlg::SetPreviousMonth()
{
    const QDate today = ServerToday();
    // The first of this month minus one day is the last day of last month. A day in March gives 1
    // February to the end of February, and a day in January gives December of the previous year.
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    dtpFDte->setDate(QDate(end.year(), end.month(), 1));
    dtpTDte->setDate(end);
    dtpFDte->setFocus();
}

void TFrmReportDlg::SetToday()
{
    dtpDte->setDate(ServerToday());
    dtpDte->setFocus();
}

void TFrmReportDlg::RunOutput(const std::function<bool()> &load, const std::function<void()> &output)
{
    bool loaded = false;
    // load runs inside a lambda so its result can be kept. output runs only when the hourglass run
    // succeeded and load returned true.
    if (!rpt::RunWithHourglass(this, FstrTitle, [&] { loaded = load(); }) || !loaded)
        return;
    rpt::RunWithHourglass(this, FstrTitle, output);
}

// ------------------------------------------------------------ date buttons

namespace {
void shift(TplDateEdit *d, int days)
{
    d->commitText();
    // An empty date is left as it is rather than shifted.
    if (!d->date().isNull())
        d->setDate(d->date().addDays(days));
}
}  // namespace

void TFrmReportDlg::btnFBefClick() { shift(dtpFDte ? dtpFDte : dtpDte, -1); }
void TFrmReportDlg::btnFTodayClick() { (dtpFDte ? dtpFDte : dtpDte)->setDate(ServerToday()); }
void TFrmReportDlg::btnFAftClick() { shift(dtpFDte ? dtpFDte : dtpDte, 1); }
// These three handlers exist only after buildPeriod, which also creates dtpTDte.
void TFrmReportDlg::bbtnTBefClick() { shift(dtpTDte, -1); }
void TFrmReportDlg::bbtnTTodayClick() { dtpTDte->setDate(ServerToday()); }
void TFrmReportDlg::bbtnTAftClick() { shift(dtpTDte, 1); }

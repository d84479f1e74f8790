/*
 * Shows one stay (FintNTKNO) on one day (FdtmNDTE): header labels, that day's evaluations, and
 * actions for new input, correction, leave set/cancel, sheet print and moving a day. The opener
 * sets the fields before showing. On first show, FormShow calls InitDayList, which reads the
 * stay's first and last days, the header and the grid. If the stay is gone, the dialog rejects
 * itself once the show completes. ADOQ serves the span and header and ADOQMei the grid, each
 * closed after reading. After an input or leave change, WriteBackMonthCell refreshes the monthly
 * grid's cell when FblnTMP is set.
 */
#include "FrmSelInpU.h"

#include "CommonU.h"
#include "DayCodeU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "FrmInpHyoukaU.h"
#include "ListColumnsU.h"
#include "OutingU.h"
#include "SheetPrintU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/plDateEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("入力評価選択");

using evalform::valueLabel;

// This wraps evalform::bottomButton with a default width of 110 for the footer and day buttons.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int width = 110)
{
    return evalform::bottomButton(parent, name, caption, width);
}

struct ColumnDef {
    const char *title;
    const char *field;
    Qt::Alignment align;
    // The shares add up to 100, so the columns fill the grid width less 24 apart from integer
    // rounding.
    int share;  // percent of the grid width less 24
};

// resizeColumns sets widths by position, so this order must match the grid columns built from this
// same table in InitDayList.
const ColumnDef kColumns[] = {
    {"", "YUKO", Qt::AlignHCenter | Qt::AlignVCenter, 7},
    {"評価", "BKNM", Qt::AlignHCenter | Qt::AlignVCenter, 9},
    {"評価時間", "NTM", Qt::AlignHCenter | Qt::AlignVCenter, 14},
    {"評価者", "SHONM", Qt::AlignLeft | Qt::AlignVCenter, 20},
    {"更新ﾕｰｻﾞｰ", "USERNM", Qt::AlignLeft | Qt::AlignVCenter, 18},
    {"更新日時", "UUPDDTM", Qt::AlignLeft | Qt::AlignVCenter, 32},
};

}  // namespace

TFrmSelInp::TFrmSelInp(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmSelInp"));
    setWindowTitle(QStringLiteral("入力評価選択"));
    setTitle(QStringLiteral("入力評価選択"));
    resize(760, 560);

    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    // Header of the stretch.
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    lblID = valueLabel(pnlClient, "lblID");
    lblID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblKANNM = valueLabel(pnlClient, "lblKANNM", 160);
    lblANKNM = valueLabel(pnlClient, "lblANKNM", 160);
    lblSEX = valueLabel(pnlClient, "lblSEX", 50);
    lblBIRTH = valueLabel(pnlClient, "lblBIRTH", 140);
    lblAGE = valueLabel(pnlClient, "lblAGE", 40);
    lblKA = valueLabel(pnlClient, "lblKA");
    lblBYO = valueLabel(pnlClient, "lblBYO");
    lblROOM = valueLabel(pnlClient, "lblROOM");
    lblNDTM = valueLabel(pnlClient, "lblNDTM", 130);
    lblTDTM = valueLabel(pnlClient, "lblTDTM", 130);
    lblBKSYU = valueLabel(pnlClient, "lblBKSYU", 50);
    lblJOGAI = new QLabel(QStringLiteral("評価集計除外"), pnlClient);
    lblJOGAI->setObjectName(QStringLiteral("lblJOGAI"));
    lblJOGAI->setStyleSheet(QStringLiteral("color: red;"));
    lblJOGAI->setVisible(false);
    lblBIKO = valueLabel(pnlClient, "lblBIKO", 200);
    auto caption = [this](const QString &t) { return new QLabel(t, pnlClient); };
    // A caption in column `col` and its value right of it, `span` columns wide.
    auto field = [&](const QString &text, QWidget *value, int row, int col, int span = 1) {
        head->addWidget(caption(text), row, col);
        head->addWidget(value, row, col + 1, 1, span);
    };
    field(QStringLiteral("患者番号"), lblID, 0, 0);
    field(QStringLiteral("かな"), lblANKNM, 0, 2);
    field(QStringLiteral("性別"), lblSEX, 0, 4);
    field(QStringLiteral("患者氏名"), lblKANNM, 1, 2);
    head->addWidget(caption(QStringLiteral("生年月日")), 1, 4);
    auto *birth = new QHBoxLayout;
    birth->addWidget(lblBIRTH);
    birth->addWidget(lblAGE);
    birth->addWidget(caption(QStringLiteral("才")));
    head->addLayout(birth, 1, 5);
    field(QStringLiteral("診療科"), lblKA, 1, 0);
    field(QStringLiteral("病　棟"), lblBYO, 2, 0);
    field(QStringLiteral("病　室"), lblROOM, 2, 2);
    head->addWidget(caption(QStringLiteral("評価対象")), 2, 4);
    auto *kind = new QHBoxLayout;
    kind->addWidget(lblBKSYU);
    kind->addWidget(lblJOGAI);
    head->addLayout(kind, 2, 5);
    field(QStringLiteral("入室日時"), lblNDTM, 3, 0);
    field(QStringLiteral("退室日時"), lblTDTM, 3, 2);
    field(QStringLiteral("備　考"), lblBIKO, 4, 0, 5);
    root->addLayout(head);

    // Kind of a new entry and the day.
    auto *mid = new QHBoxLayout;
    rdgBKSYU = new QGroupBox(QStringLiteral("評価種別"), pnlClient);
    rdgBKSYU->setObjectName(QStringLiteral("rdgBKSYU"));
    // The button IDs 0..4 follow the names array; kindIndex and setKindIndex use these IDs as the
    // kind number.
    rdgBKSYUGroup = new QButtonGroup(this);
    auto *kinds = new QHBoxLayout(rdgBKSYU);
    const QString names[] = {QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                             QStringLiteral("包括ケア"), QStringLiteral("回復期")};
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(names[i], rdgBKSYU);
        r->setObjectName(QStringLiteral("rdgBKSYU%1").arg(i));
        rdgBKSYUGroup->addButton(r, i);
        kinds->addWidget(r);
    }
    // 一般 is checked only until LoadStayHeader selects the stay's own kind.
    rdgBKSYUGroup->button(0)->setChecked(true);
    mid->addWidget(rdgBKSYU);
    mid->addStretch(1);
    btnFBef = button(pnlClient, "btnFBef", QStringLiteral("前日"), 60);
    lblNDte = new QLabel(pnlClient);
    lblNDte->setObjectName(QStringLiteral("lblNDte"));
    lblNDte->setAlignment(Qt::AlignCenter);
    lblNDte->setMinimumWidth(110);
    QFont df = lblNDte->font();
    df.setPixelSize(18);
    lblNDte->setFont(df);
    btnFAft = button(pnlClient, "btnFAft", QStringLiteral("翌日"), 60);
    mid->addWidget(btnFBef);
    mid->addWidget(lblNDte);
    mid->addWidget(btnFAft);
    root->addLayout(mid);

    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: black; selection-background-color: navy; selection-color: white; }"));
    root->addWidget(dbgMei, 1);

    auto *bottom = new QHBoxLayout;
    bbtnInp = button(pnlClient, "bbtnInp", QStringLiteral("新規入力"));
    bbtnUpd = button(pnlClient, "bbtnUpd", QStringLiteral("修　正"));
    bbtnGai = button(pnlClient, "bbtnGai", kGaiSetCaption, 130);
    bbtnPrint = button(pnlClient, "bbtnPrint", QStringLiteral("評価票印刷"));
    bbtnClose = button(pnlClient, "bbtnClose", QStringLiteral(" 閉じる"), 105);
    for (QPushButton *b : {bbtnInp, bbtnUpd, bbtnGai, bbtnPrint})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(bbtnClose);
    root->addLayout(bottom);

    connect(bbtnInp, &QPushButton::clicked, this, &TFrmSelInp::bbtnInpClick);
    connect(bbtnUpd, &QPushButton::clicked, this, &TFrmSelInp::bbtnUpdClick);
    // Activating a row acts like 修正, and bbtnUpdClick ignores leave rows (GAI = 1).
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnUpdClick(); });
    connect(bbtnGai, &QPushButton::clicked, this, &TFrmSelInp::bbtnGaiClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmSelInp::bbtnPrintClick);
    connect(btnFBef, &QPushButton::clicked, this, &TFrmSelInp::btnFBefClick);
    connect(btnFAft, &QPushButton::clicked, this, &TFrmSelInp::btnFAftClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmSelInp::bbtnCloseClick);
}

TFrmSelInp::~TFrmSelInp() = default;

int TFrmSelInp::kindIndex() const
{
    // With nothing checked, checkedId is −1, which is clamped to kind 0.
    return std::max(0, rdgBKSYUGroup->checkedId());
}

void TFrmSelInp::setKindIndex(int i)
{
    // An index with no button is ignored and the current choice stays.
    if (QAbstractButton *b = rdgBKSYUGroup->button(i))
        b->setChecked(true);
}

// ------------------------------------------------------------------- start

void TFrmSelInp::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // FormShow sets m_shown itself, so only the first show loads anything.
    if (!m_shown)
        FormShow();
}

void TFrmSelInp::FormShow()
{
    m_shown = true;
    InitDayList();
    // The reject is queued with a zero-delay timer so the show in progress completes before done()
    // runs.
    if (FblnClosing)
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void TFrmSelInp::InitDayList()
{
    const TStretchSpan span = LoadStretchSpan(*ADOQ, FintNTKNO);
    ADOQ->close();
    // When the stay is missing, FdteFirst and FdteLast keep their previous values while the header
    // and grid are still loaded.
    if (!span.found) {
        Ui::warn(QStringLiteral("入院情報が削除されました。"), QStringLiteral("評価入力選択"), this);
        FblnClosing = true;
        setResult(QDialog::Rejected);
    } else {
        FdteFirst = span.first;
        FdteLast = span.last;
    }
    showDay();
    LoadStayHeader();
    QList<TGridColumn> cols;
    for (const ColumnDef &c : kColumns)
        cols << TGridColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), 80, c.align);
    dbgMei->setColumns(WithColumnForms(cols));
    resizeColumns();
    LoadDayEvaluations();
    // Opened from the monthly grid, the write-back window becomes the whole month of the starting
    // day at midnight. For example, day 15 of a 30-day month gives day 1 to day 30. The window is
    // fixed here and does not follow later day steps.
    if (FblnTMP) {
        const QDate d = FdtmNDTE.date();
        const QDate first(d.year(), d.month(), 1);
        FdtmF = first.startOfDay();
        FdtmT = first.addMonths(1).addDays(-1).startOfDay();
    }
}

void TFrmSelInp::showDay()
{
    lblNDte->setText(FdtmNDTE.date().toString(QStringLiteral("yyyy/MM/dd")));
}

void TFrmSelInp::LoadStayHeader()
{
    db::Dataset &d = OpenStayHeader(*ADOQ, FintNTKNO);
    if (d.isEmpty()) {
        ADOQ->close();
        return;
    }
    lblID->setText(d.asStr(QStringLiteral("ID")));
    lblKANNM->setText(d.asStr(QStringLiteral("NAME")));
    lblANKNM->setText(d.asStr(QStringLiteral("KANA")));
    // A null or 0 SEX shows 男性; any other value shows 女性.
    lblSEX->setText(d.isNull(QStringLiteral("SEX")) || d.asInt(QStringLiteral("SEX")) == 0 ? QStringLiteral("男性")
                                                                                          : QStringLiteral("女性"));
    const QDateTime birth = d.asDateTime(QStringLiteral("BIRTH"));
    const QDateTime nyu = d.asDateTime(QStringLiteral("NYUDTM"));
    if (birth.isValid()) {
        lblBIRTH->setText(jpera::format(birth.date(), QStringLiteral("gge年m月d日")));
        // Age is counted at the admission day (NYUDTM), not at the shown day.
        lblAGE->setText(QString::number(CalcAge(birth, nyu.date().startOfDay())));
    } else {
        lblBIRTH->clear();
        lblAGE->clear();
    }
    lblKA->setText(d.asStr(QStringLiteral("KANM")));
    lblBYO->setText(d.asStr(QStringLiteral("BYONM")));
    lblROOM->setText(d.asStr(QStringLiteral("ROOMNM")));
    lblNDTM->setText(nyu.isValid() ? nyu.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString());
    const QDateTime tai = d.asDateTime(QStringLiteral("TAIDTM"));
    // The leaving time is shown only when TAIKBN is nonzero and the time is valid.
    lblTDTM->setText(d.asInt(QStringLiteral("TAIKBN")) != 0 && tai.isValid() ? tai.toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                                                                            : QString());
    const int kind = d.asInt(QStringLiteral("BKSYU"));
    lblBKSYU->setText(StayKindLabel(kind));
    lblJOGAI->setVisible(d.asInt(QStringLiteral("JOGAI")) != 0);
    lblBIKO->setText(d.asStr(QStringLiteral("BIKO")));
    // A kind outside 0..4 checks 一般, while FintDefBKSYU still receives the raw value.
    setKindIndex(kind >= 0 && kind <= 4 ? kind : 0);
    FintDefBKSYU = kind;
    ADOQ->close();
}

void TFrmSelInp::LoadDayEvaluations()
{
    evalform::WaitCursor wait;
    dbgMei->setDataset(OpenDayEvaluations(*ADOQMei, FintNTKNO, FdtmNDTE.date()));
    ADOQMei->close();
    // DayListButtons derives the leave tag and the enabled states from the new rows. A current row
    // is set only when rows exist and the day is not marked as leave.
    const TDayListButtons b = DayListButtons(dbgMei->dataset());
    setGaiButton(b.gaiTag);
    bbtnInp->setEnabled(b.inpEnabled);
    bbtnUpd->setEnabled(b.updEnabled);
    if (!dbgMei->dataset().isEmpty() && b.gaiTag == 0)
        dbgMei->setCurrentRecNo(0);
}

void TFrmSelInp::setGaiButton(int tag)
{
    bbtnGaiTag = tag;
    bbtnGai->setProperty("Tag", tag);
    bbtnGai->setText(tag == 1 ? kGaiCancelCaption : kGaiSetCaption);
}

void TFrmSelInp::resizeColumns()
{
    // For example, a 724-pixel grid gives w = 700, so 評価者 gets 140 and 更新日時 gets 224.
    const int w = dbgMei->width() - 24;
    for (int i = 0; i < int(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
        dbgMei->setColumnWidth(i, w * kColumns[i].share / 100);
}

void TFrmSelInp::resizeEvent(QResizeEvent *e)
{
    TFrmOBaseDlg::resizeEvent(e);
    resizeColumns();
}

// --------------------------------------------------------------- day codes

int TFrmSelInp::GetDayStatus(int NTKNO, const QDate &day)
{
    return GetDayCode(dmMAIN->ADOCPOST, NTKNO, day);
}

bool TFrmSelInp::UpdateMonthCell(int NTKNO, int day, int code)
{
    return ::UpdateMonthCell(dmMAIN->ADOCPOST, NTKNO, day, code);
}

void TFrmSelInp::WriteBackMonthCell()
{
    // The write-back happens only when opened from the month and the shown day lies within
    // FdtmF..FdtmT. Both sides are midnights, so the last day still counts.
    if (!FblnTMP || FdtmNDTE < FdtmF || FdtmNDTE > FdtmT)
        return;
    const QDate day = FdtmNDTE.date();
    // Only the day of the month is passed, which works because the window never spans two months.
    if (!UpdateMonthCell(FintNTKNO, day.day(), GetDayStatus(FintNTKNO, day)))
        Ui::warn(QStringLiteral("評価一時ファイル更新失敗"), QStringLiteral("RIV2"), this);
}

// ----------------------------------------------------------------- actions

void TFrmSelInp::openInputForm(int INPKNO, int BKSYU)
{
    try {
        auto f = std::make_unique<TFrmInpHyouka>(this);
        f->FintNTKNO = FintNTKNO;
        f->FintINPKNO = INPKNO;
        f->FdtmNDTE = FdtmNDTE;
        f->FintBKSYU = BKSYU;
        // Only an accepted input reloads the grid, but the button refresh and the month write-back
        // below run either way.
        if (Ui::execModal(f.get()) == QDialog::Accepted)
            LoadDayEvaluations();
        // The input form is destroyed before the button states and the month cell are refreshed.
        f.reset();
        bbtnUpd->setEnabled(!dbgMei->dataset().isEmpty());
        WriteBackMonthCell();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelInp::bbtnInpClick()
{
    if (!bbtnInp->isEnabled())
        return;
    openInputForm(0, kindIndex());
}

void TFrmSelInp::bbtnUpdClick()
{
    const db::Dataset &d = dbgMei->dataset();
    const int row = dbgMei->currentRecNo();
    // Leave rows (GAI = 1), an empty list or no current row open nothing.
    if (d.isEmpty() || row < 0 || d.value(row, QStringLiteral("GAI")).toInt() == 1)
        return;
    openInputForm(d.value(row, QStringLiteral("INPKNO")).toInt(), d.value(row, QStringLiteral("BKSYU")).toInt());
}

void TFrmSelInp::bbtnGaiClick()
{
    try {
        // Days up to the fixed date are refused before any leave check or confirmation.
        if (IsFixedDate(FdtmNDTE)) {
            Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kCaption, this);
            return;
        }
        // Tag 0 sets the day's leave, tag 1 cancels it.
        const int tag = bbtnGaiTag;
        const bool set = tag == 0;
        // When ConfirmForcedOuting returns false, nothing changes, but the month cell is still
        // written back.
        if (ConfirmForcedOuting(tag, FintNTKNO, FdtmNDTE)) {
            if (!Ui::confirm(set ? QStringLiteral("外泊登録してよろしいですか？") : QStringLiteral("外泊取消してよろしいですか？"),
                             kCaption, this))
                return;
            if (set ? SetForcedOuting(FintNTKNO, FdtmNDTE) : CancelOuting(FintNTKNO, FdtmNDTE)) {
                LoadDayEvaluations();
                // After a successful change, the buttons are set directly from the new state: a
                // set leave disables both input buttons, and a cancelled one enables them again.
                setGaiButton(set ? 1 : 0);
                bbtnInp->setEnabled(!set);
                bbtnUpd->setEnabled(!set && !dbgMei->dataset().isEmpty());
            }
        }
        WriteBackMonthCell();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelInp::bbtnPrintClick()
{
    int kptn = 0;
    try {
        // The revision index for the shown day is read first; if the lookup fails, the function
        // returns before asking to print.
        kptn = GetRevisionIndex(FdtmNDTE.date().startOfDay());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (!Ui::confirm(QStringLiteral("印刷します。\r\nよろしいですか？"), kCaption, this))
        return;
    // The sheet follows the kind checked in 評価種別, which may differ from the stay's own kind.
    const int kind = kindIndex();
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo();
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poPortrait);
    plSetPrinter1.CallSetting();
    plPrev1.Title = QStringLiteral("評価票印刷");
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.BeginDoc();
    QString failure;
    {
        evalform::WaitCursor hourglass;
        try {
            plPrev1.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
            // The header offset is 50 only for kinds 1 and 4 with kptn below 2; for example, kind
            // 4 with kptn 2 gives 0.
            const int offset = (kind == 1 || kind == 4) && kptn < 2 ? 50 : 0;
            PrintSheetHeader(plPrev1, kind, offset, FdtmNDTE, lblBYO->text(), lblROOM->text(), lblID->text(),
                             lblKANNM->text(), lblANKNM->text());
            PrintSheetBody(plPrev1, kptn, kind, FdtmNDTE);
        } catch (const std::exception &ex) {
            failure = QString::fromUtf8(ex.what());
        }
        // EndDoc runs whether or not drawing threw. The preview then shows what was drawn, and any
        // error is reported after the preview closes.
        plPrev1.EndDoc();
    }
    plPrev1.ShowModal();
    if (!failure.isEmpty())
        Ui::error(failure, QStringLiteral("RIV2"), this);
}

void TFrmSelInp::stepDay(int days)
{
    // The new day is kept at midnight so the range checks in WriteBackMonthCell compare exactly.
    FdtmNDTE = FdtmNDTE.date().addDays(days).startOfDay();
    showDay();
    try {
        LoadDayEvaluations();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelInp::btnFBefClick()
{
    // The comparison is strict, so on FdteFirst itself the step is refused with a warning;
    // btnFAftClick does the same at FdteLast.
    if (FdtmNDTE.date() > FdteFirst)
        stepDay(-1);
    else
        Ui::warn(QStringLiteral("現在入室より前の日付には移動できません。"), kCaption, this);
}

void TFrmSelInp::btnFAftClick()
{
    if (FdtmNDTE.date() < FdteLast)
        stepDay(1);
    else
        Ui::warn(QStringLiteral("現在退室より後の日付には移動できません。"), kCaption, this);
}

void TFrmSelInp::bbtnCloseClick()
{
    close();
}

/*
 * Prints the monthly evaluation check list for a department, a ward, a month and a set of
 * evaluation kinds, with an option to keep only stretches that have unentered days. The first show
 * creates the CheckList month work table, and both closeEvent and the destructor drop it if
 * m_tableCreated is still set. A print fills that table through FillMonthTable, reads it back in
 * the chosen order into aryDT, and draws it into a landscape preview. A static initializer
 * registers OutChkLst in MainSelectLinks, which opens this form modally on the month of the given
 * day.
 */
#include "FrmOutChkLstU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "ListFilterU.h"
#include "FrmMainSelectU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"
#include "widgets/plYearMonthEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("評価入力月別確認表出力");

// The daily screen and the monthly grid open the list through their link.
const bool kLinked = [] {
    // The form lives on the stack for the length of the modal run, so its destructor drops the
    // work table as the call returns. FDTE carries the day that picks the opening month.
    MainSelectLinks().OutChkLst = [](QWidget *owner, const QDate &day) {
        TFrmOutChkLst f(owner);
        f.FDTE = day.startOfDay();
        Ui::execModal(&f);
    };
    return true;
}();

}  // namespace

TFrmOutChkLst::TFrmOutChkLst(QWidget *owner) : TFrmOBase(owner)
{
    // Referencing kLinked here keeps the registering initializer tied to this file.
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmOutChkLst"));
    setWindowTitle(kTitle);
    setTitle(kTitle);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(10, 8, 10, 6);
    auto *grid = new QGridLayout;
    cmbKa = new QComboBox(pnlClient);
    cmbKa->setObjectName(QStringLiteral("cmbKa"));
    cmbKa->setMinimumWidth(160);
    cmbByo = new QComboBox(pnlClient);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    cmbByo->setMinimumWidth(160);
    pdeYM = new TplYearMonthEdit(pnlClient);
    pdeYM->setObjectName(QStringLiteral("pdeYM"));
    pdeYM->setFixedWidth(130);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pnlClient);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnMBef = button("btnMBef", QStringLiteral("前月"));
    btnMToday = button("btnMToday", QStringLiteral("当月"));
    btnMAft = button("btnMAft", QStringLiteral("翌月"));
    grid->addWidget(new QLabel(QStringLiteral("診療科"), pnlClient), 0, 0);
    grid->addWidget(cmbKa, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("病　棟"), pnlClient), 1, 0);
    grid->addWidget(cmbByo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("対象年月"), pnlClient), 2, 0);
    auto *monthBox = new QHBoxLayout;
    monthBox->addWidget(pdeYM);
    monthBox->addWidget(btnMBef);
    monthBox->addWidget(btnMToday);
    monthBox->addWidget(btnMAft);
    monthBox->addStretch(1);
    grid->addLayout(monthBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("評価種別"), pnlClient), 3, 0);
    auto *kinds = new QHBoxLayout;
    const char *captions[] = {"一般", "HCU", "ICU", "地域包括ケア"};
    for (int i = 0; i < 4; ++i) {
        chkBKSYU[i] = new QCheckBox(QString::fromUtf8(captions[i]), pnlClient);
        chkBKSYU[i]->setObjectName(QStringLiteral("chkBKSYU%1").arg(i));
        // All four kinds start checked, and chkBKSYUClick keeps at least one checked.
        chkBKSYU[i]->setChecked(true);
        kinds->addWidget(chkBKSYU[i]);
        QCheckBox *box = chkBKSYU[i];
        connect(box, &QCheckBox::clicked, this, [this, box] { chkBKSYUClick(box); });
    }
    kinds->addStretch(1);
    grid->addLayout(kinds, 3, 1);
    chkMinyu = new QCheckBox(QStringLiteral("未入力日がある場合のみ対象とする場合チェック"), pnlClient);
    chkMinyu->setObjectName(QStringLiteral("chkMinyu"));
    chkMinyu->setChecked(true);
    grid->addWidget(chkMinyu, 4, 1);
    cmbOrder = new QComboBox(pnlClient);
    cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    cmbOrder->addItems({QStringLiteral("かな順"), QStringLiteral("病棟・病室順")});
    grid->addWidget(new QLabel(QStringLiteral("出力順"), pnlClient), 5, 0);
    grid->addWidget(cmbOrder, 5, 1);
    client->addLayout(grid);
    client->addWidget(new QLabel(QStringLiteral("※回復期リハ、療養病棟、及び集計除外対象患者は出力対象外です。"), pnlClient));
    client->addStretch(1);

    bbtnPrint = evalform::bottomButton(pnlBottom, "bbtnPrint", QStringLiteral("　印　刷"), 105);
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnlBottom->layout()))
        bottom->insertWidget(0, bbtnPrint);

    connect(btnMBef, &QPushButton::clicked, this, &TFrmOutChkLst::btnMBefClick);
    connect(btnMToday, &QPushButton::clicked, this, &TFrmOutChkLst::btnMTodayClick);
    connect(btnMAft, &QPushButton::clicked, this, &TFrmOutChkLst::btnMAftClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutChkLst::bbtnPrintClick);
}

TFrmOutChkLst::~TFrmOutChkLst()
{
    // Drops the table only when closeEvent has not already done so, which it shows by clearing the
    // flag.
    if (m_tableCreated)
        DropMonthTable(dmMAIN->ADOCPOST, TMonthTable::CheckList);
}

void TFrmOutChkLst::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown)
        FormShow();
}

void TFrmOutChkLst::FormShow()
{
    // The flag is set before the setup runs, so a failed setup is reported once and not retried on
    // the next show.
    m_shown = true;
    try {
        InitCheckList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutChkLst::InitCheckList()
{
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo();
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poLandscape);
    plSetPrinter1.CallSetting();
    evalform::fillKaCombo(cmbKa);
    evalform::fillByoCombo(cmbByo);
    cmbKa->setCurrentIndex(0);
    cmbByo->setCurrentIndex(0);
    // The flag is set only after the create succeeds; if it throws, neither close nor the
    // destructor tries to drop the table.
    CreateMonthTable(dmMAIN->ADOCPOST, TMonthTable::CheckList);
    m_tableCreated = true;
    // Without FDTE the form opens on the server's current month; the edit is given the first of
    // the month.
    const QDate d = FDTE.isValid() ? FDTE.date() : GetServerNow().date();
    pdeYM->setDate(MonthFirst(d));
}

QDate TFrmOutChkLst::month() const
{
    return pdeYM->date();
}

void TFrmOutChkLst::btnMBefClick()
{
    pdeYM->setDate(month().addMonths(-1));
}

void TFrmOutChkLst::btnMTodayClick()
{
    // Reading the server time sits inside the try, so a failure is shown as a message rather than
    // escaping the click.
    try {
        pdeYM->setDate(GetServerNow().date());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutChkLst::btnMAftClick()
{
    pdeYM->setDate(month().addMonths(1));
}

void TFrmOutChkLst::chkBKSYUClick(QCheckBox *box)
{
    // When another box is still checked the click stands. When the click unchecked the last one,
    // for example ICU alone, it is warned about and checked again.
    for (QCheckBox *c : chkBKSYU)
        if (c->isChecked())
            return;
    Ui::warn(QStringLiteral("最低一つはチェックが必要です。"), QStringLiteral("RIV2"), this);
    box->setChecked(true);
}

bool TFrmOutChkLst::WriteCheckListRow(const TMonthRow &row)
{
    // With the option on, a row that has no unentered day is skipped and still counts as written.
    if (chkMinyu->isChecked() && !HasUnenteredDay(row))
        return true;
    return WriteMonthRows(dmMAIN->ADOCPOST, TMonthTable::CheckList, {row}, 0, 1);
}

bool TFrmOutChkLst::FillCheckListTable()
{
    evalform::WaitCursor wait;
    // The typed text is committed first so that month() returns what the user sees.
    pdeYM->commitText();
    TMonthScope s;
    s.month = month();
    s.checkList = true;
    s.hideExcluded = true;
    s.KACD = evalform::comboCode(cmbKa);
    s.BYOCD = evalform::comboCode(cmbByo);
    // The scope carries the indexes 0 to 3 of the checked kind boxes.
    for (int i = 0; i < 4; ++i)
        if (chkBKSYU[i]->isChecked())
            s.kinds << i;
    s.onlyUnentered = chkMinyu->isChecked();
    const TFillResult r = FillMonthTable(dmMAIN->ADOCPOST, TMonthTable::CheckList, s);
    if (r == TFillResult::Done)
        return true;
    // Nothing is printed: a list missing stretches would hide unentered days.
    Ui::warn(FailureMessage(QStringLiteral("期間データ書込に失敗しました。"), dmMAIN->ADOCPOST),
             r == TFillResult::WriteFailedLast ? QStringLiteral("評価入力月別選択") : QStringLiteral("RIV2"), this);
    return false;
}

void TFrmOutChkLst::LoadCheckListRows()
{
    evalform::WaitCursor wait;
    // The leading :: calls the free function of the same name, not this member. Order index 1
    // sorts by ward and room, and any other index sorts by kana.
    aryDT = ::LoadCheckListRows(dmMAIN->ADOCPOST,
                                cmbOrder->currentIndex() == 1 ? TCheckListOrder::WardRoom : TCheckListOrder::Kana);
}

void TFrmOutChkLst::PrintCheckList()
{
    TCheckListHead head;
    head.month = month();
    for (QCheckBox *c : chkBKSYU)
        if (c->isChecked())
            head.kinds << c->text();
    head.ward = cmbByo->currentText();
    head.dept = cmbKa->currentText();
    head.order = cmbOrder->currentText();
    head.printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("評価入力月別確認表");
    plPrev1.BeginDoc();
    try {
        evalform::WaitCursor wait;
        DrawCheckList(plPrev1, aryDT, head);
    } catch (const std::exception &ex) {
        // After a drawing failure the document is still ended and previewed, and the exception is
        // then passed up so bbtnPrintClick shows it.
        plPrev1.EndDoc();
        plPrev1.ShowModal();
        throw;
    }
    plPrev1.EndDoc();
    plPrev1.ShowModal();
}

void TFrmOutChkLst::bbtnPrintClick()
{
    try {
        if (!FillCheckListTable())
            return;
        LoadCheckListRows();
        // An empty result is reported and no preview opens.
        if (aryDT.isEmpty()) {
            Ui::info(QStringLiteral("出力対象となるデータはありませんでした。"), QStringLiteral("RIV2"), this);
            return;
        }
        PrintCheckList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutChkLst::closeEvent(QCloseEvent *e)
{
    // Clearing the flag stops the destructor from dropping the table a second time.
    if (m_tableCreated) {
        DropMonthTable(dmMAIN->ADOCPOST, TMonthTable::CheckList);
        m_tableCreated = false;
    }
    TFrmOBase::closeEvent(e);
}

/*
 * Searches for rooms with free beds at a chosen moment. It builds on TFrmBedSearch, which supplies
 * the ward combo, the moment, the result grid and the bottom panel, and adds filters for bed kind,
 * sex rule, private rooms only and showing full rooms. The base calls initSearch, and the buttons
 * are enabled only after the wards and moment have been set up successfully. A search turns the
 * widgets into a TVacancyCond, keeps it in m_searched and shows the rows. CSV export and printing
 * first run the search again, then collect the rows into FaryOut, ask for confirmation and write
 * the output with the kept conditions.
 */
#include "FrmSrcBedU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMntRoomkinU.h"
#include "FrmOutByoBedU.h"
#include "FrmReportDlgU.h"
#include "ListColumnsU.h"
#include "ReportKitU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The same text is the form's caption and the title of its messages.
const QString kCaption = QStringLiteral("空床検索");
}

TFrmSrcBed::TFrmSrcBed(QWidget *owner) : TFrmBedSearch(owner, kCaption)
{
    setObjectName(QStringLiteral("FrmSrcBed"));
    auto *g = m_grid;
    cmbBKSYU = new QComboBox(pnlClient);
    cmbBKSYU->setObjectName(QStringLiteral("cmbBKSYU"));
    // "全て" takes index 0, so kindItem 0 means every kind and the kinds from BedKindItems start at
    // index 1.
    cmbBKSYU->addItem(QStringLiteral("全て"));
    cmbBKSYU->addItems(BedKindItems());
    g->addWidget(new QLabel(QStringLiteral("種　別"), pnlClient), 2, 0);
    g->addWidget(cmbBKSYU, 2, 1);
    rgrpRSex = new TRadioGroup(QStringLiteral("　性別規則　"),
                               {QStringLiteral("全て"), QStringLiteral("指定無部屋"), QStringLiteral("男性部屋"),
                                QStringLiteral("女性部屋")},
                               4, pnlClient);
    rgrpRSex->setObjectName(QStringLiteral("rgrpRSex"));
    // Item 0 means any sex rule, matching sexItem 0 in Conditions.
    rgrpRSex->setItemIndex(0);
    g->addWidget(rgrpRSex, 0, 2, 2, 1);
    cbKositu = new QCheckBox(QStringLiteral("個室のみ対象とする"), pnlClient);
    cbKositu->setObjectName(QStringLiteral("cbKositu"));
    cbAki = new QCheckBox(QStringLiteral("空きなしでも表示する"), pnlClient);
    cbAki->setObjectName(QStringLiteral("cbAki"));
    g->addWidget(cbKositu, 2, 2);
    g->addWidget(cbAki, 3, 2);
    bbtnSrc = new QPushButton(QStringLiteral("検索"), pnlClient);
    bbtnSrc->setObjectName(QStringLiteral("bbtnSrc"));
    g->addWidget(bbtnSrc, 3, 3);

    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), pnlBottom);
    bbtnCSV = obase::bottomButton(QStringLiteral(" CSV出力"), "bbtnCSV", QString(), pnlBottom);
    // The base builds pnlBottom with a horizontal layout. Inserting at positions 0 and 1 puts
    // print and CSV ahead of the buttons already there.
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bl->insertWidget(0, bbtnPrint, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(1, bbtnCSV, 0, Qt::AlignRight | Qt::AlignTop);
    // Until the set-up has found a ward nothing can be searched.
    for (QPushButton *b : {bbtnSrc, bbtnPrint, bbtnCSV})
        b->setEnabled(false);

    connect(bbtnSrc, &QPushButton::clicked, this, &TFrmSrcBed::SearchVacantBeds);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmSrcBed::bbtnCSVClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmSrcBed::bbtnPrintClick);
}

void TFrmSrcBed::InitVacancySearch()
{
    try {
        // A false result, like an exception, leaves every button disabled, so no search can run
        // without a ward.
        if (!initWardsAndMoment())
            return;
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    const auto r = Qt::AlignRight | Qt::AlignVCenter;
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("BYONM"), QStringLiteral("病棟")},
                        {QStringLiteral("ROOMNM"), QStringLiteral("病室")},
                        {QStringLiteral("BKNM"), QStringLiteral("種別")},
                        {QStringLiteral("KINM"), QStringLiteral("規則")},
                        {QStringLiteral("PVMK"), QStringLiteral("個室"), 40, Qt::AlignCenter},
                        {QStringLiteral("NINZU"), QStringLiteral("定員"), 40, r},
                        {QStringLiteral("AKI"), QStringLiteral("空"), 40, r},
                        {QStringLiteral("COMM"), QStringLiteral("コメント")}}));
    // resizeGrid divides the width with columnShares: eight shares summing to 1.0, one for each
    // column above.
    resizeGrid();
    for (QPushButton *b : {bbtnSrc, bbtnPrint, bbtnCSV})
        b->setEnabled(true);
}

beds::TVacancyCond TFrmSrcBed::Conditions() const
{
    beds::TVacancyCond c;
    c.moment = Moment();
    c.BYOCD = chosenWard();
    // A missing selection (-1) is clamped to 0, which means "all".
    c.kindItem = std::max(0, cmbBKSYU->currentIndex());
    c.sexItem = std::max(0, rgrpRSex->itemIndex());
    c.privateOnly = cbKositu->isChecked();
    c.withFull = cbAki->isChecked();
    c.wardText = cmbBYO->currentText();
    c.kindText = cmbBKSYU->currentText();
    // The text is read at the clamped index, so the printed sex rule always matches sexItem.
    c.sexText = rgrpRSex->itemText(c.sexItem);
    return c;
}

void TFrmSrcBed::SearchVacantBeds()
{
    if (!bbtnSrc->isEnabled())
        return;
    const beds::TVacancyCond c = Conditions();
    // The conditions are kept before the query runs, and the collection and output steps below
    // reuse them.
    m_searched = c;
    db::Dataset d;
    try {
        evalform::WaitCursor wait;
        db::Query q(dmMAIN->ADOCPOST);
        beds::PrepareVacancyQuery(q, c);
        d = q.open();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    showRows(d);
}

void TFrmSrcBed::CollectVacancyRows()
{
    evalform::WaitCursor wait;
    // Before any search has run, the current widgets supply the conditions.
    FaryOut = beds::CollectVacancyRows(dmMAIN->ADOCPOST, m_searched.value_or(Conditions()));
}

void TFrmSrcBed::ExportVacancyCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("空床検索結果一覧.csv"), QStringLiteral("空床検索CSV (*.csv)|*.csv"),
                      beds::VacancyCsvLines(FaryOut, m_searched.value_or(Conditions())), kCaption);
}

void TFrmSrcBed::PrintVacancyList()
{
    // The default printer is used, in portrait, with paper number 9, and the printer's own
    // settings are applied before the preview is drawn.
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo(false);
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poPortrait);
    plSetPrinter1.CallSetting();
    // The print time is read once from the server clock, so every page carries the same stamp.
    const beds::TVacancyCond c = m_searched.value_or(Conditions());
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("空床検索結果一覧");
    rpt::PrintDocument(plPrev1, [&] { beds::DrawVacancyList(plPrev1, FaryOut, c, printTime); });
}

void TFrmSrcBed::bbtnCSVClick()
{
    if (!bbtnCSV->isEnabled())
        return;
    // The search runs again first, so the grid and m_searched match what the widgets show now. A
    // failed search only shows its message; collection still goes ahead.
    SearchVacantBeds();
    // Collection runs under the hourglass; a false result stops before the user is asked anything.
    if (!rpt::RunWithHourglass(this, kCaption, [this] { CollectVacancyRows(); }))
        return;
    // Confirmation comes after the rows are collected, so output starts as soon as the user
    // agrees.
    if (!Ui::confirm(QStringLiteral("出力します。よろしいですか？"), kCaption, this))
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { ExportVacancyCsv(); });
}

void TFrmSrcBed::bbtnPrintClick()
{
    if (!bbtnPrint->isEnabled())
        return;
    SearchVacantBeds();
    if (!rpt::RunWithHourglass(this, kCaption, [this] { CollectVacancyRows(); }))
        return;
    if (!Ui::confirm(QStringLiteral("印刷します。よろしいですか？"), kCaption, this))
        return;
    // Same sequence as the CSV path: search, collect, confirm, then draw the list from FaryOut.
    rpt::RunWithHourglass(this, kCaption, [this] { PrintVacancyList(); });
}

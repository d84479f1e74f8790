/*
 * Outputs one patient's evaluation history over a period as CSV or on paper. Entering a number, or
 * picking one with the search button, loads the patient into FPatient and the labels, then fills
 * the admissions grid; the current admission sets the period dates. The run step validates the
 * dates, the admissions and the evaluation periods, loads into aryOut, and only then writes or
 * prints together with FPatient.
 */
#include "FrmOutKnjHyoukaU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainMenuU.h"
#include "FrmSrcKanjaU.h"
#include "ListColumnsU.h"
#include "PatientNumberU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("指定患者看護必要度評価出力");

// Sunken panel label used to show a read-only patient value at a minimum width.
QLabel *valueLabel(QWidget *parent, const char *name, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    return l;
}
}  // namespace

RIV2_MAIN_MENU_SCREEN(bbtn10, MainMenuModal<TFrmOutKnjHyouka>());

TFrmOutKnjHyouka::TFrmOutKnjHyouka(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した患者の看護必要度評価を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutKnjHyouka"));
    auto *patient = new QGridLayout;
    nedtID = PatientNumberEdit(Panel2, 100);
    nedtID->setToolTip(QStringLiteral("患者番号を入力してください。"));
    sbSrc = new QPushButton(QStringLiteral("患者検索"), Panel2);
    sbSrc->setObjectName(QStringLiteral("sbSrc"));
    sbSrc->setAutoDefault(false);
    lblNAME = valueLabel(Panel2, "lblNAME", 200);
    lblKANA = valueLabel(Panel2, "lblKANA", 200);
    lblSEX = valueLabel(Panel2, "lblSEX", 50);
    lblBIRTH = valueLabel(Panel2, "lblBIRTH", 200);
    lblAGE = valueLabel(Panel2, "lblAGE", 40);
    patient->addWidget(new QLabel(QStringLiteral("患者番号"), Panel2), 0, 0);
    patient->addWidget(nedtID, 0, 1);
    patient->addWidget(sbSrc, 0, 2);
    patient->addWidget(new QLabel(QStringLiteral("かな"), Panel2), 1, 0);
    patient->addWidget(lblKANA, 1, 1, 1, 2);
    patient->addWidget(new QLabel(QStringLiteral("氏名"), Panel2), 2, 0);
    patient->addWidget(lblNAME, 2, 1, 1, 2);
    patient->addWidget(new QLabel(QStringLiteral("性別"), Panel2), 2, 3);
    patient->addWidget(lblSEX, 2, 4);
    patient->addWidget(new QLabel(QStringLiteral("生年月日"), Panel2), 3, 0);
    patient->addWidget(lblBIRTH, 3, 1, 1, 2);
    patient->addWidget(lblAGE, 3, 3);
    patient->addWidget(new QLabel(QStringLiteral("才"), Panel2), 3, 4);
    // m_row is advanced after each block, so the patient block and the admissions grid take
    // consecutive rows of m_grid.
    m_grid->addLayout(patient, m_row++, 0, 1, 3);
    dbgMei = new TDBGridEx(Panel2);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    dbgMei->setColumns(WithColumnForms({
        {QStringLiteral("NTKNO"), QStringLiteral("№"), 80, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("NDTE"), QStringLiteral("入院日"), 120, Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("TDTE"), QStringLiteral("退院日"), 120, Qt::AlignHCenter | Qt::AlignVCenter},
    }));
    dbgMei->setMinimumHeight(120);
    m_grid->addWidget(dbgMei, m_row++, 0, 1, 3);
    buildPeriod();
    cbYuko = buildCheck("cbYuko", QStringLiteral("有効な評価種別のみ出力する場合チェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者除外対象期間は出力しない場合はチェック"), false);
    buildButtons();
    connect(nedtID, &TNumberEdit::exited, this, &TFrmOutKnjHyouka::nedtIDExit);
    connect(sbSrc, &QPushButton::clicked, this, &TFrmOutKnjHyouka::sbSrcClick);
    // Moving the grid selection to another admission rewrites the period dates from that row at
    // once.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ADOQMeiAfterScroll(); });
    resize(720, 620);
}

void TFrmOutKnjHyouka::FormShow() { InitConditions(); }

void TFrmOutKnjHyouka::InitConditions()
{
    SetUpPrinter(poLandscape);
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    // Number 0 goes through the same path as leaving the field, so the labels, grid and dates are
    // refreshed before focus lands on the field.
    nedtID->setValue(0);
    nedtIDExit();
    nedtID->setFocus();
}

void TFrmOutKnjHyouka::nedtIDExit()
{
    // If LoadKnjPatient throws, FPatient and the labels keep their earlier contents; if the
    // admissions load throws, the labels already show the new patient.
    try {
        FPatient = LoadKnjPatient(*ADOQ, nedtID->value(), GetServerNow());
        lblNAME->setText(FPatient.NAME);
        lblKANA->setText(FPatient.KANA);
        lblSEX->setText(FPatient.SEX);
        lblBIRTH->setText(FPatient.BIRTH);
        lblAGE->setText(FPatient.AGE);
        LoadAdmissions();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutKnjHyouka::LoadAdmissions()
{
    dbgMei->setDataset(OpenPatientAdmissions(*ADOQ, nedtID->value()));
    if (dbgMei->dataset().recordCount() > 0)
        dbgMei->setCurrentRecNo(0);
    // Called directly so that an empty result, where no row becomes current, still resets the
    // dates to today.
    ADOQMeiAfterScroll();
}

void TFrmOutKnjHyouka::ADOQMeiAfterScroll()
{
    const QDate today = ServerToday();
    const int row = dbgMei->currentRecNo();
    db::Dataset &d = dbgMei->dataset();
    // No valid current row, as for a patient without admissions, gives a one-day period of today.
    if (row < 0 || row >= d.recordCount()) {
        dtpFDte->setDate(today);
        dtpTDte->setDate(today);
        return;
    }
    dtpFDte->setDate(d.value(row, QStringLiteral("NYUDTE")).toDateTime().date());
    const QVariant end = d.value(row, QStringLiteral("TAIDTE"));
    // A stay with no TAIDTE is still open, so the period runs from its NYUDTE to today.
    dtpTDte->setDate(end.isNull() ? today : end.toDateTime().date());
}

void TFrmOutKnjHyouka::sbSrcClick()
{
    int id = 0;
    // When a patient is picked, the same refresh as leaving the number field runs.
    if (ChoosePatient(this, id)) {
        nedtID->setValue(id);
        nedtIDExit();
    }
}

TKnjCond TFrmOutKnjHyouka::Conditions() const
{
    TKnjCond c;
    c.ID = nedtID->value();
    c.from = FromDate();
    c.to = ToDate();
    c.yuko = cbYuko->isChecked();
    c.jogai = cbJogai->isChecked();
    c.FCKBDSP = FCKBDSP;
    return c;
}

// Checks run in a fixed order and stop at the first failure: a reversed period, then a patient
// without admissions, then confirmation of a long period, then both endpoints against the
// evaluation item periods.
bool TFrmOutKnjHyouka::CheckConditions()
{
    const QDate from = FromDate(), to = ToDate();
    if (from > to) {
        Ui::warn(QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"), kCaption, this);
        dtpFDte->setFocus();
        return false;
    }
    if (dbgMei->dataset().recordCount() == 0) {
        Ui::warn(QStringLiteral("指定患者の入院はありません。"), kCaption, this);
        nedtID->setFocus();
        return false;
    }
    // daysTo counts the gap, so a period ending 91 days after its start asks for confirmation
    // while one ending 90 days after does not.
    if (from.daysTo(to) > 90 &&
        !Ui::confirm(QStringLiteral("指定された期間の範囲が大きいため実行に時間がかかりますがよろしいですか？"), kCaption,
                     this))
        return false;
    // The start and the end date must each fall in some item period; a single one outside stops
    // the run.
    for (const QDate &d : {from, to}) {
        if (!rpt::InSomeItemPeriod(*ADOQ, d)) {
            Ui::warn(QStringLiteral("評価有効期間エラーが発生しました。"), kCaption, this);
            return false;
        }
    }
    return true;
}

bool TFrmOutKnjHyouka::LoadEvaluations()
{
    bool found = false;
    // A failure inside the hourglass call returns false without the no-data message; only a load
    // that ran and found nothing shows it.
    if (!rpt::RunWithHourglass(this, kCaption, [&] { found = LoadPatientEvaluations(*ADOQ, Conditions(), aryOut); }))
        return false;
    if (!found)
        Ui::info(QStringLiteral("指定された期間で対象となる情報はありませんでした。"), kCaption, this);
    return found;
}

void TFrmOutKnjHyouka::WriteCsv()
{
    const TKnjCond c = Conditions();
    // The birth date read again from the master.
    const TKnjPatient p = LoadKnjPatient(*ADOQ, c.ID, GetServerNow());
    // The CSV takes the shown patient from FPatient but its birth date from the fresh master read,
    // while printing uses FPatient unchanged.
    TKnjPatient shown = FPatient;
    shown.birthDate = p.birthDate;
    rpt::WriteCsvFile(this, QStringLiteral("指定患者看護必要度評価[%1].csv").arg(c.ID),
                      QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"), PatientHistoryCsvLines(aryOut, c, shown), kCaption);
}

void TFrmOutKnjHyouka::PrintList()
{
    const TKnjCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("指定患者看護必要度評価一覧");
    rpt::PrintDocument(plPrev1, [&] { DrawPatientHistory(plPrev1, aryOut, c, FPatient, printTime); });
}

void TFrmOutKnjHyouka::run(bool csv)
{
    // CSV and print run after the same checks and load, differing only in the output step.
    RunReport(kCaption, [this] { return CheckConditions() && LoadEvaluations(); }, [this, csv] {
        if (csv)
            WriteCsv();
        else
            PrintList();
    });
}

void TFrmOutKnjHyouka::bbtnCSVClick() { run(true); }
void TFrmOutKnjHyouka::bbtnPrintClick() { run(false); }

/*
 * Counts patient-days of one evaluation kind per ward over a period and outputs them as CSV or on
 * paper. Each button checks the period against the item periods of the kind, loads into aryOut
 * and, only when the load reports data, writes or prints; all three steps run inside one hourglass
 * call. The discharge options interact: cbTaiin clears and hides cbTai and cbNTai, and cbTai hides
 * cbNTai. cbSumOnly is read only on the print path.
 */
#include "FrmOutByoSyukeiU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("病棟別評価集計一覧出力");
}

RIV2_MAIN_MENU_SCREEN(bbtn11, MainMenuModal<TFrmOutByoSyukei>());

TFrmOutByoSyukei::TFrmOutByoSyukei(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した条件で病棟別評価集計一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutByoSyukei"));
    buildPeriod();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(5), 5);
    buildWardDept();
    cbSumOnly = buildCheck("cbSumOnly", QStringLiteral("日別集計を出力しない場合はチェック　（印刷時のみ指定可能）"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("集計除外患者も集計に含む場合はチェック"), false);
    cbTaiin = buildCheck("cbTaiin", QStringLiteral("退院日（退棟日は除く）も集計に含む場合はチェック"), false);
    cbTai = buildCheck("cbTai", QStringLiteral("退出日（退院日・退棟日）も集計に含む場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(cbTaiin, &QCheckBox::clicked, this, &TFrmOutByoSyukei::cbTaiinClick);
    connect(cbTai, &QCheckBox::clicked, this, &TFrmOutByoSyukei::cbTaiClick);
    resize(720, 520);
}

void TFrmOutByoSyukei::FormShow() { InitConditions(); }

void TFrmOutByoSyukei::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetPreviousMonth();
}

// Checking cbTaiin clears and hides both other discharge options, so they cannot be combined with
// it. Unchecking shows cbTai again; it was cleared when cbTaiin was checked, so cbNTai becomes
// visible and is re-checked to its starting state.
void TFrmOutByoSyukei::cbTaiinClick()
{
    if (cbTaiin->isChecked()) {
        cbTai->setChecked(false);
        cbNTai->setChecked(false);
        cbTai->setVisible(false);
        cbNTai->setVisible(false);
    } else {
        cbTai->setVisible(true);
        cbNTai->setVisible(!cbTai->isChecked());
        cbNTai->setChecked(true);
    }
}

void TFrmOutByoSyukei::cbTaiClick() { cbNTai->setVisible(!cbTai->isChecked()); }

bool TFrmOutByoSyukei::CheckPeriod()
{
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::ItemsOfKind, Kind(), kCaption,
                                  QString(), [this] { dtpFDte->setFocus(); }, this);
}

TByoSyukeiCond TFrmOutByoSyukei::Conditions() const
{
    TByoSyukeiCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BKSYU = Kind();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.jogai = cbJogai->isChecked();
    c.taiin = cbTaiin->isChecked();
    c.tai = cbTai->isChecked();
    c.ntai = cbNTai->isChecked();
    c.FCKBDSP = FCKBDSP;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutByoSyukei::LoadWardSummary()
{
    // The store's return value decides; false is taken as no data for the period and reported in
    // an information box.
    if (::LoadWardSummary(*ADOQ, Conditions(), aryOut))
        return true;
    Ui::info(QStringLiteral("指定された期間で対象となる情報はありませんでした。"), kCaption, this);
    return false;
}

void TFrmOutByoSyukei::WriteCsv()
{
    const TByoSyukeiCond c = Conditions();
    rpt::WriteCsvFile(this, QStringLiteral("病棟別評価集計一覧[%1].csv").arg(rpt::KindName(c.BKSYU)),
                      QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"), WardSummaryCsvLines(aryOut, c),
                      QStringLiteral("RIV2"));
}

void TFrmOutByoSyukei::PrintSummary()
{
    const TByoSyukeiCond c = Conditions();
    // Ward totals are appended to aryOut only on the print path; the CSV lines are built from the
    // loaded rows without this step.
    AppendWardTotals(aryOut);
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("病棟別評価集計一覧");
    rpt::PrintDocument(plPrev1, [&] { DrawWardSummary(plPrev1, aryOut, c, printTime, cbSumOnly->isChecked()); });
}

void TFrmOutByoSyukei::bbtnCSVClick()
{
    // Period check, load and output all run inside one RunWithHourglass call; a failed check or a
    // load with no data stops before any output.
    rpt::RunWithHourglass(this, kCaption, [this] {
        if (CheckPeriod() && LoadWardSummary())
            WriteCsv();
    });
}

void TFrmOutByoSyukei::bbtnPrintClick()
{
    rpt::RunWithHourglass(this, kCaption, [this] {
        if (CheckPeriod() && LoadWardSummary())
            PrintSummary();
    });
}

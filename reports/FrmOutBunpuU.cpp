/*
 * Collects period, kind, ward, department and four counting options into a TBunpuCond, checks the
 * period, loads a score distribution into aryOut and then writes it as CSV or prints it. The
 * layout stored in aryOut by the load picks the file label, whether the printer is reset to
 * landscape and the last argument given to the CSV writer, so the output steps must follow a load.
 * Both buttons go through run, which checks the period before loading.
 */
#include "FrmOutBunpuU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("評価別得点分布表出力");
}

RIV2_MAIN_MENU_SCREEN(bbtn13, MainMenuModal<TFrmOutBunpu>());

TFrmOutBunpu::TFrmOutBunpu(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した条件で評価得点分布表を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutBunpu"));
    buildPeriod();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(5), 5);
    buildWardDept();
    cbMihyo = buildCheck("cbMihyo", QStringLiteral("未評価は集計に含まない場合はチェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("集計除外患者も集計に含む場合はチェック"), false);
    cbTai = buildCheck("cbTai", QStringLiteral("退出日（退院日・退棟日）も集計に含む場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(cbTai, &QCheckBox::clicked, this, &TFrmOutBunpu::cbTaiClick);
    resize(720, 500);
}

void TFrmOutBunpu::FormShow() { InitConditions(); }

void TFrmOutBunpu::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetPreviousMonth();
}

void TFrmOutBunpu::cbTaiClick() { cbNTai->setVisible(!cbTai->isChecked()); }

TBunpuCond TFrmOutBunpu::Conditions() const
{
    TBunpuCond c;
    c.days.from = FromDate();
    c.days.to = ToDate();
    c.days.BKSYU = Kind();
    c.days.BYOCD = WardCode();
    c.days.KACD = DeptCode();
    c.days.jogai = cbJogai->isChecked();
    c.days.tai = cbTai->isChecked();
    // cbNTai can stay checked while hidden behind cbTai; requiring !tai makes ntai false in that
    // case, e.g. tai checked and cbNTai checked gives ntai false.
    c.days.ntai = !c.days.tai && cbNTai->isChecked();
    c.mihyo = cbMihyo->isChecked();
    c.FCKBDSP = FCKBDSP;
    c.FdtmYSTR = FdtmYSTR;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutBunpu::CheckPeriod()
{
    // Passes the address of FdtmYSTR to CheckReportPeriod; Conditions copies whatever FdtmYSTR
    // holds into the condition, and run calls this check before LoadDistribution so the load sees
    // the value left by this check.
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::ItemsOfKind, Kind(), kCaption,
                                  QString(), [this] { dtpFDte->setFocus(); }, this, &FdtmYSTR);
}

bool TFrmOutBunpu::LoadDistribution()
{
    return rpt::RunWithHourglass(
        this, kCaption, [this] { ::LoadDistribution(*ADOQ, Conditions(), aryOut); },
        QStringLiteral("抽出に失敗しました。"));
}

void TFrmOutBunpu::WriteCsv()
{
    const TBunpuCond c = Conditions();
    rpt::WriteCsvFile(this,
                      QStringLiteral("評価別得点分布表[%1].csv").arg(BunpuFileLabel(c.days.BKSYU, aryOut.layout)),
                      QStringLiteral("評価別得点分布表CSV (*.csv)|*.csv"), BunpuCsvLines(aryOut, c),
                      aryOut.layout == TBunpuLayout::AB ? QStringLiteral("RIV2") : kCaption);
}

void TFrmOutBunpu::PrintList()
{
    const TBunpuCond c = Conditions();
    // Only the non-AB layouts are reset to landscape before printing; for AB the current printer
    // setup is left as it stands.
    if (aryOut.layout != TBunpuLayout::AB)
        SetUpPrinter(poLandscape);
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("評価別得点分布表");
    rpt::PrintDocument(plPrev1, [&] { DrawBunpu(plPrev1, aryOut, c, printTime); });
}

void TFrmOutBunpu::run(bool csv)
{
    RunReport(kCaption, [this] { return CheckPeriod() && LoadDistribution(); }, [this, csv] {
        if (csv)
            WriteCsv();
        else
            PrintList();
    });
}

void TFrmOutBunpu::bbtnCSVClick() { run(true); }
void TFrmOutBunpu::bbtnPrintClick() { run(false); }

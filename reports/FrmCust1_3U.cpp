/*
 * Runs the ward summary dialog of the customised menu. It has two kind selectors: the index of the
 * second one goes into the conditions as BKSYU, and Kind() is passed next to it to the load, the
 * CSV and the drawing. It also takes a ward, a department and inclusion flags. Each button checks
 * the period against the items-of-kind master and loads aryOut, and writes or prints only when
 * rows came back.
 */
#include "FrmCust1_3U.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("RIV2");
}

TFrmCust1_3::TFrmCust1_3(QWidget *owner)
    : TFrmReportDlg(owner, QStringLiteral("zod総合病院　病棟別評価集計一覧出力"),
                    QStringLiteral("指定した条件で病棟別評価集計一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmCust1_3"));
    buildPeriod();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("実評価種別"), ReportKindItems(4), 4);
    rgpBBKSYU = buildKind(QStringLiteral("rgpBBKSYU"), QStringLiteral("入院評価種別"), ReportKindItems(4), 4);
    // The second kind selector starts on index 1, while the first one keeps the default from
    // buildKind.
    rgpBBKSYU->setItemIndex(1);
    buildWardDept();
    cbSumOnly = buildCheck("cbSumOnly", QStringLiteral("日別集計を出力しない場合はチェック　（印刷時のみ指定可能）"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("集計除外患者も集計に含む場合はチェック"), false);
    cbTai = buildCheck("cbTai", QStringLiteral("退出日（退院日・退棟日）も集計に含む場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(cbTai, &QCheckBox::clicked, this, &TFrmCust1_3::cbTaiClick);
    resize(720, 560);
}

void TFrmCust1_3::FormShow() { InitConditions(); }

void TFrmCust1_3::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    // FCKBDSP is read once when the conditions are set up, and every later run carries it in its
    // conditions.
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetPreviousMonth();
}

void TFrmCust1_3::cbTaiClick() { cbNTai->setVisible(!cbTai->isChecked()); }

bool TFrmCust1_3::CheckPeriod()
{
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::ItemsOfKind, Kind(), kCaption,
                                  QString(), [this] { dtpFDte->setFocus(); }, this);
}

TByoSyukeiCond TFrmCust1_3::Conditions() const
{
    TByoSyukeiCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BKSYU = qMax(0, rgpBBKSYU->itemIndex());
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.jogai = cbJogai->isChecked();
    c.tai = cbTai->isChecked();
    c.ntai = cbNTai->isChecked();
    c.FCKBDSP = FCKBDSP;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmCust1_3::LoadWardSummary()
{
    // A false result means the period had no matching data; the user is told so and no output
    // follows.
    if (LoadCustWardSummary(*ADOQ, Conditions(), Kind(), aryOut))
        return true;
    Ui::info(QStringLiteral("指定された期間で対象となる情報はありませんでした。"), kCaption, this);
    return false;
}

void TFrmCust1_3::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("病棟別評価集計一覧[%1].csv").arg(rpt::KindName(Kind())),
                      QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"), CustWardSummaryCsvLines(aryOut, Conditions(), Kind()),
                      kCaption);
}

void TFrmCust1_3::PrintSummary()
{
    const TByoSyukeiCond c = Conditions();
    // The ward totals are appended to aryOut only on the print path, so the CSV gets the loaded
    // rows without them.
    AppendWardTotals(aryOut);
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("病棟別評価集計一覧");
    // cbSumOnly reaches only the drawing, as its caption says ("印刷時のみ").
    rpt::PrintDocument(plPrev1,
                       [&] { DrawCustWardSummary(plPrev1, aryOut, c, Kind(), printTime, cbSumOnly->isChecked()); });
}

void TFrmCust1_3::bbtnCSVClick()
{
    // The check, the load and the writing all run inside RunWithHourglass, and each step goes
    // ahead only if the one before it succeeded.
    rpt::RunWithHourglass(this, kCaption, [this] {
        if (CheckPeriod() && LoadWardSummary())
            WriteCsv();
    });
}

void TFrmCust1_3::bbtnPrintClick()
{
    rpt::RunWithHourglass(this, kCaption, [this] {
        if (CheckPeriod() && LoadWardSummary())
            PrintSummary();
    });
}

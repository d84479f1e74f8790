/*
 * Lists every evaluation of one kind over a period for a ward and department, as CSV only; the
 * print button is hidden and no printer is set up. The CSV button runs the period check, the load
 * into aryOut and a row-count check in that order, and writes the file only when all three pass.
 * Conditions is rebuilt from the widgets for the load and again for the CSV lines.
 */
#include "FrmOutKikanKanU.h"

#include "FrmMainMenuU.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("患者評価一覧出力");
}

RIV2_MAIN_MENU_SCREEN(bbtn17, MainMenuModal<TFrmOutKikanKan>());

TFrmOutKikanKan::TFrmOutKikanKan(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した条件で患者評価集計一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutKikanKan"));
    buildPeriod();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(5), 5);
    buildWardDept();
    cbYuko = buildCheck("cbYuko", QStringLiteral("有効な評価種別のみ出力する場合はチェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者除外対象期間は出力しない場合はチェック"), false);
    buildButtons();
    // CSV only.
    bbtnPrint->setVisible(false);
    resize(720, 420);
}

void TFrmOutKikanKan::FormShow() { InitConditions(); }

void TFrmOutKikanKan::InitConditions()
{
    FillDeptCombo();
    FillWardCombo();
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetPreviousMonth();
}

TKikanKanCond TFrmOutKikanKan::Conditions() const
{
    TKikanKanCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BKSYU = Kind();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.yuko = cbYuko->isChecked();
    c.jogai = cbJogai->isChecked();
    c.FCKBDSP = FCKBDSP;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutKikanKan::CheckPeriod()
{
    return rpt::CheckReportPeriod(*ADOQ, FromDate(), ToDate(), rpt::TPeriodMaster::ItemsOfKind, Kind(), kCaption,
                                  QString(), [this] { dtpFDte->setFocus(); }, this);
}

bool TFrmOutKikanKan::LoadEvaluations()
{
    return rpt::RunWithHourglass(
        this, kCaption, [this] { LoadPeriodEvaluations(*ADOQ, Conditions(), aryOut); },
        QStringLiteral("抽出処理に失敗しました。"));
}

void TFrmOutKikanKan::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("患者評価一覧.csv"), QStringLiteral("患者評価一覧CSV (*.csv)|*.csv"),
                      PeriodListCsvLines(aryOut, Conditions()), kCaption);
}

void TFrmOutKikanKan::bbtnCSVClick()
{
    // RequireRows sees aryOut.lines.size(), so a load that succeeds but finds nothing still stops
    // before WriteCsv.
    RunReport(
        kCaption,
        [this] { return CheckPeriod() && LoadEvaluations() && RequireRows(aryOut.lines.size(), kCaption); },
        [this] { WriteCsv(); });
}

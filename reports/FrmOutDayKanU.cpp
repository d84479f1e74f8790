#include "FrmOutDayKanU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("日別患者評価一覧出力");
}

RIV2_MAIN_MENU_SCREEN(bbtn12, MainMenuModal<TFrmOutDayKan>());

TFrmOutDayKan::TFrmOutDayKan(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した条件で日別患者評価一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutDayKan"));
    buildDate();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(5), 5);
    buildWardDept();
    cbYuko = buildCheck("cbYuko", QStringLiteral("有効な評価種別のみ出力する場合はチェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者除外対象期間は出力しない場合はチェック"), false);
    cbTAI = buildCheck("cbTAI", QStringLiteral("退院日（退出日は含まず）も延べ数に集計する場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(cbTAI, &QCheckBox::clicked, this, &TFrmOutDayKan::cbTAIClick);
    resize(720, 480);
}

void TFrmOutDayKan::FormShow() { InitConditions(); }

void TFrmOutDayKan::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetToday();
}

void TFrmOutDayKan::cbTAIClick() { cbNTai->setVisible(!cbTAI->isChecked()); }

TDayKanCond TFrmOutDayKan::Conditions() const
{
    TDayKanCond c;
    c.day = FromDate();
    c.BKSYU = Kind();
    c.BYOCD = WardCode();
    c.KACD = DeptCode();
    c.yuko = cbYuko->isChecked();
    c.jogai = cbJogai->isChecked();
    c.tai = cbTAI->isChecked();
    c.ntai = cbNTai->isChecked();
    c.FCKBDSP = FCKBDSP;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmOutDayKan::LoadEvaluations()
{
    return rpt::RunWithHourglass(
        this, kCaption, [this] { LoadDayEvaluations(*ADOQ, Conditions(), aryOut); },
        QStringLiteral("抽出処理に失敗しました。"));
}

void TFrmOutDayKan::WriteCsv()
{
    const TDayKanCond c = Conditions();
    rpt::WriteCsvFile(this, QStringLiteral("日別患者評価一覧[%1].csv").arg(rpt::DayText(c.day)),
                      QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"), DayListCsvLines(aryOut, c), kCaption);
}

void TFrmOutDayKan::PrintList()
{
    const TDayKanCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("日別患者評価一覧");
    rpt::PrintDocument(plPrev1, [&] { DrawDayList(plPrev1, aryOut, c, printTime); });
}

void TFrmOutDayKan::run(bool csv)
{
    RunReport(
        kCaption,
        [this] { return LoadEvaluations() && RequireRows(aryOut.lines.size(), kCaption); },
        [this, csv] {
            if (csv)
                WriteCsv();
            else
                PrintList();
        });
}

void TFrmOutDayKan::bbtnCSVClick() { run(true); }
void TFrmOutDayKan::bbtnPrintClick() { run(false); }

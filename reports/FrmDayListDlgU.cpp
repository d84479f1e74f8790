/*
 * Shared condition dialog for the daily evaluation lists: one day, an evaluation kind, ward and
 * department, and four options. Subclasses supply the list through load, lineCount, csvLines and
 * draw. This class gathers the widgets into a TDayKanCond, loads under an hourglass, checks the
 * line count and then writes CSV or prints. Conditions is rebuilt from the widgets at each step,
 * so the load, the CSV and the drawing each read the values on screen at that moment.
 */
#include "FrmDayListDlgU.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

TFrmDayListDlg::TFrmDayListDlg(QWidget *owner, const char *name, int kinds, const QString &errorCaption)
    : TFrmReportDlg(owner, QStringLiteral("日別患者評価一覧出力"), QStringLiteral("指定した条件で日別患者評価一覧を出力します。")),
      m_errorCaption(errorCaption)
{
    setObjectName(QString::fromLatin1(name));
    buildDate();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(kinds), kinds);
    buildWardDept();
    cbYuko = buildCheck("cbYuko", QStringLiteral("有効な評価種別のみ出力する場合はチェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("評価集計除外患者除外対象期間は出力しない場合はチェック"), false);
    cbTAI = buildCheck("cbTAI", QStringLiteral("退院日（退出日は含まず）も延べ数に集計する場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(cbTAI, &QCheckBox::clicked, this, &TFrmDayListDlg::cbTAIClick);
    resize(720, 480);
}

void TFrmDayListDlg::FormShow() { InitConditions(); }

void TFrmDayListDlg::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    // FCKBDSP is read from the database on each show and copied into every condition, so a change
    // to it is seen the next time the dialog is shown.
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
    SetToday();
}

// Hiding cbNTai keeps its checked state, and Conditions reads it either way.
void TFrmDayListDlg::cbTAIClick() { cbNTai->setVisible(!cbTAI->isChecked()); }

TDayKanCond TFrmDayListDlg::Conditions() const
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

bool TFrmDayListDlg::LoadEvaluations()
{
    return rpt::RunWithHourglass(
        this, m_errorCaption, [this] { load(*ADOQ, Conditions()); }, QStringLiteral("抽出処理に失敗しました。"));
}

void TFrmDayListDlg::WriteCsv()
{
    const TDayKanCond c = Conditions();
    rpt::WriteCsvFile(this, QStringLiteral("日別患者評価一覧[%1].csv").arg(rpt::DayText(c.day)),
                      QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"), csvLines(c), m_errorCaption);
}

void TFrmDayListDlg::PrintList()
{
    const TDayKanCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("日別患者評価一覧");
    rpt::PrintDocument(plPrev1, [&] { draw(plPrev1, c, printTime); });
}

void TFrmDayListDlg::run(bool csv)
{
    // The first lambda decides whether to go on: the load must succeed and RequireRows must accept
    // the subclass's line count; only then does the CSV or print step run.
    RunReport(
        m_errorCaption, [this] { return LoadEvaluations() && RequireRows(lineCount(), m_errorCaption); },
        [this, csv] {
            if (csv)
                WriteCsv();
            else
                PrintList();
        });
}

void TFrmDayListDlg::bbtnCSVClick() { run(true); }
void TFrmDayListDlg::bbtnPrintClick() { run(false); }

/*
 * Builds and runs the score-range detail dialog. The user picks a period, a kind, a ward and a
 * department, which score groups to filter (A, B, C, or A and B together) with their ranges, and
 * the inclusion flags. A run first calls CheckConditions, which checks the date order, the ranges
 * and the master period and stores the version start in FdtmYSTR. LoadScoreDetails then fills
 * aryOut, and both the CSV and the print path read aryOut with conditions rebuilt from the
 * widgets. rgSelClick sets which range widgets are visible, and that visibility decides which
 * range checks apply.
 */
#include "FrmCust1_2U.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString kCaption = QStringLiteral("RIV2");

// Every score field accepts 0..999; the real upper limit per group is checked later against the
// master maxima.
TNumberEdit *scoreEdit(QWidget *parent, const char *name)
{
    auto *e = new TNumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(0, 999);
    e->setFixedWidth(50);
    return e;
}
}  // namespace

TFrmCust1_2::TFrmCust1_2(QWidget *owner)
    : TFrmReportDlg(owner, QStringLiteral("評価別得点別明細"), QStringLiteral("指定した条件で評価別得点別明細を出力します。"))
{
    setObjectName(QStringLiteral("FrmCust1_2"));
    buildPeriod();
    buildKind(QStringLiteral("rgpBKSYU"), QStringLiteral("評価種別"), ReportKindItems(3), 3);
    buildWardDept();
    rgSel = buildKind(QStringLiteral("rgSel"), QStringLiteral("対象"),
                      {QStringLiteral("Ａ得点のみ指定"), QStringLiteral("Ｂ得点のみ指定"), QStringLiteral("Ｃ得点のみ指定"),
                       QStringLiteral("Ａ・Ｂ指定")},
                      4);
    // The dialog starts with A and B selected, and InitConditions applies that choice to the
    // widgets.
    rgSel->setItemIndex(3);
    nedtA = scoreEdit(Panel2, "nedtA");
    nedtAT = scoreEdit(Panel2, "nedtAT");
    nedtB = scoreEdit(Panel2, "nedtB");
    nedtBT = scoreEdit(Panel2, "nedtBT");
    nedtC = scoreEdit(Panel2, "nedtC");
    auto *ranges = new QHBoxLayout;
    lblA = new QLabel(QStringLiteral("Ａ得点"), Panel2);
    lblATo = new QLabel(QStringLiteral("～"), Panel2);
    lblAPt = new QLabel(QStringLiteral("点"), Panel2);
    lblB = new QLabel(QStringLiteral("Ｂ得点"), Panel2);
    lblBTo = new QLabel(QStringLiteral("～"), Panel2);
    lblBPt = new QLabel(QStringLiteral("点"), Panel2);
    lblC = new QLabel(QStringLiteral("Ｃ得点"), Panel2);
    lblCPt = new QLabel(QStringLiteral("点"), Panel2);
    for (QWidget *w : std::initializer_list<QWidget *>{lblA, nedtA, lblATo, nedtAT, lblAPt, lblB, nedtB, lblBTo,
                                                       nedtBT, lblBPt, lblC, nedtC, lblCPt})
        ranges->addWidget(w);
    ranges->addStretch(1);
    // The range row takes the next grid row across three columns, and m_row advances so that the
    // check boxes built below follow it.
    m_grid->addLayout(ranges, m_row++, 0, 1, 3);
    cbMihyo = buildCheck("cbMihyo", QStringLiteral("未評価は集計に含まない場合はチェック"), false);
    cbJogai = buildCheck("cbJogai", QStringLiteral("集計除外患者も集計に含む場合はチェック"), false);
    cbTai = buildCheck("cbTai", QStringLiteral("退出日（退院日・退棟日）も集計に含む場合はチェック"), false);
    cbNTai = buildCheck("cbNTai", QStringLiteral("入院した日に退院した患者を集計に含める場合チェック"), true);
    buildButtons();
    connect(rgSel, &TRadioGroup::changed, this, &TFrmCust1_2::rgSelClick);
    connect(nedtA, &TNumberEdit::valueChanged, this, &TFrmCust1_2::nedtAChange);
    connect(nedtB, &TNumberEdit::valueChanged, this, &TFrmCust1_2::nedtBChange);
    connect(cbTai, &QCheckBox::clicked, this, &TFrmCust1_2::cbTaiClick);
    resize(760, 560);
}

void TFrmCust1_2::FormShow() { InitConditions(); }

void TFrmCust1_2::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillDeptCombo();
    FillWardCombo();
    // rgSelClick runs here so that the visible range widgets match the selected group before the
    // dialog is first used.
    rgSelClick();
    SetPreviousMonth();
}

void TFrmCust1_2::rgSelClick()
{
    const int i = rgSel->itemIndex();
    // Index 3 shows both the A and the B ranges, and index 2 shows only C. An index of -1 hides
    // all of them.
    const bool a = i == 0 || i == 3, b = i == 1 || i == 3, c = i == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{lblA, nedtA, lblATo, nedtAT, lblAPt})
        w->setVisible(a);
    for (QWidget *w : std::initializer_list<QWidget *>{lblB, nedtB, lblBTo, nedtBT, lblBPt})
        w->setVisible(b);
    for (QWidget *w : std::initializer_list<QWidget *>{lblC, nedtC, lblCPt})
        w->setVisible(c);
    // Hidden ranges are reset to 0, so Conditions hands zeros for the groups that are not used and
    // the maximum-score checks pass for them.
    for (TNumberEdit *e : {nedtA, nedtAT})
        if (!a)
            e->setValue(0);
    for (TNumberEdit *e : {nedtB, nedtBT})
        if (!b)
            e->setValue(0);
    if (!c)
        nedtC->setValue(0);
}

void TFrmCust1_2::nedtAChange()
{
    // Raising the lower bound pulls the upper bound along: with A 5 and AT 3, AT becomes 5. C has
    // a single value and no partner.
    if (nedtA->value() > nedtAT->value())
        nedtAT->setValue(nedtA->value());
}

void TFrmCust1_2::nedtBChange()
{
    if (nedtB->value() > nedtBT->value())
        nedtBT->setValue(nedtB->value());
}

void TFrmCust1_2::cbTaiClick() { cbNTai->setVisible(!cbTai->isChecked()); }

TScoreDetailCond TFrmCust1_2::Conditions() const
{
    TScoreDetailCond c;
    c.days.from = FromDate();
    c.days.to = ToDate();
    c.days.BKSYU = Kind();
    c.days.BYOCD = WardCode();
    c.days.KACD = DeptCode();
    c.days.jogai = cbJogai->isChecked();
    c.days.tai = cbTai->isChecked();
    // ntai is forced false whenever tai is set, which matches cbNTai being hidden in that case.
    c.days.ntai = !c.days.tai && cbNTai->isChecked();
    // A selection of -1 is read as 0, that is, A only.
    c.sel = qMax(0, rgSel->itemIndex());
    c.A = nedtA->value();
    c.AT = nedtAT->value();
    c.B = nedtB->value();
    c.BT = nedtBT->value();
    c.C = nedtC->value();
    c.mihyo = cbMihyo->isChecked();
    // FdtmYSTR is the version start stored by the last CheckConditions run.
    c.FdtmYSTR = FdtmYSTR;
    c.wardText = WardText();
    c.deptText = DeptText();
    return c;
}

bool TFrmCust1_2::CheckConditions()
{
    const QDate from = FromDate(), to = ToDate();
    if (from > to) {
        Ui::warn(QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"), kCaption, this);
        dtpFDte->setFocus();
        return false;
    }
    // isVisibleTo is used instead of isVisible, so that the range tests follow the selected group
    // and not whether the dialog is on screen.
    if (nedtA->isVisibleTo(this) && nedtA->value() > nedtAT->value()) {
        Ui::warn(QStringLiteral("A得点の範囲指定に誤りがあります。"), kCaption, this);
        nedtA->setFocus();
        return false;
    }
    if (nedtB->isVisibleTo(this) && nedtB->value() > nedtBT->value()) {
        Ui::warn(QStringLiteral("B得点の範囲指定に誤りがあります。"), kCaption, this);
        nedtB->setFocus();
        return false;
    }
    // This call also writes the period's version start into FdtmYSTR, which LoadMaxScores needs
    // just below.
    if (!rpt::CheckReportPeriod(*ADOQ, from, to, rpt::TPeriodMaster::ItemsOfKind, Kind(), kCaption, QString(), {},
                                this, &FdtmYSTR))
        return false;
    TMaxScores m = LoadMaxScores(*ADOQ, Kind(), FdtmYSTR);
    // From revision index 4 on, B's maximum is fixed at 12, whatever the master gives.
    if (GetRevisionIndex(from.startOfDay()) >= 4)
        m.maxB = 12;
    // For example, with maxA 8 and a lower bound of 9, the run stops here and focus goes to that
    // field.
    if (nedtA->value() > m.maxA) {
        Ui::warn(QStringLiteral("Ａ項目の最大得点以上になっています。"), kCaption, this);
        nedtA->setFocus();
        return false;
    }
    if (nedtB->value() > m.maxB) {
        Ui::warn(QStringLiteral("Ｂ項目の最大得点以上になっています。"), kCaption, this);
        nedtB->setFocus();
        return false;
    }
    return true;
}

bool TFrmCust1_2::LoadScoreDetails()
{
    // The :: selects the store's free function of the same name; without it, the lambda would call
    // this member again.
    return rpt::RunWithHourglass(
        this, kCaption, [this] { ::LoadScoreDetails(*ADOQ, Conditions(), aryOut); },
        QStringLiteral("抽出に失敗しました。"));
}

void TFrmCust1_2::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("評価別得点別明細.csv"), QStringLiteral("評価別得点別明細CSV (*.csv)|*.csv"),
                      ScoreDetailCsvLines(aryOut, Conditions()), kCaption);
}

void TFrmCust1_2::PrintList()
{
    const TScoreDetailCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("評価別得点別明細");
    rpt::PrintDocument(plPrev1, [&] { DrawScoreDetails(plPrev1, aryOut, c, printTime); });
}

void TFrmCust1_2::run(bool csv)
{
    // The output runs only when both the check and the load succeed; a failed check skips the load
    // because of the short-circuit.
    RunReport(kCaption, [this] { return CheckConditions() && LoadScoreDetails(); }, [this, csv] {
        if (csv)
            WriteCsv();
        else
            PrintList();
    });
}

void TFrmCust1_2::bbtnCSVClick() { run(true); }
void TFrmCust1_2::bbtnPrintClick() { run(false); }

/*
 * Prints the evaluation input check list for patients on a rehabilitation ward at one moment,
 * given by a date field and a time field. The constructor adds the time beside the date, the 未評価
 * tick and a three-way sort order, and rewires 本日. A print loads rows into aryPrn through
 * ChkKaiStore. It tells the user when there is nothing to print; otherwise it draws the list
 * landscape, with a revision index taken from the moment.
 */
#include "FrmOutChkKaiU.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "TimeEditU.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("評価入力確認リスト");
}

TFrmOutChkKai::TFrmOutChkKai(QWidget *owner)
    : TFrmWardSheet(owner, kCaption, QStringLiteral("指定した条件で評価入力確認リストを出力します。"))
{
    setObjectName(QStringLiteral("FrmOutChkKai"));
    buildDate(QStringLiteral("対象日付"));
    // The date may be left empty. Moment is then invalid and the load lists nobody.
    dtpDte->setAllowEmpty(true);
    dtpTime = new TTimeEdit(Panel2);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setFixedWidth(70);
    // Places the time on the row before m_row, in column 3 beside the date.
    m_grid->addWidget(dtpTime, m_row - 1, 3);
    m_grid->addWidget(new QLabel(QStringLiteral("※上記日時回復期入院中の患者対象"), Panel2), m_row++, 1, 1, 2);
    cbMihyo = buildCheck("cbMihyo", QStringLiteral("未評価、又は評価が一つのみ対象とする場合はチェック"), false);
    rgSort = buildKind(QStringLiteral("rgSort"), QStringLiteral("　出力順　"),
                       {QStringLiteral("入棟日時順"), QStringLiteral("かな順"), QStringLiteral("病棟・病室順")}, 3);
    buildButtons();
    bbtnCSV->hide();
    // "本日" is today at 00:00; the other two keep the time.
    disconnect(btnFToday, nullptr, this, nullptr);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmOutChkKai::btnFTodayClick);
    resize(640, 360);
}

void TFrmOutChkKai::FormShow() { InitConditions(); }

void TFrmOutChkKai::InitConditions()
{
    SetUpPrinter(poLandscape);
    const QDateTime now = GetServerNow();
    dtpDte->setDate(now.date());
    dtpTime->setTime(QTime(now.time().hour(), now.time().minute()));
    dtpDte->setFocus();
}

void TFrmOutChkKai::btnFTodayClick()
{
    dtpDte->setDate(ServerToday());
    dtpTime->setTime(QTime(0, 0));
}

QDateTime TFrmOutChkKai::Moment() const
{
    // commitText is called first so text still being typed is taken into date() and time() before
    // the empty test.
    dtpDte->commitText();
    dtpTime->commitText();
    if (dtpDte->isEmpty() || dtpTime->isEmpty())
        return {};
    return QDateTime(dtpDte->date(), dtpTime->time());
}

wards::TChkKaiCond TFrmOutChkKai::Conditions() const
{
    wards::TChkKaiCond c;
    c.moment = Moment();
    c.mihyo = cbMihyo->isChecked();
    // qMax turns a negative index, as with no choice made, into 0, the first order.
    c.sort = qMax(0, rgSort->itemIndex());
    return c;
}

bool TFrmOutChkKai::LoadPatientEvaluations()
{
    aryPrn.clear();
    if (!Moment().isValid())
        return true;  // an empty moment lists nobody
    return rpt::RunWithHourglass(this, kCaption,
                                 [this] { aryPrn = wards::LoadPatientEvaluations(*ADOQ, Conditions()); });
}

void TFrmOutChkKai::PrintCheckList()
{
    const wards::TChkKaiCond c = Conditions();
    const int Kptn = GetRevisionIndex(c.moment);
    printPage(kCaption, poLandscape, [&](TplPrev &p) { wards::DrawCheckList(p, aryPrn, c, Kptn); });
}

void TFrmOutChkKai::bbtnPrintClick()
{
    if (!LoadPatientEvaluations())
        return;
    if (wards::NothingToPrint(aryPrn)) {
        Ui::info(QStringLiteral("該当データはありません。"), kCaption, this);
        return;
    }
    rpt::RunWithHourglass(this, kCaption, [this] { PrintCheckList(); });
}

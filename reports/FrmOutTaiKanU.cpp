/*
 * Builds the 退院患者一覧 dialog on the shared discharge conditions and adds a four-way sort order. A
 * click checks the destination period and loads the discharges for Conditions() into aryPrn. If no
 * row came back it stops with an information message; otherwise it writes the CSV or draws the
 * pages.
 */
#include "FrmOutTaiKanU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

namespace {
const QString kCaption = QStringLiteral("退院患者一覧");
}

RIV2_MAIN_MENU_SCREEN(bbtn15, MainMenuModal<TFrmOutTaiKan>());

TFrmOutTaiKan::TFrmOutTaiKan(QWidget *owner)
    : TFrmOutTaiBase(owner, kCaption, QStringLiteral("指定した期間と条件で退院患者一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutTaiKan"));
    // With columns 4 the four sort items fill a single row.
    rgSort = buildKind(QStringLiteral("rgSort"), QStringLiteral(" 出力順 "),
                       {QStringLiteral("退院日"), QStringLiteral("かな"), QStringLiteral("診療科"), QStringLiteral("病棟")}, 4);
    buildNote();
    buildButtons();
    resize(680, 440);
}

void TFrmOutTaiKan::FormShow() { InitConditions(); }

void TFrmOutTaiKan::InitConditions()
{
    InitCommon();
    SetPreviousMonth();
}

TTaiCond TFrmOutTaiKan::Conditions() const
{
    // The base fills the shared fields and only sort is added here. Because the method is not
    // virtual, sort is set only where Conditions is called through this class.
    TTaiCond c = TFrmOutTaiBase::Conditions();
    c.sort = qMax(0, rgSort->itemIndex());
    return c;
}

bool TFrmOutTaiKan::LoadDischarges()
{
    // Called without a version, since this list has no use for the master's version.
    if (!CheckPeriod())
        return false;
    aryPrn = ::LoadDischarges(*ADOQ, Conditions());
    if (aryPrn.rows.isEmpty()) {
        Ui::info(QStringLiteral("該当患者は存在しませんでした。"), kCaption, this);
        return false;
    }
    return true;
}

void TFrmOutTaiKan::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("退院患者一覧.csv"), QStringLiteral("退院患者一覧CSV (*.csv)|*.csv"),
                      DischargeCsvLines(aryPrn, Conditions()), kCaption);
}

void TFrmOutTaiKan::PrintList()
{
    const TTaiCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kCaption;
    rpt::PrintDocument(plPrev1, [&] { DrawDischargeList(plPrev1, aryPrn, c, printTime); });
}

void TFrmOutTaiKan::bbtnCSVClick()
{
    RunOutput([this] { return LoadDischarges(); }, [this] { WriteCsv(); });
}

void TFrmOutTaiKan::bbtnPrintClick()
{
    RunOutput([this] { return LoadDischarges(); }, [this] { PrintList(); });
}

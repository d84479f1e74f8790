/*
 * Builds the 入退出情報 dialog: a period, a ward list without departments, four movement boxes, the
 * in-stay box and the sort order. Each CSV or print click goes through RunOutput, running
 * LoadMovements and then the output. LoadMovements checks the period and that at least one
 * movement box is set, then fills aryPrn. WriteCsv and PrintList both read aryPrn together with a
 * fresh Conditions().
 */
#include "FrmOutNTU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("入退出情報");
}

RIV2_MAIN_MENU_SCREEN(bbtn18, MainMenuModal<TFrmOutNT>());

TFrmOutNT::TFrmOutNT(QWidget *owner)
    : TFrmReportDlg(owner, kCaption, QStringLiteral("指定した期間の入院・転入・転出・退院の情報を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutNT"));
    buildPeriod();
    buildWardDept(false);
    cbNYU = buildCheck("cbNYU", QStringLiteral("入院"), true);
    cbTIN = buildCheck("cbTIN", QStringLiteral("転入"), true);
    cbTOUT = buildCheck("cbTOUT", QStringLiteral("転出"), true);
    cbTAI = buildCheck("cbTAI", QStringLiteral("退院"), true);
    cbZai = buildCheck("cbZai", QStringLiteral("対象期間に移動が無くても入院中なら出力する"), true);
    // With columns 2 both sort items sit in a single row.
    rgSort = buildKind(QStringLiteral("rgSort"), QStringLiteral(" 出力順 "),
                       {QStringLiteral("日付"), QStringLiteral("患者番号")}, 2);
    buildButtons();
    resize(640, 460);
}

void TFrmOutNT::FormShow() { InitConditions(); }

void TFrmOutNT::InitConditions()
{
    SetUpPrinter(poLandscape);
    FillWardCombo();
    SetPreviousMonth();
}

TNTCond TFrmOutNT::Conditions() const
{
    TNTCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.BYOCD = WardCode();
    c.nyu = cbNYU->isChecked();
    c.tin = cbTIN->isChecked();
    c.tout = cbTOUT->isChecked();
    c.tai = cbTAI->isChecked();
    c.zai = cbZai->isChecked();
    // qMax turns the -1 of a group with nothing checked into 0, the first sort item.
    c.sort = qMax(0, rgSort->itemIndex());
    c.wardText = WardText();
    return c;
}

bool TFrmOutNT::LoadMovements()
{
    const TNTCond c = Conditions();
    // On a rejected period the callback moves focus to the start date, and the run stops before
    // anything is loaded.
    if (!rpt::CheckReportPeriod(*ADOQ, c.from, c.to, rpt::TPeriodMaster::None, 0, kCaption,
                                rpt::DestinationOrderMessage(), [this] { dtpFDte->setFocus(); }, this))
        return false;
    if (!c.anyMovement()) {
        Ui::warn(QStringLiteral("入院・転入・転出・退院が全て未チェックです。"), kCaption, this);
        return false;
    }
    // The leading :: calls the free loader, which this member's own name would otherwise hide.
    aryPrn = ::LoadMovements(*ADOQ, c);
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("該当患者は存在しませんでした。"), kCaption, this);
        return false;
    }
    return true;
}

void TFrmOutNT::WriteCsv()
{
    rpt::WriteCsvFile(this, QStringLiteral("入退出情報一覧.csv"), QStringLiteral("入退出情報一覧CSV (*.csv)|*.csv"),
                      MovementCsvLines(aryPrn, Conditions()), kCaption);
}

void TFrmOutNT::PrintList()
{
    const TNTCond c = Conditions();
    // The print time comes from the server clock, not the local one.
    const QString printTime = FormatPrintTime(GetServerNow());
    // Re-linked on every print so the preview uses the printer set up landscape in InitConditions.
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kCaption;
    rpt::PrintDocument(plPrev1, [&] { DrawMovementList(plPrev1, aryPrn, c, printTime); });
}

void TFrmOutNT::bbtnCSVClick()
{
    RunOutput([this] { return LoadMovements(); }, [this] { WriteCsv(); });
}

void TFrmOutNT::bbtnPrintClick()
{
    RunOutput([this] { return LoadMovements(); }, [this] { PrintList(); });
}

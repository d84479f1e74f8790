/*
 * Prints the community-care inpatient composition sheet for form 50: a period check, then a day
 * count through Form50NStore into counts, then the page. Unlike the sibling sheets, its conditions
 * also carry FCKBDSP, which is read from the database each time the form is shown.
 */
#include "FrmOut50NU.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("入院患者構成期間集計");
}

TFrmOut50N::TFrmOut50N(QWidget *owner)
    : TFrmWardSheet(owner, QStringLiteral("地域包括ケア入院患者構成期間集計"),
                    QStringLiteral("様式５０入院状況記載用\n指定した条件で地域包括ケア病棟期間集計を出力します。"))
{
    setObjectName(QStringLiteral("FrmOut50N"));
    buildSheet(QStringLiteral("地域包括ケア全て"), true);
}

void TFrmOut50N::FormShow() { InitConditions(); }

void TFrmOut50N::InitConditions()
{
    setMonthsBack(1);
    fillWards();
    FCKBDSP = rpt::ReadCkbDsp(*ADOQ);
}

wards::TForm50NCond TFrmOut50N::Conditions() const
{
    wards::TForm50NCond c;
    // Fills the shared sheet part by assigning through the base type, then adds FCKBDSP, which the
    // base conditions lack.
    static_cast<wards::TSheetCond &>(c) = SheetConditions();
    c.FCKBDSP = FCKBDSP;
    return c;
}

bool TFrmOut50N::CountCommunityCareDays()
{
    return runCount(kCaption, [this] { counts = wards::CountCommunityCareDays(*ADOQ, Conditions()); });
}

void TFrmOut50N::PrintForm50Admissions()
{
    const wards::TForm50NCond c = Conditions();
    printPage(QStringLiteral("地域包括ケア入院患者構成期間集計"), poPortrait,
              [&](TplPrev &p) { wards::DrawForm50Admissions(p, counts, c); });
}

void TFrmOut50N::bbtnPrintClick()
{
    if (!CheckPeriod(kCaption) || !CountCommunityCareDays())
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { PrintForm50Admissions(); });
}

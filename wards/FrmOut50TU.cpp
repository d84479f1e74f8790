/*
 * Prints the community-care discharge composition sheet for form 50. A print runs the destination
 * period check, then Count, then the page from counts. Count re-reads the revision start date into
 * FdtmK30 each time. It uses the older counting when the period starts before that date and the
 * 2018 counting otherwise.
 */
#include "FrmOut50TU.h"

#include "DestinationU.h"
#include "EvalRulesU.h"
#include "ui/Ui.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("退院患者構成期間集計");
}

TFrmOut50T::TFrmOut50T(QWidget *owner)
    : TFrmWardSheet(owner, QStringLiteral("地域包括ケア退院患者構成期間集計"),
                    QStringLiteral("様式５０退院・転棟状況記載用"))
{
    setObjectName(QStringLiteral("FrmOut50T"));
    buildSheet(QStringLiteral("地域包括ケア全て"), true);
}

void TFrmOut50T::FormShow() { InitConditions(); }

void TFrmOut50T::InitConditions()
{
    setMonthsBack(1);
    fillWards();
}

wards::TForm50TCond TFrmOut50T::Conditions() const
{
    return SheetConditions();
}

bool TFrmOut50T::CheckTaisakiPeriod()
{
    return rpt::CheckDestinationPeriod(*ADOQ, FromDate(), ToDate(), kCaption,
                                       QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"),
                                       [this] { dtpFDte->setFocus(); }, this);
}

bool TFrmOut50T::Count()
{
    // Only the older counting can report a row with no destination. On the 2018 path complete
    // stays true.
    bool complete = true;
    const bool ran = runCount(kCaption, [&] {
        FdtmK30 = GetRevisionStartDate(2018);
        const wards::TForm50TCond c = Conditions();
        if (c.from.startOfDay() < FdtmK30)
            complete = wards::CountDischargesByDestination(*ADOQ, c, counts);
        else
            wards::CountDischargesByDestinationH30(*ADOQ, c, counts);
    });
    // The warning appears only when runCount ran the lambda and the count stopped on a missing
    // destination. counts.badID gives the ID it shows.
    if (ran && !complete)
        Ui::warn(QStringLiteral("転出先が存在しない不正データがあるため集計できません。ID=") + QString::number(counts.badID),
                 kCaption, this);
    return ran && complete;
}

void TFrmOut50T::PrintForm50Discharges()
{
    const wards::TForm50TCond c = Conditions();
    printPage(QStringLiteral("地域包括ケア退院患者構成期間集計"), poPortrait,
              [&](TplPrev &p) { wards::PrintForm50Discharges(p, counts, c); });
}

void TFrmOut50T::bbtnPrintClick()
{
    if (!CheckTaisakiPeriod() || !Count())
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { PrintForm50Discharges(); });
}

/*
 * Builds the 回復期リハビリ病棟期間集計 sheet for forms 49-2 and 49-3. A print runs three steps in order, and
 * the first failure ends it. The destination period check also records FVersion. LoadRehabKijun
 * then fills ATEN and BTEN and sets FdtmK30. Count needs both. Print picks its layout from
 * counts.newer.
 */
#include "FrmOut49_23U.h"

#include "DestinationU.h"
#include "EvalRulesU.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("回復期リハビリ病棟期間集計");
}

TFrmOut49_23::TFrmOut49_23(QWidget *owner)
    : TFrmWardSheet(owner, kCaption, QStringLiteral("様式４９の２、様式４９の３記載用"))
{
    setObjectName(QStringLiteral("FrmOut49_23"));
    buildSheet(QStringLiteral("回復期全て"), true);
}

void TFrmOut49_23::FormShow() { InitConditions(); }

void TFrmOut49_23::InitConditions()
{
    setMonthsBack(6);
    fillWards();
}

wards::TForm49_23Cond TFrmOut49_23::Conditions() const
{
    return SheetConditions();
}

bool TFrmOut49_23::CheckTaisakiPeriod()
{
    return rpt::CheckDestinationPeriod(*ADOQ, FromDate(), ToDate(), kCaption,
                                       QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"),
                                       [this] { dtpFDte->setFocus(); }, this, &FVersion);
}

bool TFrmOut49_23::LoadRehabKijun()
{
    return runCount(kCaption, [this] {
        wards::LoadRehabKijun(*ADOQ, FromDate(), ATEN, BTEN);
        FdtmK30 = GetRevisionStartDate(2018);
    });
}

bool TFrmOut49_23::Count()
{
    return runCount(kCaption, [this] {
        const wards::TForm49_23Cond c = Conditions();
        // A period starting before FdtmK30 uses the older count and gets a revision index in Kptn.
        // A later one uses the 2018 count, which also takes FVersion.from from the period check.
        if (c.from.startOfDay() < FdtmK30) {
            counts = wards::CountForm49_23(*ADOQ, c, ATEN, BTEN);
            counts.Kptn = GetRevisionIndex(c.from.startOfDay());
        } else {
            counts = wards::CountForm49_23H30(*ADOQ, c, FdtmK30.date(), FVersion.from, ATEN, BTEN);
        }
    });
}

void TFrmOut49_23::Print()
{
    const wards::TForm49_23Cond c = Conditions();
    printPage(kCaption, poPortrait, [&](TplPrev &p) {
        if (counts.newer)
            wards::PrintForm49_23H30(p, counts, c);
        else
            wards::PrintForm49_23(p, counts, c);
    });
}

void TFrmOut49_23::bbtnPrintClick()
{
    if (!CheckTaisakiPeriod() || !LoadRehabKijun() || !Count())
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { Print(); });
}

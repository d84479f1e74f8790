/*
 * Builds the 入院患者構成期間集計 sheet for form 49. A print checks the period, counts inpatients through
 * Form49Store into counts, and then draws the page from counts using the same conditions. The
 * period starts at the previous month.
 */
#include "FrmOut49U.h"

#include <QCheckBox>

namespace {
const QString kCaption = QStringLiteral("入院患者構成期間集計");
}

TFrmOut49::TFrmOut49(QWidget *owner)
    : TFrmWardSheet(owner, kCaption, QStringLiteral("様式４９記載用"))
{
    setObjectName(QStringLiteral("FrmOut49"));
    buildSheet(QStringLiteral("回復期全て"), false);
}

void TFrmOut49::FormShow() { InitConditions(); }

void TFrmOut49::InitConditions()
{
    SetPreviousMonth();
    fillWards();
}

wards::TForm49Cond TFrmOut49::Conditions() const
{
    return SheetConditions();
}

bool TFrmOut49::CountForm49Inpatients()
{
    // PrintForm49 draws whatever counts holds, so bbtnPrintClick prints only after this returns
    // true.
    return runCount(kCaption, [this] { counts = wards::CountForm49Inpatients(*ADOQ, Conditions()); });
}

void TFrmOut49::PrintForm49()
{
    const wards::TForm49Cond c = Conditions();
    printPage(QStringLiteral("入院患者構成期間集計出力"), poPortrait,
              [&](TplPrev &p) { wards::DrawForm49(p, counts, c); });
}

void TFrmOut49::bbtnPrintClick()
{
    if (!CheckPeriod(kCaption) || !CountForm49Inpatients())
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { PrintForm49(); });
}

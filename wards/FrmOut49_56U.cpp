/*
 * Builds the one-day rehabilitation units sheet shared by forms 49-5/6 and 50-3. The two are told
 * apart only by the FCKKBN mode given to the constructor, which sets the default period and is
 * copied into the conditions. A print checks the period, sums the units through UnitsPerDayStore
 * into counts, then draws them. TFrmOut49_56 is the mode 1 instance.
 */
#include "FrmOut49_56U.h"

#include <QCheckBox>
#include <QLabel>

namespace {
const QString kCaption = QStringLiteral("提供単位数集計");
}

TFrmUnitsPerDay::TFrmUnitsPerDay(QWidget *owner, int mode, const QString &label)
    : TFrmWardSheet(owner, QStringLiteral("１日当たりリハビリテーション提供単位数集計"),
                    label + QStringLiteral("\n指定した条件でリハビリテーション提供単位数を出力します。")),
      FCKKBN(mode)
{
    buildSheet(QString(), false);
}

void TFrmUnitsPerDay::FormShow() { InitConditions(); }

void TFrmUnitsPerDay::InitConditions()
{
    // 49-5/6: the previous month; 50-3: the three months ending with it.
    setMonthsBack(FCKKBN == 1 ? 1 : 3);
}

wards::TUnitsCond TFrmUnitsPerDay::Conditions() const
{
    wards::TUnitsCond c;
    c.from = FromDate();
    c.to = ToDate();
    c.withExcluded = cbJogai->isChecked();
    c.FCKKBN = FCKKBN;
    return c;
}

bool TFrmUnitsPerDay::SumRehabUnits()
{
    // counts keeps the sum for PrintUnitsPerDay, which bbtnPrintClick runs only after this returns
    // true.
    return runCount(kCaption, [this] { counts = wards::SumRehabUnits(*ADOQ, Conditions()); });
}

void TFrmUnitsPerDay::PrintUnitsPerDay()
{
    const wards::TUnitsCond c = Conditions();
    printPage(QStringLiteral("１日当たりリハビリテーション提供単位数出力"), poPortrait,
              [&](TplPrev &p) { wards::DrawUnitsPerDay(p, counts, c); });
}

void TFrmUnitsPerDay::bbtnPrintClick()
{
    if (!CheckPeriod(kCaption) || !SumRehabUnits())
        return;
    rpt::RunWithHourglass(this, kCaption, [this] { PrintUnitsPerDay(); });
}

TFrmOut49_56::TFrmOut49_56(QWidget *owner) : TFrmUnitsPerDay(owner, 1, QStringLiteral("様式４９の５・６記載用"))
{
    setObjectName(QStringLiteral("FrmOut49_56"));
}

#pragma once
// １日当たりリハビリテーション提供単位数集計: one family of two sheets,
// 様式４９の５・６ (rehabilitation wards) and 様式５０の３ (community care).

#include "UnitsPerDayStore.h"
#include "WardSheetKit.h"

class TFrmUnitsPerDay : public TFrmWardSheet {
    Q_OBJECT
public:
    TFrmUnitsPerDay(QWidget *owner, int FCKKBN, const QString &label);

    const int FCKKBN;
    wards::TUnitsCounts counts;

    void FormShow() override;
    void InitConditions();
    wards::TUnitsCond Conditions() const;
    bool SumRehabUnits();
    void PrintUnitsPerDay();
    void bbtnPrintClick() override;
};

// Convalescent rehabilitation (kind 4).
class TFrmOut49_56 : public TFrmUnitsPerDay {
    Q_OBJECT
public:
    explicit TFrmOut49_56(QWidget *owner = nullptr);
};

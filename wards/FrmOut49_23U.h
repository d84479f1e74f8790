#pragma once
// 回復期リハビリ病棟期間集計 (様式４９の２、様式４９の３記載用): Form49_23Store
// does the counting and both layouts.

#include "Form49_23Store.h"
#include "ReportKitU.h"
#include "WardSheetKit.h"

class TFrmOut49_23 : public TFrmWardSheet {
    Q_OBJECT
public:
    explicit TFrmOut49_23(QWidget *owner = nullptr);

    QDateTime FdtmK30;
    rpt::TMasterPeriod FVersion;  // the destination version the period check accepted
    int ATEN = 1, BTEN = 10;  // recKijun
    wards::TForm49_23Counts counts;

    void FormShow() override;
    void InitConditions();
    wards::TForm49_23Cond Conditions() const;
    bool CheckTaisakiPeriod();
    bool LoadRehabKijun();
    bool Count();
    void Print();
    void bbtnPrintClick() override;
};

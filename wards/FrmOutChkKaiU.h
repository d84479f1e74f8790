#pragma once
// 評価入力確認リスト of the rehabilitation wards: ChkKaiStore does the work.

#include "ChkKaiStore.h"
#include "WardSheetKit.h"

class TTimeEdit;

class TFrmOutChkKai : public TFrmWardSheet {
    Q_OBJECT
public:
    explicit TFrmOutChkKai(QWidget *owner = nullptr);

    TTimeEdit *dtpTime;
    QCheckBox *cbMihyo;
    TRadioGroup *rgSort;
    QList<wards::TrecPrn> aryPrn;

    void FormShow() override;
    void InitConditions();
    // The moment; invalid when the day or the time is empty.
    QDateTime Moment() const;
    wards::TChkKaiCond Conditions() const;
    bool LoadPatientEvaluations();
    void PrintCheckList();
    void bbtnPrintClick() override;
    void btnFTodayClick();
};

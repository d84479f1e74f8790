/*
 * Declares the community-care inpatient sheet. FCKBDSP stays 0 until InitConditions reads it, and
 * counts holds the last count for printing.
 */
#pragma once
// 地域包括ケア入院患者構成期間集計 (様式５０入院状況記載用): Form50NStore does the work.

#include "Form50NStore.h"
#include "WardSheetKit.h"

class TFrmOut50N : public TFrmWardSheet {
    Q_OBJECT
public:
    explicit TFrmOut50N(QWidget *owner = nullptr);

    int FCKBDSP = 0;
    wards::TForm50NCounts counts;

    void FormShow() override;
    void InitConditions();
    wards::TForm50NCond Conditions() const;
    bool CountCommunityCareDays();
    void PrintForm50Admissions();
    void bbtnPrintClick() override;
};

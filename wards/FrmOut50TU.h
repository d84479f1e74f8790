/*
 * Declares the community-care discharge sheet. FdtmK30 is set by each Count, and counts is the
 * result that the page draws.
 */
#pragma once
// 地域包括ケア退院患者構成期間集計 (様式５０退院・転棟状況記載用): Form50TStore
// does the counting and both layouts.

#include "Form50TStore.h"
#include "WardSheetKit.h"

class TFrmOut50T : public TFrmWardSheet {
    Q_OBJECT
public:
    explicit TFrmOut50T(QWidget *owner = nullptr);

    QDateTime FdtmK30;
    wards::TForm50TCounts counts;

    void FormShow() override;
    void InitConditions();
    wards::TForm50TCond Conditions() const;
    bool CheckTaisakiPeriod();
    bool Count();
    void PrintForm50Discharges();
    void bbtnPrintClick() override;
};

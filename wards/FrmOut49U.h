#pragma once
// 入院患者構成期間集計 (様式４９記載用): Form49Store does the counting and the page.

#include "Form49Store.h"
#include "WardSheetKit.h"

class TFrmOut49 : public TFrmWardSheet {
    Q_OBJECT
public:
    explicit TFrmOut49(QWidget *owner = nullptr);

    wards::TForm49Counts counts;

    void FormShow() override;
    void InitConditions();
    wards::TForm49Cond Conditions() const;
    bool CountForm49Inpatients();
    void PrintForm49();
    void bbtnPrintClick() override;
};

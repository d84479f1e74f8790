#pragma once
// 退院患者一覧: the discharges of a period, one line each, with destination
// and, for general wards, the home-return figures.

#include "FrmOutTaiBaseU.h"

class TFrmOutTaiKan : public TFrmOutTaiBase {
    Q_OBJECT
public:
    explicit TFrmOutTaiKan(QWidget *owner = nullptr);

    TRadioGroup *rgSort;
    TTaiKanResult aryPrn;

    void FormShow() override;
    void InitConditions();
    TTaiCond Conditions() const;
    bool LoadDischarges();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
};

#pragma once
// 退院先集計表: the discharges of a period counted per destination of the
// master's version, deaths apart, and for general wards the share of returns
// home.

#include "FrmOutTaiBaseU.h"

class TFrmOutTaiSyukei : public TFrmOutTaiBase {
    Q_OBJECT
public:
    explicit TFrmOutTaiSyukei(QWidget *owner = nullptr);

    TTaiSyukeiResult aryPrn;

    void FormShow() override;
    void InitConditions();
    bool LoadDestinationCounts();
    void WriteCsv();
    void PrintSummary();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
};

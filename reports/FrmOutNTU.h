#pragma once
// 入退出情報: admissions, transfers in and out and discharges of a period,
// optionally with the stretches that span it without a movement.

#include "FrmReportDlgU.h"
#include "NTStore.h"

class QCheckBox;

class TFrmOutNT : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutNT(QWidget *owner = nullptr);

    QCheckBox *cbNYU;
    QCheckBox *cbTIN;
    QCheckBox *cbTOUT;
    QCheckBox *cbTAI;
    QCheckBox *cbZai;
    TRadioGroup *rgSort;

    QList<TNTRow> aryPrn;

    void FormShow() override;
    void InitConditions();
    TNTCond Conditions() const;
    bool LoadMovements();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
};

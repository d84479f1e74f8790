#pragma once
// 入院患者一覧: the stretches in which patients lay on one day (or only that
// day's admissions), every kind, with the stay's discharge and destination.

#include "FrmReportDlgU.h"
#include "NyuKanStore.h"

class QCheckBox;

class TFrmOutNyuKan : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutNyuKan(QWidget *owner = nullptr);

    QCheckBox *cbJogai;
    QCheckBox *cbJogaiOnly;
    QCheckBox *cbNyu;

    QList<TNyuKanRow> aryPrn;

    void FormShow() override;
    void InitConditions();
    TNyuKanCond Conditions() const;
    bool LoadInpatients();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbJogaiClick();
    void cbJogaiOnlyClick();
};

#pragma once
// 日別患者評価一覧出力: every stretch of a day with its evaluations of one
// kind, the criterion marks and the day's totals (DayKanStore does the work).

#include "DayKanStore.h"
#include "FrmReportDlgU.h"

class QCheckBox;

class TFrmOutDayKan : public TFrmReportDlg {
    Q_OBJECT
public:
    explicit TFrmOutDayKan(QWidget *owner = nullptr);

    QCheckBox *cbYuko;
    QCheckBox *cbJogai;
    QCheckBox *cbTAI;
    QCheckBox *cbNTai;

    int FCKBDSP = 0;
    TDayKanResult aryOut;

    void FormShow() override;
    void InitConditions();
    TDayKanCond Conditions() const;
    bool LoadEvaluations();
    void WriteCsv();
    void PrintList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
    void cbTAIClick();

private:
    void run(bool csv);
};

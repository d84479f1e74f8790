#pragma once
// The customised daily list (日別患者評価一覧出力 of the customised menu):
// its own criterion judgement, movement notes and day totals (CustStore).

#include "CustStore.h"
#include "FrmDayListDlgU.h"

class TFrmCust1_1 : public TFrmDayListDlg {
    Q_OBJECT
public:
    explicit TFrmCust1_1(QWidget *owner = nullptr);

    TCustDayResult aryOut;

protected:
    void load(db::Query &q, const TDayKanCond &c) override;
    qsizetype lineCount() const override;
    QStringList csvLines(const TDayKanCond &c) const override;
    void draw(TplPrev &prev, const TDayKanCond &c, const QString &printTime) const override;
};

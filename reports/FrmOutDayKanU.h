#pragma once
// 日別患者評価一覧出力: every stretch of a day with its evaluations of one
// kind, the criterion marks and the day's totals (DayKanStore does the work).

#include "DayKanStore.h"
#include "FrmDayListDlgU.h"

class TFrmOutDayKan : public TFrmDayListDlg {
    Q_OBJECT
public:
    explicit TFrmOutDayKan(QWidget *owner = nullptr);

    TDayKanResult aryOut;

protected:
    void load(db::Query &q, const TDayKanCond &c) override;
    qsizetype lineCount() const override;
    QStringList csvLines(const TDayKanCond &c) const override;
    void draw(TplPrev &prev, const TDayKanCond &c, const QString &printTime) const override;
};

#pragma once
// The two oral-intake outputs opened from the case list screen: the case list
// of 様式43の５ (print and CSV) and the recovery-rate sheet (print only). Both
// take a period, by default the three whole months before the current one.

#include "FrmReportDlgU.h"
#include "IntakeStore.h"

class TFrmOutOpt3 : public TFrmReportDlg {
    Q_OBJECT
public:
    TFrmOutOpt3(QWidget *owner, const QString &title, const QString &explanation);
    void FormShow() override { InitIntakeOutputPeriod(); }
    void InitIntakeOutputPeriod();
};

class TFrmOutOpt3SR : public TFrmOutOpt3 {
    Q_OBJECT
public:
    explicit TFrmOutOpt3SR(QWidget *owner = nullptr);
    QVector<ksk::TIntakeRow> recOut;
    void CollectIntakeCases();
    void bbtnPrintClick() override;
    void bbtnCSVClick() override;
};

class TFrmOutOpt3KR : public TFrmOutOpt3 {
    Q_OBJECT
public:
    explicit TFrmOutOpt3KR(QWidget *owner = nullptr);
    ksk::TIntakeCounts FaryFld;
    void bbtnPrintClick() override;
};

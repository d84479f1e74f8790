#pragma once
// Emergency-transport day check (救急搬送評価日数確認): for the admissions
// of a period, a CSV of the evaluations where "救急搬送後の入院" is missing
// inside the window or set outside it. Modal, no inputs.

#include "FrmOBaseU.h"
#include "KyuhanStore.h"

#include <QVector>

class QPushButton;
class TplDateEdit;

class TFrmChkKyuhan : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmChkKyuhan(QWidget *owner = nullptr);

    TplDateEdit *dtpStr;  // チェック期間: start
    TplDateEdit *dtpEnd;  // and end
    QPushButton *btnSBef, *btnSToday, *btnSAft, *btnEBef, *btnEToday, *btnEAft;
    QPushButton *bbtnCsv;    // CSV出力
    QPushButton *bbtnClose;  // 閉じる

    QVector<TrecData> FaryData;

    void SetDefaultPeriod();
    bool CheckPeriod();
    bool LoadEmergencyAdmissions();
    bool CheckEmergencyDays();
    void bbtnCsvClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

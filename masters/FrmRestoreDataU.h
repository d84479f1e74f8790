#pragma once
// "過去データ復元": moves the evaluations of a date range back from the
// backup tables to the working tables (PastDataStore). Modal; closes with
// Accepted after a restore.

#include "FrmOBaseU.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

class TFrmRestoreData : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmRestoreData(QWidget *owner = nullptr);

    QDateEdit *dtpDteF;
    QDateEdit *dtpDteT;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    QPushButton *btnTBef, *btnTToday, *btnTAft;
    QLabel *lblStep;
    QToolButton *sbHelp;
    QPushButton *bbtnExec;

    void FormShow();
    void PresetRestoreRange();
    bool CheckRestoreRange();
    bool RestorePastEvaluations();

    void bbtnExecClick();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void btnTBefClick();
    void btnTTodayClick();
    void btnTAftClick();
    void sbHelpClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

#pragma once
// Closing date ("確定処理"): the last day whose data can no longer be entered
// or changed, stored in M_SYSTEM code 10 DTM1. Modal, no inputs; closes with
// Accepted after a stored date.

#include "FrmOBaseU.h"

class QDateEdit;
class QLabel;
class QPushButton;

class TFrmSetKakutei : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmSetKakutei(QWidget *owner = nullptr);

    QLabel *lblExplain;
    QLabel *lblDte;
    QDateEdit *dtpDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    QPushButton *bbtnUpdate, *bbtnClose;

    void FormShow();
    void LoadFinalisedDate();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void bbtnUpdateClick();
    void bbtnCloseClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

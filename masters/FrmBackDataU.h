#pragma once
// "過去データ退避": moves every evaluation dated on or before a cut-off day,
// with all its rows, to the backup tables (PastDataStore) and records the
// run in M_SYSTEM code 11. Modal; closes with Accepted after a move.

#include "FrmOBaseU.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class TWakuLabel;

class TFrmBackData : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmBackData(QWidget *owner = nullptr);

    QDateEdit *dtpDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    TWakuLabel *lblZJDte;
    TWakuLabel *lblZDte;
    QLabel *lblStep;
    QToolButton *sbHelp;
    QPushButton *bbtnExec;

    void FormShow();
    void ShowLastMove();
    bool CheckMoveAllowed();
    bool MovePastEvaluations();

    void bbtnExecClick();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void sbHelpClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

#pragma once
// 看護要約入力選択: the stays of one patient with the state of their nursing
// summary; opens the entry screen and the print for a stay.

#include "FrmOBaseU.h"

class QLabel;
class QPushButton;
class QToolButton;
class TDBGridEx;
class TNumberEdit;

class TFrmSelSumm : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmSelSumm(QWidget *owner = nullptr);

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    QLabel *lblKANA;
    QLabel *lblNAME;
    QLabel *lblBIRTH;
    QLabel *lblSEX;
    QLabel *lblAGE;
    TDBGridEx *dbgMei;
    QFrame *pnlBottom;
    QPushButton *bbtnInp;
    QPushButton *bbtnPrint;
    QPushButton *bbtnClose;

    void FormShow();
    void InitPatientSummarySelect();
    void LoadPatientAdmissions();
    // Looks the patient up, fills the labels and reads the list again.
    void nedtIDExit();
    void sbSrcClick();
    void bbtnInpClick();  // also the double click
    void bbtnPrintClick();
    void ADOQMeiAfterScroll();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void lookUpPatient();
    bool m_initDone = false;
};

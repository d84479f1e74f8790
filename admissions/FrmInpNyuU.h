#pragma once
// Admission input: a new admission of a patient into a ward and room, or the
// correction of a stay's admission row.

#include "InpNyuStore.h"
#include "StayFormKit.h"
#include "FrmOBaseU.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TNumberEdit;

class TFrmInpNyu : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmInpNyu(QWidget *owner = nullptr);

    // In: 0 for a new admission or the admission row's NTKNO; out: the
    // NTKNO written.
    int FintKNO = 0;
    int FintUPD = 0;

    TNyuState S;
    QVector<TRoom> FaryROOM;
    QVector<int> FaryJOGAI;
    QDateTime FBirth;

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    QLabel *lblKANNM, *lblANKNM, *lblSEX, *lblBIRTH, *lblAGE, *lblPOSTCD, *lblADR1, *lblADR2, *lblTEL, *lblFAX,
        *lblKEITAI, *lblMAIL, *lblBIKO;
    QLabel *lblSts;
    TStayDateTime *pdeNDTM;
    QComboBox *cmbKA;
    QCheckBox *cbJOGAI;
    QComboBox *cmbJRIYU;
    QComboBox *cmbBYO;
    QComboBox *cmbROOM;
    QLineEdit *edtBIKO;
    QComboBox *cmbBKSYU;
    QComboBox *cmbKAIKBN;
    QCheckBox *cbKHKBN;
    QLabel *lblUPD;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    void InitAdmissionForm();
    void nedtIDExit();
    void sbSrcClick();
    void ShowAge();
    void pdeNDTMChange();
    void cmbKAChange();
    void cbJOGAIClick();
    void cmbBKSYUChange();
    void cmbBYOChange();
    void cmbROOMChange();
    void bbtnUpdateClick();
    bool ValidateAndLockAdmission();
    bool AdmissionChanged() const;
    bool SaveAdmission();
    bool CheckRoomForAdmission() const;
    bool PatientHasOpenStay(int ID) const;
    // The dialog's fields as the store reads them.
    TNyuInput input() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void focusField(stay::TField f);
    void attachHandlers();
    bool m_shown = false;
    bool m_attached = false;
};

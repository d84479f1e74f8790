/*
 * Declares the discharge dialog on TFrmOBaseDlg: two public numbers FintNTKNO and FintUPD, the
 * working state S, the stretch labels and entry widgets, and the handlers behind them. input() is
 * const, so reading the widgets into a TTaiInput leaves the dialog untouched, while the validate,
 * change-check and save steps each answer with a bool.
 */
#pragma once
// Discharge input: ends a stay on its open stretch, or corrects a recorded
// discharge.

#include "FrmOBaseU.h"
#include "InpTaiStore.h"
#include "StayFormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmInpTai : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmInpTai(QWidget *owner = nullptr);

    int FintNTKNO = 0;
    int FintUPD = 0;

    TTaiState S;

    stayform::TStretchLabels stretch;
    QLabel *lblUPD;
    TStayDateTime *pdeTDTM;
    QCheckBox *cbDKBN;
    QComboBox *cmbZAIKBN;
    QLineEdit *edtBIKO;
    QCheckBox *cbJOGAI;
    QComboBox *cmbJRIYU;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    void InitDischargeForm();
    void LoadDischargeDestinations(const QDate &day);
    void cbDKBNClick();
    void cbJOGAIClick();
    void pdeTDTMChange();
    void bbtnUpdateClick();
    bool ValidateAndLockDischarge();
    bool DischargeChanged() const;
    bool SaveDischarge();
    TTaiInput input() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

#pragma once
// Transfer input: moves a patient from the current stretch of a stay to
// another ward, room, department or kind, or corrects a transfer.

#include "FrmOBaseU.h"
#include "InpTenStore.h"
#include "StayFormKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmInpTen : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmInpTen(QWidget *owner = nullptr);

    int FintMNTKNO = 0;
    int FintSNTKNO = 0;  // out: the new row's NTKNO
    int FintSRNO = 0;
    int FintUPD = 0;

    TTenState S;
    QVector<int> FaryJOGAI;
    QVector<TRoom> FaryROOM;

    stayform::TStretchLabels stretch;
    QLabel *lblUPD;
    TStayDateTime *pdeTDTM;
    QComboBox *cmbKA;
    QComboBox *cmbBYO;
    QComboBox *cmbROOM;
    QComboBox *cmbBKSYU;
    QComboBox *cmbKAIKBN;
    QCheckBox *cbJOGAI;
    QComboBox *cmbJRIYU;
    QLineEdit *edtBIKO;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    void InitTransferForm();
    void cmbBYOChange();
    void cmbROOMChange();
    void cmbBKSYUChange();
    void cmbKAChange();
    void cbJOGAIClick();
    void FillRoomCombo();
    void AddHiddenDepartment(int KACD);
    void AddHiddenWard(int BYOCD);
    void AddHiddenRoom(int ROOMNO);
    void bbtnUpdateClick();
    bool ValidateAndLockTransfer();
    bool TransferChanged() const;
    bool SaveTransfer();
    TTenInput input() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
    bool m_attached = false;
};

#pragma once
// Staff master ("職員メンテナンス"): versioned staff rows. The reading of the
// name fills itself from the input method (widgets::TImeReadingFilter) and
// stays editable.

#include "FrmOBaseU.h"
#include "StaffStore.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TNumberEdit;
class TplDateEdit;
namespace peoplekit {
class TRadioGroup;
}

class TFrmMntShoku : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntShoku(QWidget *owner = nullptr);

    TNumberEdit *nedtCD;
    QPushButton *sbSrc;
    QFrame *shpSts;
    QLabel *lblSts;
    QLineEdit *edtKana;
    QLineEdit *edtName;
    peoplekit::TRadioGroup *rgSex;
    TplDateEdit *pdeBirth;
    QLabel *lblAGE;
    QLabel *lblBIRTH;
    QLineEdit *edtPost;
    QLineEdit *edtAdr1;
    QLineEdit *edtAdr2;
    QLineEdit *edtTEL;
    QLineEdit *edtKeitai;
    QLineEdit *edtFAX;
    QLineEdit *edtEMail;
    QLineEdit *edtBiko;
    QPushButton *bbtnInsert;
    QPushButton *bbtnDelete;
    QPushButton *bbtnRe;
    QPushButton *bbtnOut;

    void FormShow();
    void InitStaffScreen();
    void nedtCDExit();
    void LoadStaff(int code);
    void ShowAge();
    void pdeBirthExit() { ShowAge(); }
    void edtNameChange();
    void sbSrcClick();
    bool ValidateStaffInput();
    bool StaffChanged();
    bool SaveStaff();
    bool ConfirmStaffDelete();
    bool DeleteStaff(int code);
    void bbtnInsertClick();
    void bbtnDeleteClick();
    void bbtnReClick();
    void bbtnOutClick();

    // The fields as entered.
    staffstore::TStaffInput input() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearFields();
    bool m_shown = false;
};

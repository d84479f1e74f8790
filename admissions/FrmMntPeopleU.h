#pragma once
// Base of the versioned people masters (patients, staff): the number edit
// with its search button and status, the required and optional fields, age
// and era birth labels, the reading of the name filled from the input method
// (half-width katakana, as the Windows input method delivered it; the field
// stays editable) and the buttons. The screens keep their own save and
// delete rules.

#include "FrmOBaseU.h"
#include "PeopleStore.h"

class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TNumberEdit;
class TplDateEdit;
namespace peoplekit {
class TRadioGroup;
}

struct TPeopleFormSpec {
    QString objectName;     // "FrmMntKanja"
    QString title;          // "患者メンテナンス"
    const char *codeName;   // objectName of the number edit, "nedtID"
    QString codeCaption;    // "患者番号"
    QString codeHint;       // tool tip of the number edit
    QString searchCaption;  // "患者検索"
    QString kanaHint;
    QString nameHint;
    bool birthRequired;     // the birth date row in the required group
    const people::TPeopleTable *table;
};

class TFrmMntPeople : public TFrmOBase {
    Q_OBJECT
public:
    TFrmMntPeople(const TPeopleFormSpec &spec, QWidget *owner = nullptr);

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

    // Age (workstation date) and era birth date; both empty without a date.
    void ShowAge();
    void pdeBirthExit() { ShowAge(); }
    // An emptied name empties the reading.
    void edtNameChange();
    // The fields as entered (number from the number edit).
    people::TPersonInput person() const;

protected:
    // Shows the status ("新　規" / "更　新", hidden for number 0) and the
    // fields of the current version of `code`; true when there is one.
    bool showCurrent(int code);
    void clearFields();
    // Leaving the number edit.
    virtual void codeExit() = 0;
    virtual void FormShow() = 0;
    void showEvent(QShowEvent *e) override;

    TNumberEdit *codeEdit;
    // Row below the fields where the save and delete buttons sit.
    QHBoxLayout *buttonRow;

private:
    const people::TPeopleTable &m_table;
    bool m_shown = false;
};

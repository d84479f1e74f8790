#pragma once
// Patient search: lists current patients matching the filters and returns
// the chosen patient's number in FintID (on OK only).

#include "SrcKanjaStore.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGridEx;
class TShadowLabel;
class TplDateEdit;

class TFrmSrcKanja : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSrcKanja(QWidget *owner = nullptr);

    int FintID = 0;
    QString FOldField;
    bool FSortAsc = true;

    QFrame *pnlTop;
    TShadowLabel *slblTitle;
    QLineEdit *edtName;
    QLineEdit *edtAdr;
    QLineEdit *edtTel;
    QCheckBox *cbBirth;
    TplDateEdit *dtpBirth;
    QRadioButton *rdgSex[3];
    QPushButton *bbtnSrc;
    TDBGridEx *dbgMei;
    QPushButton *bbtnOk;
    QPushButton *bbtnCancel;

    void InitSearchForm();
    void SearchPatients();
    void bbtnSrcClick();
    void bbtnOkClick();
    void dbgMeiTitleClick(int column);
    void cbBirthClick();
    void pnlMainResize();
    // The filter as typed.
    TPatientFilter filter() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool m_shown = false;
};

// Opens the search modally; true on OK with the chosen patient in FintID.
bool ChoosePatient(QWidget *owner, int &FintID);

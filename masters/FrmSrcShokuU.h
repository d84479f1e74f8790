#pragma once
// Staff search picker ("職員検索"): finds a current staff member by reading,
// telephone, address, birth date and sex; FintCD holds the chosen code after
// the OK result. Enter inside the result list chooses its current row.

#include "db/Db.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBGridEx;
class TShadowLabel;
class TplDateEdit;
namespace peoplekit {
class TRadioGroup;
}

class TFrmSrcShoku : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSrcShoku(QWidget *owner = nullptr);

    int FintCD = 0;

    TShadowLabel *slblTitle;
    QLineEdit *edtName;
    QLineEdit *edtTel;
    QLineEdit *edtAdr;
    QCheckBox *cbBirth;
    TplDateEdit *dtpBirth;
    peoplekit::TRadioGroup *rdgSex;
    QPushButton *bbtnSrc;
    TDBGridEx *dbgMei;
    QPushButton *bbtnOk;
    QPushButton *bbtnCancel;

    void FormShow();
    void InitStaffSearch();
    void SearchStaff();
    void bbtnSrcClick();
    void bbtnOkClick();
    void cbBirthClick();
    const db::Dataset &list() const;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_shown = false;
};

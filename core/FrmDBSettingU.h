#pragma once
// The data-source dialog: the libpq service name and the database password.

#include "FrmEntryDlgU.h"

class TFrmDBSetting : public TFrmEntryDlg {
    Q_OBJECT
public:
    explicit TFrmDBSetting(QWidget *owner = nullptr);

    QLineEdit *edtSource;

    // Filled only when the dialog returns OK.
    QString FSource;
    QString FPass;

    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;
};

// Shows the dialog; on OK copies its texts into gstrDBSource and gstrDBPass
// and returns true, otherwise changes nothing and returns false.
bool ShowDBSetting();

// Text with blanks and control characters removed at both ends.
QString TrimCtl(const QString &s);

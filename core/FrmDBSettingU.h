#pragma once
// The data-source dialog: the libpq service name and the database password.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmDBSetting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDBSetting(QWidget *owner = nullptr);

    QLineEdit *edtSource;
    QLineEdit *edtPass;
    QPushButton *Button1;
    QPushButton *Button2;

    // Filled only when the dialog returns OK.
    QString FSource;
    QString FPass;

    void FormActivate();
    void Button1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

// Shows the dialog; on OK copies its texts into gstrDBSource and gstrDBPass
// and returns true, otherwise changes nothing and returns false.
bool ShowDBSetting();

// Text with blanks and control characters removed at both ends.
QString TrimCtl(const QString &s);

#pragma once
// Version data of the program and the version box.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Version record of the running program, filled once at start from the build.
struct TEXEVersionData {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

extern TEXEVersionData gVersionData;

// Fills gVersionData from the version the program was built with.
void LoadVersionData();
// The bare product version, e.g. "2.0.0".
QString GetProductVersion();

class TFrmVer : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVer(QWidget *owner = nullptr);

    QString FstrName;  // product name line, set by the caller
    QLabel *lblName;
    QLabel *lblVer;
    QLabel *Image1;
    QLabel *lblText;
    QLabel *Image2;
    QLabel *lblMail;
    QPushButton *btnOK;
    QCursor Save_Cursor;

    void FormShow();
    // Opens the support mail link in the user's mail program.
    void lblMailClick();
    // The support address behind the mail link.
    static QString supportMailUrl();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

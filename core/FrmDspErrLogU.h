#pragma once
// Viewer of an import's error log, with saving as a CP932 text file.

#include <QDialog>
#include <QStringList>

class QFrame;
class QPlainTextEdit;
class QPushButton;

class TFrmDspErrLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDspErrLog(QWidget *owner = nullptr);

    // The log lines; the list stays the caller's.
    const QStringList *FslErrLog = nullptr;

    QPlainTextEdit *memErrLog;
    QFrame *pnlBottom;
    QPushButton *bbtnLogSave;
    QPushButton *bbtnClose;

    void FormShow();
    // Asks for a file and writes the memo's lines there; the viewer closes
    // afterwards whether or not a file was written.
    void bbtnLogSaveClick();
    void bbtnCloseClick();
    // Writes `lines` as CP932 text with CR LF; false and a message when it cannot.
    static bool SaveLog(const QString &fileName, const QStringList &lines, QString *error);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

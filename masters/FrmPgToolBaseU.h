#pragma once
// What the backup and restore screens share: the server, database, port,
// user and password fields, the tool path, the version switch, the settings
// section BACKUP, the private password file, and the run of a tool with its
// progress lines while the screen refuses to close.

#include "BackupStore.h"
#include "FrmOBaseU.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFrmPgToolBase : public TFrmOBase {
    Q_OBJECT
public:
    QLineEdit *edtServer;
    QLineEdit *edtDb;
    QLineEdit *edtPort;
    QLineEdit *edtUser;
    QLineEdit *edtPass;
    QLineEdit *edtExePath;
    QToolButton *epbExePath;
    QCheckBox *cbPostVer;
    QPushButton *bbtnBackUp;
    QPushButton *bbtnParamSave;
    QPlainTextEdit *memLog;
    QProgressBar *pbBusy;

    // The trimmed connection values of the screen; with the password box
    // empty, reached as the program's own connection is (ReachLikeTheProgram).
    backup::TPgTarget target() const;
    // Writes the password line, if there is a password, to the screen's
    // private password file; false (with a warning) when it cannot, and no
    // tool may run then.
    bool EnsurePgPassEntry();
    bool toolRunning() const { return m_tool.running(); }

    void FormClose(QCloseEvent *e);
    void epbExePathClick();
    // Esc: refused while the tool runs, like the close box.
    void reject() override;

protected:
    // `tool` "pg_dump" or "pg_restore"; `caption` of the screen's messages.
    TFrmPgToolBase(QWidget *owner, const QString &tool, const QString &caption);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    // Settings of both screens (never a password). Without a saved server
    // the connection fields show the program's own connection. False when
    // the settings file does not exist.
    bool loadCommonSettings();
    void saveCommonSettings();
    // Steps shared by both validations (server to password).
    bool validateCommon();
    // Tool path empty or not an executable file.
    bool validateTool();
    void warnAt(QWidget *field, const QString &text);
    // Disables the run button and shows the busy bar for one run.
    void beginRun();
    void endRun();
    void showOutcome(const backup::TRunOutcome &r);

    virtual void FormShow() = 0;

    QGridLayout *grid;
    QString m_toolName;
    QString m_caption;
    backup::TPgTool m_tool;
    backup::TPgPassFile m_pass;

private:
    bool m_shown = false;
};

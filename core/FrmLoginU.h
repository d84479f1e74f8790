#pragma once
// The login dialog: opens the database connection the first time, brings an
// older database up to what the client needs, and checks the user against
// M_USER.

#include "FrmEntryDlgU.h"
#include "db/Db.h"

#include <memory>

class TFrmLogin : public TFrmEntryDlg {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget *owner = nullptr);
    ~TFrmLogin() override;

    QLineEdit *edtUser;
    std::unique_ptr<db::Query> ADOQ;

    // Set when the show failed (connection or start-up upgrades): the program
    // must end. The dialog then closes with the cancel result.
    bool FblnTerminate = false;

    // Runs once, on the first show.
    void FormShow();
    void FormActivate();
    void Button1Click();
    int attempts() const { return FintCnt; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool OpenDatabaseAndPrepare();
    bool EnsureMonthlySelectRight();
    // Replaces a plain-text stored password of the user by its hash.
    void RehashPassword(const QString &userId, int rno, const QString &oldStored, const QString &entry);
    void failedAttempt();
    int FintCnt = 0;
    bool m_shown = false;
};

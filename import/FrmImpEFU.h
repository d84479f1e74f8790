#pragma once
// EF import dialog ("EFファイル取込処理"): the E and F files chosen, the add
// value and the automatic creation switch kept, the run started (see
// EfImportRun.h). Modal from the import menu; no inputs, no result. It cannot
// be closed while a run is going on.

#include "EfImportRun.h"
#include "FrmOBaseU.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TNumberEdit;

class TFrmImpEF : public TFrmOBaseDlg, public TEfProgress {
    Q_OBJECT
public:
    explicit TFrmImpEF(QWidget *owner = nullptr);

    QLineEdit *edtPathE;
    QPushButton *SpeedButton1;
    QLineEdit *edtPathF;
    QPushButton *SpeedButton2;
    TNumberEdit *nedtAdd;
    QCheckBox *cbAutoAdd;
    QProgressBar *pgbSts;
    QLabel *lblMsg;
    QLabel *lblMess;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    void FormShow();
    void FormClose();
    void PrepareEFQueries();
    bool ValidateEFInputs();
    bool SaveAddValue();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void bbtnUpdateClick();
    void bbtnCloseClick();

    bool running() const { return m_running; }
    const TEfState &state() const { return m_st; }

    // TEfProgress: the status line and the progress bar, repainted at once.
    void status(const QString &text) override;
    void progressStart(int max) override;
    void progressStep(int n) override;
    void progressHide() override;

public Q_SLOTS:
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TEfState m_st;
    bool m_running = false;
    bool m_shown = false;
    bool m_closed = false;
};

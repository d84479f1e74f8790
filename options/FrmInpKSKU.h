#pragma once
// Oral-intake case entry (経口摂取回復率管理入力). An existing case is locked
// with NOWAIT when the dialog opens and stays locked until it is saved or the
// dialog closes; the dialog ends only the transaction it began.

#include "FrmOBaseU.h"
#include "IntakeStore.h"

#include <QDateTime>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TNumberEdit;
class TplDateEdit;

class TFrmInpKSK : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmInpKSK(QWidget *owner = nullptr);
    ~TFrmInpKSK() override;

    int FintKNO = 0;  // 0: a new case; after a save the case's number
    QDateTime FBIRTH;

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    QLabel *lblKANNM, *lblANKNM, *lblSEX, *lblBIRTH, *lblAGE;
    QCheckBox *cbJKBN;
    // The referral, death and removal dates carry a box: unticked, not given.
    TplDateEdit *dtpIDTE, *dtpSDTE, *dtpDDTE, *dtpKDTE;
    QCheckBox *cbxSDTE, *cbxDDTE, *cbxKDTE;
    QLineEdit *edtBYOMEI;
    QCheckBox *cbB6, *cbB7, *cbB8;
    QLineEdit *edtBIKO;
    QPushButton *bbtnUpdate, *bbtnClose;

    void LoadIntakeCase();
    bool ValidateIntakeCase();
    bool SaveIntakeCase();
    // The case as the fields hold it.
    ksk::TIntakeCase Entered() const;

    void bbtnUpdateClick();
    void nedtIDExit();
    void sbSrcClick();
    // 前日 (-1) / 本日 (0) / 翌日 (+1) of date `tag` (1 IDTE, 2 SDTE, 3 KDTE, 4 DDTE).
    void stepDate(int tag, int step);
    void dtpDDTEClick();
    void ShowAge();
    bool ownsTransaction() const { return m_ownTx; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TplDateEdit *dateOf(int tag) const;
    QCheckBox *boxOf(int tag) const;
    void reasonBoxClick(QCheckBox *clicked);
    void endOwnTransaction();
    bool m_shown = false;
    bool m_ownTx = false;
    bool m_locked = false;
};

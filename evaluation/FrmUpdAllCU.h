#pragma once
// Bulk C-item correction (Ｃ項目評価入力一括修正): runs the C-item check over a
// period (one patient or all) and sets the listed evaluations' C items to
// what the events say, in one transaction, then prints the corrections.
// Works only in automatic-input mode 2; otherwise the notice shows and
// "　実　行" stays disabled.

#include "CItemStore.h"
#include "FrmOBaseU.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

class QLabel;
class QPushButton;
class TNumberEdit;
class TplDateEdit;

class TFrmUpdAllC : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmUpdAllC(QWidget *owner = nullptr);

    TplDateEdit *dtpDteF, *dtpDteT;
    TNumberEdit *nedtID;
    QLabel *lblNAME, *lblErr;
    QPushButton *bbtnExec;
    QVector<TrecOut> aryOut;
    int FUpdCnt = 0;
    int MaxIdx = 0;
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    void InitScreen();
    bool CheckPeriod();
    bool CollectCItemCorrections();
    bool ApplyCItemCorrections();
    void PrintCorrections();
    void bbtnExecClick();
    void nedtIDExit();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

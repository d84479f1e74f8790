#pragma once
// Bulk blank sheets (評価票一括出力): the dialog of patients, first day and
// number of days, and the daily screen's "評価票一括印刷", which prints one
// A4 sheet per stretch and day through the preview.

#include "FrmOBaseU.h"
#include "SheetBatchStore.h"
#include "print/plPrev.h"

#include <QDateTime>

class QCheckBox;
class QRadioButton;
class QPushButton;
class TFrmMainSelect;
class TNumberEdit;
class TplDateEdit;

class TFrmSelHyo : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmSelHyo(QWidget *owner = nullptr);

    QDateTime FdtmDTE;    // in: the list date; out: the first day
    int FintDAY = 1;      // out: 1..31 days
    bool FblnALL = true;  // out: every listed patient
    bool FblnTAI = true;  // out: no sheet for the day a stretch ends

    QRadioButton *rbAll, *rbSel;  // 　出力患者選択　
    TplDateEdit *dtpDte;
    TNumberEdit *nedtDay;
    QCheckBox *cbTai;
    QPushButton *bbtnExec, *bbtnCancel;

    void LoadSheetOptions();
    void bbtnExecClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// The daily screen's "評価票一括印刷": dialog, then PrintEvaluationSheets.
void RunSheetPrint(TFrmMainSelect &screen);
void PrintEvaluationSheets(TFrmMainSelect &screen, bool all, bool leaveOutLeaving, const QDate &first, int days);

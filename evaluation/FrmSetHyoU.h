#pragma once
// Bulk copy update (評価一括更新): the dialog of its options and the daily
// screen's "一括更新", which copies each listed stretch's latest or
// previous-day evaluation to the list date where the day has none.

#include "BulkCopyStore.h"
#include "FrmOBaseU.h"

#include <QDateTime>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TFrmMainSelect;

class TFrmSetHyo : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmSetHyo(QWidget *owner = nullptr);

    int FintBYOCD = 0;     // in: ward of the list
    QDateTime FdtmNDTE;    // in: list date
    int FintSHOCD = 0;     // out: evaluator
    bool FblnALL = true;   // out: every listed patient
    bool FblnZEN = false;  // out: previous-day evaluation as the source
    bool FblnTAI = false;  // out: leave out a stretch on the day it ends

    QComboBox *cmbSHO;
    QRadioButton *rbAll, *rbSel;     // 　更新患者選択　
    QRadioButton *rbLatest, *rbZen;  // 　更新元評価選択　
    QCheckBox *cbTai;
    QPushButton *bbtnExec, *bbtnCancel;

    // False (after the warning) when the ward has no evaluator on the day.
    bool LoadBulkOptions();
    void bbtnExecClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// The daily screen's "一括更新": checks, dialog, question, run, end message.
void RunBulkCopy(TFrmMainSelect &screen);
// Copies every target (per-patient message on failure) and re-reads the list.
void BulkUpdateEvaluations(TFrmMainSelect &screen, const TBulkWindow &w, int SHOCD, bool all, bool previousDay,
                           bool leaveOutLeaving);

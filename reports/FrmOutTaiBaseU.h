#pragma once
// The conditions the two discharge reports share: the kind as a list with
// "全て", the period of discharge, ward, department, the exclusion box and
// the note that kind, ward and department are those at discharge.

#include "FrmReportDlgU.h"
#include "TaiKanStore.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TFrmOutTaiBase : public TFrmReportDlg {
    Q_OBJECT
public:
    TFrmOutTaiBase(QWidget *owner, const QString &title, const QString &explanation);

    QComboBox *cmbBKSYU;
    QCheckBox *cbJogai;
    QLabel *lblNote;

    TTaiCond Conditions() const;
    // The destination-period check; `version` gets the start's version.
    bool CheckPeriod(rpt::TMasterPeriod *version = nullptr);

protected:
    // Printer A4 portrait and the combos.
    void InitCommon();
    void buildNote();
};

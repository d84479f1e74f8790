#pragma once
// Sub-item dialog: the sub-items (M_UCHIFLD) of one option as check boxes
// cbUFld01.., ticked from the flags it is given; hands the ticks back in
// FUFld whatever way it is closed. Reads masters only.

#include "FrmOBaseU.h"

#include <QDateTime>
#include <array>

class QCheckBox;
class QPushButton;

// The 13 sub-item flags (U01..U13 of D_INPDTU) of one option.
struct TrecUFld {
    std::array<int, 13> UFld{};
};

class TFrmInpUFld : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmInpUFld(QWidget *owner = nullptr);

    // Inputs; FUFld is also the result.
    int FBKSYU = 0;
    int FAB = 0;
    int FHYNO = 0;
    int FPOS = 0;
    QDateTime FDTE;
    TrecUFld FUFld;

    QWidget *pnlMain;
    QPushButton *bbtnExec;
    QCheckBox *CKB = nullptr;  // the box created last

    void FormShow();
    void BuildSubItemChecks();
    // Fills FUFld from the boxes; true when any is ticked.
    bool CollectSubItemChecks();
    // Runs on every way of closing; never refuses.
    void FormCloseQuery();

    QCheckBox *checkBox(int k) const;  // k from 1; null when missing

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_built = false;
};

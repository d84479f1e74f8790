#pragma once
// Choice of the section groups that 最新転記 copies from the patient's
// latest other summary ("転記項目選択"). Every box starts unchecked.

#include "FrmOBaseU.h"

class QCheckBox;
class QPushButton;

class TFrmCopySumm : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmCopySumm(QWidget *owner = nullptr);

    // The groups chosen, set by OK: 1 既往歴 … 9 特記事項.
    bool FblnFLD1 = false, FblnFLD2 = false, FblnFLD3 = false, FblnFLD4 = false, FblnFLD5 = false,
         FblnFLD6 = false, FblnFLD7 = false, FblnFLD8 = false, FblnFLD9 = false;
    // FblnFLD<group>; false outside 1 to 9.
    bool chosen(int group) const;

    QCheckBox *cbFLD[10] = {};  // 1 to 9
    QPushButton *btnSetAll;     // tag 1: checks all
    QPushButton *btnClrAll;     // tag 0: unchecks all
    QPushButton *bbtnOK;
    QPushButton *bbtnCancel;

    void bbtnOKClick();
    void btnSetClick(int tag) { SetAllCopyGroups(tag == 1); }
    void SetAllCopyGroups(bool on);
};

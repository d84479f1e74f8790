#pragma once
// Staff list ("職員情報　出力"): current staff matching the conditions, in
// the chosen order, printed on A4 landscape or written as CSV.

#include "FrmOutPeopleU.h"
#include "StaffStore.h"

class TFrmOutShoku : public TFrmOutPeople {
    Q_OBJECT
public:
    explicit TFrmOutShoku(QWidget *owner = nullptr);

    void InitStaffOutput() { InitOutput(); }
    void CollectStaffRows() { CollectRows(); }

protected:
    QStringList csvLines() const override { return staffstore::StaffCsvLines(aryPrn); }
};

#pragma once
// 病棟別病床情報一覧: every ward's beds at one moment for one room category,
// with the rates of the date (WardBedStore does the work).

#include "BedMomentDlgU.h"
#include "WardBedStore.h"

class QComboBox;

class TFrmOutByoBed : public TFrmBedMomentDlg {
    Q_OBJECT
public:
    explicit TFrmOutByoBed(QWidget *owner = nullptr);

    QComboBox *cmbBKSYU;
    QList<beds::TWardBedRow> aryOut;

    void FormShow() override;
    void PrepareWardBedQueries();
    beds::TWardBedCond Conditions() const;
    // False after its message when nothing is to be listed.
    bool AggregateWardBeds();
    void ExportWardBedCsv();
    void PrintWardBedList();
    void bbtnCSVClick() override;
    void bbtnPrintClick() override;
};

// The room categories of the bed screens, index = M_ROOM.BKSYU.
QStringList BedKindItems();

#pragma once
// Staff ward-assignment CSV import ("職員配属CSV取込処理"): periods
// inserted or their ends moved (cbUpd), optionally after emptying the
// table (cbClear).

#include "FrmImpBaseU.h"
#include "ImpShokinStore.h"

class TFrmImpShokin : public TFrmImpBase {
    Q_OBJECT
public:
    explicit TFrmImpShokin(QWidget *owner = nullptr);

    static TImpSpec Spec();

    bool ImportStaffAssignmentCsv() { return ImportCsv(); }
    bool StaffExists(int SHOCD) const { return lookup().StaffExists(SHOCD); }
    bool WardExists(int BYOCD) const { return lookup().WardExists(BYOCD); }
    bool AssignmentPeriodFree(const impshokin::Trec &rec) const;
    bool AssignmentExists(const impshokin::Trec &rec, QString &end) const;

    QVector<impshokin::Trec> records;

protected:
    void clearRecords() override { records.clear(); }
    void testLine(int N, const QStringList &values) override;
    void writeRecords(db::Connection &c) override;
};

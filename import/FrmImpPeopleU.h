#pragma once
// The patient and staff CSV imports, twins on one class:
// TFrmImpKanja ("患者CSV取込処理") into M_KANJA and TFrmImpShoku
// ("職員CSV取込処理") into M_SHOKU, each line a new version of its number
// when the number is new or cbUpd is ticked and something differs.

#include "FrmImpBaseU.h"
#include "ImpPeopleStore.h"

class TFrmImpPeople : public TFrmImpBase {
    Q_OBJECT
public:
    TFrmImpPeople(imppeople::TKind kind, QWidget *owner);

    static TImpSpec Spec(imppeople::TKind kind);

    QVector<imppeople::Trec> records;

protected:
    void clearRecords() override { records.clear(); }
    void testLine(int N, const QStringList &values) override;
    void writeRecords(db::Connection &c) override;
    imppeople::TKind m_kind;
};

class TFrmImpKanja : public TFrmImpPeople {
    Q_OBJECT
public:
    explicit TFrmImpKanja(QWidget *owner = nullptr) : TFrmImpPeople(imppeople::TKind::Patient, owner) {}
    bool ImportPatientCsv() { return ImportCsv(); }
    bool PatientExists(int ID) const;
    bool PatientDiffers(const imppeople::Trec &rec) const;
};

class TFrmImpShoku : public TFrmImpPeople {
    Q_OBJECT
public:
    explicit TFrmImpShoku(QWidget *owner = nullptr) : TFrmImpPeople(imppeople::TKind::Staff, owner) {}
    bool ImportStaffCsv() { return ImportCsv(); }
    bool StaffExists(int SHOCD) const;
    bool StaffDiffers(const imppeople::Trec &rec) const;
};

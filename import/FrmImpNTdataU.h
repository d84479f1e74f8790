#pragma once
// Admission-event CSV import ("患者入院情報CSV取込処理"): admissions,
// transfers and discharges applied to the stay rows in file order, each
// event seeing the ones before it; the evaluations re-fitted after every
// transfer and discharge.

#include "FrmImpBaseU.h"
#include "ImpNTdataStore.h"

class TFrmImpNTdata : public TFrmImpBase {
    Q_OBJECT
public:
    explicit TFrmImpNTdata(QWidget *owner = nullptr);

    static TImpSpec Spec();

    bool ImportAdmissionCsv() { return ImportCsv(); }
    bool PatientExists(int ID) const { return lookup().PatientExists(ID); }
    bool WardExists(int BYOCD) const { return lookup().WardExists(BYOCD); }
    bool RoomExists(int BYOCD, int ROOMNO) const { return lookup().RoomExists(BYOCD, ROOMNO); }
    bool DepartmentExists(int KACD) const { return lookup().DepartmentExists(KACD); }
    impnt::TOpenStay FindOpenStay(int ID, const QDateTime &t) const;
    bool CheckClosedStayConflict(int ID, const QDateTime &t) const;
    bool OpenStayDiffers(const impnt::Trec &rec) const;

    QVector<impnt::Trec> records;

protected:
    void clearRecords() override;
    void testLine(int N, const QStringList &values) override;
    void writeRecords(db::Connection &c) override;
};

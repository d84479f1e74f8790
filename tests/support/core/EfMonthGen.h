#pragma once
// A generated hospital month for the EF import: `beds` beds in wards of 50
// (every tenth bed ICU, the next HCU, the next community care, the rest
// general), stays back to back in every bed, an evaluation on nine days in
// ten, and the staged EF rows of the month (acts converting to A items,
// leave days, injection drugs, C records). Server-side statements only, so a
// 500-bed month is written in seconds; the same arguments give the same rows.

#include "db/Db.h"

#include <QDate>

namespace testsupport {

struct TEfMonthCounts {
    int stays = 0;
    int patientDays = 0;  // of kinds 0 to 3 inside the month
    int evaluations = 0;
    int acts = 0;
};

// Version start of the conversion codes the generator writes.
inline QDate EfMonthConvVersion() { return QDate(2024, 10, 1); }

// Wards, rooms, department 1, stays, evaluations and conversion codes.
TEfMonthCounts GenerateEfHospitalMonth(db::Connection &conn, const QDate &month, int beds);
// D_EFDATA, D_USEDRUG and D_OPEDT/D_OPEDTU of the month, as the loader and
// the C-record rebuild would leave them.
void StageEfMonth(db::Connection &conn, const QDate &month, TEfMonthCounts &counts);

struct TEfFileCounts {
    int eLines = 0;
    int fLines = 0;
    QString pathE;
    QString pathF;
};

// The month's E and F files ("EnGen.txt", "FnGen.txt" in `dir`, CR LF) for
// the stays GenerateEfHospitalMonth wrote: per patient-day 20 E lines of 3 F
// lines each, with the codes StageEfMonth stages (leave, A items, injections
// of three ingredients in F lines of data category 30, C items, emergency
// admissions) among plain acts; data identification number = patient + `add`.
// Also writes the drug and C-item masters those codes need.
TEfFileCounts WriteEfMonthFiles(db::Connection &conn, const QDate &month, const QString &dir, qint64 add);

}  // namespace testsupport

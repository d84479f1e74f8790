#pragma once
// In-patient location search without widgets: the current stretches that
// occupy a ward at a moment, filtered by ward, department, sex, patient
// number, kana and address.

#include "db/Db.h"

#include <QDateTime>
#include <QString>

namespace beds {

struct TInpatientCond {
    QDateTime moment;  // to the minute
    int BYOCD = 0;     // 0: any
    int KACD = 0;      // 0: any
    int sexItem = 0;   // 0: any, 1 male, 2 female
    int ID = 0;        // 0: any
    QString kana;      // part of the kana name; blank: any
    QString address;   // part of the address; blank: any
};

// The statement and its parameters into `q` (not opened). The typed texts
// travel as LIKE patterns in parameters; "%" and "_" keep their meaning.
void PrepareInpatientQuery(db::Query &q, const TInpatientCond &c);

}  // namespace beds

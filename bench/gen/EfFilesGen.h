#pragma once
// A realistic EF month for the import's timings: general wards of `beds` beds
// in all, stays of nine nights back to back in every bed through the month
// with one evaluation per patient-day, a 2024 conversion list of some
// thousand codes with drug lists, and the month's E and F files (about fifteen
// acts a patient-day, three details an act; a few emergency admissions, C
// items, injections and leave days). Deterministic.

#include "db/Db.h"

#include <QDate>
#include <QString>

namespace bench {

struct TEfMonthCounts {
    int stays = 0;
    int eLines = 0;
    int fLines = 0;
};

// Writes stays, evaluations and lists (replacing the shipped sample lists)
// and the files `dir`/EnBench.txt and `dir`/FnBench.txt for the month of
// `month` (2024-06 or later).
TEfMonthCounts GenerateEfMonth(db::Connection &conn, const QDate &month, int beds, const QString &dir);

}  // namespace bench

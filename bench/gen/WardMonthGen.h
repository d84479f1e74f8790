#pragma once
// A deterministic ward-month for timings: one ward of `beds` beds (rooms of
// four) whose beds are occupied through the month by stays that begin before
// or inside it, some transferred to a second ward's HCU and some discharged,
// with a valid evaluation for every patient-day, overnight leaves and EF rows.
// The same seed always writes the same rows.

#include "db/Db.h"

#include <QDate>

namespace bench {

struct TWardMonthCounts {
    int patients = 0;
    int stretches = 0;
    int evaluations = 0;
    int patientDays = 0;
};

// Writes the organisation (wards 1 and 2, rooms, department 1) and the stays
// of the month of `month` inside one transaction.
TWardMonthCounts GenerateWardMonth(db::Connection &conn, const QDate &month, int beds = 60, unsigned seed = 1);

}  // namespace bench

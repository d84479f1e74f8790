#pragma once
// A realistic hospital for the timings and the stress runs, deterministic
// from a seed: wards of 40-60 beds (general wards, HCU, ICU, community care;
// on request a rehabilitation ward after them, its stays in categories 1-6)
// with rooms, departments, staff with their ward assignments and one user a
// ward; patients (some admitted again) whose stays fill the beds through the
// period: admissions, transfers to and from the special wards (the old
// stretch closed a second before the new one), discharges with destinations,
// deaths (destination 990), emergency transports and exclusions. A few per
// cent of the community-care and rehabilitation stays leave their ward by
// transfer (to a general ward, an HCU or ICU, from rehabilitation also to
// community care) and half of those come back, continuing their ward period;
// the ward-period marks are those the stay dialogs store. Nearly every
// in-patient day has one valid evaluation of the stretch's kind, with A06
// sub-items, basis texts, corrected versions, deleted extra evaluations,
// overnight leaves and C-item events; rehabilitation patients' daily-life
// scores fall through their stay.
//
// Rows go through the system's own writers: stretches through InsertStayRow
// under the stay numbering, evaluations through InsertNewEvaluations under
// the evaluation numbering (corrections, deletions and leaves through the
// input form's and the outing's routines), C-item events through
// InsertNewCItemEvents. One transaction; INSUSERID is gstrUserID.

#include "db/Db.h"

#include <QDate>
#include <QString>

namespace bench {

struct THospitalOptions {
    int wards = 10;
    int beds = 500;                   // in all; spread 40-60 a ward where the average allows
    QDate first = QDate(2024, 10, 1); // first day of the period
    int days = 365;
    unsigned seed = 1;
    int rehabBeds = 0;                // > 0: one more ward after the others, a rehabilitation ward of these beds
};

struct THospitalCounts {
    int wards = 0;
    int rooms = 0;
    int beds = 0;
    int staff = 0;
    int users = 0;
    int patients = 0;
    int stays = 0;        // admissions (chains)
    int stretches = 0;    // D_NTDATA rows
    int transfers = 0;
    int deaths = 0;
    int patientDays = 0;  // stretch-days in the period, evaluated or not
    int evaluations = 0;  // current evaluations (placeholders included)
    int corrections = 0;  // superseded versions
    int deletions = 0;    // deleted evaluations
    int leaves = 0;       // overnight-leave placeholders
    int cEvents = 0;
    int largestWard = 0;  // ward code with the most beds (the first of equals)
    int largestWardBeds = 0;
};

// Raised whenever the same options write other rows, so that a hospital kept
// from an older generator is not taken for this one's.
constexpr int kHospitalRevision = 2;

// Writes the hospital into an installed database that holds no stay yet.
// Raises db::DbError (nothing written) when a statement fails.
THospitalCounts GenerateHospital(db::Connection &conn, const THospitalOptions &o = {});

// "rows:md5" over the evaluation rows (D_INPDT, D_INPDTU, D_INPDTK) and the
// stretches, every column but the time stamps of the writes: equal for two
// generations from the same options.
QString GeneratedDataChecksum(db::Connection &conn);

}  // namespace bench

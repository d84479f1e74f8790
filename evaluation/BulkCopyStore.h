#pragma once
// Bulk copy of the day's evaluations (一括更新): the preparation of a run,
// the evaluators of a ward, the stretches to copy and the copy of one
// stretch. Widget-free; the dialog and the daily screen's link show the
// messages.

#include "MainSelectStore.h"
#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <array>

// The run's evaluation time and item versions of kinds 0..3 on the list date.
struct TBulkWindow {
    QDate day;
    QTime KIJUN;                     // time of day of M_SYSTEM code 20 (00:00:00 without one)
    std::array<QDate, 4> Ystr{}, Yend{};
    int method = 0;                  // NUM1 of M_SYSTEM code 310
};
// False when the item version of a kind 0..3 starts on the day (no run then).
bool PrepareBulkCopy(db::Query &q, const QDate &day, TBulkWindow &w);

// One evaluator of the ward on the day (a staff member with two assignments twice).
struct TBulkEvaluator {
    int SHOCD = 0;
    QString SHONM;
};
QVector<TBulkEvaluator> LoadBulkEvaluators(db::Query &q, int BYOCD, const QDate &day);

// One stretch to copy.
struct TBulkTarget {
    int ID = 0;
    int BKSYU = 0;
    int NNTKNO = 0;
    int NTKNO = 0;
    QDateTime TAIDTM;  // invalid: open stretch
};
// All patients: the current stretches of kinds 0..3 on the day within the
// list's department, ward and patient filters that have no current
// evaluation of their own kind that day. Selected: the current rows of
// `selected` of kinds 0..3. A stretch ending on the day is left out when
// `leaveOutLeaving`. Order: ward, room (the selection's order for selected).
QVector<TBulkTarget> CollectBulkTargets(db::Query &q, const TDayListFilter &f, bool all,
                                        const QVector<int> &selected, bool leaveOutLeaving);

enum class TCopyResult {
    Done,          // written
    Nothing,       // already evaluated that day, no source, or the stretch is gone
    Failed,        // rolled back (database failure or the stretch held elsewhere)
    SubItemFailed  // a sub-item of an item not valid on the day: rolled back
};
// Creates the day's evaluation of one stretch in its own transaction (joined
// when one is open). Raises nothing: a database failure is Failed.
TCopyResult CopyEvaluationForDay(db::Connection &c, const TBulkWindow &w, int SHOCD, const TBulkTarget &t,
                                 bool previousDay);

// Section SETHYO of the settings file.
struct TSetHyoSettings {
    bool TAI = false;
    int SEL1 = 0;
    int SEL2 = 0;
};
TSetHyoSettings ReadSetHyoSettings();
void WriteSetHyoSettings(const TSetHyoSettings &s);

#pragma once
// Staff ward-assignment import without widgets: items, line tests (the
// period formed and its order tested) and the writes through the
// assignment master's store. Each period is tested for overlaps in the
// write phase, against the table as the run has left it so far.

#include "FrmImpBaseU.h"
#include "db/Db.h"

namespace impshokin {

struct Trec {
    int N = 0;
    int SHOCD = 0;
    int BYOCD = 0;
    QString HDTESTR;  // 'YYYY-MM-DD'
    QString HDTEEND;  // 'YYYY-MM-DD'
};

enum TItem { iSHOCD, iBYOCD, iSTART, iEND, iCount };

QVector<TImpItem> Items();

// 'YYYY-MM-DD' of a start or end value: empty or the open value gives the
// open date; false when the value is no date.
bool FormStart(const QString &value, QString &start);
bool FormEnd(const QString &value, QString &end);

bool TestLine(const csvimp::TLookup &lk, int N, const QStringList &values, Trec &rec, QStringList &log);

// No other period of the staff member in the ward overlaps (bounds
// included), the period with the same start left out.
bool AssignmentPeriodFree(db::Connection &c, const Trec &rec);
// The period with the same staff, ward and start; its end into `end`.
bool AssignmentExists(db::Connection &c, const Trec &rec, QString &end);

// Steps of the write phase.
void ClearAssignments(db::Connection &c);
void WriteRecord(db::Connection &c, const Trec &rec, bool upd, QStringList &log);

}  // namespace impshokin

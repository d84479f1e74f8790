#pragma once
// Data side of the staff ward assignments (M_SHOKIN, not versioned) and of
// the assignment list. Dates travel as 'YYYY-MM-DD' text; an open start is
// 1899-12-31 and an open end 9999-12-31. Widget-free; raises db::DbError.

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace assignstore {

extern const QString kOpenStart;  // "1899-12-31"
extern const QString kOpenEnd;    // "9999-12-31"

// 'YYYY-MM-DD' of a ticked picker's date, else the open value.
QString StartText(const QDate &d);
QString EndText(const QDate &d);

// The current undeleted staff (SHOCD, SHONM, SHOKNM), no order.
db::Dataset LoadStaffList(db::Connection &c);
// Wards shown in pick lists (BYOCD, BYONM) ordered by code.
db::Dataset LoadWards(db::Connection &c);
// The periods of a staff member in shown wards, with BYONM, HSTR and HEND.
db::Dataset LoadAssignments(db::Connection &c, int shocd);

// The selected period a correction replaces.
struct TPeriodKey {
    int BYOCD = 0;
    QString HDTESTR;  // 'YYYY-MM-DD'
};
// True when a period of the staff member in `byocd` overlaps start..end;
// `self` (a correction) is left out of the comparison.
bool Overlaps(db::Connection &c, int shocd, int byocd, const QString &start, const QString &end,
              const TPeriodKey *self = nullptr);

void InsertAssignment(db::Connection &c, int shocd, int byocd, const QString &start, const QString &end,
                      const QString &byUser);
void UpdateAssignment(db::Connection &c, int shocd, const TPeriodKey &old, int byocd, const QString &start,
                      const QString &end, const QString &byUser);
void DeleteAssignment(db::Connection &c, int shocd, const TPeriodKey &key);
// Empties the table (the import's "clear first"), in the caller's transaction.
void DeleteAllAssignments(db::Connection &c);
// The end ('YYYY-MM-DD', an empty end read as 1899-12-30) of the period of
// the staff member in `byocd` that starts on `start`; false when none.
bool FindAssignmentEnd(db::Connection &c, int shocd, int byocd, const QString &start, QString &end);

// One line of the assignment list.
struct TAssignOutRow {
    int BYOCD = 0;
    QString BYONM;
    int SHOCD = 0;
    QString SHOKNM, SHONM;
    QDateTime HDTESTR, HDTEEND;
};
// Assignments valid on `day` of current staff, one ward (0 = all), hidden
// wards only when `withHidden`; ordered by ward, then reading.
QList<TAssignOutRow> CollectAssignments(db::Connection &c, const QDate &day, int byocd, bool withHidden);

}  // namespace assignstore

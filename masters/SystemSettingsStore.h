#pragma once
// Widget-free SQL of the system settings: M_SYSTEM rows, the revision start
// dates kept in M_HKIJUN and the re-dating of the 2024 revision start.
// Every writer runs inside the caller's transaction and raises db::DbError.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <optional>

namespace syssettings {

// Start of the revision whose M_HKIJUN rows start between from and to
// (days compared as text); empty when no row does.
std::optional<QDate> ReadRevisionStart(db::Query &q, const QDate &from, const QDate &to);

// The 2024 start as stored now, read after locking M_HKIJUN against other
// saves until the transaction ends; 2024-10-01 when no 2024 row exists.
QDate LockAndReadR6Start(db::Query &q);

// Days whose revision changes when the 2024 start moves from oldDay to newDay:
// the earlier day to the day before the later one.
struct TRedateRange {
    QDate first;
    QDate last;
};
TRedateRange RedateRange(const QDate &oldDay, const QDate &newDay);

// Current (NKBN 1) HCU and ICU evaluations dated in the range.
int CountCurrentHcuIcu(db::Query &q, const TRedateRange &r);
// Every version of the HCU and ICU evaluations of the range with their basis
// texts and sub-item rows; overnight-leave placeholders stay.
void DeleteHcuIcuEvaluations(db::Query &q, const TRedateRange &r);
// Moves the revision boundary of the seven masters from oldDay to newDay:
// ends on the day before oldDay, starts on oldDay.
void MoveRevisionBoundaries(db::Query &q, const QDate &oldDay, const QDate &newDay);

// Label of the M_SYSTEM row the installer ships for `code` (STR1).
QString SystemRowLabel(int code);
// Writes the given columns of `code` (DTM1 as 'yyyy-mm-dd hh:nn:ss' text);
// a missing row is inserted with the shipped label, absent numbers as 0.
void StoreSystemRow(db::Query &q, int code, std::optional<int> num1, std::optional<int> num2,
                    std::optional<QString> dtm1 = std::nullopt);
// Writes NUM1 of `code` only when its row exists.
void UpdateSystemNum1(db::Query &q, int code, int num1);

}  // namespace syssettings

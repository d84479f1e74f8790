#pragma once
// Japanese national holidays and substitute holidays, as a fixed rule table.

#include <QDate>
#include <QDateTime>
#include <QString>

// A Sunday, a national holiday or a substitute holiday ("振替休日").
bool IsHoliday(const QDate &d);
inline bool IsHoliday(const QDateTime &dt) { return IsHoliday(dt.date()); }

// Name of the national holiday on d (including "国民の休日"), or empty.
// Substitute holidays have no name here.
QString GetHolidayName(const QDate &d);
inline QString GetHolidayName(const QDateTime &dt) { return GetHolidayName(dt.date()); }

// Day of the month of the spring (March) or autumn (September) equinox.
int CalcEquinoxDay(int year, bool spring);
// 1 for days 1 to 7, 2 for 8 to 14, ...
int WeekOfMonth(const QDate &d);

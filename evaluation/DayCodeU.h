#pragma once
// Day codes of one stay stretch and one day, as the monthly grid shows them.
// The day list writes them back into the grid's table and the grid computes
// them for a whole month; both go through the routines here so that a day
// never shows two different codes.

#include "db/Db.h"

#include <QDate>
#include <QVector>

enum TDayCode : int {
    dcOutsideStay = 0,   // before the admission day or after the discharge day
    dcValid = 1,         // the day's valid evaluation, entered by hand
    dcOtherOnly = 2,     // evaluations, none of them the day's valid one
    dcNone = 3,          // inside the stretch, no evaluation
    dcOuting = 4,        // overnight-leave placeholder
    dcOtherStretch = 5,  // inside the stay but in another stretch
    dcValidEF = 6        // the day's valid evaluation came from the EF import
};

// What decides the code, of one current evaluation row of the day.
struct TDayEval {
    int ACTKBN = 0;
    int GAI = 0;
    int EFKFLG = 0;
};

// The dates of a stretch that decide a day's code before its evaluations
// count (times of day cut off).
struct TStretchDays {
    QDate admission;   // admission day of the chain; null: admitted since ever
    QDate discharge;   // discharge day of the chain; null: not discharged
    QDate start;       // the stretch's first day
    QDate end;         // the stretch's last day; null while open
    int TAIKBN = 0;    // 0 open, 1 discharged, 2 transferred out
};

// Code of day `d` of a stretch without its evaluations: 0 before the
// admission or after the discharge, 5 in another stretch of the stay, else 3.
// The admission, discharge, first and last days are inside (3).
int StretchDayBaseCode(const TStretchDays &s, const QDate &d);

// Code of a day from its current evaluations (any kind), in any order:
// a valid evaluation that is no placeholder decides (1, or 6 from the EF
// import); else a placeholder gives 4; else any row gives 2; none gives 3.
int DayCodeFromRows(const QVector<TDayEval> &rows);

// Reads the day's current evaluations of the stretch and returns their code.
int GetDayCode(db::Connection &conn, int NTKNO, const QDate &day);
int GetDayCode(int NTKNO, const QDate &day);  // on dmMAIN's connection

// Sets column D<dayOfMonth> of the stretch's T_HYOUKA row. False when the
// statement fails or the day is outside 1..31; a missing row is no failure.
bool UpdateMonthCell(db::Connection &conn, int NTKNO, int dayOfMonth, int code);

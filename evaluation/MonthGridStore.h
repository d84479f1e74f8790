#pragma once
// Data side of the monthly evaluation grid and the monthly check list: the
// day codes of every stretch of a month (one query, codes in memory), the
// connection-local tables T_HYOUKA and T_HYOCHK that hold them, the grid's
// query, its client-side filter, cell texts and colours, and the grid's
// settings section MAINSELECT2.

#include "DayCodeU.h"
#include "db/Db.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVector>
#include <array>

// One stretch of the month: codes of days 1..31 (0 after the month's end).
struct TMonthRow {
    int NTKNO = 0;
    int NNTKNO = 0;
    std::array<int, 31> D{};
};

// Codes only the check list uses.
enum TCheckDayCode : int {
    ccTransferOutDay = 6,  // last day of a stretch that ended by transfer
    ccValidEF = 7          // the day's valid evaluation came from the EF import
};

// Which stretches a month reads and how their days are coded.
struct TMonthScope {
    QDate month;                  // any day of the month
    bool hideExcluded = false;    // leave out JOGAI = 1
    bool hideLongTerm = false;    // leave out kinds 5 and 6
    int KACD = 0;                 // 0: every department
    int BYOCD = 0;                // 0: every ward
    QVector<int> kinds;           // empty: every kind
    bool checkList = false;       // check-list codes: 6 transfer-out day, 7 EF
    bool onlyUnentered = false;   // keep only stretches with a day coded 2, 3 or 7
};

// First and last day of the month of `d`.
QDate MonthFirst(const QDate &d);
QDate MonthLast(const QDate &d);

// Reads the month's current stretches with their evaluations in one query and
// codes every day in memory. Rows by stretch number.
QVector<TMonthRow> ComputeMonthRows(db::Connection &conn, const TMonthScope &scope);
// True when a check-list row has a day coded 2, 3 or 7.
bool HasUnenteredDay(const TMonthRow &row);

// The two connection-local tables.
enum class TMonthTable { Grid, CheckList };  // T_HYOUKA, T_HYOCHK
QString MonthTableName(TMonthTable t);
// Creates the table afresh (a leftover of this connection is dropped first).
void CreateMonthTable(db::Connection &conn, TMonthTable t);
// Drops the table; every error is ignored.
void DropMonthTable(db::Connection &conn, TMonthTable t) noexcept;
// Inserts rows [from, from + count) with one statement; false when it fails.
bool WriteMonthRows(db::Connection &conn, TMonthTable t, const QVector<TMonthRow> &rows, int from, int count);

enum class TFillResult {
    Done,
    WriteFailed,      // a statement before the last stretch's failed
    WriteFailedLast   // the statement holding the last stretch failed
};
// Empties the table and writes the month's rows, inside a transaction begun
// only when none is open (rolled back on a failed write when it is ours).
// Raises db::DbError for any other database failure.
TFillResult FillMonthTable(db::Connection &conn, TMonthTable t, const TMonthScope &scope, int *written = nullptr);

// ---------------------------------------------------------------- the grid

// T_HYOUKA with names: NTKNO, BYOCD, BYONM, ROOMNO, ROOMNM, KACD, KARNM, ID,
// NAME, KANA, BKSYU, BKNM, D1..D31, D1N..D31N, NNTKNO; by kana and start.
db::Dataset &OpenMonthGrid(db::Query &q);

// Current stretches of patient `ID` whose period covers `day` (an open end
// counts as 9999-12-31), newest start first: the rows an outing rewrites.
QVector<int> StretchesCoveringDay(db::Connection &conn, int ID, const QDate &day);

// Client-side filter of the grid; 0 means any.
struct TMonthListFilter {
    int ID = 0;
    int KACD = 0;
    int BYOCD = 0;
};
db::Dataset FilterMonthRows(const db::Dataset &all, const TMonthListFilter &f);

// Text and background of a grid cell of `code`.
QString MonthCellText(int code);
QColor MonthCellColour(int code);

// Section MAINSELECT2 of the settings file; a key that cannot be read is 0.
struct TMainSelect2Settings {
    bool KAfound = false;
    int KA = 0;
    bool BYOfound = false;
    int BYO = 0;
    bool jogai = false;     // JOGAI = 1
    bool ryo = false;       // RYO = 0 (stored inverted)
    bool largeFont = false; // MOJI != 0
};
TMainSelect2Settings ReadMainSelect2Settings();
void WriteMainSelect2Settings(const TMainSelect2Settings &s);

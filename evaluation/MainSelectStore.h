#pragma once
// Data side of the daily evaluation selection screen: its settings section,
// the list of the stretches of a day with their day-state, the row colours,
// the title-click sort rule and the re-read that keeps the scroll position.

#include "db/Db.h"

#include <QColor>
#include <QDate>
#include <QString>

// Filters of the list. Codes 0 mean "全て" / any patient.
struct TDayListFilter {
    QDate date;
    int KACD = 0;
    int BYOCD = 0;
    int ID = 0;
    bool jogai = false;  // cbJogai: hide excluded stretches
    bool sumi = false;   // cbSumi: hide stretches with a valid evaluation or an outing
    bool ten = false;    // cbTen: hide a stretch on its transfer-out day
    bool ryo = true;     // cbRyo: hide kinds 5 and 6
};

// Section MAINSELECT of the settings file.
struct TMainSelectSettings {
    bool fileFound = false;  // KA and BYO apply only when the file exists
    int KA = 0;
    int BYO = 0;
    bool jogai = false;
    bool sumi = false;
    bool ten = false;
    bool ryo = true;
    bool largeFont = false;
};
TMainSelectSettings ReadMainSelectSettings();
void WriteMainSelectSettings(const TMainSelectSettings &s);

// Runs the list query of the day into `q` (the screen's list query).
// It never commits: a transaction open on the connection is left to its owner.
db::Dataset &OpenDayList(db::Query &q, const TDayListFilter &f);

// Background of a list row.
enum class TDayRowColour { White, LightYellow, LightBlue };
TDayRowColour DayRowColour(const db::Dataset &d, int row);
QColor DayRowColourValue(TDayRowColour c);

// The stretch's valid evaluation of its own kind on the day, for the input
// form: INPKNO 0 when there is none (a new one); the kind of the stretch, or
// `listKind` when the stretch row is gone.
struct TInputTarget {
    int INPKNO = 0;
    int BKSYU = 0;
};
TInputTarget FindInputTarget(db::Query &q, int NTKNO, const QDate &day, int listKind);

// "#,0": a count with thousands separators.
QString FormatCount(int n);

// Position of a list after a re-read: `top` the first visible record, `cur`
// the selected record (both 0-based; -1 for an empty list).
struct TListPos {
    int top = -1;
    int cur = -1;
};
// The record that was at the top comes to the top again (as far as the list
// reaches with `visibleRows` rows in view) and the selection lands on the same
// record number.
TListPos RestoreListPos(int oldTop, int oldCur, int newCount, int visibleRows);

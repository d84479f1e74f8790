#pragma once
// Rehabilitation units (D_INPTANI) of one stay row and day, without widgets:
// the day list of a ward kind, the stay-row look-ups of the unit input, the
// versioned save and the recall of the last input.
//
// Mode FCKKBN: 0 community care (kind 3), 1 convalescent rehabilitation
// (kind 4). Days travel as QDate and are compared on the server as
// 'YYYY-MM-DD' text in the connection's time zone.

#include "db/Db.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace wards {

inline int KindOfMode(int FCKKBN) { return FCKKBN + 3; }

using TUnits = std::array<int, 5>;  // TAN1..TAN5

// ------------------------------------------------------------ day list

struct TUnitDayFilter {
    QDate day;
    int FCKKBN = 0;
    int KACD = 0;   // 0: every department
    int BYOCD = 0;  // 0: every ward
    int ID = 0;     // 0: every patient
    bool jogai = false;  // hide excluded stays
};
// Every current stay row of the mode's kind present on the day with its
// units and outing of the day (GAIHAKU, GAIMK, TAN1..TAN5, SUMI and the
// display columns), ordered by ward, room and kana.
db::Dataset &OpenUnitDayList(db::Query &q, const TUnitDayFilter &f);

// Section TANISELECT of the settings file (read only).
struct TUnitDaySettings {
    bool fileFound = false;
    bool jogai = false;
    int KA = 0;
    int BYO = 0;
};
TUnitDaySettings ReadUnitDaySettings();

// Light yellow for a row without units and without outing, else white.
QColor UnitDayRowColour(bool sumi);

// ------------------------------------------------------------ unit input

// The stay row of the kind covering the day (its leaving day included); of
// two rows on one day (a same-day transfer) the stretch that began last.
// 0 when none. kind < 0: any kind.
struct TStayOfDay {
    int NTKNO = 0;
    int NNTKNO = 0;
    int BKSYU = 0;
    QString BYONM;
    QString ROOMNM;
};
TStayOfDay FindStayOfDay(db::Query &q, int ID, int kind, const QDate &day);

// Current unit row of a stay row and day.
std::optional<TUnits> CurrentUnits(db::Query &q, int NTKNO, const QDate &day);
// Units shown for a patient, kind and day: zeros without stay row or units.
TUnits LoadUnits(db::Query &q, int ID, int kind, const QDate &day);
// False only when the stay row's current units of the day equal `units`.
bool HasUnitChanges(db::Query &q, int NTKNO, const QDate &day, const TUnits &units);
// True when a current outing placeholder of the stay row falls on the day.
bool HasOutingPlaceholder(db::Query &q, int NTKNO, const QDate &day);

// Writes a new version of the units of the stay row and day (zeros delete
// the current one) in one transaction, begun only when none is open and
// committed only when begun here. Raises db::DbError; the transaction begun
// here is then rolled back.
void SaveUnits(db::Connection &c, int NTKNO, int kind, const QDate &day, const TUnits &units,
               const QString &userId);

// The latest current units of the chain of the patient's stay row of the
// kind on the day, dated before the day. Empty when there are none.
std::optional<TUnits> RecallUnits(db::Query &q, int chainNNTKNO, int kind, const QDate &day);

// "男性" / "女性" and the labels of a stay kind ("地域包括", "回復期" ...).
QString UnitKindLabel(int BKSYU);

}  // namespace wards

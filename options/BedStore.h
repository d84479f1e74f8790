#pragma once
// Simple bed management without widgets: which room details take part on a
// date, which stays occupy a bed at a moment, and the writers of the room
// details (M_ROOMKIN). Every bed screen builds its queries from the pieces
// here, so the rules live once.

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace beds {

// Stored ends of an open period.
inline const QString kOpenStart = QStringLiteral("1899-12-31");
inline const QString kOpenEnd = QStringLiteral("9999-12-31");

// 'yyyy-mm-dd' of `d`.
QString DateText(const QDate &d);
// 'yyyy-mm-dd hh:nn:ss' of `t`, the moment the occupancy rule compares.
QString MomentText(const QDateTime &t);

// " WHERE "NKBN" = 1 AND :DTM BETWEEN …": the stretches of D_NTDATA that
// occupy a bed at :DTM (both ends included, an open end is 9999-12-31
// 23:59:59; exclusion, kind and how a stay ended do not matter). `alias`
// names the stretch table when the query has several.
QString OccupancyWhere(const QString &alias = QString());
// " LEFT JOIN (SELECT "BYOCD", "ROOMNO", COUNT(*) AS "NIN" … GROUP BY …) N"
// joined to the room details S; N."NIN" is NULL for a room nobody occupies.
QString OccupantCountJoin();
// " FROM M_ROOMKIN S LEFT JOIN M_BYOTO B … LEFT JOIN M_ROOM R …": the room
// details with their ward and room.
QString RoomScopeFrom();
// " WHERE …": the room details valid on :DTE whose ward and room exist and
// are shown. The stored dates are compared as timestamps, or with
// `asDayText` as their 'yyyy-mm-dd' texts (the searches).
QString ShownRoomsWhere(bool asDayText = false);
// Binds :DTE (the date) and, when the query has it, :DTM (the moment).
void BindMoment(db::Query &q, const QDate &date, const QDateTime &moment);

// One room taking part at a moment.
struct RoomBeds {
    int BYOCD = 0;
    int ROOMNO = 0;
    QString ROOMNM;
    int BKSYU = 0;
    int SEXTYP = 0;
    int PVFLG = 0;
    int NINZU = 0;   // beds
    int NIN = 0;     // occupants
    int vacant() const { return NINZU - NIN; }  // negative when overfull
};
// The rooms valid on `date` with their occupants at `moment`, by ward and room.
QList<RoomBeds> ReadRoomBeds(db::Connection &c, const QDate &date, const QDateTime &moment);

// A period of a room's details; a null date is an open end.
struct RoomPeriod {
    QDate start;
    QDate end;
    int SEXTYP = 0;
    bool private_ = false;
    int NINZU = 0;
    QString COMM;
    // The count stored: a private room has one bed whatever was typed.
    int storedBeds() const { return private_ ? 1 : NINZU; }
    QString startText() const { return start.isNull() ? kOpenStart : DateText(start); }
    QString endText() const { return end.isNull() ? kOpenEnd : DateText(end); }
};

// True when a stored period of the room meets [start, end] (both ends
// belong to a period). `correcting` is the stored start of the period being
// corrected, which is not compared with itself.
bool PeriodOverlaps(db::Connection &c, int BYOCD, int ROOMNO, const RoomPeriod &p,
                    const std::optional<QString> &correcting = std::nullopt);

// Writers of M_ROOMKIN; each runs inside the caller's transaction and raises
// db::DbError.
void InsertRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const RoomPeriod &p, const QString &user);
// `oldStart` ('yyyy-mm-dd') is the stored start of the period corrected.
void UpdateRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const QString &oldStart, const RoomPeriod &p,
                      const QString &user);
void DeleteRoomPeriod(db::Connection &c, int BYOCD, int ROOMNO, const QString &start);

// k / n × 100 as "##0.0", rounded half up on the exact quotient; "0.0"
// when n is 0.
QString RateText(qint64 k, qint64 n);

// Every ward (hidden ones included), by code; empty when none is registered.
db::Dataset ReadAllWards(db::Connection &c);
// The warning of the bed menus when no ward exists at all.
QString NoWardText();

}  // namespace beds

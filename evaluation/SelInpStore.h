#pragma once
// Data side of the day's evaluations list: the stretch it belongs to, its
// header, the day's current evaluations and what the buttons offer for them.

#include "db/Db.h"

#include <QDate>
#include <QString>

// The stretch's current row as far as the dialog keeps it.
struct TStretchSpan {
    bool found = false;
    int BKSYU = 0;
    QDate first;  // date of NYUDTM
    QDate last;   // date of TAIDTM, 2300-12-31 when open
};
TStretchSpan LoadStretchSpan(db::Query &q, int NTKNO);

// The stretch's current row with patient, department, ward and room.
// Empty dataset when the stretch has no current row.
db::Dataset &OpenStayHeader(db::Query &q, int NTKNO);

// The day's current evaluations of the stretch, every kind, by time.
db::Dataset &OpenDayEvaluations(db::Query &q, int NTKNO, const QDate &day);

// What the list offers: the outing button's caption and Tag (0 register,
// 1 cancel), new entry and correction.
struct TDayListButtons {
    int gaiTag = 0;
    QString gaiCaption;
    bool inpEnabled = true;
    bool updEnabled = true;
};
TDayListButtons DayListButtons(const db::Dataset &list);

extern const QString kGaiSetCaption;     // "外泊２日目以降"
extern const QString kGaiCancelCaption;  // "外泊取消"

// Kind label of the header for kinds 0..4, else empty.
QString StayKindLabel(int BKSYU);

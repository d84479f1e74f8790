#pragma once
// Data side of the emergency-transport day check: the admissions of a period
// and the CSV lines of evaluations whose item "救急搬送後の入院" is missing
// inside the window after an emergency admission ("不足") or set outside it
// ("超過"). A few set-based queries for the whole period.

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct TrecData {
    qint64 ID = 0;
    QString KNJNAME;  // the texts cut to 50 CP932 bytes
    QString ANKNAME;
    int NNTKNO = 0;
    QDateTime NYUDTM;
    QString NYUDAY;  // 'yyyy-MM-dd' of NYUDTM in the session's zone
    int BYOCD = 0;
    QString BYONM;
    int KHKBN = 0;
};

// Admissions (NYUKBN 1) into general and community-care wards whose day lies
// in [from, to], not excluded, by admission time.
QVector<TrecData> LoadEmergencyAdmissions(db::Connection &conn, const QDate &from, const QDate &to);

// Days of the emergency window (admission day included) under revision
// index `kptn`; 0 before the 2020 revision.
int EmergencyWindowDays(int kptn);

// The CSV lines (header first) for the admissions of a period whose start
// has revision index `kptn`; `start2022` is the 2022 revision's first day,
// from which the item lives in A07 instead of A08.
QStringList CheckEmergencyLines(db::Connection &conn, const QVector<TrecData> &admissions, int kptn,
                                const QDate &start2022);

#pragma once
// Units-per-day sheets: rehabilitation units per patient-day split into
// holidays and other days, for form 49-5/6 (rehabilitation wards, kind 4)
// and form 50-3 (community-care wards, kind 3).

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class TplPrev;

namespace wards {

struct TUnitsCond {
    QDate from;
    QDate to;
    bool withExcluded = false;  // cbJogai
    int FCKKBN = 1;             // 1: form 49-5/6, 0: form 50-3
};

// Index 0 holidays, 1 other days.
struct TUnitsCounts {
    std::array<qint64, 2> Fary1{};                   // patient-days
    std::array<std::array<qint64, 5>, 2> Fary2{};    // unit sums per slot
    std::array<qint64, 2> Fary4{};                   // days of the period
    qint64 FKANSU = 0;                               // patients with units (form 50-3)
};

// Three grouped queries for the whole period (patient-days by day, units by
// day, patients); days judged with IsHoliday.
TUnitsCounts SumRehabUnits(db::Query &q, const TUnitsCond &c);

// One printed row: marks, caption, the three cells (holiday, other, total;
// an empty cell prints nothing) and the unit.
struct TUnitsRow {
    QString mark;
    QString subMark;
    QString caption;
    std::array<QString, 3> values;
    QString unit;
};
QList<TUnitsRow> UnitsPerDayRows(const TUnitsCounts &n, int FCKKBN);

void DrawUnitsPerDay(TplPrev &p, const TUnitsCounts &n, const TUnitsCond &c);

}  // namespace wards

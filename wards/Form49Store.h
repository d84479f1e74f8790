#pragma once
// Form 49 (入院患者構成期間集計): the average in-patients per day of the
// rehabilitation wards over a period and their rehabilitation categories.

#include "WardSheetKit.h"
#include "db/Db.h"

#include <QDate>
#include <QString>
#include <array>

class TplPrev;

namespace wards {

using TForm49Cond = TSheetCond;

struct TForm49Counts {
    qint64 FintDAY = 0;                // days of the period
    qint64 FintNSU = 0;                // patient-days, every category
    std::array<qint64, 7> FaryNSU{};   // patient-days of categories 1..6 (0 unused)
};

// Patient-days of kind-4 stay rows: from the first day, not the leaving day,
// not a day with a current outing placeholder; each counted once, in the
// category of its own rehabilitation period's entry row.
TForm49Counts CountForm49Inpatients(db::Query &q, const TForm49Cond &c);

// The printed figures ① … ⑧ and the ratio, each "0.00".
std::array<QString, 9> Form49Figures(const TForm49Counts &n);

void DrawForm49(TplPrev &p, const TForm49Counts &n, const TForm49Cond &c);

}  // namespace wards

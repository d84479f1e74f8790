#pragma once
// Form 50, admissions (地域包括ケア入院患者構成期間集計): community-care
// patient-days, those meeting the criterion of their own day, and those with
// B06 or B07 above 0.

#include "WardSheetKit.h"
#include "db/Db.h"

#include <QDate>
#include <QString>

class TplPrev;

namespace wards {

struct TForm50NCond : TSheetCond {
    int FCKBDSP = 0;  // M_SYSTEM 320: 1 adds the B06/B07 row
};

struct TForm50NCounts {
    qint64 FintNYUSU = 0;
    qint64 FintOVSU = 0;
    qint64 FintBSU = 0;
};

// One query for the patient-days and the period's adopted evaluations and
// placeholders, counted on the server by their sums; each day judged with
// the thresholds and revision index of that day (read once for the period).
TForm50NCounts CountCommunityCareDays(db::Query &q, const TForm50NCond &c);

void DrawForm50Admissions(TplPrev &p, const TForm50NCounts &n, const TForm50NCond &c);

}  // namespace wards

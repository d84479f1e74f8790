#pragma once
// Rehabilitation-ward check list (評価入力確認リスト): the stays in a
// rehabilitation ward at a moment with their ward-entry and latest
// evaluations and the improvement between them.

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TplPrev;

namespace wards {

struct TrecPrn {
    int NNTKNO = 0;
    int ID = 0;
    QString KNJ_NAME;
    QString ANK_NAME;
    QString BYONM;
    QString ROOMNM;
    QDateTime NYUDTM;  // entry row of the period; invalid: none
    QDateTime NHDTM;   // first evaluation; invalid: none
    int NATEN = 0;
    int NBTEN = 0;
    QDateTime TAIDTM;  // exit row of the period; invalid: none
    QDateTime THDTM;   // latest evaluation when later than the first
    int TATEN = 0;
    int TBTEN = 0;
    bool NOFLG = false;
};

struct TChkKaiCond {
    QDateTime moment;     // to the minute
    bool mihyo = false;   // only stays without two evaluations
    int sort = 0;         // 0 entry date, 1 kana, 2 ward and room
};

// One line per current kind-4 stay row present at the moment (its leaving
// minute included), joined to its own rehabilitation period's entry and exit
// rows; the evaluations of every listed chain in one query.
QList<TrecPrn> LoadPatientEvaluations(db::Query &q, const TChkKaiCond &c);
// True when no record is to be printed.
bool NothingToPrint(const QList<TrecPrn> &recs);

// Landscape pages; A-score cells crossed out when Kptn > 2.
void DrawCheckList(TplPrev &p, const QList<TrecPrn> &recs, const TChkKaiCond &c, int Kptn);

}  // namespace wards

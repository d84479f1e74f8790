#pragma once
// The admission movements list without widgets: the stretches that began or
// ended in a period (optionally also those spanning it), by kind of movement,
// in one query, with their CSV lines and pages.

#include "DestinationU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TplPrev;

struct TNTCond {
    QDate from, to;
    int BYOCD = 0;
    bool nyu = true;   // cbNYU 入院
    bool tin = true;   // cbTIN 転入
    bool tout = true;  // cbTOUT 転出
    bool tai = true;   // cbTAI 退院
    bool zai = true;   // cbZai: also stretches without a movement in the period
    int sort = 0;      // rgSort: 0 日付, 1 患者番号
    QString wardText = QStringLiteral("全て");
    bool anyMovement() const { return nyu || tin || tout || tai; }
    // "[入院][転入]…" of the checked boxes.
    QStringList movementNames() const;
};

struct TNTRow : rpt::TListPerson {
    int AGE = 0;  // at the start of the stretch
    int NYUKBN = 0;
    QDateTime NYUDTM;
    int TAIKBN = 0;
    QDateTime TAIDTM;
    int JOGAI = 0;
    int DKBN = 0;
    QString BIKO;
    int ZAIKBN = 0;
    int NTKNO = 0;
    int NNTKNO = 0;
    QDateTime NYUIN;  // admission of the stay
    QDateTime TAIIN;  // discharge of the stay; null while open
    QString ROUTE;    // discharge route of the file
};

// One query; the discharge route from the master read once.
QList<TNTRow> LoadMovements(db::Query &q, const TNTCond &c);
QStringList MovementCsvLines(const QList<TNTRow> &rows, const TNTCond &c);
void DrawMovementList(TplPrev &prev, const QList<TNTRow> &rows, const TNTCond &c, const QString &printTime);

#pragma once
// Vacant-bed search (空床検索) without widgets: the rooms valid at a moment
// with their beds and occupants under the chosen conditions, the CSV lines
// and the pages of the list.

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TplPrev;

namespace beds {

struct TVacancyCond {
    QDateTime moment;     // to the minute
    int BYOCD = 0;        // 0: every shown ward
    int kindItem = 0;     // 0: every category, n: category n - 1
    int sexItem = 0;      // 0: every rule, n: SEXTYP n - 1
    bool privateOnly = false;  // cbKositu
    bool withFull = false;     // cbAki: rooms without a free bed too
    QString wardText, kindText, sexText;  // the conditions as shown
};

// The search statement and its parameters into `q` (not opened); rows in
// ward and room order.
void PrepareVacancyQuery(db::Query &q, const TVacancyCond &c);

struct TVacancyRow {
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    QString BKSYU;   // category label
    QString RSEX;    // sex-rule label
    int PVROOM = 0;
    int TEIIN = 0;   // beds
    int NINZU = 0;   // occupants
    QString COMM;
    int vacant() const { return TEIIN - NINZU; }
};
// The rows of the statement in query order.
QList<TVacancyRow> CollectVacancyRows(db::Connection &conn, const TVacancyCond &c);
QStringList VacancyCsvLines(const QList<TVacancyRow> &rows, const TVacancyCond &c);
// Draws the whole list (46 rows a page) with its totals line.
void DrawVacancyList(TplPrev &prev, const QList<TVacancyRow> &rows, const TVacancyCond &c, const QString &printTime);

}  // namespace beds

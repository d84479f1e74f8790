#pragma once
// Rows, CSV lines and pages of the ward and room list, without widgets.

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TplPrev;

// One output row, all texts.
struct recPrn {
    QString BYOCD;
    QString BYONM;
    QString ROOMNO;  // empty for a ward without rooms
    QString ROOMNM;
    QString BKSYU;   // kind label; empty without a room
    QString HYOJI;   // display mark, only when every row is listed
    QString CLRKBN;  // sterile-room mark
};

namespace wardroom {

// Wards with their rooms by ward code and room number: one ward (`byocd`)
// or all; `displayedOnly` keeps displayed wards' displayed rooms (wards
// without rooms drop out), otherwise every row gets its display mark.
QList<recPrn> CollectWardRoomRows(db::Connection &c, std::optional<int> byocd, bool displayedOnly);

// CR LF becomes one blank, a double quote is doubled.
QString QuoteCsvText(const QString &text);
// Header and one line per row, every value in double quotes; the display
// column only when `displayedOnly` is false.
QStringList CsvLines(const QList<recPrn> &rows, bool displayedOnly);

// Rows a page holds.
constexpr int kRowsPerPage = 40;
// Head and foot of page `page` (1-based).
void PrintPageHeader(TplPrev &P, int page, const QString &wardText, bool displayedOnly, const QDateTime &sdate);
// Every row on A4 portrait pages of 40 rows, the ward repeated at the top of
// each page. P has begun its document.
void PrintRows(TplPrev &P, const QList<recPrn> &rows, const QString &wardText, bool displayedOnly,
               const QDateTime &sdate);

}  // namespace wardroom

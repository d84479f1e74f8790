#pragma once
// The nursing-summary print layout kept in M_SYSTEM: title (2000), the
// eighteen section groups with their order and printed flag (2100-2117),
// comment lines and the contact option (2200). Widget-free; the writer runs
// inside the caller's transaction and raises db::DbError.

#include "db/Db.h"

#include <QList>
#include <QString>

namespace summctrl {

struct TSummGroupLine {
    QString name;           // STR1, never changed
    bool excluded = false;  // DBL1 not 0: "対象外"
    int code = 0;           // CODE, 2100 + group id
};

struct TSummPrintControl {
    QList<TSummGroupLine> groups;  // by stored position
    QString title;
    int fontSize = 12;  // stored 0 reads as 12
    bool bold = false;
    int layout = 0;  // 0 left, 1 centre, 2 right
    QString comment1;
    QString comment2;
    bool contactsByNameOnly = false;
};

// Reads the layout as stored; rows that are missing leave the defaults
// (empty title, size 12, left, not bold; no comments).
TSummPrintControl LoadSummaryPrintControl(db::Query &q);

// Stores the groups in list order (positions renumbered 0, 1, 2 ...), the
// title row and the comment row. A row that is missing is left missing.
void SaveSummaryPrintControl(db::Query &q, const TSummPrintControl &c);

// Moves line `index` one place up (delta -1) or down (+1); returns the
// line's new index, or `index` unchanged when it cannot move.
int MoveSummaryGroup(QList<TSummGroupLine> &groups, int index, int delta);

}  // namespace summctrl

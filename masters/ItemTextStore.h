#pragma once
// Widget-free parts of the item help-text and judgement-basis screens: the
// validity periods of M_HYONM, the default period by the server's date and
// the item-name export in the installer's list layout.

#include "db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace itemtext {

struct TItemPeriod {
    QDate start;
    QDate end;  // null: open
    // 'yyyy-mm-dd～yyyy-mm-dd'
    QString caption() const;
    QString startText() const { return start.toString(QStringLiteral("yyyy-MM-dd")); }
    QString endText() const { return end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("9999-12-31"); }
};

// Distinct (YDTESTR, YDTEEND) pairs of M_HYONM in start order.
QList<TItemPeriod> ReadItemPeriods(db::Query &q);
// The last period containing `today`; the first (0) when none does; -1 when
// there is no period.
int DefaultPeriod(const QList<TItemPeriod> &periods, const QDate &today);

// Every M_HYONM row, deleted items included, as the installer's item list
// reads it: 14 quoted fields, line breaks inside texts as "/\", quotes
// doubled.
QStringList HelpExportLines(db::Query &q);

}  // namespace itemtext

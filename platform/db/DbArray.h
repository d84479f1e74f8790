#pragma once
// Array literals for a whole column of values sent as one parameter, e.g.
// "SELECT * FROM unnest(CAST(:IDS AS integer[]), CAST(:NAMES AS text[]))":
// many rows in one statement instead of one statement per row.

#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

QString arrayLiteral(const QVector<qint64> &values);
QString arrayLiteral(const QVector<int> &values);
// Each text quoted; a null QString becomes NULL.
QString arrayLiteral(const QStringList &values);

// The integers of an integer array read back as text ("{1,2}"; a nested
// "{{1,2},{3,4}}" row by row), in order; NULL reads as 0, an empty or null
// value gives none.
QVector<int> intArrayValues(const QString &text);

}  // namespace db

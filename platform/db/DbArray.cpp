#include "db/DbArray.h"

namespace db {

namespace {

template <typename T>
QString numberArray(const QVector<T> &values)
{
    QString s;
    s.reserve(values.size() * 8 + 2);
    s += QLatin1Char('{');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(values[i]);
    }
    s += QLatin1Char('}');
    return s;
}

}  // namespace

QString arrayLiteral(const QVector<qint64> &values)
{
    return numberArray(values);
}

QString arrayLiteral(const QVector<int> &values)
{
    return numberArray(values);
}

QString arrayLiteral(const QStringList &values)
{
    QString s;
    s += QLatin1Char('{');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        const QString &v = values[i];
        if (v.isNull()) {
            s += QLatin1String("NULL");
            continue;
        }
        s += QLatin1Char('"');
        for (QChar ch : v) {
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
                s += QLatin1Char('\\');
            s += ch;
        }
        s += QLatin1Char('"');
    }
    s += QLatin1Char('}');
    return s;
}

}  // namespace db

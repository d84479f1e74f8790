/*
 * Reads the item-name master M_HYONM for two purposes: its validity periods, and export lines.
 * ReadItemPeriods returns the distinct start and end pairs in date order, and DefaultPeriod picks
 * from that list the index that covers a given day. HelpExportLines turns every row into one
 * quoted, comma-separated line with a fixed field order. Both readers reuse the caller's query,
 * clearing it first and closing it afterwards.
 */
#include "ItemTextStore.h"

namespace itemtext {

QString TItemPeriod::caption() const
{
    // The end is shown as yyyy-MM-dd; when it is invalid (open-ended), nothing follows the ～.
    return startText() + QStringLiteral("～") + (end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

QList<TItemPeriod> ReadItemPeriods(db::Query &q)
{
    // Resets the caller's query, so earlier SQL or parameters cannot mix into this one.
    q.close();
    q.clear();
    q.clearParams();
    // Dates travel as text and are parsed back; a null YDTEEND gives an empty string, which parses
    // to an invalid QDate, so end.isValid() marks an open period.
    q.add(QStringLiteral("SELECT DISTINCT \"YDTESTR\", \"YDTEEND\", TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AS \"STRDTE\","));
    q.add(QStringLiteral(" TO_CHAR(\"YDTEEND\",'YYYY-MM-DD') AS \"ENDDTE\" FROM \"RIV2\".\"M_HYONM\" ORDER BY \"YDTESTR\", \"YDTEEND\""));
    const db::Dataset &d = q.open();
    QList<TItemPeriod> r;
    for (int i = 0; i < d.recordCount(); ++i)
        r << TItemPeriod{QDate::fromString(d.value(i, QStringLiteral("STRDTE")).toString(), QStringLiteral("yyyy-MM-dd")),
                         QDate::fromString(d.value(i, QStringLiteral("ENDDTE")).toString(), QStringLiteral("yyyy-MM-dd"))};
    q.close();
    return r;
}

int DefaultPeriod(const QList<TItemPeriod> &periods, const QDate &today)
{
    // -1 only for an empty list; otherwise the first period is the fallback. Later matches replace
    // earlier ones, with both ends inclusive. Example: periods [2020-04-01..2021-03-31] and
    // [2021-04-01..open] on 2022-05-01 give 1; on 2019-01-01 no period matches, so the result is
    // 0.
    int r = periods.isEmpty() ? -1 : 0;
    for (int i = 0; i < periods.size(); ++i)
        if (periods[i].start <= today && (!periods[i].end.isValid() || periods[i].end >= today))
            r = i;
    return r;
}

namespace {
// A line break inside a text is written as "/\", a quote doubled.
QString textField(const QVariant &v)
{
    QString s = v.toString();
    // CR LF is replaced first so that it gives one marker, not two: "a\r\nb" becomes "a/\b".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("/\\"));
    s.replace(QLatin1Char('\r'), QStringLiteral("/\\"));
    s.replace(QLatin1Char('\n'), QStringLiteral("/\\"));
    // Quotes are doubled because every field is later wrapped in quotes.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return s;
}
// Null numbers are written as 0, and null dates as the fixed text 1899/12/30.
QString intField(const QVariant &v) { return v.isNull() ? QStringLiteral("0") : QString::number(v.toInt()); }
QString dayField(const QVariant &v) { return v.isNull() ? QStringLiteral("1899/12/30") : v.toString(); }
}  // namespace

QStringList HelpExportLines(db::Query &q)
{
    q.close();
    q.clear();
    q.clearParams();
    q.add(QStringLiteral("SELECT *, TO_CHAR(\"YDTESTR\",'YYYY/MM/DD') AS \"STRTXT\", TO_CHAR(\"YDTEEND\",'YYYY/MM/DD') AS \"ENDTXT\","));
    q.add(QStringLiteral(" TO_CHAR(\"INSDTM\",'YYYY/MM/DD') AS \"INSTXT\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"M_HYONM\" ORDER BY \"YDTESTR\", \"BKSYU\",\"AB\",\"HYNO\""));
    const db::Dataset &d = q.open();
    QStringList lines;
    for (int i = 0; i < d.recordCount(); ++i) {
        auto v = [&](const char *f) { return d.value(i, QLatin1String(f)); };
        // Fourteen fields in a fixed order; the twelfth is always "admin" and the last two are
        // always empty.
        const QStringList fields{intField(v("BKSYU")),     intField(v("AB")),          intField(v("HYNO")),
                                 dayField(v("STRTXT")),    dayField(v("ENDTXT")),      textField(v("HYNM")),
                                 textField(v("HYTEIGI")),  textField(v("HYKIJUN")),    textField(v("HYRYUI")),
                                 intField(v("DELKBN")),    dayField(v("INSTXT")),      QStringLiteral("admin"),
                                 QString(),                QString()};
        QStringList quoted;
        for (const QString &f : fields)
            quoted << QLatin1Char('"') + f + QLatin1Char('"');
        lines << quoted.join(QLatin1Char(','));
    }
    q.close();
    return lines;
}

}  // namespace itemtext

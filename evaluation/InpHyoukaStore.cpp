/*
 * Read-only loaders for the evaluation input form. Each one takes the caller's db::Query, clears
 * it, builds one SQL text, binds parameters by name, copies the result into a plain struct and
 * closes the query before returning. Item masters are built from four reads that are joined in
 * memory by a (group, item number) key. Day validity is tested by comparing 'YYYY-MM-DD' texts,
 * which sort in the same order as the dates they hold. Because every loader clears and closes the
 * query itself, one query object can be passed to the loaders in any order, one call at a time.
 */
#include "InpHyoukaStore.h"

#include <QHash>

namespace inphyouka {

namespace {

// Fixed-width ISO text, so string comparisons in SQL order the same way as the dates; it is bound
// into :DTE with length 10.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A null column gives a default-constructed, invalid QDateTime, which callers test with isValid
// instead of a sentinel date.
QDateTime dtOrInvalid(const db::Dataset &d, const QString &field)
{
    return d.isNull(field) ? QDateTime() : d.asDateTime(field);
}

// Returns `fallback` for a null column, so a missing number is told apart from a stored 0 only by
// the fallback the caller picks.
int intOr(const db::Dataset &d, const QString &field, int fallback)
{
    return d.isNull(field) ? fallback : d.asInt(field);
}

QString colName(QChar group, int n)
{
    // Pads the number to two digits: colName('B', 7) gives B07 and colName('U', 13) gives U13.
    return QStringLiteral("%1%2").arg(group).arg(n, 2, 10, QLatin1Char('0'));
}

// Day test of the item masters: the day (:DTE) inside the row's validity;
// `openEnd` lets a row without an end date count as valid to the end.
QString validOnDay(bool openEnd)
{
    // Both bounds are turned into day text, so the whole start and end days match whatever their
    // time parts. In the closed form a row whose YDTEEND is null never matches, because BETWEEN
    // against null is not true. The open form replaces that null with '9999-12-31', which sorts
    // after any real day.
    return openEnd ? QStringLiteral(":DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD')"
                                    " AND COALESCE(TO_CHAR(\"YDTEEND\",'YYYY-MM-DD'),'9999-12-31')")
                   : QStringLiteral(":DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')");
}

// Binds the kind and the day of an item-master read and runs it.
db::Dataset &openForKindAndDay(db::Query &q, int BKSYU, const QString &dte)
{
    // The SQL must already contain both :DTE and :BKSYU; the returned dataset belongs to q and is
    // only valid until q is cleared.
    q.setStr(QStringLiteral("DTE"), dte, 10);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    return q.open();
}

// Binds the key of one item (kind, group A/B/C, item number).
void bindItem(db::Query &q, int BKSYU, int AB, int HYNO)
{
    // Only binds these three; the caller adds any further parameters, such as POS or DTE, and
    // opens the query.
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setInt(QStringLiteral("AB"), AB);
    q.setInt(QStringLiteral("HYNO"), HYNO);
}

}  // namespace

TInpSettings LoadInpSettings(db::Query &q)
{
    TInpSettings s;
    // One SQL text serves all three rows: only :CODE is rebound and the query reopened for each
    // code.
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
    q.setInt(QStringLiteral("CODE"), 20);
    q.open();
    // A missing row and a null DTM1 both leave the reference time at midnight; only the time part
    // of the stored timestamp is kept.
    if (!q.isEmpty() && !q.isNull(QStringLiteral("DTM1")))
        s.kijunTime = q.asDateTime(QStringLiteral("DTM1")).time();
    else
        s.kijunTime = QTime(0, 0, 0);

    q.setInt(QStringLiteral("CODE"), 310);
    q.open();
    // Without the row, HY2 and ACLOCK keep their struct defaults; with it, null columns become 0.
    if (!q.isEmpty()) {
        s.HY2 = intOr(q.data(), QStringLiteral("NUM1"), 0);
        s.ACLOCK = intOr(q.data(), QStringLiteral("NUM2"), 0);
    }

    q.setInt(QStringLiteral("CODE"), 320);
    q.open();
    if (!q.isEmpty())
        s.CKBDSP = intOr(q.data(), QStringLiteral("NUM1"), 0);
    q.close();
    return s;
}

TStayHeader LoadStayHeader(db::Query &q, int NTKNO)
{
    TStayHeader h;
    q.clear();
    // Left joins keep the stay row even when the patient, department, ward or room row is missing.
    // The patient's sex is aliased KSEX so it is read under its own name next to the D.* columns.
    q.add(QStringLiteral("SELECT D.*, K.\"KANA\", K.\"NAME\", K.\"BIRTH\", K.\"SEX\" AS \"KSEX\","));
    q.add(QStringLiteral("       KA.\"KANM\", B.\"BYONM\", R.\"ROOMNM\", R.\"CLRKBN\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KANJA\" K ON K.\"ID\" = D.\"ID\" AND K.\"ACTKBN\" = 1 AND K.\"DELKBN\" = 0"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KA\" KA ON KA.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    // Only rows with NKBN 1 count; when none matches, h is returned with found false and every
    // field at its default.
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = :NTKNO AND D.\"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    const db::Dataset &d = q.open();
    if (d.isEmpty()) {
        q.close();
        return h;
    }
    h.found = true;
    h.NTKNO = d.asInt(QStringLiteral("NTKNO"));
    h.NNTKNO = d.asInt(QStringLiteral("NNTKNO"));
    h.ID = d.asInt(QStringLiteral("ID"));
    h.BKSYU = d.asInt(QStringLiteral("BKSYU"));
    h.JOGAI = d.asInt(QStringLiteral("JOGAI"));
    h.BYOCD = d.asInt(QStringLiteral("BYOCD"));
    h.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
    h.TAIKBN = d.asInt(QStringLiteral("TAIKBN"));
    h.CLRKBN = d.asInt(QStringLiteral("CLRKBN"));
    // -1 covers both a null sex and a patient row dropped by the join's ACTKBN/DELKBN test.
    h.SEX = intOr(d, QStringLiteral("KSEX"), -1);
    h.KANA = d.asStr(QStringLiteral("KANA"));
    h.NAME = d.asStr(QStringLiteral("NAME"));
    h.KANM = d.asStr(QStringLiteral("KANM"));
    h.BYONM = d.asStr(QStringLiteral("BYONM"));
    h.ROOMNM = d.asStr(QStringLiteral("ROOMNM"));
    h.BIKO = d.asStr(QStringLiteral("BIKO"));
    h.BIRTH = dtOrInvalid(d, QStringLiteral("BIRTH"));
    h.NYUDTM = dtOrInvalid(d, QStringLiteral("NYUDTM"));
    h.TAIDTM = dtOrInvalid(d, QStringLiteral("TAIDTM"));
    q.close();
    return h;
}

QVector<TStaffEntry> LoadWardStaff(db::Query &q, int BYOCD, const QDate &day)
{
    QVector<TStaffEntry> list;
    q.clear();
    q.add(QStringLiteral("SELECT S.\"SHONM\", S.\"SHOCD\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKU\" S"));
    q.add(QStringLiteral(" INNER JOIN \"RIV2\".\"M_SHOKIN\" K ON K.\"SHOCD\" = S.\"SHOCD\""));
    q.add(QStringLiteral(" WHERE S.\"ACTKBN\" = 1 AND S.\"DELKBN\" = 0"));
    q.add(QStringLiteral("   AND K.\"BYOCD\" = :BYOCD"));
    // Assignment periods are compared as day text; a null HDTEEND is treated as open through
    // '9999-12-31'.
    q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(K.\"HDTESTR\",'YYYY-MM-DD')"));
    q.add(QStringLiteral("                AND COALESCE(TO_CHAR(K.\"HDTEEND\",'YYYY-MM-DD'),'9999-12-31')"));
    q.add(QStringLiteral(" ORDER BY S.\"SORT\", S.\"SHOCD\""));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.setStr(QStringLiteral("DTE"), dayText(day), 10);
    db::Dataset &d = q.open();
    for (d.first(); !d.eof(); d.next())
        list.push_back({d.asStr(QStringLiteral("SHONM")), d.asInt(QStringLiteral("SHOCD"))});
    q.close();
    return list;
}

TItemMasters LoadItemMasters(db::Query &q, int BKSYU, const QDate &day)
{
    TItemMasters m;
    // Computed once and bound into each of the four reads, so all of them use the same day.
    const QString dte = dayText(day);

    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HYONM\""));
    // Closed validity, so item rows without an end date are not loaded.
    q.add(QStringLiteral(" WHERE ") + validOnDay(false));
    q.add(QStringLiteral("   AND \"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral(" ORDER BY \"AB\", \"HYNO\""));
    {
        db::Dataset &d = openForKindAndDay(q, BKSYU, dte);
        for (d.first(); !d.eof(); d.next()) {
            TItemDef it;
            it.AB = d.asInt(QStringLiteral("AB"));
            it.HYNO = d.asInt(QStringLiteral("HYNO"));
            it.HYNM = d.asStr(QStringLiteral("HYNM"));
            it.HYTEIGI = d.asStr(QStringLiteral("HYTEIGI"));
            it.HYKIJUN = d.asStr(QStringLiteral("HYKIJUN"));
            it.HYRYUI = d.asStr(QStringLiteral("HYRYUI"));
            m.items.push_back(it);
        }
    }

    // Options of every item in one read, attached by AB and HYNO.
    QHash<qint64, int> byKey;
    // The key is AB * 1000000 + HYNO; for example AB 2 and HYNO 5 give 2000005. Keys stay distinct
    // only while HYNO is below 1000000, and a duplicate key would leave the later index in the
    // hash.
    for (int i = 0; i < m.items.size(); ++i)
        byKey.insert(qint64(m.items[i].AB) * 1000000 + m.items[i].HYNO, i);

    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HYOFLD\""));
    q.add(QStringLiteral(" WHERE ") + validOnDay(false));
    q.add(QStringLiteral("   AND \"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral(" ORDER BY \"AB\", \"HYNO\", \"POS\""));
    {
        db::Dataset &d = openForKindAndDay(q, BKSYU, dte);
        for (d.first(); !d.eof(); d.next()) {
            const qint64 key = qint64(d.asInt(QStringLiteral("AB"))) * 1000000 + d.asInt(QStringLiteral("HYNO"));
            // Option rows whose item was not loaded for this day are skipped; the others are
            // appended in POS order because of the ORDER BY.
            auto it = byKey.constFind(key);
            if (it == byKey.constEnd())
                continue;
            TItemOption o;
            o.POS = d.asInt(QStringLiteral("POS"));
            o.DSPKBN = intOr(d, QStringLiteral("DSPKBN"), 0);
            o.FLDNM = d.asStr(QStringLiteral("FLDNM"));
            o.YDTESTR = dtOrInvalid(d, QStringLiteral("YDTESTR"));
            o.YDTEEND = dtOrInvalid(d, QStringLiteral("YDTEEND"));
            m.items[*it].options.push_back(o);
        }
    }

    q.clear();
    q.add(QStringLiteral("SELECT \"HYNO\", \"KONKYO\" FROM \"RIV2\".\"M_HYOKON\""));
    // Phrases are read only for AB 1, with open-ended validity, and are appended in RNO order to
    // the matching item.
    q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = 1"));
    q.add(QStringLiteral("   AND ") + validOnDay(true));
    q.add(QStringLiteral(" ORDER BY \"HYNO\", \"RNO\""));
    {
        db::Dataset &d = openForKindAndDay(q, BKSYU, dte);
        for (d.first(); !d.eof(); d.next()) {
            auto it = byKey.constFind(qint64(1) * 1000000 + d.asInt(QStringLiteral("HYNO")));
            if (it != byKey.constEnd())
                m.items[*it].phrases << d.asStr(QStringLiteral("KONKYO"));
        }
    }

    q.clear();
    // DISTINCT because several sub-item rows of one option share (AB, HYNO, POS). Owners are not
    // checked against the loaded items, so an owner can name an item that is absent from `items`.
    q.add(QStringLiteral("SELECT DISTINCT \"AB\", \"HYNO\", \"POS\" FROM \"RIV2\".\"M_UCHIFLD\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("   AND ") + validOnDay(true));
    q.add(QStringLiteral(" ORDER BY \"AB\", \"HYNO\", \"POS\""));
    {
        db::Dataset &d = openForKindAndDay(q, BKSYU, dte);
        for (d.first(); !d.eof(); d.next())
            m.owners.push_back({d.asInt(QStringLiteral("AB")), d.asInt(QStringLiteral("HYNO")),
                                d.asInt(QStringLiteral("POS"))});
    }
    q.close();
    return m;
}

TStoredEvaluation LoadStoredEvaluation(db::Query &q, int INPKNO)
{
    TStoredEvaluation e;
    q.clear();
    q.add(QStringLiteral("SELECT D.*, S.\"SHONM\" FROM \"RIV2\".\"D_INPDT\" D"));
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_SHOKU\" S ON S.\"SHOCD\" = D.\"SHOCD\""));
    q.add(QStringLiteral("       AND S.\"ACTKBN\" = 1 AND S.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" WHERE D.\"INPKNO\" = :INPKNO AND D.\"NKBN\" = 1"));
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    {
        const db::Dataset &d = q.open();
        // With no current row, found stays false and the basis read is skipped; the query is still
        // closed.
        if (d.isEmpty()) {
            q.close();
            return e;
        }
        e.found = true;
        e.INPKNO = d.asInt(QStringLiteral("INPKNO"));
        e.RNO = d.asInt(QStringLiteral("RNO"));
        e.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        e.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        e.SHOCD = d.asInt(QStringLiteral("SHOCD"));
        e.SHONM = d.asStr(QStringLiteral("SHONM"));
        e.NDTM = dtOrInvalid(d, QStringLiteral("NDTM"));
        // Score columns A01–A15, B01–B13 and C01–C09 fill the fixed arrays by position, so index 0
        // of B holds column B01.
        for (int i = 0; i < 15; ++i)
            e.A[i] = d.asInt(colName(QLatin1Char('A'), i + 1));
        for (int i = 0; i < 13; ++i)
            e.B[i] = d.asInt(colName(QLatin1Char('B'), i + 1));
        for (int i = 0; i < 9; ++i)
            e.C[i] = d.asInt(colName(QLatin1Char('C'), i + 1));
    }

    // The basis row must match both INPKNO and the RNO just read, so it belongs to the same
    // version of the evaluation. Without such a row, hasBasis stays false and BKON stays empty.
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTK\""));
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    q.setInt(QStringLiteral("RNO"), e.RNO);
    const db::Dataset &k = q.open();
    if (!k.isEmpty()) {
        e.hasBasis = true;
        for (int i = 0; i < 13; ++i)
            e.BKON[i] = k.asStr(colName(QLatin1Char('B'), i + 1));
    }
    q.close();
    return e;
}

bool LoadSubItemFlags(db::Query &q, int INPKNO, int RNO, int BKSYU, int AB, int HYNO, int POS,
                      std::array<int, 13> &flags)
{
    // An older version's row can still be marked current: the loaded
    // version's own row wins, else the latest, as the judgement reads them.
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTU\""));
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("   AND \"AB\" = :AB AND \"HYNO\" = :HYNO AND \"POS\" = :POS AND \"NKBN\" = 1"));
    // (RNO = :RNO) is true only for the requested version, and true sorts before false under DESC,
    // so that row comes first; otherwise the highest RNO wins. For example, with current rows RNO
    // 2 and 3, asking for 2 gives 2 and asking for 4 gives 3.
    q.add(QStringLiteral(" ORDER BY (\"RNO\" = :RNO) DESC, \"RNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    bindItem(q, BKSYU, AB, HYNO);
    q.setInt(QStringLiteral("POS"), POS);
    const db::Dataset &d = q.open();
    const bool found = !d.isEmpty();
    // When nothing is found, `flags` is left untouched and keeps whatever the caller passed in.
    if (found)
        for (int i = 0; i < 13; ++i)
            flags[i] = d.asInt(colName(QLatin1Char('U'), i + 1));
    q.close();
    return found;
}

int FindCopySource(db::Query &q, int NTKNO, int BKSYU, const QDate &from, const QDate &to,
                   int exceptINPKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"BKSYU\" = :BKSYU"));
    q.add(QStringLiteral("   AND \"NKBN\" = 1 AND \"GAI\" = 0"));
    // NDTM is compared as second-precision text against the range ends built below.
    q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS') BETWEEN :FRDTM AND :TODTM"));
    // The clause and its parameter are added only for a non-zero number, so 0 excludes nothing.
    if (exceptINPKNO != 0) {
        q.add(QStringLiteral("   AND \"INPKNO\" <> :INPKNO"));
        q.setInt(QStringLiteral("INPKNO"), exceptINPKNO);
    }
    q.add(QStringLiteral(" ORDER BY \"NDTM\" DESC, \"INPKNO\" DESC"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    // The bounds cover whole days inclusively, from 00:00:00 on the first day to 23:59:59 on the
    // last.
    q.setStr(QStringLiteral("FRDTM"), dayText(from) + QStringLiteral(" 00:00:00"), 19);
    q.setStr(QStringLiteral("TODTM"), dayText(to) + QStringLiteral(" 23:59:59"), 19);
    const db::Dataset &d = q.open();
    // Only the first row is read: the latest NDTM, with ties broken by the higher INPKNO.
    const int no = d.isEmpty() ? 0 : d.asInt(QStringLiteral("INPKNO"));
    q.close();
    return no;
}

QString LoadItemName(db::Query &q, int BKSYU, int AB, int HYNO, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"HYNM\" FROM \"RIV2\".\"M_HYONM\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = :AB AND \"HYNO\" = :HYNO"));
    q.add(QStringLiteral("   AND ") + validOnDay(false));
    bindItem(q, BKSYU, AB, HYNO);
    q.setStr(QStringLiteral("DTE"), dayText(day), 10);
    const db::Dataset &d = q.open();
    // There is no ORDER BY, so if several rows are valid on the day, the first row the database
    // returns is used.
    const QString name = d.isEmpty() ? QString() : d.asStr(QStringLiteral("HYNM"));
    q.close();
    return name;
}

QStringList LoadSubItemNames(db::Query &q, int BKSYU, int AB, int HYNO, int POS, const QDate &day)
{
    QStringList names;
    q.clear();
    q.add(QStringLiteral("SELECT \"UNM\" FROM \"RIV2\".\"M_UCHIFLD\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = :AB AND \"HYNO\" = :HYNO AND \"POS\" = :POS"));
    // Closed validity as for items; no matching rows gives an empty list.
    q.add(QStringLiteral("   AND ") + validOnDay(false));
    q.add(QStringLiteral(" ORDER BY \"UNO\""));
    bindItem(q, BKSYU, AB, HYNO);
    q.setInt(QStringLiteral("POS"), POS);
    q.setStr(QStringLiteral("DTE"), dayText(day), 10);
    db::Dataset &d = q.open();
    for (d.first(); !d.eof(); d.next())
        names << d.asStr(QStringLiteral("UNM"));
    q.close();
    return names;
}

}  // namespace inphyouka

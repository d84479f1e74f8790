/*
 * Turns the staged EF data of a period into evaluation item values for one patient-day at a time.
 * LoadEfPeriodData reads, into in-memory maps, the staged acts mapped through a conversion
 * version, the registered injection drugs and the C records in force with their sub-items. Acts
 * and drugs are keyed by patient and day, C records by patient. The Collect functions then look up
 * one day and fill a TrecACFld plus a sub-item flag list built by LoadBreakdownFields. Nothing
 * here writes to the database.
 */
#include "EfItems.h"

#include "EvalRulesU.h"

#include <climits>

namespace ef {

namespace {

QString ymd(const QDate &d)
{
    // An unset date is the zero day of the old date type.
    return (d.isValid() ? d : QDate(1899, 12, 30)).toString(QStringLiteral("yyyyMMdd"));
}

QDate fromYmd(const QString &s)
{
    return QDate::fromString(s, QStringLiteral("yyyyMMdd"));
}

// Lets each caller choose what a NULL means: 0, -1 or INT_MAX.
int intOr(const db::Dataset &d, int row, const QString &name, int fallback)
{
    const QVariant v = d.value(row, name);
    return v.isNull() ? fallback : v.toInt();
}

QString uCol(int i)
{
    // Zero-padded to two digits: 3 gives "U03".
    return QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0'));
}

const TEfDayActs *dayActs(const TEfPeriodData &data, qint64 ID, const QDate &day)
{
    auto it = data.acts.constFind(EfDayKey(ID, day));
    // Null when the patient has no act that day; walkActs then returns at once.
    return it == data.acts.constEnd() ? nullptr : &it.value();
}

// Item values from the day's codes of one ward kind. Codes of one item at
// different positions give the highest; a leave day takes no code at all.
// `list` null: the kind keeps no sub-item flags.
void walkActs(const TEfDayActs *acts, int kind, const TEfRules *general, qint64 ID, TrecACFld &rec,
              TUFldListEF *list)
{
    if (!acts)
        return;
    // A leave day sets only GAI and returns before any code, so its item values keep what rec
    // already held.
    if (acts->leave) {
        rec.GAI = 1;
        return;
    }
    std::array<int, 15> codeMax;
    // -1 marks an item with no code that day, and that item's rec.AFld stays untouched. Codes of
    // item 2 at POS 1 and POS 3 give AFld[1] = 3.
    codeMax.fill(-1);
    // With general null (ICU, HCU) no method filter applies.
    const bool method1 = general && general->FHY2 != 1;
    for (const TEfAct &a : acts->acts) {
        if (a.BKSYU != kind || a.HYNO == 0)
            continue;
        if (general) {
            if (method1) {
                // Method I takes only the special-treatment item, and not its
                // sub-items 5, 10 and 11, which stay as the nurses entered them.
                if (a.HYNO != general->specialItem() * 10 || a.UNO < 1 || a.UNO > 9 || a.UNO == 5)
                    continue;
            } else if (a.H1ONLY != 0 || a.HYNO / 10 == general->emergencyItem()) {
                continue;
            }
        }
        const int n = a.HYNO / 10;
        if (n < 1 || n > 15)
            continue;
        codeMax[n - 1] = std::max(codeMax[n - 1], a.POS);
        // Flags are set only when a list is passed and UNO is positive. A code whose group is
        // absent from the list raises TEfError naming the patient and HYNO.
        if (list && a.UNO > 0) {
            const int idx = FindBreakdownIndex(*list, 0, a.HYNO, a.POS);
            if (idx < 0)
                throw TEfError(QStringLiteral("患者番号:%1 / 評価番号:%2 の内訳の取得に失敗しました。").arg(ID).arg(a.HYNO));
            // A UNO above 13 still counts toward the item value but sets no flag.
            if (a.UNO <= 13)
                (*list)[idx].USTS[a.UNO - 1] = 1;
        }
    }
    for (int i = 0; i < 15; ++i)
        if (codeMax[i] >= 0)
            rec.AFld[i] = codeMax[i];
}

// Emergency item (method II): 2 on the admission day and the N − 1 days after it.
void emergencyItem(const TEfRules &rules, const QDateTime &emergency, const QDate &day, TrecACFld &rec)
{
    if (rules.FHY2 != 1)
        return;
    // N comes from EmergencyAdmissionDays, indexed by MaxIdx clamped to 0 to 2. With N = 3 and
    // admission on day D, any day before D + 3 gets 2 and D + 3 gets 0. An invalid admission gives
    // 0.
    const int n = EmergencyAdmissionDays[qBound(0, rules.MaxIdx, 2)];
    rec.AFld[rules.emergencyItem() - 1] = emergency.isValid() && day < emergency.date().addDays(n) ? 2 : 0;
}

}  // namespace

int EfMaxIdx(int Kptn)
{
    // Kptn 5 gives 1; the same mapping as DetermineEFMasterVersion.
    return Kptn < 4 ? 0 : Kptn < 6 ? 1 : 2;
}

TUFldListEF LoadBreakdownFields(db::Query &q, bool cOnly, const QDate &day)
{
    q.clear();
    // DISTINCT makes each (AB, HYNO, POS) group appear once even when the master has several rows
    // for it. Only kind 0 is read.
    q.add(QStringLiteral("SELECT DISTINCT \"AB\", \"HYNO\", \"POS\" FROM \"RIV2\".\"M_UCHIFLD\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
    if (cOnly)
        q.add(QStringLiteral("   AND \"AB\" = 2"));
    q.add(QStringLiteral("   AND TO_TIMESTAMP(:DTE,'YYYYMMDD') BETWEEN \"YDTESTR\" AND \"YDTEEND\""));
    q.add(QStringLiteral(" ORDER BY \"AB\",\"HYNO\",\"POS\""));
    q.setInt(QStringLiteral("BKSYU"), 0);
    q.setStr(QStringLiteral("DTE"), ymd(day), 8);
    const db::Dataset &d = q.open();
    TUFldListEF list;
    list.reserve(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r) {
        TUFldEF u;
        u.AB = intOr(d, r, QStringLiteral("AB"), 0);
        u.HYNO = intOr(d, r, QStringLiteral("HYNO"), 0);
        u.POS = intOr(d, r, QStringLiteral("POS"), 0);
        list.push_back(u);
    }
    q.close();
    return list;
}

int FindBreakdownIndex(const TUFldListEF &list, int AB, int HYNO, int POS)
{
    // Linear search; the first match wins and -1 means none.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].AB == AB && list[i].HYNO == HYNO && list[i].POS == POS)
            return i;
    return -1;
}

void ClearBreakdownFlags(TUFldListEF &list)
{
    for (TUFldEF &u : list)
        u.USTS.fill(0);
}

TEfPeriodData LoadEfPeriodData(db::Query &q, const TEfRules &rules, const QDate &FYDTESTR, const QDate &from,
                               const QDate &to)
{
    TEfPeriodData data;

    // Acts of the period: leave acts and codes the run's conversion version
    // knows for an A item of a general, HCU or ICU ward.
    q.clear();
    q.add(QStringLiteral("SELECT EF.\"ID\", TO_CHAR(EF.\"JDTE\",'YYYYMMDD') AS JD, EF.\"GAI\","));
    q.add(QStringLiteral("       CV.\"BKSYU\", CV.\"HYNO\", CV.\"POS\", CV.\"UNO\", CV.\"H1ONLY\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_EFDATA\" EF"));
    // A LEFT JOIN, so leave rows with no mapping stay. The filter below keeps rows that are leave
    // or mapped, and a code with several mappings gives one row per mapping.
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_EFCONV\" CV ON EF.\"RDCD\" = CV.\"RDCD\" AND CV.\"AB\" = 0"));
    q.add(QStringLiteral("       AND CV.\"YDTESTR\" = TO_TIMESTAMP(:DTE,'YYYYMMDD') AND CV.\"BKSYU\" IN (0,1,2)"));
    q.add(QStringLiteral(" WHERE TO_CHAR(EF.\"JDTE\",'YYYYMMDD') BETWEEN :DTEF AND :DTET"));
    q.add(QStringLiteral("   AND (EF.\"GAI\" = 1 OR CV.\"RDCD\" IS NOT NULL)"));
    q.setStr(QStringLiteral("DTE"), ymd(FYDTESTR), 8);
    q.setStr(QStringLiteral("DTEF"), ymd(from), 8);
    q.setStr(QStringLiteral("DTET"), ymd(to), 8);
    {
        const db::Dataset &d = q.open();
        for (int r = 0; r < d.recordCount(); ++r) {
            const qint64 id = d.value(r, QStringLiteral("ID")).toLongLong();
            // operator[] creates the day entry, so a leave-only day exists with leave set and no
            // acts.
            TEfDayActs &day = data.acts[EfDayKey(id, fromYmd(d.value(r, QStringLiteral("JD")).toString()))];
            if (intOr(d, r, QStringLiteral("GAI"), 0) == 1)
                day.leave = true;
            // An unmapped leave row adds only the leave flag.
            if (d.value(r, QStringLiteral("BKSYU")).isNull())
                continue;
            TEfAct a;
            a.BKSYU = intOr(d, r, QStringLiteral("BKSYU"), -1);
            a.HYNO = intOr(d, r, QStringLiteral("HYNO"), 0);
            a.POS = intOr(d, r, QStringLiteral("POS"), 0);
            a.UNO = intOr(d, r, QStringLiteral("UNO"), 0);
            a.H1ONLY = intOr(d, r, QStringLiteral("H1ONLY"), 0);
            day.acts.push_back(a);
        }
        q.close();
    }

    // Injection drugs of the period's days; a NULL flag counts under no limit.
    q.clear();
    q.add(QStringLiteral("SELECT \"ID\", \"DTE\", \"FLG0\", \"FLG1\" FROM \"RIV2\".\"D_USEDRUG\""));
    q.add(QStringLiteral(" WHERE \"DTE\" BETWEEN :DTEF AND :DTET"));
    q.setStr(QStringLiteral("DTEF"), ymd(from), 8);
    q.setStr(QStringLiteral("DTET"), ymd(to), 8);
    {
        const db::Dataset &d = q.open();
        for (int r = 0; r < d.recordCount(); ++r) {
            TEfDrug g;
            g.FLG0 = intOr(d, r, QStringLiteral("FLG0"), INT_MAX);
            g.FLG1 = intOr(d, r, QStringLiteral("FLG1"), INT_MAX);
            data.drugs[EfDayKey(d.value(r, QStringLiteral("ID")).toLongLong(),
                                fromYmd(d.value(r, QStringLiteral("DTE")).toString()))]
                .push_back(g);
        }
        q.close();
    }

    // Current C records still in force on the first day, and their sub-items.
    const QDate cFrom = from.addDays(1 - CItemLookBackDays[qBound(0, rules.MaxIdx, 2)]);
    const QString recordCond = QStringLiteral(" WHERE D.\"NKBN\" = 1 AND D.\"ID\" IS NOT NULL"
                                              "   AND TO_CHAR(D.\"DTE\",'YYYYMMDD') BETWEEN :DTEF AND :DTET");
    q.clear();
    q.add(QStringLiteral("SELECT D.\"OCKNO\", D.\"ID\", TO_CHAR(D.\"DTE\",'YYYYMMDD') AS DTE,"));
    q.add(QStringLiteral("       D.\"C1\", D.\"C2\", D.\"C3\", D.\"C4\", D.\"C5\", D.\"C6\", D.\"C7\", D.\"C8\", D.\"C9\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_OPEDT\" D"));
    q.add(recordCond);
    q.add(QStringLiteral(" ORDER BY D.\"DTE\", D.\"OCKNO\""));
    q.setStr(QStringLiteral("DTEF"), ymd(cFrom), 8);
    q.setStr(QStringLiteral("DTET"), ymd(to), 8);
    // Each OCKNO maps to its patient and its index in that patient's vector, so sub-items attach
    // without a search. Records arrive ordered by date, so each vector is in date order.
    QHash<int, QPair<int, int>> where;  // OCKNO → patient, index
    {
        const db::Dataset &d = q.open();
        for (int r = 0; r < d.recordCount(); ++r) {
            TEfCRecord c;
            c.OCKNO = intOr(d, r, QStringLiteral("OCKNO"), 0);
            c.DTE = fromYmd(d.value(r, QStringLiteral("DTE")).toString());
            for (int i = 0; i < 9; ++i)
                c.C[i] = intOr(d, r, QStringLiteral("C%1").arg(i + 1), 0);
            const int id = intOr(d, r, QStringLiteral("ID"), 0);
            QVector<TEfCRecord> &l = data.cRecords[id];
            where.insert(c.OCKNO, qMakePair(id, int(l.size())));
            l.push_back(c);
        }
        q.close();
    }
    q.clear();
    QString cols;
    for (int i = 1; i <= 13; ++i)
        cols += QStringLiteral(", U.\"%1\"").arg(uCol(i));
    q.add(QStringLiteral("SELECT U.\"OCKNO\", U.\"HYNO\", U.\"POS\"") + cols);
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_OPEDTU\" U"));
    // Sub-items are selected under the same condition as the records, and any OCKNO not loaded
    // above is skipped.
    q.add(QStringLiteral(" WHERE U.\"NKBN\" = 1 AND U.\"OCKNO\" IN (SELECT D.\"OCKNO\" FROM \"RIV2\".\"D_OPEDT\" D"));
    q.add(recordCond + QStringLiteral(")"));
    q.add(QStringLiteral(" ORDER BY U.\"OCKNO\", U.\"RNO\""));
    q.setStr(QStringLiteral("DTEF"), ymd(cFrom), 8);
    q.setStr(QStringLiteral("DTET"), ymd(to), 8);
    {
        const db::Dataset &d = q.open();
        for (int r = 0; r < d.recordCount(); ++r) {
            auto w = where.constFind(intOr(d, r, QStringLiteral("OCKNO"), 0));
            if (w == where.constEnd())
                continue;
            std::array<int, 13> u{};
            for (int i = 0; i < 13; ++i)
                u[i] = intOr(d, r, uCol(i + 1), 0);
            // Keyed as HYNO * 100 + POS: HYNO 30 at POS 1 gives 3001, the same key
            // LoadCItemBreakdown looks up.
            data.cRecords[w->first][w->second].subs.insert(
                intOr(d, r, QStringLiteral("HYNO"), 0) * 100 + intOr(d, r, QStringLiteral("POS"), 0), u);
        }
        q.close();
    }
    return data;
}

int CountUsedDrugs(const TEfPeriodData &data, qint64 ID, const QDate &day, int flg0Limit, int flg1Limit)
{
    auto it = data.drugs.constFind(EfDayKey(ID, day));
    if (it == data.drugs.constEnd())
        return 0;
    int n = 0;
    // A drug counts only when both flags are below their limits; limits of 1 and 1 count only
    // drugs whose two flags are 0.
    for (const TEfDrug &g : it.value())
        if (g.FLG0 < flg0Limit && g.FLG1 < flg1Limit)
            ++n;
    return n;
}

void CollectGeneralAItems(const TEfPeriodData &data, const TEfRules &rules, qint64 ID,
                          const QDateTime &emergency, const QDate &day, TrecACFld &rec, TUFldListEF &list)
{
    emergencyItem(rules, emergency, day, rec);
    walkActs(dayActs(data, ID, day), 0, &rules, ID, rec, &list);
}

void CollectGeneralAItems2022(const TEfPeriodData &data, const TEfRules &rules, qint64 ID, int flg0Limit,
                              int flg1Limit, const QDateTime &emergency, const QDate &day, TrecACFld &rec,
                              TUFldListEF &list)
{
    emergencyItem(rules, emergency, day, rec);
    // Injections of three or more ingredients, under both methods.
    rec.AFld[2] = CountUsedDrugs(data, ID, day, flg0Limit, flg1Limit) > 2 ? 1 : 0;
    walkActs(dayActs(data, ID, day), 0, &rules, ID, rec, &list);
}

void CollectICUAItems(const TEfPeriodData &data, qint64 ID, const QDate &day, TrecACFld &rec)
{
    // Kind 2, with no method filter and no sub-item flags.
    walkActs(dayActs(data, ID, day), 2, nullptr, ID, rec, nullptr);
}

void CollectHCUAItems(const TEfPeriodData &data, qint64 ID, int flg0Limit, int flg1Limit, const QDate &day,
                      TrecACFld &rec)
{
    // Item 4 comes from the drug count, and a kind-1 code for item 4 then overwrites it.
    rec.AFld[3] = CountUsedDrugs(data, ID, day, flg0Limit, flg1Limit) > 2 ? 1 : 0;
    walkActs(dayActs(data, ID, day), 1, nullptr, ID, rec, nullptr);
}

void CollectCItems(const TEfPeriodData &data, const TEfRules &rules, qint64 ID, const QDate &day, TrecACFld &rec,
                   TUFldListEF &list)
{
    auto it = data.cRecords.constFind(int(ID));
    if (it == data.cRecords.constEnd())
        return;
    // Only records dated within the look-back window ending on day can still be in force.
    const QDate first = day.addDays(1 - CItemLookBackDays[qBound(0, rules.MaxIdx, 2)]);
    for (const TEfCRecord &c : it.value()) {
        if (c.DTE < first || c.DTE > day)
            continue;
        for (int i = 1; i <= 9; ++i) {
            // Flag i stays in force for CItemDayCount days: a count of 5 for a record on day D
            // covers D to D + 4. Records run in date order, so a later one's breakdown replaces an
            // earlier one's.
            if (c.C[i - 1] != 1 || day > c.DTE.addDays(CItemDayCount(rules.FKptn, i) - 1))
                continue;
            rec.CFld[i - 1] = 1;
            LoadCItemBreakdown(c, i * 10, 1, list);
        }
    }
}

void LoadCItemBreakdown(const TEfCRecord &record, int HYNO, int POS, TUFldListEF &list)
{
    // Only the POS 1 group is looked up by CollectCItems. An absent sub-item row leaves the list
    // as it is.
    auto u = record.subs.constFind(HYNO * 100 + POS);
    if (u == record.subs.constEnd())
        return;
    const int idx = FindBreakdownIndex(list, 2, HYNO, POS);
    if (idx >= 0)
        list[idx].USTS = u.value();
}

}  // namespace ef

/*
 * Works out the evaluation thresholds, the revision index and the criterion judgement that the
 * header declares. It reads M_HKIJUN and D_NTDATA through the shared queries gadoqCommon and
 * gadoqCommon2, and falls back to the built-in tables when no row applies. GetRevisionIndex
 * compares a day with the six revision starts that GetRevisionStartDate finds, and that index
 * picks the BuiltinKijun row and the revision-specific rules of JudgeCriteria and
 * GetEmergencyAdmissionState. GetKijunOfDays repeats the single look-ups over a range of days from
 * one read of the table. A QueryCloser on the stack closes each shared query on every return or
 * throw.
 */
#include "EvalRulesU.h"

#include "CommonU.h"

namespace {

// Entry i of an item array; 0 beyond its end.
int item(std::span<const int> v, int i)
{
    // Negative indexes also give 0, so a rule can name an entry that a shorter array lacks.
    return i >= 0 && i < int(v.size()) ? v[i] : 0;
}

// The day at 00:00; revision starts are compared with this, so the time part of a date never
// shifts its revision.
QDateTime midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Closes the shared query whatever happens inside.
struct QueryCloser {
    db::Query *q;
    // Runs on every return and while an exception unwinds; q is dereferenced, so it must be set
    // and must outlive the closer.
    ~QueryCloser() { q->close(); }
};

// The built-in start used when M_HKIJUN holds none for the year: 1 October of the lowest even year
// from 2014 to 2024 that is not below Year. For example, 2019 gives 2020-10-01 and any year up to
// 2014 gives 2014-10-01.
QDateTime defaultRevisionStart(int Year)
{
    if (Year <= 2014)
        return midnight(QDate(2014, 10, 1));
    if (Year <= 2016)
        return midnight(QDate(2016, 10, 1));
    if (Year <= 2018)
        return midnight(QDate(2018, 10, 1));
    if (Year <= 2020)
        return midnight(QDate(2020, 10, 1));
    if (Year <= 2022)
        return midnight(QDate(2022, 10, 1));
    if (Year <= 2024)
        return midnight(QDate(2024, 10, 1));
    // Keeps any later revision out of force.
    return midnight(QDate(2900, 12, 31));
}

// The row of M_HKIJUN for the kind whose period holds the day; false if none.
bool readKijun(int BKSYU, const QDateTime &Date, TKijun &Kijun)
{
    db::Query *q = gadoqCommon;
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HKIJUN\""));
    q->add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
    q->add(QStringLiteral("   AND :DTM BETWEEN TO_CHAR(\"STRDTM\",'YYYY-MM-DD') AND TO_CHAR(\"ENDDTM\",'YYYY-MM-DD')"));
    q->setInt(QStringLiteral("BKSYU"), BKSYU);
    // The day goes in as yyyy-MM-dd text and is compared with both period ends formatted the same
    // way, so both end days are included whatever their time of day.
    q->setStr(QStringLiteral("DTM"), Date.date().toString(QStringLiteral("yyyy-MM-dd")), 10);
    q->open();
    // When several rows match, only the first one the database returns is read. With no row, Kijun
    // is left untouched for GetKijun's fallback.
    if (q->isEmpty())
        return false;
    Kijun.ATEN = q->asInt(QStringLiteral("ATEN"));
    Kijun.BTEN = q->asInt(QStringLiteral("BTEN"));
    Kijun.JOKEN = q->asInt(QStringLiteral("JOKEN"));
    return true;
}

}  // namespace

// ------------------------------------------------------------ revisions

QDateTime GetRevisionStartDate(int Year)
{
    db::Query *q = gadoqCommon2;
    QueryCloser closer{q};
    // The year is zero-padded to four digits, so the bounds are texts such as 2020-01-01 and
    // 2020-10-31 that compare with the formatted STRDTM.
    const QString y = QStringLiteral("%1").arg(Year, 4, 10, QLatin1Char('0'));
    q->clear();
    q->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HKIJUN\""));
    // A row of any kind whose start falls between 1 January and 31 October of the year counts, and
    // the first one found gives the start.
    q->add(QStringLiteral(" WHERE TO_CHAR(\"STRDTM\",'YYYY-MM-DD') BETWEEN :STRDTE AND :ENDDTE"));
    q->setStr(QStringLiteral("STRDTE"), y + QStringLiteral("-01-01"), 10);
    q->setStr(QStringLiteral("ENDDTE"), y + QStringLiteral("-10-31"), 10);
    q->open();
    // An empty result or a null start falls back to the built-in date.
    if (!q->isEmpty() && !q->isNull(QStringLiteral("STRDTM")))
        return q->asDateTime(QStringLiteral("STRDTM"));
    return defaultRevisionStart(Year);
}

// Returns the first of the six revisions (2014, 2016 … 2024) whose start lies after the day, or 6
// when all have begun. With October starts, 2019-03-01 gives 3, because the 2018 start has passed
// and the 2020 one has not; 2024-10-01 gives 6.
int GetRevisionIndex(const QDateTime &Date)
{
    // A start later than midnight counts from the following day.
    const QDateTime day = midnight(Date.date());
    // Each call runs up to six queries through GetRevisionStartDate; GetKijunOfDays avoids this
    // cost for ranges.
    for (int i = 0; i <= 5; ++i)
        if (GetRevisionStartDate(2014 + 2 * i) > day)
            return i;
    return 6;
}

void GetKijun(int BKSYU, TKijun &Kijun, const QDateTime &Date)
{
    // A table row always wins. Only without one does the revision index choose a built-in row, and
    // only for kinds 0..4.
    if (readKijun(BKSYU, Date, Kijun))
        return;
    // Kptn is 0..6, matching the seven rows of BuiltinKijun.
    const int Kptn = GetRevisionIndex(Date);
    if (BKSYU >= 0 && BKSYU <= 4)
        Kijun = BuiltinKijun[Kptn][BKSYU];
}

TKijun GetKijun(int BKSYU, const QDateTime &Date)
{
    TKijun k;
    GetKijun(BKSYU, k, Date);
    return k;
}

// Reads every M_HKIJUN row once, then derives the revision starts and each day's thresholds in
// memory. It uses the same text comparisons and first-row rule as the single look-ups, so a long
// range costs one query instead of several per day.
QVector<TDayKijun> GetKijunOfDays(int BKSYU, const QDate &From, const QDate &To)
{
    struct TRow {
        int BKSYU;
        QString from, to;  // days as the single look-ups compare them
        QDateTime STRDTM;
        TKijun k;
    };
    QVector<TRow> rows;
    {
        db::Query *q = gadoqCommon;
        QueryCloser closer{q};
        q->clear();
        // Unordered as the single look-ups, which take the first row found.
        q->add(QStringLiteral("SELECT \"BKSYU\", \"STRDTM\", \"ATEN\", \"BTEN\", \"JOKEN\","));
        q->add(QStringLiteral("  TO_CHAR(\"STRDTM\",'YYYY-MM-DD') AS \"SD\", TO_CHAR(\"ENDDTM\",'YYYY-MM-DD') AS \"ED\""));
        q->add(QStringLiteral("  FROM \"RIV2\".\"M_HKIJUN\""));
        for (q->open(); !q->eof(); q->next()) {
            TRow r;
            r.BKSYU = q->asInt(QStringLiteral("BKSYU"));
            // Null period ends become empty texts, which the checks below skip, just as a BETWEEN
            // against null matches no row.
            r.from = q->isNull(QStringLiteral("SD")) ? QString() : q->asStr(QStringLiteral("SD"));
            r.to = q->isNull(QStringLiteral("ED")) ? QString() : q->asStr(QStringLiteral("ED"));
            if (!q->isNull(QStringLiteral("STRDTM")))
                r.STRDTM = q->asDateTime(QStringLiteral("STRDTM"));
            r.k.ATEN = q->asInt(QStringLiteral("ATEN"));
            r.k.BTEN = q->asInt(QStringLiteral("BTEN"));
            r.k.JOKEN = q->asInt(QStringLiteral("JOKEN"));
            rows << r;
        }
    }
    // Revision starts as GetRevisionStartDate finds them.
    QDateTime starts[6];
    for (int i = 0; i <= 5; ++i) {
        const QString y = QStringLiteral("%1").arg(2014 + 2 * i, 4, 10, QLatin1Char('0'));
        starts[i] = defaultRevisionStart(2014 + 2 * i);
        for (const TRow &r : rows)
            if (!r.from.isEmpty() && r.from >= y + QStringLiteral("-01-01") && r.from <= y + QStringLiteral("-10-31")) {
                starts[i] = r.STRDTM;
                break;
            }
    }
    QVector<TDayKijun> out;
    // Entry n is From plus n days, through To inclusive; an invalid From or a To before From gives
    // an empty vector.
    for (QDate d = From; d.isValid() && d <= To; d = d.addDays(1)) {
        TDayKijun k;
        const QDateTime day = midnight(d);
        // 6 unless some start lies after midnight of the day; this is the same rule as
        // GetRevisionIndex.
        k.Kptn = 6;
        for (int i = 0; i <= 5; ++i)
            if (starts[i] > day) {
                k.Kptn = i;
                break;
            }
        const QString t = d.toString(QStringLiteral("yyyy-MM-dd"));
        bool found = false;
        for (const TRow &r : rows)
            if (r.BKSYU == BKSYU && !r.from.isEmpty() && !r.to.isEmpty() && r.from <= t && t <= r.to) {
                k.Kijun = r.k;
                found = true;
                break;
            }
        // Without a row, kinds 0..4 take the built-in row; other kinds keep the zero TKijun.
        if (!found && BKSYU >= 0 && BKSYU <= 4)
            k.Kijun = BuiltinKijun[k.Kptn][BKSYU];
        out << k;
    }
    return out;
}

// ------------------------------------------------------------- judgement

int CalcBScore(int Kptn, int BKSYU, std::span<const int> B)
{
    // Before index 4, or for kind 4, every entry counts once. Otherwise entries 0, 5 and 6 count
    // alone, entries 1..4 are multiplied by entries 7..10, and entries 11 and 12 are left out. For
    // example, B0=1, B1=2 with B7=1 and B2=2 with B8=0 gives 1+2=3.
    if (Kptn < 4 || BKSYU == 4) {
        int sum = 0;
        for (int v : B)
            sum += v;
        return sum;
    }
    // From 2020 B02..B05 hold the state, B08..B11 whether help was given.
    return item(B, 0) + item(B, 5) + item(B, 6) + item(B, 1) * item(B, 7) + item(B, 2) * item(B, 8)
           + item(B, 3) * item(B, 9) + item(B, 4) * item(B, 10);
}

// Sums A and C, applies the bonus, computes B, tests the thresholds, then applies the kind- and
// revision-specific rules. Those rules only ever set flags to true and never clear them.
void JudgeCriteria(int Kptn, int BKSYU, std::span<int> A, std::span<const int> B,
                   std::span<const int> C, std::span<const int> U, int ATEN, int BTEN,
                   int JOKEN, TJudgeResult &Result)
{
    // The reset keeps a reused result from carrying flags or sums of an earlier evaluation.
    Result = TJudgeResult();
    // C is summed only over the first A.size() entries; with A at 15 entries, all 9 of C count.
    for (int i = 0; i < int(A.size()); ++i) {
        Result.A += A[i];
        if (i < int(C.size()))
            Result.C += C[i];
    }

    // 2024 bonus on A06 for the listed sub-items (U10 and the others give none).
    if (Kptn >= 6 && (BKSYU == 0 || BKSYU == 3)) {
        const int u = item(U, 0) + item(U, 2) + item(U, 6) + item(U, 7) + item(U, 8) + item(U, 10);
        // One point however many listed sub-items are set: U0=1 and U6=1 together still add 1.
        if (u > 0) {
            Result.A += 1;
            // A shorter A still gets the point in Result.A, though no entry of the array is
            // raised.
            if (A.size() > 5)
                A[5] += 1;
        }
    }

    Result.B = CalcBScore(Kptn, BKSYU, B);

    // For example, with ATEN 2 and BTEN 3, A 2 with B 2 fails under JOKEN 0 but passes under any
    // other JOKEN.
    if (JOKEN == 0)
        Result.Meets = Result.A >= ATEN && Result.B >= BTEN;
    else
        Result.Meets = Result.A >= ATEN || Result.B >= BTEN;

    // Indexes 0 and 1 stop at the threshold test; the rules below apply from index 2.
    if (Kptn < 2)
        return;

    // A read-only view of A, bonus included, for item().
    const std::span<const int> a(A.data(), A.size());
    switch (BKSYU) {
    case 0:
        // Kind 0 also meets the criterion with an A of 3 or more or any C point, whatever the
        // thresholds.
        if (Result.A >= 3 || Result.C >= 1)
            Result.Meets = true;
        // Index 3 only: A at least 1, entries 5 and 6 of B together at least 1, and B at least 3.
        if (Kptn == 3 && Result.A >= 1 && item(B, 5) + item(B, 6) >= 1 && Result.B >= 3)
            Result.Meets = true;
        // At index 6, the two levels differ in A: A 2 with C 0 sets Crit2 but not Crit1.
        if (Kptn == 6) {
            if (Result.A >= 3 || Result.C >= 1)
                Result.Crit1 = true;
            if (Result.A >= 2 || Result.C >= 1)
                Result.Crit2 = true;
        }
        break;
    case 1:
        if (Kptn == 6) {
            // Kind 1 at index 6: Crit1 needs a point in entry 1 or entries 6..10 of A, while Crit2
            // needs any A point.
            if (item(a, 1) + item(a, 6) + item(a, 7) + item(a, 8) + item(a, 9) + item(a, 10) > 0)
                Result.Crit1 = true;
            if (Result.A >= 1)
                Result.Crit2 = true;
        }
        break;
    case 3:
        // Kind 3 meets the criterion with any C point.
        if (Result.C >= 1)
            Result.Meets = true;
        break;
    default:
        break;
    }
}

// Mirrors the kind 0 and kind 3 rules of JudgeCriteria for a caller that already has the scores;
// it does not look at thresholds, and every other kind gives false.
bool JudgeExtraCriteria(int Kptn, int BKSYU, int AScore, int BScore, int CScore, int B67)
{
    if (BKSYU == 0)
        return AScore >= 3 || CScore >= 1 || (Kptn == 3 && AScore >= 1 && B67 >= 1 && BScore >= 3);
    if (BKSYU == 3)
        return CScore >= 1;
    return false;
}

// ------------------------------------------------- emergency admission

int GetAutoInputMode()
{
    return 1;
}

// Follows the record NTKNO to the record its NNTKNO names and tests NDTM against a window of N
// days counted from that record's admission day. A move into a kind 1 or 2 record within the
// window ends the state early.
std::array<int, 10> GetEmergencyAdmissionState(int Mode, int NTKNO, int BKSYU, int ID,
                                               const QDateTime &NDTM)
{
    Q_UNUSED(Mode);
    Q_UNUSED(ID);
    std::array<int, 10> st;
    st.fill(-1);
    // Entry 0 at -9 and the C entries at -1 are the answer kept for kinds 1, 2, 4 and 5.
    st[0] = -9;
    if (BKSYU == 1 || BKSYU == 2 || BKSYU == 4 || BKSYU == 5)
        return st;
    // Other kinds get 0 for C01..C09; entry 0 stays -9 before index 2.
    for (int i = 1; i < 10; ++i)
        st[i] = 0;
    const int Kptn = GetRevisionIndex(NDTM);
    if (Kptn < 2)
        return st;
    st[0] = 0;
    // Window length is 2 days at indexes 2 and 3, 5 days at 4 and 5, and 2 days at 6. Kptn is at
    // least 2 here, so WindowIndexOf never gives -1.
    const int N = EmergencyAdmissionDays[WindowIndexOf(Kptn)];

    db::Query *q = gadoqCommon;
    QueryCloser closer{q};
    q->clear();
    q->add(QStringLiteral("SELECT N2.\"NTKNO\", N2.\"NYUDTM\", N2.\"KHKBN\""));
    q->add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N1"));
    // N1 is the record NTKNO and N2 the record its NNTKNO names; both need NKBN 1. Without such a
    // pair, entry 0 stays 0.
    q->add(QStringLiteral("  JOIN \"RIV2\".\"D_NTDATA\" N2 ON N2.\"NTKNO\" = N1.\"NNTKNO\" AND N2.\"NKBN\" = 1"));
    q->add(QStringLiteral(" WHERE N1.\"NTKNO\" = :NTKNO AND N1.\"NKBN\" = 1"));
    q->setInt(QStringLiteral("NTKNO"), NTKNO);
    q->open();
    if (q->isEmpty())
        return st;
    const int NNTKNO = q->asInt(QStringLiteral("NTKNO"));
    const QDate admitDay = q->asDateTime(QStringLiteral("NYUDTM")).date();
    const int KHKBN = q->asInt(QStringLiteral("KHKBN"));
    // The first day past the window. Admitted 2024-11-01 with N 2 gives 2024-11-03, so an NDTM on
    // the 1st or 2nd is inside and from the 3rd gives -1.
    const QDate windowEnd = admitDay.addDays(N);

    if (NDTM.date() >= windowEnd) {
        st[0] = -1;
        return st;
    }
    // KHKBN 1 gives 1; any other value gives 0 and needs no further query.
    st[0] = KHKBN == 1 ? 1 : 0;
    if (st[0] != 1)
        return st;

    // The emergency item ends when the patient moves into HCU or ICU.
    q->clear();
    q->add(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\" FROM \"RIV2\".\"D_NTDATA\""));
    q->add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1 AND \"BKSYU\" IN (1,2)"));
    // Only moves starting before windowEnd count. The earliest is read, and an NDTM strictly after
    // its start ends the state.
    q->add(QStringLiteral("   AND \"NYUDTM\" < TO_TIMESTAMP(:DTE,'YYYYMMDD')"));
    q->add(QStringLiteral(" ORDER BY \"NYUDTM\""));
    q->setInt(QStringLiteral("NNTKNO"), NNTKNO);
    // Eight digits, matching the 'YYYYMMDD' template of TO_TIMESTAMP.
    q->setStr(QStringLiteral("DTE"), windowEnd.toString(QStringLiteral("yyyyMMdd")), 8);
    q->open();
    if (!q->isEmpty() && NDTM > q->asDateTime(QStringLiteral("NYUDTM")))
        st[0] = -1;
    return st;
}

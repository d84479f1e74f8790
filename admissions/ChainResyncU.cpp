/*
 * Re-attaches the evaluations of one stay chain after its stretches changed, working through
 * gadoqCust2. Resync::run first loads the chain's current stretches into nt in time order. It then
 * loads into inp the current evaluations of those stretches and of the removed numbers, ordered by
 * time. Each following step reads what the earlier one left: fitToSpan moves or drops evaluations
 * outside the span, choose attaches each one to a stretch by index (NTIDX) and picks the valid one
 * of each stretch and day, mark flags the changed ones with NKBN 2, and write applies deletions
 * and moves to D_INPDT and then to D_INPDTK.
 */
#include "ChainResyncU.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "ReassignU.h"
#include "ui/Ui.h"

#include <vector>

namespace {

struct Sums {
    int A = 0, B = 0, C = 0, X = 0;  // X: B06 + B07
    // total() is used only to break a tie when both the running and the new sums meet the
    // criterion.
    int total() const { return A + B + C; }
};

Sums sumsOf(const TINPDT &r)
{
    Sums s;
    for (int v : r.A)
        s.A += v;
    for (int v : r.B)
        s.B += v;
    for (int v : r.C)
        s.C += v;
    s.X = r.B[5] + r.B[6];
    return s;
}

// The routine's own criterion test of a pair of sums.
bool meets(const Sums &s, const TKijun &k, const QDate &day, const QDate &d16, int kind)
{
    // JOKEN 0 needs both thresholds; any other value needs either one. Example: ATEN 2, BTEN 3, A
    // 2, B 1 fails under JOKEN 0 and passes otherwise.
    const bool m = k.JOKEN == 0 ? (s.A >= k.ATEN && s.B >= k.BTEN) : (s.A >= k.ATEN || s.B >= k.BTEN);
    // The extra criteria are tried only when the basic test fails and the day is on or after the
    // revision start day.
    if (m || day < d16)
        return m;
    return JudgeExtraCriteria(GetRevisionIndex(QDateTime(day, QTime(0, 0))), kind, s.A, s.B, s.C, s.X);
}

// The numbers of `removed` that are whole numbers; anything else is ignored.
QList<int> parseNumbers(const QString &removed)
{
    QList<int> l;
    // Empty parts are skipped and spaces trimmed, so "12, x,,7" gives 12 and 7.
    for (const QString &p : removed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (ok)
            l << n;
    }
    return l;
}

class Resync {
public:
    // q refers to *gadoqCust2, which ResyncChainEvaluations checks for null before constructing.
    Resync(int NNTKNO, const QString &removed) : m_nntkno(NNTKNO), m_removed(parseNumbers(removed)), q(*gadoqCust2) {}
    bool run();

private:
    void loadChain();
    void loadEvaluations();
    void fitToSpan();
    bool choose();
    void mark();
    void write();

    int m_nntkno;
    QList<int> m_removed;
    db::Query &q;
    // Revision start day, set at the start of run and passed to meets.
    QDate m_d16;
    // The chain's current stretches, ordered by NYUDTM then NTKNO; inp refers to them by index.
    std::vector<TNTDATA> nt;
    std::vector<TINPDT> inp;
};

void Resync::loadChain()
{
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\", \"NYUDTM\", \"TAIDTM\", \"TAIKBN\", \"JOGAI\", \"BKSYU\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO AND \"NKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\", \"NTKNO\""));
    q.setInt(QStringLiteral("NNTKNO"), m_nntkno);
    // Open stretches (TAIKBN 0) get this far-future end, so any later evaluation falls inside
    // them.
    const QDateTime open(QDate(2999, 12, 31), QTime(23, 59, 59));
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TNTDATA s;
        s.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        s.NYUDTM = d.asDateTime(QStringLiteral("NYUDTM"));
        s.TAIDTM = d.asInt(QStringLiteral("TAIKBN")) != 0 ? d.asDateTime(QStringLiteral("TAIDTM")) : open;
        s.JOGAI = d.asInt(QStringLiteral("JOGAI"));
        s.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        nt.push_back(s);
    }
    q.close();
}

void Resync::loadEvaluations()
{
    QStringList numbers;
    for (const TNTDATA &s : nt)
        numbers << QString::number(s.NTKNO);
    for (int n : m_removed)
        numbers << QString::number(n);
    // Nothing is read when the chain is empty and no numbers were removed.
    if (numbers.isEmpty())
        return;
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1"));
    // The numbers go in as one comma-joined string that the server splits into an integer array.
    q.add(QStringLiteral("   AND \"NTKNO\" = ANY (CAST(string_to_array(:LIST, ',') AS integer[]))"));
    // choose relies on this time order to find each stretch's day as one consecutive run.
    q.add(QStringLiteral(" ORDER BY \"NDTM\", \"INPKNO\""));
    q.setStr(QStringLiteral("LIST"), numbers.join(QLatin1Char(',')));
    const db::Dataset &d = q.open();
    for (int row = 0; row < d.recordCount(); ++row) {
        TINPDT r = EvaluationRowOf(d, row);
        inp.push_back(r);
    }
    q.close();
}

// Evaluations outside the chain: on its first or last day they move to that
// edge, further out they are dropped. With no stretch left every one drops.
void Resync::fitToSpan()
{
    for (TINPDT &r : inp) {
        if (nt.empty()) {
            r.NKBN = 3;
            continue;
        }
        const QDateTime first = nt.front().NYUDTM;
        const QDateTime last = nt.back().TAIDTM;
        if (r.NDTM >= first && r.NDTM <= last)
            continue;
        // Example: in a chain starting at 09:00, an evaluation stamped 07:00 the same day moves to
        // 09:00 and gets TIMECNG, so mark rewrites it.
        if (r.NDTM.date() == first.date()) {
            r.NDTM = first;
            r.TIMECNG = true;
        } else if (r.NDTM.date() == last.date()) {
            r.NDTM = last;
            r.TIMECNG = true;
        } else {
            r.NKBN = 3;
        }
    }
}

bool Resync::choose()
{
    // Consecutive evaluations on the same stretch and day form a group. best is the index of the
    // group's valid evaluation so far and run holds its sums; kijun is the group's criterion.
    int grpIdx = -1;
    QDate grpDay;
    int best = -1;
    Sums run;
    TKijun kijun;
    for (int i = 0; i < int(inp.size()); ++i) {
        TINPDT &r = inp[i];
        if (r.NKBN == 3)
            continue;
        // The first stretch whose span holds the time wins; when none does, NTIDX is left as it
        // was.
        for (int j = 0; j < int(nt.size()); ++j)
            if (nt[j].NYUDTM <= r.NDTM && r.NDTM <= nt[j].TAIDTM) {
                r.NTIDX = j;
                break;
            }
        // Returns before write, so nothing is changed for the chain.
        if (r.NTIDX < 0) {
            Ui::plain(QStringLiteral("同期時 評価割付時管理番号喪失エラー INPKNO:") + QString::number(r.INPKNO));
            return false;
        }
        const TNTDATA &s = nt[r.NTIDX];
        const QDate day = r.NDTM.date();
        const Sums mine = sumsOf(r);
        // A new group starts: its first row becomes valid only if its kind equals the stretch's
        // kind.
        if (r.NTIDX != grpIdx || day != grpDay) {
            grpIdx = r.NTIDX;
            grpDay = day;
            best = -1;
            kijun = GetKijun(s.BKSYU, QDateTime(day, QTime(0, 0)));
            if (r.BKSYU == s.BKSYU) {
                r.UACTKBN = 1;
                best = i;
            }
            run = mine;
            continue;
        }
        // Rows of another kind never become valid.
        if (r.BKSYU != s.BKSYU)
            continue;
        bool replace = false;
        if (best < 0) {
            // The day began with another kind: the first of the row's own
            // kind is the valid one so far.
            replace = true;
        } else if (mine.A >= run.A && mine.B >= run.B && mine.C >= run.C) {
            replace = true;
        } else {
            const bool runMeets = meets(run, kijun, day, m_d16, s.BKSYU);
            const bool mineMeets = meets(mine, kijun, day, m_d16, s.BKSYU);
            replace = runMeets && mineMeets ? mine.total() > run.total() : mineMeets;
        }
        if (replace) {
            run = mine;
            if (best >= 0)
                inp[best].UACTKBN = 0;
            r.UACTKBN = 1;
            best = i;
        }
    }
    return true;
}

void Resync::mark()
{
    // A current evaluation is rewritten only when its validity, its stretch number or its time
    // changed; dropped rows keep NKBN 3.
    for (TINPDT &r : inp)
        if (r.NKBN == 1 && (r.ACTKBN != r.UACTKBN || r.NTKNO != nt[r.NTIDX].NTKNO || r.TIMECNG))
            r.NKBN = 2;
}

// Only what the re-attachment decides changes; every other column keeps its
// stored value (a NULL stays NULL).
void Resync::write()
{
    for (const TINPDT &r : inp) {
        if (r.NKBN != 3)
            continue;
        q.clear();
        // Deletions come first, then moves, in D_INPDT; the same two passes follow in D_INPDTK.
        // Each statement requires NKBN 1, so only rows still current are touched.
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = 3, \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'admin'"));
        q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q.execSql();
    }
    for (const TINPDT &r : inp) {
        if (r.NKBN != 2)
            continue;
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NTKNO\" = :NTKNO, \"ACTKBN\" = :ACTKBN,"));
        q.add(QStringLiteral("  \"NDTM\" = CAST(:NDTM AS timestamp with time zone), \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'admin'"));
        q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("NTKNO"), nt[r.NTIDX].NTKNO);
        q.setInt(QStringLiteral("ACTKBN"), r.UACTKBN);
        q.setDateTime(QStringLiteral("NDTM"), r.NDTM);
        q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q.execSql();
    }
    for (const TINPDT &r : inp) {
        if (r.NKBN != 3)
            continue;
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTK\" SET \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'admin'"));
        q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q.execSql();
    }
    for (const TINPDT &r : inp) {
        if (r.NKBN != 2)
            continue;
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTK\" SET \"NTKNO\" = :NTKNO, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("NTKNO"), nt[r.NTIDX].NTKNO);
        q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
        q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q.execSql();
    }
}

bool Resync::run()
{
    try {
        // Read first because choose's criterion test needs it. A DbError from any step closes q
        // and returns false, leaving earlier writes to the caller's rollback.
        m_d16 = GetRevisionStartDate(2016).date();
        loadChain();
        loadEvaluations();
        fitToSpan();
        if (!choose())
            return false;
        mark();
        write();
    } catch (const db::DbError &) {
        q.close();
        return false;
    }
    return true;
}

}  // namespace

bool ResyncChainEvaluations(int NNTKNO, const QString &removed)
{
    // Without the shared query there is nothing to run on.
    if (!gadoqCust2)
        return false;
    return Resync(NNTKNO, removed).run();
}

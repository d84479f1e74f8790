/*
 * Applies the period's staged EF data to the evaluations of every current stay that overlaps it.
 * run() locks the tables, then reads the stays, their existing evaluations by stay and day, the
 * sub-item groups and the period's EF rows. It then walks each stay day by day in up to three
 * sweeps (general and community care, ICU, HCU), collecting the day's items into shared members.
 * Rewrites of matching evaluations and new evaluations for missing days are only queued during the
 * sweeps and are written together by write(). After that, the injection item is limited to seven
 * days per chain. ApplyEFToEvaluations runs all of it inside one transaction and shows any failure
 * to the user.
 */
#include "EfSweep.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalRulesU.h"
#include "SaveEvalU.h"
#include "db/DbArray.h"
#include "ui/Ui.h"

#include <QHash>
#include <QSet>

namespace ef {

namespace {

// Caption of the warning for failures that are not TEfError.
const QString kCaption = QStringLiteral("EFファイル取込");

// One stay row walked by the sweep.
struct TrecNT {
    int NTKNO = 0;
    // Number of the chain's admission row; the LEFT JOIN reads KHKBN and NYUIN from that row, and
    // the seven-day injection limit groups by this number.
    int NNTKNO = 0;
    qint64 ID = 0;
    QDateTime NYUDTM;
    QDateTime TAIDTM;  // invalid: open; the sweep sets the end of an open stay
    int NYUKBN = 0;
    int TAIKBN = 0;
    // Ward kind of the stretch: 0 general, 1 HCU, 2 ICU, 3 community care, as inSweep sorts them.
    int BKSYU = 0;
    // Nonzero stops create() from adding evaluations for this stretch; existing ones are still
    // rewritten.
    int JOGAI = 0;
    // 1 makes NYUIN the emergency-admission time passed to the general collectors; it is set to 0
    // unless the admission row is a general-ward row.
    int KHKBN = 0;
    QDateTime NYUIN;  // admission time of the chain
};

// One current evaluation of a stay day.
struct TEvalOfDay {
    int INPKNO = 0;
    int BKSYU = 0;
    // Compared with the collected GAI to find leave days that disagree with the EF data.
    int GAI = 0;
};

// One pass over the stays per ward group; each pass sees only the stays and evaluations of its
// kinds.
enum class Sweep { General, ICU, HCU };

// General takes kinds 0 and 3, ICU kind 2, HCU kind 1; any other kind, such as -1, belongs to no
// sweep.
bool inSweep(Sweep s, int kind)
{
    switch (s) {
    case Sweep::General:
        return kind == 0 || kind == 3;
    case Sweep::ICU:
        return kind == 2;
    case Sweep::HCU:
        return kind == 1;
    }
    return false;
}

// Digits-only date used to build the bound timestamps and to compare NDTM as text.
QString ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Text form of NDTM given to the rewrite and insert records.
QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Uses the stay number where EfDayKey takes a patient ID, e.g. NTKNO 5 gives (5 << 32) | Julian
// day; this is the key of m_evals.
quint64 stayDayKey(int NTKNO, const QDate &day)
{
    return EfDayKey(NTKNO, day);
}

// NULL becomes an invalid QDateTime, which is how an open stay (no TAIDTM) is represented.
QDateTime localTime(const db::Dataset &d, int row, const QString &name)
{
    const QVariant v = d.value(row, name);
    return v.isNull() ? QDateTime() : v.toDateTime().toLocalTime();
}

// NULL reads as `fallback`; readStays passes -1 for the admission row's kind so that a missing row
// does not count as general.
int intOr(const db::Dataset &d, int row, const QString &name, int fallback = 0)
{
    const QVariant v = d.value(row, name);
    return v.isNull() ? fallback : v.toInt();
}

// The sweep's state and its writes, gathered in memory and written at the end.
class TEfSweep {
public:
    // Keeps references to the run state and the progress callbacks, so both must outlive the
    // sweep.
    TEfSweep(db::Connection &conn, TEfRunState &st, const TEfProgress &p) : m_q(conn), m_st(st), m_p(p) {}
    void run();

private:
    void status(const QString &s) const
    {
        if (m_p.status)
            m_p.status(s);
    }
    // NTKNO of every stay read, as an array parameter.
    QString stayNumbers() const;
    void readStays();
    void readEvaluations();
    void readHandSpecialItems();
    void sweep(Sweep s);
    void stayDays(Sweep s, TrecNT &S);
    void collect(Sweep s, const TrecNT &S, const QDate &D);
    // 23:59:00 of the day, or the stretch's end when earlier.
    QDateTime dayTime(const TrecNT &S, const QDate &D) const;
    void updateGeneral(int K, int INPKNO, const QDateTime &T);
    void updateIntensive(int INPKNO, const QDateTime &T);
    void create(const TrecNT &S, const QDate &D);
    void write();

    db::Query m_q;
    TEfRunState &m_st;
    const TEfProgress &m_p;
    TEfRules m_rules;
    // System setting 320 (0 when absent); it decides EFKFLG of new community-care evaluations
    // under method II.
    int m_FBDISP = 0;
    QVector<TrecNT> m_stays;
    QHash<quint64, QVector<TEvalOfDay>> m_evals;  // by stayDayKey, NDTM, INPKNO order
    QSet<int> m_handSpecial;  // method I: evaluations with a hand-entered sub-item 5, 10 or 11
    TEfPeriodData m_data;
    // Loaded once for STRDTE and reused for every general day, with its flags cleared before each
    // day.
    TUFldListEF m_list;
    // Items of the current day; collect() overwrites it, and the update and create steps read it.
    TrecACFld m_rec;
    // Queued writes; nothing reaches the database until write().
    QVector<TEvalItemRewrite> m_updates;
    QVector<TSubItemRewrite> m_subs;
    QVector<TEvalNew> m_creates;
};

void TEfSweep::run()
{
    m_rules = m_st.rules();
    status(QStringLiteral("必要テーブル一括ロック"));
    m_q.clear();
    m_q.add(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 320"));
    {
        const db::Dataset &d = m_q.open();
        // No setting row leaves m_FBDISP at 0.
        m_FBDISP = d.isEmpty() ? 0 : intOr(d, 0, QStringLiteral("NUM1"));
        m_q.close();
    }
    // Taken before any read, so the rows read and then rewritten cannot change in between.
    LockEFTables(m_q.connection(), m_st.STRDTE, m_st.ENDDTE);

    status(QStringLiteral("該当入院情報抽出中"));
    readStays();
    // The total is every stay read, although each sweep steps only the stays of its own kinds.
    if (!m_stays.isEmpty() && m_p.progress)
        m_p.progress(int(m_stays.size()));
    m_list = LoadBreakdownFields(m_q, false, m_st.STRDTE);
    readEvaluations();
    if (m_rules.FHY2 != 1)
        readHandSpecialItems();
    m_data = LoadEfPeriodData(m_q, m_rules, m_st.FYDTESTR, m_st.STRDTE, m_st.ENDDTE);

    sweep(Sweep::General);
    // The ICU sweep needs revision index 5 or above and the HCU sweep needs 6 or above, and both
    // need method II.
    if (m_rules.FKptn >= 5 && m_rules.FHY2 == 1)
        sweep(Sweep::ICU);
    if (m_rules.FKptn >= 6 && m_rules.FHY2 == 1)
        sweep(Sweep::HCU);
    write();
    // Collects the chain numbers, dropping only consecutive repeats; this relies on the stays
    // being ordered by patient and admission time.
    if (m_rules.FKptn >= 6 && m_rules.FHY2 == 1) {
        QVector<int> chains;
        int prev = 0;
        for (const TrecNT &S : m_stays) {
            if (chains.isEmpty() || S.NNTKNO != prev)
                chains << S.NNTKNO;
            prev = S.NNTKNO;
        }
        // Runs after write(), so that it also sees the evaluations just inserted or rewritten; a
        // database error becomes a TEfError with its own caption.
        try {
            LimitInjectionItemToSevenDays(m_q, chains);
        } catch (const db::DbError &e) {
            throw TEfError(ExceptionFailureText(e), QStringLiteral("評価入力"));
        }
    }
    // Resets the progress display once the run has finished.
    if (m_p.progress)
        m_p.progress(0);
}

// Array literal bound to ANY(CAST(:NOS AS integer[])) in the evaluation queries.
QString TEfSweep::stayNumbers() const
{
    QVector<int> nos;
    nos.reserve(m_stays.size());
    for (const TrecNT &S : m_stays)
        nos << S.NTKNO;
    return db::arrayLiteral(nos);
}

void TEfSweep::readStays()
{
    m_q.clear();
    m_q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"ID\", D.\"NYUDTM\", D.\"TAIDTM\", D.\"NYUKBN\", D.\"TAIKBN\","));
    m_q.add(QStringLiteral("       D.\"BKSYU\", D.\"JOGAI\", N.\"KHKBN\", N.\"BKSYU\" AS NBKSYU, N.\"NYUDTM\" AS NYUIN"));
    m_q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    m_q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NNTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"));
    m_q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    // The ward kinds read follow the revision: only 0 and 3 below index 5, ICU added at 5, HCU
    // added from 6.
    if (m_rules.FKptn < 5)
        m_q.add(QStringLiteral("   AND D.\"BKSYU\" IN (0,3)"));
    else if (m_rules.FKptn == 5)
        m_q.add(QStringLiteral("   AND D.\"BKSYU\" IN (0,2,3)"));
    else
        m_q.add(QStringLiteral("   AND D.\"BKSYU\" IN (0,1,2,3)"));
    // A positive FSKACD excludes the stays of that department.
    if (m_st.FSKACD > 0) {
        m_q.add(QStringLiteral("   AND D.\"KACD\" <> :KACD"));
        m_q.setInt(QStringLiteral("KACD"), m_st.FSKACD);
    }
    // Overlap test: admitted by 23:59:59 of the last day and not discharged before 00:00:00 of the
    // first; open stays always count.
    m_q.add(QStringLiteral("   AND ((D.\"NYUDTM\" <= TO_TIMESTAMP(:ENDDTM, 'YYYYMMDDHH24MISS')) AND ((D.\"TAIDTM\" IS NULL) OR (D.\"TAIDTM\" >= TO_TIMESTAMP(:STRDTM, 'YYYYMMDDHH24MISS'))))"));
    m_q.add(QStringLiteral(" ORDER BY D.\"ID\", D.\"NYUDTM\", D.\"NTKNO\""));
    m_q.setStr(QStringLiteral("STRDTM"), ymd(m_st.STRDTE) + QStringLiteral("000000"), 14);
    m_q.setStr(QStringLiteral("ENDDTM"), ymd(m_st.ENDDTE) + QStringLiteral("235959"), 14);
    const db::Dataset &d = m_q.open();
    m_stays.reserve(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r) {
        TrecNT S;
        S.NTKNO = intOr(d, r, QStringLiteral("NTKNO"));
        S.NNTKNO = intOr(d, r, QStringLiteral("NNTKNO"));
        S.ID = d.value(r, QStringLiteral("ID")).toLongLong();
        S.NYUDTM = localTime(d, r, QStringLiteral("NYUDTM"));
        S.TAIDTM = localTime(d, r, QStringLiteral("TAIDTM"));
        S.NYUKBN = intOr(d, r, QStringLiteral("NYUKBN"));
        S.TAIKBN = intOr(d, r, QStringLiteral("TAIKBN"));
        S.BKSYU = intOr(d, r, QStringLiteral("BKSYU"));
        S.JOGAI = intOr(d, r, QStringLiteral("JOGAI"));
        // The emergency flag counts only on a general-ward admission row.
        S.KHKBN = intOr(d, r, QStringLiteral("NBKSYU"), -1) == 0 ? intOr(d, r, QStringLiteral("KHKBN")) : 0;
        S.NYUIN = localTime(d, r, QStringLiteral("NYUIN"));
        m_stays.push_back(S);
    }
    m_q.close();
}

// Nothing is read when there are no stays, because the array parameter would be empty.
void TEfSweep::readEvaluations()
{
    if (m_stays.isEmpty())
        return;
    m_q.clear();
    m_q.add(QStringLiteral("SELECT I.\"INPKNO\", I.\"NTKNO\", I.\"BKSYU\", I.\"GAI\", TO_CHAR(I.\"NDTM\",'YYYYMMDD') AS NDTE"));
    m_q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDT\" I"));
    // All four kinds are read here; stayDays keeps only those of the current sweep.
    m_q.add(QStringLiteral(" WHERE I.\"NKBN\" = 1 AND I.\"BKSYU\" IN (0,1,2,3)"));
    m_q.add(QStringLiteral("   AND I.\"NTKNO\" = ANY (CAST(:NOS AS integer[]))"));
    m_q.add(QStringLiteral("   AND TO_CHAR(I.\"NDTM\",'YYYYMMDD') BETWEEN :DTEF AND :DTET"));
    m_q.add(QStringLiteral(" ORDER BY I.\"NDTM\", I.\"INPKNO\""));
    m_q.setStr(QStringLiteral("NOS"), stayNumbers());
    m_q.setStr(QStringLiteral("DTEF"), ymd(m_st.STRDTE), 8);
    m_q.setStr(QStringLiteral("DTET"), ymd(m_st.ENDDTE), 8);
    const db::Dataset &d = m_q.open();
    for (int r = 0; r < d.recordCount(); ++r) {
        TEvalOfDay e;
        e.INPKNO = intOr(d, r, QStringLiteral("INPKNO"));
        e.BKSYU = intOr(d, r, QStringLiteral("BKSYU"));
        e.GAI = intOr(d, r, QStringLiteral("GAI"));
        const QDate day = QDate::fromString(d.value(r, QStringLiteral("NDTE")).toString(), QStringLiteral("yyyyMMdd"));
        // Rows are grouped by stay and day in NDTM, INPKNO order, so the first row of a day is its
        // earliest evaluation.
        m_evals[stayDayKey(intOr(d, r, QStringLiteral("NTKNO")), day)].push_back(e);
    }
    m_q.close();
}

void TEfSweep::readHandSpecialItems()
{
    if (m_stays.isEmpty())
        return;
    m_q.clear();
    m_q.add(QStringLiteral("SELECT DISTINCT U.\"INPKNO\" FROM \"RIV2\".\"D_INPDTU\" U"));
    m_q.add(QStringLiteral("  JOIN \"RIV2\".\"D_INPDT\" I ON I.\"INPKNO\" = U.\"INPKNO\" AND I.\"NKBN\" = 1"));
    m_q.add(QStringLiteral(" WHERE U.\"AB\" = 0 AND U.\"HYNO\" = :HYNO AND U.\"POS\" = 2 AND U.\"NKBN\" = 1"));
    m_q.add(QStringLiteral("   AND (U.\"U05\" + U.\"U10\" + U.\"U11\") > 0"));
    m_q.add(QStringLiteral("   AND I.\"NTKNO\" = ANY (CAST(:NOS AS integer[]))"));
    m_q.add(QStringLiteral("   AND TO_CHAR(I.\"NDTM\",'YYYYMMDD') BETWEEN :DTEF AND :DTET"));
    // The special item's sub-item number, e.g. 60 from revision index 5 on (A06) and 70 before it
    // (A07).
    m_q.setInt(QStringLiteral("HYNO"), m_rules.specialItem() * 10);
    m_q.setStr(QStringLiteral("NOS"), stayNumbers());
    m_q.setStr(QStringLiteral("DTEF"), ymd(m_st.STRDTE), 8);
    m_q.setStr(QStringLiteral("DTET"), ymd(m_st.ENDDTE), 8);
    const db::Dataset &d = m_q.open();
    for (int r = 0; r < d.recordCount(); ++r)
        m_handSpecial.insert(intOr(d, r, QStringLiteral("INPKNO")));
    m_q.close();
}

void TEfSweep::sweep(Sweep s)
{
    for (TrecNT &S : m_stays) {
        if (!inSweep(s, S.BKSYU))
            continue;
        // One step per stay of the sweep's kinds.
        if (m_p.step)
            m_p.step();
        status(QStringLiteral("入院管理番号:%1処理中").arg(S.NTKNO));
        stayDays(s, S);
    }
}

void TEfSweep::stayDays(Sweep s, TrecNT &S)
{
    // Starts at the later of the period start and the admission date.
    QDate D = std::max(m_st.STRDTE, S.NYUDTM.date());
    // An open stretch, or one ending after the period, is given an end at midnight after ENDDTE.
    // This changes the stored stay, so later sweeps see the same end and dayTime keeps 23:59 on
    // the last day.
    if (!S.TAIDTM.isValid() || S.TAIDTM.date() > m_st.ENDDTE)
        S.TAIDTM = QDateTime(m_st.ENDDTE.addDays(1), QTime(0, 0));
    const bool method2 = m_rules.FHY2 == 1;
    // Runs through the discharge day itself, but never past ENDDTE.
    for (; D <= S.TAIDTM.date() && D <= m_st.ENDDTE; D = D.addDays(1)) {
        QVector<TEvalOfDay> rows;
        for (const TEvalOfDay &e : m_evals.value(stayDayKey(S.NTKNO, D)))
            if (inSweep(s, e.BKSYU))
                rows.push_back(e);
        const bool evaluated = !rows.isEmpty();
        // A day is processed when new evaluations are to be added (AutoAdd) or it already has one;
        // under method II the general sweep also processes every community-care day, and from
        // revision index 6 every general day.
        bool processed = m_st.AutoAdd || evaluated;
        if (s == Sweep::General && !processed)
            processed = method2 && (S.BKSYU == 3 || m_rules.FKptn >= 6);
        if (!processed)
            continue;

        collect(s, S, D);

        bool ownKind = false;
        if (evaluated) {
            QDateTime T;
            // Only the earliest evaluation's GAI is checked. When the EF data shows no leave, T
            // moves NDTM of the day's rewritten evaluations to dayTime.
            if (rows.first().GAI != m_rec.GAI) {
                m_st.ErrLog << QStringLiteral("患者ID:%1 日付:%2%3")
                                   .arg(S.ID)
                                   .arg(D.toString(QStringLiteral("yyyy/MM/dd")),
                                        m_rec.GAI == 1 ? QStringLiteral(" EFファイル上外泊でありながら評価入力がされていました。")
                                                       : QStringLiteral(" EFファイル上外泊ではないですが外泊とされていました。"));
                if (m_rec.GAI == 0)
                    T = dayTime(S, D);
            }
            // Every evaluation of the day in this sweep's kinds gets the same collected items.
            for (const TEvalOfDay &e : rows) {
                if (s == Sweep::General)
                    updateGeneral(e.BKSYU, e.INPKNO, T);
                else
                    updateIntensive(e.INPKNO, T);
                ownKind = ownKind || e.BKSYU == S.BKSYU;
            }
        }
        // A stretch left by transfer (TAIKBN 2) gets no new evaluation on its leaving day; a
        // clamped end at midnight after ENDDTE never matches D.
        const bool leftByTransfer = S.TAIKBN == 2 && S.TAIDTM.date() == D;
        // A day that has only evaluations of other kinds still gets one of the stay's own kind.
        if (!ownKind && S.JOGAI == 0 && !leftByTransfer)
            create(S, D);
    }
}

void TEfSweep::collect(Sweep s, const TrecNT &S, const QDate &D)
{
    // Cleared so that no item of the previous day carries over.
    m_rec = TrecACFld();
    switch (s) {
    case Sweep::General: {
        ClearBreakdownFlags(m_list);
        const QDateTime emergency = S.KHKBN == 1 ? S.NYUIN : QDateTime();
        // From revision index 5 the 2022 collector is used, with drug limits 1 and 2; the HCU
        // collector below gets 2 and 1.
        if (m_rules.FKptn >= 5)
            CollectGeneralAItems2022(m_data, m_rules, S.ID, 1, 2, emergency, D, m_rec, m_list);
        else
            CollectGeneralAItems(m_data, m_rules, S.ID, emergency, D, m_rec, m_list);
        // C items are collected only on days that are not leave days.
        if (m_rec.GAI != 1)
            CollectCItems(m_data, m_rules, S.ID, D, m_rec, m_list);
        break;
    }
    case Sweep::ICU:
        CollectICUAItems(m_data, S.ID, D, m_rec);
        break;
    case Sweep::HCU:
        CollectHCUAItems(m_data, S.ID, 2, 1, D, m_rec);
        break;
    }
}

// E.g. a stretch ending 14:30 on D gives 14:30; otherwise 23:59:00 of D.
QDateTime TEfSweep::dayTime(const TrecNT &S, const QDate &D) const
{
    const QDateTime t(D, QTime(23, 59, 0));
    return S.TAIDTM.isValid() && S.TAIDTM < t ? S.TAIDTM : t;
}

// Builds one rewrite of a general or community-care evaluation and its sub-item rows; the masks
// select the columns that are written.
void TEfSweep::updateGeneral(int K, int INPKNO, const QDateTime &T)
{
    const bool method2 = m_rules.FHY2 == 1;
    const int special = m_rules.specialItem();
    TEvalItemRewrite u;
    u.INPKNO = INPKNO;
    u.GAI = m_rec.GAI;
    if (T.isValid())
        u.NDTM = timeText(T);
    u.A = m_rec.AFld;
    u.C = m_rec.CFld;
    // 0x1FF covers all nine C items and 0x7FFF all fifteen A items.
    u.CMask = 0x1FF;
    if (method2) {
        u.AMask = 0x7FFF;
        // Community care has no emergency item.
        if (K == 3)
            u.A[m_rules.emergencyItem() - 1] = 0;
    } else {
        u.AMask = 1u << (special - 1);
        // A hand-entered sub-item 5, 10 or 11 keeps the item on.
        if (m_handSpecial.contains(INPKNO))
            u.A[special - 1] = 2;
    }
    m_updates.push_back(u);
    for (const TUFldEF &f : m_list) {
        if (!method2 && f.AB != 2 && f.HYNO != special * 10)
            continue;
        TSubItemRewrite w;
        w.INPKNO = INPKNO;
        w.BKSYU = K;
        w.AB = f.AB;
        w.HYNO = f.HYNO;
        w.POS = f.POS;
        w.U = f.USTS;
        w.keepHand = !method2;
        m_subs.push_back(w);
    }
}

// ICU and HCU rewrites set all fifteen A items but no C items and no sub-item rows.
void TEfSweep::updateIntensive(int INPKNO, const QDateTime &T)
{
    TEvalItemRewrite u;
    u.INPKNO = INPKNO;
    u.GAI = m_rec.GAI;
    if (T.isValid())
        u.NDTM = timeText(T);
    u.A = m_rec.AFld;
    u.AMask = 0x7FFF;
    m_updates.push_back(u);
}

// Queues a new evaluation of the stay's own kind at dayTime, carrying the collected items.
void TEfSweep::create(const TrecNT &S, const QDate &D)
{
    TEvalNew n;
    n.r.NTKNO = S.NTKNO;
    n.r.BKSYU = S.BKSYU;
    n.r.ACTKBN = 1;
    n.r.SHOCD = 0;
    n.r.NDTM = timeText(dayTime(S, D));
    n.r.A = m_rec.AFld;
    n.r.C = m_rec.CFld;
    // Community care under method II has no emergency item, e.g. index 6 (A07) from revision index
    // 5.
    if (S.BKSYU == 3 && m_rules.FHY2 == 1)
        n.r.A[m_rules.emergencyItem() - 1] = 0;
    n.GAI = m_rec.GAI;
    // EFKFLG is 0 on leave days, 0 for community care under method II unless setting 320 is 1, and
    // 1 otherwise.
    if (m_rec.GAI == 1)
        n.EFKFLG = 0;
    else if (S.BKSYU == 3 && m_rules.FHY2 == 1 && m_FBDISP != 1)
        n.EFKFLG = 0;
    else
        n.EFKFLG = 1;
    // Only general-ward evaluations get sub-item rows, one for each group of m_list with the day's
    // flags.
    if (S.BKSYU == 0) {
        n.basis = true;
        for (const TUFldEF &f : m_list) {
            TEvalRecord::TSub sub;
            sub.AB = f.AB;
            sub.HYNO = f.HYNO;
            sub.POS = f.POS;
            sub.U = f.USTS;
            n.r.subs.push_back(sub);
        }
    }
    m_creates.push_back(n);
}

// Rewrites go first, then sub-item rows, then inserts; new numbers are handed out consecutively,
// e.g. 1000, 1001 and 1002 for three creates.
void TEfSweep::write()
{
    RewriteEvaluationItems(m_q, m_updates);
    RewriteSubItemRows(m_q, m_subs);
    if (!m_creates.isEmpty()) {
        int no = NextEvaluationNumber(m_q);
        for (TEvalNew &n : m_creates)
            n.INPKNO = no++;
        InsertNewEvaluations(m_q, m_creates);
    }
}

}  // namespace

// Locks the six evaluation tables, then the rows of the current stretches overlapping [from, to]
// and their current evaluations.
void LockEFTables(db::Connection &conn, QDate from, QDate to)
{
    db::Query q(conn);
    for (const char *t : {"D_NTDATA", "D_INPDT", "D_INPDTK", "D_INPDTU", "D_OPEDT", "D_OPEDTU"}) {
        q.clear();
        q.add(QStringLiteral("LOCK TABLE \"RIV2\".\"%1\" IN SHARE ROW EXCLUSIVE MODE").arg(QLatin1String(t)));
        q.execSql();
    }
    // Without dates the bounds come from the staged EF dates; when that table yields no dates,
    // only the table locks are taken.
    if (!from.isValid() || !to.isValid()) {
        q.clear();
        q.add(QStringLiteral("SELECT TO_CHAR(MIN(\"JDTE\"),'YYYYMMDD') AS F, TO_CHAR(MAX(\"JDTE\"),'YYYYMMDD') AS T FROM \"RIV2\".\"D_EFDTE\""));
        const db::Dataset &d = q.open();
        from = QDate::fromString(d.value(0, QStringLiteral("F")).toString(), QStringLiteral("yyyyMMdd"));
        to = QDate::fromString(d.value(0, QStringLiteral("T")).toString(), QStringLiteral("yyyyMMdd"));
        q.close();
        if (!from.isValid() || !to.isValid())
            return;
    }
    // Every current stretch overlapping the period, and all its current evaluations.
    const QString stays = QStringLiteral("SELECT D.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1"
                                         "   AND D.\"NYUDTM\" <= TO_TIMESTAMP(:ENDDTM, 'YYYYMMDDHH24MISS')"
                                         "   AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= TO_TIMESTAMP(:STRDTM, 'YYYYMMDDHH24MISS'))");
    for (const QString &rows : {stays + QStringLiteral(" FOR UPDATE"),
                                QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1 AND I.\"NTKNO\" IN (")
                                    + stays + QStringLiteral(") FOR UPDATE OF I")}) {
        q.clear();
        // The count is discarded; the query runs only for the row locks of its FOR UPDATE.
        q.add(QStringLiteral("SELECT COUNT(*) FROM (") + rows + QStringLiteral(") L"));
        q.setStr(QStringLiteral("STRDTM"), ymd(from) + QStringLiteral("000000"), 14);
        q.setStr(QStringLiteral("ENDDTM"), ymd(to) + QStringLiteral("235959"), 14);
        q.open();
        q.close();
    }
}

// Opens no transaction of its own; ApplyEFToEvaluations supplies one.
void RunEFSweep(db::Connection &conn, TEfRunState &state, const TEfProgress &progress)
{
    TEfSweep(conn, state, progress).run();
}

// Per chain, F is the earliest current evaluation with A03 = 1 on a general row or A04 = 1 on an
// HCU row. E.g. with F on the 10th, the item stays on through the 16th and is set to 0 from the
// 17th; the YYYYMMDD text sorts like the date.
void LimitInjectionItemToSevenDays(db::Query &q, const QVector<int> &chains)
{
    if (chains.isEmpty())
        return;
    // First day F of each chain's evaluations with the item; the item stays on F .. F + 6.
    q.clear();
    q.add(QStringLiteral("WITH F AS ("));
    q.add(QStringLiteral("  SELECT N.\"NNTKNO\", MIN(I.\"NDTM\") AS FDTM"));
    q.add(QStringLiteral("    FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral("    JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("   WHERE N.\"NNTKNO\" = ANY (CAST(:CHAINS AS integer[]))"));
    q.add(QStringLiteral("     AND (((I.\"BKSYU\" = 0) AND (I.\"A03\" = 1)) OR ((I.\"BKSYU\" = 1) AND (I.\"A04\" = 1))) AND I.\"NKBN\" = 1"));
    q.add(QStringLiteral("   GROUP BY N.\"NNTKNO\")"));
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" T"));
    q.add(QStringLiteral("   SET \"A03\" = CASE WHEN T.\"BKSYU\" = 0 THEN 0 ELSE T.\"A03\" END,"));
    q.add(QStringLiteral("       \"A04\" = CASE WHEN T.\"BKSYU\" = 1 THEN 0 ELSE T.\"A04\" END"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N, F"));
    q.add(QStringLiteral(" WHERE N.\"NTKNO\" = T.\"NTKNO\" AND N.\"NKBN\" = 1 AND N.\"NNTKNO\" = F.\"NNTKNO\""));
    q.add(QStringLiteral("   AND (((T.\"BKSYU\" = 0) AND (T.\"A03\" = 1)) OR ((T.\"BKSYU\" = 1) AND (T.\"A04\" = 1))) AND T.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND TO_CHAR(T.\"NDTM\",'YYYYMMDD') > TO_CHAR(CAST(F.FDTM AS date) + 6,'YYYYMMDD')"));
    q.setStr(QStringLiteral("CHAINS"), db::arrayLiteral(chains));
    q.execSql();
}

// Returns true after the commit; on any failure it resets the progress display, shows a warning
// and returns false.
bool ApplyEFToEvaluations(db::Connection &conn, TEfRunState &state, const TEfProgress &progress, QWidget *parent)
{
    try {
        db::TransactionGuard tx(conn);
        RunEFSweep(conn, state, progress);
        tx.commit();
        return true;
    } catch (const TEfError &e) {
        // The guard has rolled back what it began.
        if (progress.progress)
            progress.progress(0);
        Ui::warn(e.text(), e.caption(), parent);
    } catch (const std::exception &e) {
        if (progress.progress)
            progress.progress(0);
        Ui::warn(ExceptionFailureText(e), kCaption, parent);
    }
    return false;
}

}  // namespace ef

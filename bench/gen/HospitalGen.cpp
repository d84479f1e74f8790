/*
 * Generates a reproducible hospital over o.days days from o.first: wards, rooms, staff, users,
 * patients, stays with transfers and discharges, and daily evaluations. GenerateHospital plans the
 * wards, reads the evaluation positions and discharge destinations valid for the period, plans
 * every bed's stays with one Lcg seeded by o.seed, numbers patients in admission order, writes the
 * masters and then the stay rows and evaluations, all in one transaction followed by ANALYZE.
 * Stays are fully planned before any evaluation is drawn, and each plan's evaluations use their
 * own Lcg, so changing the evaluation draws leaves the stays unchanged. GeneratedDataChecksum
 * condenses the generated tables into one string for comparing runs.
 */
#include "HospitalGen.h"

#include "CItemStore.h"
#include "CommonU.h"
#include "Lcg.h"
#include "NumberingU.h"
#include "PasswordHash.h"
#include "SaveEvalU.h"
#include "Seed.h"
#include "StayRowsU.h"

#include <QDateTime>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <queue>

namespace bench {

namespace {

// One stretch of a planned stay.
struct TPart {
    int ward = 0;  // index into the wards
    int room = 0;
    // Kind of the stretch's ward as kindOf gives it, 4 for the rehabilitation ward; also written
    // as the stretch's BKSYU.
    int kind = 0;
    QDateTime in, out;  // out invalid: open
    // 2 when the stretch ends in a transfer, 1 at a discharge, 0 while open.
    int TAIKBN = 0;
    // Period entry and exit marks, recomputed by markWardPeriods.
    int NKKBN = 0;
    int TKKBN = 0;
    int KAIKBN = 0;  // rehabilitation category of an entry row
    // Assigned when the stay rows are written, in admission order.
    int NTKNO = 0;
};

// One admission: parts holds its stretches in time order, the first beginning at admit; planStays
// always adds that first stretch, so open() can read parts.back().
struct TPlan {
    QDateTime admit;
    int KACD = 1;
    int KHKBN = 0;
    int JOGAI = 0;
    // DKBN 1 with ZAIKBN 990 marks a death; a live discharge keeps DKBN 0 and takes a destination
    // code as ZAIKBN.
    int DKBN = 0;
    int ZAIKBN = 0;
    int severity = 0;
    int ID = 0;
    // Seeds the plan's own Lcg in GenerateHospital, so its evaluation draws do not depend on other
    // plans.
    unsigned seed = 0;  // of its evaluations
    QVector<TPart> parts;
    bool open() const { return !parts.back().out.isValid(); }
};

// rooms holds BYOCD*100+1.. for every four beds, and staff the twelve codes BYOCD*100+1..12 that
// writeMasters inserts into M_SHOKU.
struct TWard {
    int BYOCD = 0;
    int kind = 0;
    int beds = 0;
    QVector<int> rooms;
    QVector<int> staff;
};

// Positions a kind may choose per item (index 0..14 A, 15..27 B, 28..36 C).
using TPositions = QHash<int, QVector<QVector<int>>>;

// Indexed by kind, for the ward names.
const char *kKindNames[] = {"一般病棟", "ＨＣＵ", "ＩＣＵ", "地域包括ケア病棟", "回復期リハビリテーション病棟"};

void exec(db::Query &q, const QString &sql)
{
    // Cleared first so each call runs only its own statement.
    q.clear();
    q.add(sql);
    q.execSql();
}

QString dbTime(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Kinds of the wards: the last a community-care ward, the one before an HCU,
// the third from the end an ICU (as far as there are wards), the rest general.
int kindOf(int index, int wards)
{
    // Index 0 returns first, so the first ward is general even when it is the only one; with five
    // wards: 0 and 1 general, 2 ICU, 3 HCU, 4 community care; with two wards the second is
    // community care.
    const int fromEnd = wards - 1 - index;
    if (index == 0)
        return 0;
    if (fromEnd == 0)
        return 3;
    if (fromEnd == 1 && wards >= 3)
        return 1;
    if (fromEnd == 2 && wards >= 5)
        return 2;
    return 0;
}

QVector<TWard> planWards(const THospitalOptions &o)
{
    // Paired offsets cancel two by two, keeping wards near the average; with 400 beds in 4 wards:
    // 110, 90, 105, and the last takes the remaining 95.
    static const int kSpread[] = {10, -10, 5, -5, 8, -8, 3, -3, 0, 0};
    // One slot more for the rehabilitation ward when rehabBeds is set; o.wards must be at least
    // one for the division below.
    QVector<TWard> w(o.wards + (o.rehabBeds > 0 ? 1 : 0));
    const int base = o.beds / o.wards;
    int left = o.beds;
    for (int i = 0; i < o.wards; ++i) {
        int d = base >= 50 ? kSpread[i % 10] : 0;
        if (i % 2 == 0 && i == o.wards - 1)
            d = 0;  // an unpaired last ward keeps the average
        w[i].BYOCD = i + 1;
        w[i].kind = kindOf(i, o.wards);
        // The last general ward takes whatever is left, which also absorbs the remainder of beds /
        // wards.
        w[i].beds = i == o.wards - 1 ? left : base + d;
        left -= w[i].beds;
        // (beds + 3) / 4 rooms of four beds, e.g. 95 beds give 24 rooms, the last with three.
        for (int r = 0; r < (w[i].beds + 3) / 4; ++r)
            w[i].rooms << w[i].BYOCD * 100 + r + 1;
        for (int s = 0; s < 12; ++s)
            w[i].staff << w[i].BYOCD * 100 + s + 1;
    }
    // Last, so that the other wards' stays come out as without it.
    if (o.rehabBeds > 0) {
        TWard &r = w.back();
        r.BYOCD = o.wards + 1;
        r.kind = 4;
        r.beds = o.rehabBeds;
        for (int i = 0; i < (r.beds + 3) / 4; ++i)
            r.rooms << r.BYOCD * 100 + i + 1;
        for (int s = 0; s < 12; ++s)
            r.staff << r.BYOCD * 100 + s + 1;
    }
    return w;
}

int stayLength(Lcg &rnd, int kind)
{
    // Lengths in days are a base plus rnd.below(spread): HCU and ICU 2 and 7, community care 10
    // and 36, rehabilitation 20 and 61, general 2 and 19.
    switch (kind) {
    case 1:
    case 2:
        return 2 + rnd.below(7);
    case 3:
        return 10 + rnd.below(36);
    case 4:
        return 20 + rnd.below(61);
    default:
        return 2 + rnd.below(19);
    }
}

// Ward-period marks as the admission, transfer and discharge dialogs store
// them. A stretch of kind 3 or 4 entered from another kind begins a period
// (NKKBN 1, with the category on a kind-4 entry) unless it continues one:
// an earlier stretch of its kind whose exit mark the re-entry clears, or for
// kind 4 an earlier entry (left for a general ward, which marks no exit).
// A transfer marks its source's exit by ExitMark; a discharge from kind 3
// or 4 marks the exit.
void markWardPeriods(TPlan &p)
{
    for (int i = 0; i < p.parts.size(); ++i) {
        TPart &s = p.parts[i];
        const bool periodKind = s.kind == 3 || s.kind == 4;
        // Cleared before being set, since the previous stretch's TKKBN is written while its
        // successor is visited.
        s.NKKBN = 0;
        s.TKKBN = 0;
        if (i == 0) {
            s.NKKBN = periodKind ? 1 : 0;
        } else {
            TPart &from = p.parts[i - 1];
            // The source's exit mark comes from ExitMark on the pair of kinds.
            from.TKKBN = ExitMark(from.kind, s.kind);
            if (periodKind && s.kind != from.kind) {
                int closed = -1;
                // Finds the latest earlier stretch of the same kind with a marked exit, starting
                // at i-2 because i-1 is of another kind.
                for (int j = i - 2; j >= 0 && closed < 0; --j)
                    if (p.parts[j].kind == s.kind && p.parts[j].TKKBN == 1)
                        closed = j;
                bool entered = false;
                // Whether any earlier kind-4 stretch began a period.
                for (int j = 0; j < i; ++j)
                    entered = entered || (p.parts[j].kind == 4 && p.parts[j].NKKBN == 1);
                // A re-entry reopens the closed period by clearing its exit and begins none
                // itself; otherwise kind 3 always begins a period and kind 4 only without an
                // earlier kind-4 entry. E.g. rehabilitation, general, rehabilitation: if the first
                // exit is unmarked, the second rehabilitation stretch continues the first period.
                if (closed >= 0)
                    p.parts[closed].TKKBN = 0;
                else
                    s.NKKBN = s.kind == 3 || !entered ? 1 : 0;
            }
        }
        if (s.kind != 4 || s.NKKBN == 0)
            s.KAIKBN = 0;
    }
    // Only a discharged last stretch gets an exit mark here, 1 from kind 3 or 4, else 0; an open
    // last stretch keeps TKKBN 0.
    TPart &end = p.parts.back();
    if (end.TAIKBN == 1)
        end.TKKBN = end.kind == 3 || end.kind == 4 ? 1 : 0;
}

// The stays of every bed through the period, unnumbered, in bed order.
QVector<TPlan> planStays(const THospitalOptions &o, const QVector<TWard> &wards, const QVector<int> &destinations,
                         Lcg &rnd)
{
    // special holds HCU, ICU and community-care wards, general kind 0, acute HCU and ICU, care
    // community care; kind 4 is in none, so no stay moves into rehabilitation.
    const QDate last = o.first.addDays(o.days - 1);
    QVector<int> special, general, acute, care;
    for (int i = 0; i < wards.size(); ++i) {
        const int k = wards[i].kind;
        if (k != 0 && k != 4)
            special << i;
        if (k == 0)
            general << i;
        else if (k == 1 || k == 2)
            acute << i;
        else if (k == 3)
            care << i;
    }
    QVector<TPlan> plans;
    for (int w = 0; w < wards.size(); ++w) {
        const TWard &ward = wards[w];
        for (int b = 0; b < ward.beds; ++b) {
            // Beds share rooms four at a time, matching planWards' room count.
            const int room = ward.rooms[b / 4];
            QDate day = o.first;
            int hour = 9 + rnd.below(8);
            // Each bed gets consecutive stays until one is left open or the next admission falls
            // after the last day.
            while (day <= last) {
                TPlan p;
                p.admit = QDateTime(day, QTime(hour, 0));
                p.KACD = 1 + rnd.below(8);
                p.KHKBN = rnd.chance(15) ? 1 : 0;
                p.JOGAI = rnd.chance(1) ? 1 : 0;
                p.severity = rnd.below(100);
                p.seed = unsigned(rnd.below(1 << 30));
                const int L = stayLength(rnd, ward.kind);
                TPart first;
                first.ward = w;
                first.room = room;
                first.kind = ward.kind;
                first.in = p.admit;
                if (ward.kind == 4)
                    first.KAIKBN = 1 + rnd.below(6);
                p.parts << first;
                // A move to another ward of the stay and, now and then, back.
                auto moveTo = [&](int t, int m1) {
                    // Ends the current last stretch one second before the move, marks it as a
                    // transfer, and draws the target room at random from the target ward.
                    const QDateTime T1(day.addDays(m1), QTime(13 + rnd.below(4), 0));
                    TPart moved;
                    moved.ward = t;
                    moved.room = wards[t].rooms[rnd.below(wards[t].rooms.size())];
                    moved.kind = wards[t].kind;
                    moved.in = T1;
                    p.parts.back().out = T1.addSecs(-1);
                    p.parts.back().TAIKBN = 2;
                    p.parts << moved;
                };
                auto comeBack = [&](int m1, int percent) {
                    // Needs at least four days left after m1, and m2 falls at least two days after
                    // it; the return copies the first stretch, ward, room, kind and KAIKBN alike.
                    if (L - m1 < 4 || !rnd.chance(percent))
                        return;
                    const int m2 = m1 + 2 + rnd.below(L - m1 - 3);
                    const QDateTime T2(day.addDays(m2), QTime(13 + rnd.below(4), 0));
                    TPart back = first;
                    back.in = T2;
                    p.parts.back().out = T2.addSecs(-1);
                    p.parts.back().TAIKBN = 2;
                    p.parts << back;
                };
                // A general-ward patient staying four days or more goes to a special ward with 15
                // percent chance, and returns with 60 percent unless sent to community care.
                if (ward.kind == 0 && L >= 4 && !special.isEmpty() && rnd.chance(15)) {
                    const int t = special[rnd.below(special.size())];
                    const int m1 = 1 + rnd.below(L / 2);
                    moveTo(t, m1);
                    if (wards[t].kind != 3)
                        comeBack(m1, 60);
                } else if ((ward.kind == 3 || ward.kind == 4) && L >= 8 && !general.isEmpty()
                           && rnd.chance(ward.kind == 3 ? 6 : 8)) {
                    // A community-care or rehabilitation patient who turns
                    // acute or needs another ward's care: to a general ward
                    // mostly, else an HCU or ICU, from rehabilitation also a
                    // community-care ward; half of those not sent to another
                    // ward period come back and continue theirs.
                    const int r = rnd.below(4);
                    // r 0 picks an acute ward when one exists, r 1 a community-care ward for a
                    // rehabilitation patient when one exists, anything else a general ward.
                    const QVector<int> &to = r == 0 && !acute.isEmpty()                      ? acute
                                             : r == 1 && ward.kind == 4 && !care.isEmpty() ? care
                                                                                           : general;
                    const int t = to[rnd.below(to.size())];
                    const int m1 = 2 + rnd.below(L / 2);
                    moveTo(t, m1);
                    if (wards[t].kind != 3)
                        comeBack(m1, 50);
                }
                const QDate outDay = day.addDays(L);
                const int outHour = 10 + rnd.below(6);
                // A death is possible only for stays admitted outside community care; there the
                // chance draw is skipped.
                const bool dies = ward.kind != 3 && rnd.chance(3);
                // dest is drawn even if the stay stays open, so later draws do not depend on
                // whether it ends in the period.
                const int dest = destinations.isEmpty() ? 0 : destinations[rnd.below(destinations.size())];
                // What lies after the period has not happened yet.
                while (p.parts.size() > 1 && p.parts.back().in.date() > last)
                    p.parts.removeLast();
                TPart &end = p.parts.back();
                // Open when discharge falls after the last day or when trimming left a stretch
                // that ended in a transfer; only a discharge sets DKBN and ZAIKBN.
                if (outDay > last || end.TAIKBN == 2) {
                    end.out = QDateTime();
                    end.TAIKBN = 0;
                } else {
                    end.out = QDateTime(outDay, QTime(outHour, 0));
                    end.TAIKBN = 1;
                    p.DKBN = dies ? 1 : 0;
                    p.ZAIKBN = dies ? 990 : dest;
                }
                markWardPeriods(p);
                // An open plan holds the bed past the period, so this bed's loop stops.
                const bool open = p.open();
                plans << p;
                if (open)
                    break;
                // Half the time the next patient comes the same day two hours after discharge, if
                // no later than 18:00; otherwise the next day at a fresh hour.
                if (rnd.chance(50) && outHour + 2 <= 18) {
                    day = outDay;
                    hour = outHour + 2;
                } else {
                    day = outDay.addDays(1);
                    hour = 9 + rnd.below(8);
                }
            }
        }
    }
    return plans;
}

// Patients by admission: one in ten admissions is a former patient
// discharged at least a week before.
int numberPatients(QVector<TPlan> &plans, Lcg &rnd)
{
    // stable_sort keeps bed order among equal admission times, so numbering is reproducible;
    // discharged is a min-heap on discharge time, ties broken by ID.
    std::stable_sort(plans.begin(), plans.end(), [](const TPlan &a, const TPlan &b) { return a.admit < b.admit; });
    using Out = std::pair<QDateTime, int>;
    std::priority_queue<Out, std::vector<Out>, std::greater<Out>> discharged;
    int patients = 0;
    for (TPlan &p : plans) {
        // Only the earliest-discharged patient is a candidate, reused when out more than seven
        // days before this admission and the 10 percent draw succeeds; the draw happens only after
        // the first two tests pass. Open plans never enter the heap, so their patients are not
        // reused.
        if (!discharged.empty() && discharged.top().first.addDays(7) < p.admit && rnd.chance(10)) {
            p.ID = discharged.top().second;
            discharged.pop();
        } else {
            p.ID = ++patients;
        }
        if (!p.open())
            discharged.push({p.parts.back().out, p.ID});
    }
    // IDs run 1..patients, the range writeMasters inserts into M_KANJA.
    return patients;
}

TPositions readPositions(db::Query &q, const QDate &first, const QDate &last)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"BKSYU\", \"AB\", \"HYNO\", \"POS\" FROM \"RIV2\".\"M_HYOFLD\""));
    // Only rows valid over the whole period count: started by the first day and not ended before
    // the last.
    q.add(QStringLiteral(" WHERE \"YDTESTR\" <= CAST(:FIRST AS timestamptz) AND COALESCE(\"YDTEEND\", '9999-12-31') >= CAST(:LAST AS timestamptz)"));
    q.add(QStringLiteral("   AND COALESCE(\"FLDNM\", '') <> '' AND \"POS\" > 0 AND \"BKSYU\" BETWEEN 0 AND 4"));
    q.add(QStringLiteral(" ORDER BY \"BKSYU\", \"AB\", \"HYNO\", \"POS\""));
    q.setStr(QStringLiteral("FIRST"), first.toString(Qt::ISODate));
    q.setStr(QStringLiteral("LAST"), last.toString(Qt::ISODate));
    TPositions p;
    for (const auto &r : q.open().rows) {
        // HYNO 10, 20, ... maps to item 0, 1, ...; AB 0 fills A slots 0..14, AB 1 B slots 15..27,
        // any other AB C slots 28..36; rows beyond an item count are skipped.
        const int kind = r[0].toInt(), ab = r[1].toInt(), n = r[2].toInt() / 10 - 1;
        const int base = ab == 0 ? 0 : ab == 1 ? 15 : 28;
        const int limit = ab == 0 ? 15 : ab == 1 ? 13 : 9;
        if (n < 0 || n >= limit)
            continue;
        auto &items = p[kind];
        // A kind gets its 37 slots only with at least one row; kinds without rows are absent, so
        // their evaluations carry no item values.
        if (items.isEmpty())
            items.resize(37);
        items[base + n] << r[3].toInt();
    }
    return p;
}

QVector<int> readDestinations(db::Query &q, const QDate &first)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"TSCD\" FROM \"RIV2\".\"M_TAISAKI\""));
    q.add(QStringLiteral(" WHERE \"YDTESTR\" <= CAST(:FIRST AS timestamptz) AND COALESCE(\"YDTEEND\", '9999-12-31') >= CAST(:FIRST AS timestamptz)"));
    // 990 is left out because planStays uses it as ZAIKBN for deaths; codes must be valid on the
    // first day.
    q.add(QStringLiteral("   AND \"TSCD\" <> 990 ORDER BY \"TSCD\""));
    q.setStr(QStringLiteral("FIRST"), first.toString(Qt::ISODate));
    QVector<int> codes;
    for (const auto &r : q.open().rows)
        codes << r[0].toInt();
    return codes;
}

void writeMasters(db::Connection &c, db::Query &q, const THospitalOptions &o, const QVector<TWard> &wards,
                  int patients, THospitalCounts &n)
{
    using testsupport::insertRow;
    static const char *kDepts[][2] = {{"内科", "内"},     {"外科", "外"},   {"整形外科", "整"}, {"循環器科", "循"},
                                      {"消化器科", "消"}, {"脳外科", "脳"}, {"小児科", "小"},   {"呼吸器科", "呼"}};
    // Eight departments, matching KACD 1..8 drawn in planStays.
    for (int k = 0; k < 8; ++k)
        testsupport::insertDept(c, k + 1, QString::fromUtf8(kDepts[k][0]), QString::fromUtf8(kDepts[k][1]));
    for (const TWard &w : wards) {
        insertRow(c, QStringLiteral("M_BYOTO"),
                  {{"BYOCD", w.BYOCD}, {"BYONM", QStringLiteral("%1%2").arg(w.BYOCD).arg(QString::fromUtf8(kKindNames[w.kind]))},
                   {"DSPKBN", 0}});
        for (int room : w.rooms) {
            insertRow(c, QStringLiteral("M_ROOM"),
                      {{"BYOCD", w.BYOCD}, {"ROOMNO", room}, {"ROOMNM", QStringLiteral("%1号室").arg(room)}, {"DSPKBN", 0},
                       {"BKSYU", w.kind}});
            ++n.rooms;
        }
        // One user per ward, e.g. ward03, with a password hashed from the ward code and o.seed.
        insertRow(c, QStringLiteral("M_USER"),
                  {{"USERID", QStringLiteral("ward%1").arg(w.BYOCD, 2, 10, QLatin1Char('0'))}, {"RNO", 1}, {"ACTKBN", 1},
                   {"PASSW", pwhash::hash(QStringLiteral("ward%1-%2").arg(w.BYOCD).arg(o.seed))},
                   {"USERNM", QStringLiteral("%1病棟師長").arg(w.BYOCD)}, {"RANK", 1}, {"DELKBN", 0}});
        ++n.users;
    }
    // Staff and their ward assignments, patients: set-based.
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\",\"RNO\",\"ACTKBN\",\"SHOKNM\",\"SHONM\",\"SEX\",\"SORT\",\"DELKBN\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT W * 100 + S, 1, 1, 'かんごし' || (W * 100 + S), '看護師' || (W * 100 + S), S % 2, S, 0, NOW(), 'bench'"));
    // Staff codes W*100+S for S 1..12 match TWard::staff.
    q.add(QStringLiteral("  FROM generate_series(1, CAST(:WARDS AS integer)) W, generate_series(1, 12) S"));
    q.setInt(QStringLiteral("WARDS"), wards.size());
    n.staff = q.execSql();
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKIN\" (\"SHOCD\",\"BYOCD\",\"HDTESTR\",\"HDTEEND\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT \"SHOCD\", \"SHOCD\" / 100, CAST(:FROM AS timestamptz), NULL, NOW(), 'bench' FROM \"RIV2\".\"M_SHOKU\""));
    // The range limits assignments to these wards' staff codes; each goes to ward SHOCD / 100 from
    // a year before o.first with no end.
    q.add(QStringLiteral(" WHERE \"SHOCD\" BETWEEN 101 AND CAST(:TO AS integer)"));
    q.setStr(QStringLiteral("FROM"), o.first.addYears(-1).toString(Qt::ISODate));
    q.setInt(QStringLiteral("TO"), wards.size() * 100 + 99);
    q.execSql();
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\",\"RNO\",\"ACTKBN\",\"KANA\",\"NAME\",\"SEX\",\"BIRTH\",\"DELKBN\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT G, 1, 1, 'かんじゃ' || LPAD(CAST(G AS text), 6, '0'), '患者' || G, G % 2,"));
    // Birth dates lie 0..31999 days after 1925-01-01, spread by G*7919 mod 32000.
    q.add(QStringLiteral("       TIMESTAMP '1925-01-01' + ((G * 7919) % 32000) * INTERVAL '1 day', 0, NOW(), 'bench'"));
    q.add(QStringLiteral("  FROM generate_series(1, CAST(:N AS integer)) G"));
    q.setInt(QStringLiteral("N"), patients);
    n.patients = q.execSql();
}

int pick(Lcg &rnd, const QVector<int> &positions, int percent)
{
    // 0 means unscored: no positions for the item, or the percent draw failed; with no positions
    // the draw is skipped.
    if (positions.isEmpty() || !rnd.chance(percent))
        return 0;
    return positions[rnd.below(positions.size())];
}

const char *kBasis[] = {"ベッド上で自力で寝返り困難", "介助にて移乗", "食事は一部介助", "指示が通じないことがある",
                        "口腔清潔に介助を要する", "衣服の着脱は全介助"};

}  // namespace

THospitalCounts GenerateHospital(db::Connection &conn, const THospitalOptions &o)
{
    THospitalCounts n;
    Lcg rnd(o.seed);
    const QDate last = o.first.addDays(o.days - 1);
    const QVector<TWard> wards = planWards(o);
    n.wards = wards.size();
    for (const TWard &w : wards) {
        n.beds += w.beds;
        // Strict >, so the first of equally large wards is reported.
        if (w.beds > n.largestWardBeds) {
            n.largestWardBeds = w.beds;
            n.largestWard = w.BYOCD;
        }
    }

    // Everything from reading masters to the C-item events commits at once; ANALYZE follows the
    // commit.
    db::TransactionGuard tx(conn);
    db::Query q(conn);
    const TPositions positions = readPositions(q, o.first, last);
    // Read before planning because planStays draws discharge destinations from them.
    const QVector<int> destinations = readDestinations(q, o.first);
    QVector<TPlan> plans = planStays(o, wards, destinations, rnd);
    const int patients = numberPatients(plans, rnd);
    writeMasters(conn, q, o, wards, patients, n);

    // Stretches, numbered in admission order.
    int NTKNO = NextStayNumber(q);
    for (TPlan &p : plans) {
        // NNTKNO is the number of the stay's first stretch, shared by all its stretches.
        const int NNTKNO = NTKNO;
        ++n.stays;
        for (int i = 0; i < p.parts.size(); ++i) {
            TPart &s = p.parts[i];
            s.NTKNO = NTKNO++;
            TrecNTDATA r;
            r.NTKNO = s.NTKNO;
            r.RNO = 1;
            r.ID = p.ID;
            r.NYUDTM = s.in;
            r.TAIDTM = s.out;
            r.KACD = p.KACD;
            r.JOGAI = p.JOGAI;
            r.JRIYU = p.JOGAI ? 1 : 0;
            // NYUKBN 1 for the admission stretch, 2 for one entered by transfer; KHKBN goes only
            // on the first, DKBN and ZAIKBN only on the last.
            r.NYUKBN = i == 0 ? 1 : 2;
            r.TAIKBN = s.TAIKBN;
            const bool lastPart = i == p.parts.size() - 1;
            r.DKBN = lastPart ? p.DKBN : 0;
            r.ZAIKBN = lastPart ? p.ZAIKBN : 0;
            r.BYOCD = wards[s.ward].BYOCD;
            r.ROOMNO = s.room;
            r.BKSYU = s.kind;
            r.NNTKNO = NNTKNO;
            r.NKKBN = s.NKKBN;
            r.KAIKBN = s.KAIKBN;
            r.TKKBN = s.TKKBN;
            r.KHKBN = i == 0 ? p.KHKBN : 0;
            InsertStayRow(q, r);
            ++n.stretches;
            if (i > 0)
                ++n.transfers;
        }
        n.deaths += p.DKBN;
    }

    // Evaluations of every stretch-day in the period.
    QVector<TEvalNew> fresh;
    QVector<TEvalNew> corrected;  // second versions (INPKNO set)
    QVector<int> deleted;
    struct TLeave {
        int NTKNO, BKSYU;
        QString NDTM;
    };
    QVector<TLeave> leaves;
    QVector<TCItemEvent> events;
    int INPKNO = NextEvaluationNumber(q);
    for (const TPlan &p : plans) {
        // Each plan draws its evaluations from its own generator, so the stays planned above do
        // not depend on them.
        Lcg er(p.seed);
        // A C-item event now and then in a general stretch: its item stays on
        // the evaluations of three days.
        int cItem = -1;
        QDate cFrom;
        const TPart &head = p.parts.front();
        if (head.kind == 0 && er.chance(8)) {
            const QDate headEnd = head.out.isValid() ? head.out.date() : last;
            // cFrom is a day within the head stretch, up to the last day if it is open; qMax keeps
            // the draw's bound at least 1 for a same-day stretch.
            cFrom = head.in.date().addDays(er.below(qMax(1, int(head.in.date().daysTo(headEnd)))));
            cItem = er.below(7);
            // An event past the period is dropped together with its item.
            if (cFrom <= last) {
                TCItemEvent ev;
                ev.ID = p.ID;
                ev.DTE = cFrom;
                ev.C[cItem] = 1;
                events << ev;
            } else {
                cItem = -1;
            }
        }
        // Rehabilitation patients come in dependent and regain their daily
        // life week by week: the later the day in the ward period, the fewer
        // daily-life items are scored.
        QDate rehabFrom;
        for (const TPart &s : p.parts)
            if (s.kind == 4 && !rehabFrom.isValid())
                rehabFrom = s.in.date();
        // The rehabilitation percent shrinks with the weeks since the first rehabilitation stretch
        // began, never below 40 percent of its start; e.g. severity 50 gives 60 in week 0, 42 in
        // week 5, 24 from week 10 on.
        auto bPercent = [&](const TPart &s, const QDate &d) {
            if (s.kind != 4)
                return 10 + p.severity / 2;
            const int weeks = int(rehabFrom.daysTo(d) / 7);
            return (30 + p.severity * 6 / 10) * qMax(40, 100 - 6 * weeks) / 100;
        };
        for (const TPart &s : p.parts) {
            const QVector<QVector<int>> items = positions.value(s.kind);
            const QVector<int> &staff = wards[s.ward].staff;
            const QDate from = s.in.date();
            // A stretch left by transfer stops the day before it ends, since the next stretch
            // evaluates that day; a discharge day is evaluated; open stretches run to the last
            // day.
            QDate to = !s.out.isValid() ? last : s.TAIKBN == 2 ? s.out.date().addDays(-1) : s.out.date();
            if (to > last)
                to = last;
            for (QDate d = from; d <= to; d = d.addDays(1)) {
                ++n.patientDays;
                // Leave and skipped days fall only strictly inside a stretch's range; a leave day
                // still counts as a patient-day and gets a placeholder instead of an evaluation.
                const bool middle = d > from && d < to;
                if (middle && er.permille(15)) {
                    leaves.push_back({s.NTKNO, s.kind, d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
                    continue;
                }
                if (middle && er.permille(10))
                    continue;  // not evaluated
                TEvalNew e;
                e.INPKNO = INPKNO++;
                TEvalRecord &r = e.r;
                r.NTKNO = s.NTKNO;
                r.BKSYU = s.kind;
                r.ACTKBN = 1;
                r.SHOCD = staff[er.below(staff.size())];
                const bool leavesToday = s.TAIKBN == 1 && d == s.out.date();
                // On a discharge day the evaluation is half an hour before leaving, otherwise at
                // 23:59.
                r.NDTM = dbTime(leavesToday ? s.out.addSecs(-30 * 60) : QDateTime(d, QTime(23, 59)));
                if (!items.isEmpty()) {
                    for (int i = 0; i < 15; ++i)
                        r.A[i] = pick(er, items[i], 5 + p.severity / 4);
                    for (int i = 0; i < 13; ++i)
                        r.B[i] = pick(er, items[15 + i], bPercent(s, d));
                    // The C item is set on three days from cFrom, only where the kind offers
                    // position 1 for it.
                    if (cItem >= 0 && d >= cFrom && d < cFrom.addDays(3) && items[28 + cItem].contains(1))
                        r.C[cItem] = 1;
                    // An A06 score of 2 adds one sub-record with HYNO 60, POS 2 and one of
                    // thirteen U flags.
                    if (r.A[5] == 2) {
                        TEvalRecord::TSub sub;
                        sub.HYNO = 60;
                        sub.POS = 2;
                        sub.U[er.below(13)] = 1;
                        r.subs << sub;
                    }
                }
                // 30 percent of evaluations carry basis texts, one per scored B item.
                if (er.chance(30)) {
                    e.basis = true;
                    for (int i = 0; i < 13; ++i)
                        if (r.B[i] != 0)
                            r.BKON[i] = QString::fromUtf8(kBasis[(i + d.day()) % 6]);
                }
                fresh << e;
                // A correction toggles one of B01..B06: unscored becomes the first position,
                // scored becomes 0; it keeps the INPKNO of the evaluation it corrects.
                if (er.permille(20)) {
                    TEvalNew c = e;
                    const int b = er.below(6);
                    const QVector<int> &pos = items.isEmpty() ? QVector<int>() : items[15 + b];
                    c.r.B[b] = c.r.B[b] == 0 && !pos.isEmpty() ? pos.front() : 0;
                    corrected << c;
                }
                // A deleted evaluation is a second record at noon with ACTKBN 0 and its own
                // INPKNO, inserted with the rest and then marked deleted.
                if (middle && er.permille(10)) {
                    TEvalNew x = e;
                    x.INPKNO = INPKNO++;
                    x.r.ACTKBN = 0;
                    x.r.NDTM = dbTime(QDateTime(d, QTime(12, 0)));
                    x.r.subs.clear();
                    x.basis = false;
                    fresh << x;
                    deleted << x.INPKNO;
                }
            }
        }
    }
    // New evaluations go in first, since corrections and deletions address their INPKNO.
    InsertNewEvaluations(q, fresh);
    for (const TEvalNew &c : corrected)
        SaveEvaluationCorrection(q, c.INPKNO, 1, c.r, TSaveChoice());
    for (int no : deleted)
        MarkEvaluationDeleted(q, no, 1);
    for (const TLeave &l : leaves)
        InsertPlaceholderEvaluation(q, l.NTKNO, l.BKSYU, 1, l.NDTM, false);
    InsertNewCItemEvents(q, events, gstrUserID);
    tx.commit();
    exec(q, QStringLiteral("ANALYZE"));

    n.corrections = corrected.size();
    n.deletions = deleted.size();
    n.leaves = leaves.size();
    // Deleted records are subtracted and leave placeholders added; corrections add none.
    n.evaluations = fresh.size() - deleted.size() + leaves.size();
    n.cEvents = events.size();
    return n;
}

QString GeneratedDataChecksum(db::Connection &conn)
{
    db::Query q(conn);
    QStringList parts;
    // Each table contributes its rows as JSON without INSDTM and UPDDTM, prefixed with the table
    // name.
    for (const char *t : {"D_NTDATA", "D_INPDT", "D_INPDTU", "D_INPDTK", "D_OPEDT", "M_KANJA"})
        parts << QStringLiteral("SELECT '%1' || (to_jsonb(T) - 'INSDTM' - 'UPDDTM')::text AS X FROM \"RIV2\".\"%1\" T")
                     .arg(QLatin1String(t));
    // Rows are sorted before md5 so physical order does not matter; the result reads count:hash.
    q.add(QStringLiteral("SELECT COUNT(*) || ':' || md5(string_agg(X, ',' ORDER BY X)) FROM (")
          + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") A"));
    return q.open().rows.value(0).value(0).toString();
}

}  // namespace bench

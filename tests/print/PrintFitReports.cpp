// The reports' prints with their longest values.

#include "BunpuStore.h"
#include "ByoSyukeiStore.h"
#include "Cust1_2Store.h"
#include "CustStore.h"
#include "DayKanStore.h"
#include "KnjHyoukaStore.h"
#include "NTStore.h"
#include "NyuKanStore.h"
#include "PrintFit.h"
#include "TaiKanStore.h"

#include <array>

namespace printfit {

// The text is 25 characters, so two copies make the 50 characters the header promises, with no
// left() needed.
QString longWard() { return QStringLiteral("３階東病棟回復期リハビリテーション病棟地域包括ケア").repeated(2); }
QString longRoom() { return QStringLiteral("３０１号室（個室・無菌治療室）").repeated(4).left(50); }
QString longName() { return QStringLiteral("長谷川左衛門之助ジョン・スミス").repeated(4).left(50); }
QString longKana() { return QStringLiteral("はせがわさえもんのすけじょん・すみす").repeated(3).left(50); }
QString longDept() { return QStringLiteral("呼吸器内科・循環器内科・消化器外科・整形外科").left(24); }
// The phrase is 20 characters long, so n / 20 + 1 copies always reach at least n: for n = 125, 7
// copies make 140 characters and left() keeps 125.
QString longText(int n) { return QStringLiteral("東京都千代田区丸の内一丁目、記載の続き。").repeated(n / 20 + 1).left(n); }
// The same moment as lateMoment(), with seconds added.
QString printTime() { return QStringLiteral("2026/12/31 23:59:59"); }
QDateTime lateMoment() { return QDateTime(QDate(2026, 12, 31), QTime(23, 59)); }

namespace {

// Item counts: the most the evaluation arrays hold.
const rpt::TABfld kMostItems{15, 13, 9};

// ------------------------------------------------------------ ward summaries

TByoSyukeiRow fullWardDay(const QDate &day, int nobe, int ka, int kb, int kc)
{
    // One ward day where every patient meets each criterion. Each A and B item counts twice the
    // patient-days, each C item counts them once, and BSUM is nobe * 12: for nobe = 60, A[i] = 120
    // and BSUM = 720.
    TByoSyukeiRow r;
    r.DTE = day;
    r.NOBE = nobe;
    // Every criterion met by every patient: 100 %.
    r.KIJO = r.KIJO1 = r.KIJO2 = nobe;
    r.ASU = ka;
    r.BSU = kb;
    r.CSU = kc;
    // The loop bounds 15, 13 and 9 match kMostItems and kAllItems.
    for (int i = 0; i < 15; ++i)
        r.A[i] = nobe * 2;
    for (int i = 0; i < 13; ++i)
        r.B[i] = nobe * 2;
    for (int i = 0; i < 9; ++i)
        r.C[i] = nobe;
    r.BSUM = nobe * 12;
    return r;
}

// Wards of a year: the short name of the fault, the longest, and one more;
// a day with 100 % of 2, a full ward's day and the rest of the year.
TByoSyukeiResult longestWardSummary(int FKptn, const std::array<int, 3> &items)
{
    // Adds three wards with codes 1, 2 and 3 taken from code++. Each ward gets three days: 2
    // patient-days, kWardBeds = 60, and kHospitalYear / 3 = 439200 / 3 = 146400.
    TByoSyukeiResult r;
    r.FKptn = FKptn;
    r.maxAcnt = items[0];
    r.maxBcnt = items[1];
    r.maxCcnt = items[2];
    const QString names[] = {QStringLiteral("3階東病棟"), longWard(), QStringLiteral("ＩＣＵ")};
    int code = 1;
    for (const QString &name : names) {
        TByoSyukeiWard w;
        w.BYOCD = code++;
        w.BYONM = name;
        w.rows.append(fullWardDay(QDate(2026, 12, 15), 2, items[0], items[1], items[2]));
        w.rows.append(fullWardDay(QDate(2026, 12, 16), kWardBeds, items[0], items[1], items[2]));
        w.rows.append(fullWardDay(QDate(2026, 12, 17), kHospitalYear / 3, items[0], items[1], items[2]));
        r.wards.append(w);
    }
    // Called only after all three wards have been appended.
    AppendWardTotals(r);
    return r;
}

// Covers the whole of 2026, with the ward and department texts at their longest.
TByoSyukeiCond yearCond(int kind)
{
    TByoSyukeiCond c;
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    c.BKSYU = kind;
    c.wardText = longWard();
    c.deptText = longDept();
    return c;
}

// These sets give 12 and 37 items in all, the counts that appear in the case titles.
const std::array<int, 3> kFewItems{8, 0, 4};
const std::array<int, 3> kAllItems{15, 13, 9};

// ------------------------------------------------------------ daily lists

TDayStretch longStretch(int ward, int room)
{
    // NTKNO is ward * 100 + room, so ward 2, room 2 gives 202. Room 1 keeps a short name and room
    // 2 gets longRoom().
    TDayStretch s;
    s.NTKNO = ward * 100 + room;
    s.BYOCD = ward;
    s.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard();
    s.ROOMNO = room;
    s.ROOMNM = room == 1 ? QStringLiteral("301") : longRoom();
    s.KACD = 1;
    s.KANM = QStringLiteral("呼");
    s.ID = kLongId;
    s.KANA = longKana();
    s.NAME = longName();
    s.JOGAI = 1;
    s.BKSYU = 3;
    return s;
}

// Evaluated, not evaluated and on leave, in two wards and rooms.
QList<TDayKanLine> longestDayLines()
{
    // Gives 2 wards times 2 rooms times 3 INPKBN values, 12 lines. TAI is 1 only in room 2.
    QList<TDayKanLine> lines;
    for (int ward : {1, 2})
        for (int room : {1, 2})
            for (int inp : {0, 9, 1}) {
                TDayKanLine l;
                l.s = longStretch(ward, room);
                l.KIJUN = l.KIJO1 = l.KIJO2 = 1;
                l.ACTKBN = 1;
                l.NDTM = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
                l.INPKBN = inp;
                l.A.fill(3);
                l.B.fill(3);
                l.C.fill(1);
                // The sums match the item counts times the fill values: 15 × 3 = 45, 13 × 3 = 39,
                // 9 × 1 = 9.
                l.Asum = 45;
                l.Bsum = 39;
                l.Csum = 9;
                l.NOB = 1;
                l.TAI = room == 2 ? 1 : 0;
                l.BIKO = QStringLiteral("転入");
                lines.append(l);
            }
    return lines;
}

TDayKanCond dayCond(int kind)
{
    TDayKanCond c;
    c.day = QDate(2026, 12, 31);
    c.BKSYU = kind;
    c.jogai = true;
    c.wardText = longWard();
    c.deptText = longDept();
    return c;
}

// The totals all take kHospitalDay, and every line is set to the requested kind after the lines
// are built.
TDayKanResult longestDayList(int kind, int Kptn)
{
    TDayKanResult r;
    r.Kptn = Kptn;
    r.ab = kMostItems;
    r.FNOBE = r.FKIJO = r.FKIJO1 = r.FKIJO2 = r.FGAI = kHospitalDay;
    r.lines = longestDayLines();
    for (TDayKanLine &l : r.lines)
        l.s.BKSYU = kind;
    return r;
}

// A whole-year period with both the jogai and tai flags set.
TScoreDayCond periodDays(int kind)
{
    TScoreDayCond d;
    d.from = QDate(2026, 1, 1);
    d.to = QDate(2026, 12, 31);
    d.BKSYU = kind;
    d.jogai = true;
    d.tai = true;
    return d;
}

// ------------------------------------------------------------ patient lists

void fillPerson(rpt::TListPerson &p, int ward)
{
    p.BYOCD = ward;
    p.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard();
    p.ROOMNO = ward;
    p.ROOMNM = longRoom();
    p.BKSYU = 4;
    p.KACD = 1;
    p.KANM = QStringLiteral("呼");
    p.ID = kLongId;
    p.KNJNM = longName();
    p.KNJANM = longKana();
    p.SEX = QStringLiteral("女");
    p.BIRTH = QDate(1900, 1, 1);
}

QList<TNyuKanRow> longestInpatients()
{
    QList<TNyuKanRow> rows;
    // With ward codes 1, 2, 2, DKBN comes out as 1, 1, 0: the first row has nothing before it, the
    // second changes ward, and the third repeats ward 2.
    for (int ward : {1, 2, 2}) {
        TNyuKanRow r;
        fillPerson(r, ward);
        r.NTKNO = kLongId;
        r.NYDTM = r.NRDTM = QDateTime(QDate(2026, 12, 28), QTime(23, 59));
        r.TRDTM = r.TADTM = lateMoment();
        r.AGE = 126;
        r.JOGAI = 1;
        r.BIKO = longText(100);  // D_NTDATA.BIKO
        // The first stay of each ward ended in death: on the excluded list
        // its death mark and reason share one cell.
        r.DKBN = rows.isEmpty() || ward != rows.last().BYOCD ? 1 : 0;
        r.ZAIKBN = 99;
        // The row count before append is 0, 1, 2, so JRIYU takes 1, 2 and 3.
        r.JRIYU = 1 + rows.size() % 3;
        r.DEST = QStringLiteral("(99)");
        rows.append(r);
    }
    return rows;
}

TNyuKanCond inpatientCond()
{
    TNyuKanCond c;
    c.day = QDate(2026, 12, 31);
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    c.wardText = longWard();
    c.deptText = longDept();
    return c;
}

// Three rows across wards 1, 2 and 2, each with a stay from 28 December to the last minute of
// 2026.
QList<TNTRow> longestMovements()
{
    QList<TNTRow> rows;
    for (int ward : {1, 2, 2}) {
        TNTRow r;
        fillPerson(r, ward);
        r.AGE = 126;
        r.NYUKBN = 2;
        r.NYUDTM = QDateTime(QDate(2026, 12, 28), QTime(23, 59));
        r.TAIKBN = 2;
        r.TAIDTM = lateMoment();
        r.JOGAI = 1;
        r.DKBN = 1;
        r.BIKO = longText(100);  // D_NTDATA.BIKO
        r.ZAIKBN = 99;
        r.NTKNO = kLongId;
        r.NNTKNO = kLongId;
        // NYUIN and TAIIN repeat the admission and discharge moments.
        r.NYUIN = r.NYUDTM;
        r.TAIIN = r.TAIDTM;
        r.ROUTE = QStringLiteral("介護老人保健施設（在宅強化型）");
        rows.append(r);
    }
    return rows;
}

// Each stay starts on 1 January 2016, ten years before its discharge, with NSU at 99999.
TTaiKanResult longestDischarges()
{
    TTaiKanResult r;
    for (int ward : {1, 2, 2}) {
        TTaiRow t;
        fillPerson(t, ward);
        t.TAIDTM = lateMoment();
        t.TAIDTE = QStringLiteral("2026-12-31");
        t.AGE = 126;
        t.NYUDTM = QDateTime(QDate(2016, 1, 1), QTime(0, 0));
        t.NSU = 99999;
        t.JOGAI = 1;
        t.DKBN = 1;
        t.ZAIKBN = 99;
        t.kbn.KBNNM = QStringLiteral("(99)");
        t.kbn.ZAI = 0;
        t.kbn.found = true;
        r.rows.append(t);
    }
    // Adds twelve legend lines numbered (1) to (12), each with the same long text.
    for (int i = 1; i <= 12; ++i)
        r.legend << QStringLiteral("(%1) 介護老人保健施設（在宅強化型）・介護医療院・有床診療所").arg(i);
    // All three totals take kHospitalYear, 439200.
    r.total = r.deathLike = r.home = kHospitalYear;
    return r;
}

TTaiSyukeiResult longestDestinations()
{
    TTaiSyukeiResult r;
    for (int i = 1; i <= 12; ++i)
        r.rows.append({i, QStringLiteral("介護老人保健施設（在宅強化型）・介護医療院・有床診療所").left(64), kHospitalYear / 12, 0});
    // A thirteenth row, code 999, is the only one whose last field is 1.
    r.rows.append({999, QStringLiteral("死亡退院"), kHospitalYear / 12, 1});
    return r;
}

// A whole-year period with the longest ward and department texts.
TTaiCond dischargeCond()
{
    TTaiCond c;
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    c.wardText = longWard();
    c.deptText = longDept();
    return c;
}

// ------------------------------------------------------------ patient history

TKnjResult longestHistory()
{
    // Gives five kinds times INP values 1, 2 and 9, three rows per kind and 15 in all.
    TKnjResult r;
    r.KptnStart = 7;
    for (int kind = 0; kind < 5; ++kind) {
        for (int inp : {1, 2, 9}) {
            TKnjRow row;
            row.BYOCD = 2;
            row.BYONM = longWard();
            row.ROOMNO = 2;
            row.ROOMNM = longRoom();
            row.KACD = 1;
            row.KANM = QStringLiteral("呼");
            row.NDTM = lateMoment();
            row.day = row.NDTM.date();
            row.BKSYU = kind;
            row.INP = inp;
            row.KIJUN = row.KIJO1 = row.KIJO2 = 1;
            row.NTKBN = 9;
            row.Aten = 45;
            row.Bten = 39;
            row.Cten = 9;
            row.A.fill(3);
            row.B.fill(3);
            row.C.fill(1);
            row.U.fill(1);
            // Each reason text is "根拠" repeated 32 times, 64 characters.
            for (QString &k : row.K)
                k = QStringLiteral("根拠").repeated(32);
            row.JOGAI = 1;
            row.KPTN = 7;
            r.lists[kind].append(row);
        }
        // Each kind gets item counts for one date key, at the most the arrays hold.
        r.counts[kind].insert(QStringLiteral("2026-12-31"), kMostItems);
    }
    return r;
}

}  // namespace

// The first loops give 3 kinds × 2 item sets × 2 sumOnly flags, 12 ward summary cases.
std::vector<PrintCase> reportsPrints()
{
    std::vector<PrintCase> cases;
    // 病棟別評価集計一覧: kinds with three, two and one criterion; few and all items.
    for (int kind : {0, 1, 3})
        for (const auto &items : {kFewItems, kAllItems})
            for (bool sumOnly : {false, true})
                cases.push_back({QStringLiteral("病棟別評価集計一覧 kind %1 items %2").arg(kind).arg(items[0] + items[1] + items[2]),
                                 true, [=](TplPrev &prev, db::Connection &) {
                                     DrawWardSummary(prev, longestWardSummary(7, items), yearCond(kind), printTime(),
                                                     sumOnly);
                                 }});
    for (const auto &items : {kFewItems, kAllItems})
        cases.push_back({QStringLiteral("病棟別評価集計一覧（カスタマイズ） items %1").arg(items[0] + items[1] + items[2]),
                         true, [=](TplPrev &prev, db::Connection &) {
                             // The customized summary is drawn only for kind 3, with both item
                             // sets.
                             DrawCustWardSummary(prev, longestWardSummary(7, items), yearCond(3), 0, printTime(), false);
                         }});
    // Adds one daily list per kind 0, 1 and 3, with totals of one hospital day.
    for (int kind : {0, 1, 3})
        cases.push_back({QStringLiteral("日別患者評価一覧 kind %1").arg(kind), true, [=](TplPrev &prev, db::Connection &) {
                             DrawDayList(prev, longestDayList(kind, 7), dayCond(kind), printTime());
                         }});
    cases.push_back({QStringLiteral("日別患者評価一覧（カスタマイズ）"), true, [](TplPrev &prev, db::Connection &) {
                         TCustDayResult r;
                         r.Kptn = 7;
                         r.ab = kMostItems;
                         r.FNOBE = r.FKIJO = r.FGAI = kHospitalDay;
                         r.lines = longestDayLines();
                         DrawCustDayList(prev, r, dayCond(3), printTime());
                     }});
    // Layout A keeps a single B column, layout B a single A row, and layout AB has a grid of 31 by
    // 13.
    for (TBunpuLayout layout : {TBunpuLayout::AB, TBunpuLayout::A, TBunpuLayout::B})
        cases.push_back({QStringLiteral("評価別得点分布表 layout %1").arg(int(layout)), true,
                         [=](TplPrev &prev, db::Connection &) {
                             TBunpuResult r;
                             r.R = 7;
                             r.layout = layout;
                             r.nA = layout == TBunpuLayout::B ? 1 : 31;
                             r.nB = layout == TBunpuLayout::A ? 1 : 13;
                             r.FaryCnt = QVector<QVector<int>>(r.nA, QVector<int>(r.nB, kHospitalYear));
                             // The first cell is three times the others, and the qint64 sums come
                             // to 1317600 overall, 39528000 for A and 15811200 for B.
                             r.FaryCnt[0][0] = kHospitalYear * 3;
                             r.FintSum = qint64(kHospitalYear) * 3;
                             r.FintAsum = r.FintSum * 30;
                             r.FintBsum = r.FintSum * 12;
                             TBunpuCond c;
                             // The period's kind is 3 for layout A, 4 for layout B and 0 for AB.
                             c.days = periodDays(layout == TBunpuLayout::A ? 3 : layout == TBunpuLayout::B ? 4 : 0);
                             c.wardText = longWard();
                             c.deptText = longDept();
                             DrawBunpu(prev, r, c, printTime());
                         }});
    cases.push_back({QStringLiteral("得点別患者一覧"), true, [](TplPrev &prev, db::Connection &) {
                         TScoreDetailResult r;
                         r.R = 7;
                         r.ab = kMostItems;
                         for (const TDayKanLine &l : longestDayLines()) {
                             TScoreDetailRow row;
                             row.s = l.s;
                             row.NDTM = l.NDTM;
                             row.TAI = l.TAI;
                             // INPKBN 0 stays 0; the daily lines' 9 and 1 both become 9.
                             row.INPKBN = l.INPKBN == 0 ? 0 : 9;
                             row.A = l.A;
                             row.B = l.B;
                             row.C = l.C;
                             row.Asum = l.Asum;
                             row.Bsum = l.Bsum;
                             row.Csum = l.Csum;
                             row.KIJO = 1;
                             row.BIKO = QStringLiteral("転入");
                             r.rows.append(row);
                         }
                         TScoreDetailCond c;
                         c.days = periodDays(0);
                         // Every score threshold is set to 99.
                         c.A = 99, c.AT = 99, c.B = 99, c.BT = 99, c.C = 99;
                         c.wardText = longWard();
                         c.deptText = longDept();
                         DrawScoreDetails(prev, r, c, printTime());
                     }});
    cases.push_back({QStringLiteral("指定患者看護必要度評価"), true, [](TplPrev &prev, db::Connection &) {
                         TKnjCond c;
                         c.ID = kLongId;
                         c.from = QDate(2026, 1, 1);
                         c.to = QDate(2026, 12, 31);
                         c.jogai = true;
                         TKnjPatient p;
                         p.NAME = longName();
                         p.KANA = longKana();
                         p.SEX = QStringLiteral("女");
                         // The birth text, age and birthDate all describe someone born on 31
                         // December 1900 and 126 in 2026.
                         p.BIRTH = QStringLiteral("明治33年12月31日");
                         p.AGE = QStringLiteral("126");
                         p.birthDate = QDate(1900, 12, 31);
                         DrawPatientHistory(prev, longestHistory(), c, p, printTime());
                     }});
    cases.push_back({QStringLiteral("入院患者一覧"), true, [](TplPrev &prev, db::Connection &) {
                         DrawInpatientList(prev, longestInpatients(), inpatientCond(), printTime());
                     }});
    cases.push_back({QStringLiteral("評価集計除外患者一覧"), true, [](TplPrev &prev, db::Connection &) {
                         DrawExcludedList(prev, longestInpatients(), inpatientCond(), printTime());
                     }});
    cases.push_back({QStringLiteral("入退院・転出入患者一覧"), true, [](TplPrev &prev, db::Connection &) {
                         TNTCond c;
                         c.from = QDate(2026, 1, 1);
                         c.to = QDate(2026, 12, 31);
                         c.wardText = longWard();
                         DrawMovementList(prev, longestMovements(), c, printTime());
                     }});
    // Adds one discharge list per kindItem 0, 1 and 5, each built on dischargeCond().
    for (int kindItem : {0, 1, 5})
        cases.push_back({QStringLiteral("退院患者一覧 kind item %1").arg(kindItem), false,
                         [=](TplPrev &prev, db::Connection &) {
                             TTaiCond c = dischargeCond();
                             c.kindItem = kindItem;
                             DrawDischargeList(prev, longestDischarges(), c, printTime());
                         }});
    cases.push_back({QStringLiteral("退院先別集計"), false, [](TplPrev &prev, db::Connection &) {
                         DrawDestinationSummary(prev, longestDestinations(), dischargeCond(), printTime());
                     }});
    return cases;
}

}  // namespace printfit

// The timing table of the heavy paths on a generated hospital (scripts/bench):
// each path through the system's own code beside a hand-written set-based
// query over the same data that gives the same figures. Sizes, repetitions
// and the data folder come from the environment (RIV2_BENCH_*); the
// generated hospital is kept there as a dump between runs.

#include "BenchTable.h"
#include "BackupStore.h"
#include "ByoSyukeiStore.h"
#include "CoreDbTest.h"
#include "CustQueriesU.h"
#include "DayKanStore.h"
#include "EfImportTiming.h"
#include "EvalRulesU.h"
#include "FrmFstMainU.h"
#include "Form49Store.h"
#include "Form50NStore.h"
#include "FrmInpHyoukaU.h"
#include "FrmOpt3MainU.h"
#include "FrmSelSumm2U.h"
#include "HolidayU.h"
#include "HospitalGen.h"
#include "IniFile.h"
#include "IntakeStore.h"
#include "KesoraU.h"
#include "LargeData.h"
#include "MainSelectStore.h"
#include "MonthGridStore.h"
#include "NTMainStore.h"
#include "OptionTablesU.h"
#include "SaveEvalU.h"
#include "Seed.h"
#include "TaiKanStore.h"
#include "TimeEditU.h"
#include "UnitStore.h"
#include "UnitsPerDayStore.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <thread>

using bench::TFigures;
using bench::TimePath;
using bench::TTimedPath;

namespace {

// Folder of the server's client tools; runTool and the backup and restore paths start pg_dump and
// pg_restore from here.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// One table for the whole test program, built on first use, so that the Table test at the end can
// print rows recorded by every earlier test.
bench::TBenchTable &table()
{
    static bench::TBenchTable t;
    return t;
}

// RIV2_BENCH_DIR, else bench-data under the current folder; it holds the CSV and the kept hospital
// dumps.
QString dataDir() { return bench::BenchEnvStr("RIV2_BENCH_DIR", QDir::currentPath() + QStringLiteral("/bench-data")); }
int reps() { return bench::BenchEnvInt("RIV2_BENCH_REPS", 5); }

// RIV2_BENCH_ONLY: comma-separated parts of the path names to time (all
// when unset), to time one path again while working on it.
bool wanted(const char *path)
{
    // Matching is by case-sensitive substring of the path name passed to wanted(). E.g.
    // RIV2_BENCH_ONLY=summary selects every ward summary path and the summary list; empty parts
    // between commas match nothing.
    const QString only = bench::BenchEnvStr("RIV2_BENCH_ONLY", QString());
    if (only.isEmpty())
        return true;
    for (const QString &part : only.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty() && QString::fromUtf8(path).contains(part.trimmed()))
            return true;
    return false;
}

// Each size falls back to THospitalOptions' own default, except rehabBeds, which falls back to 40;
// the seed goes through int and back to unsigned.
bench::THospitalOptions hospitalOptions()
{
    bench::THospitalOptions o;
    o.wards = bench::BenchEnvInt("RIV2_BENCH_WARDS", o.wards);
    o.beds = bench::BenchEnvInt("RIV2_BENCH_BEDS", o.beds);
    o.days = bench::BenchEnvInt("RIV2_BENCH_DAYS", o.days);
    o.seed = unsigned(bench::BenchEnvInt("RIV2_BENCH_SEED", int(o.seed)));
    o.rehabBeds = bench::BenchEnvInt("RIV2_BENCH_REHAB_BEDS", 40);
    return o;
}

// Adds a row, prints it and rewrites the CSV, so that a later failure keeps
// what was measured.
void record(const TTimedPath &p)
{
    // The row is printed with its median, the limit's median and the verdict the moment it is
    // measured.
    table().add(p);
    std::printf("  %-44s %10.1f ms  limit %8.1f ms  %s\n", qPrintable(p.path), p.medianMs, p.limitMs,
                qPrintable(p.verdict()));
    std::fflush(stdout);
    // The CSV is rewritten whole after every row.
    table().writeCsv(dataDir() + QStringLiteral("/bench.csv"));
}

// Runs a client tool of the server; false with its output in `out` on failure.
bool runTool(const QString &tool, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList a{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                  QString::number(testsupport::PgHarness::instance().port()), QStringLiteral("-U"),
                  QStringLiteral("postgres")};
    p.start(kBin + tool, a + args);
    // waitForFinished(-1) waits with no time limit; success needs a normal exit with code 0, so
    // both a crash and a non-zero exit give false.
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// ISO yyyy-MM-dd, the text the SQL below casts to date and compares with TO_CHAR(…, 'YYYY-MM-DD').
QString dayText(const QDate &d) { return d.toString(Qt::ISODate); }

// Row counts of the data tables of a database, one figure each.
QStringList rowCountsIn(const QString &service)
{
    // A connection of its own, so a database other than the test's can be counted. Each table
    // gives a TABLE=n line in the list's fixed order, so two such lists compare line by line.
    db::Connection c(QStringLiteral("COUNTS"));
    c.open(service, QStringLiteral("postgres"), QString());
    QStringList out;
    for (const char *t : {"D_NTDATA", "D_INPDT", "D_INPDTU", "D_INPDTK", "D_OPEDT", "M_KANJA", "M_HYOFLD"}) {
        db::Query q(c);
        q.add(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"%1\"").arg(QLatin1String(t)));
        // A table that returns no row gives an empty count after the '='.
        out << QStringLiteral("%1=%2").arg(QLatin1String(t), q.open().rows.value(0).value(0).toString());
    }
    return out;
}

QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

void dropDatabase(const QString &name)
{
    // Runs through the harness's psql on the postgres database, since PostgreSQL will not drop the
    // database a session is connected to.
    testsupport::PgHarness::instance().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1").arg(name));
}

// Each row becomes its columns' text joined by '|' in select order, a NULL column giving an empty
// field; `bind` runs after the SQL is added and before open.
QStringList linesOf(db::Connection &c, const QString &sql, const std::function<void(db::Query &)> &bind)
{
    db::Query q(c);
    q.add(sql);
    bind(q);
    QStringList out;
    for (const auto &r : q.open().rows) {
        QStringList cols;
        for (const QVariant &v : r)
            cols << v.toString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// The named columns of every row, joined by '|', in the rows' order.
QStringList columnLines(const db::Dataset &d, const QStringList &columns)
{
    // Column indexes are looked up once, so every row is read in the order `columns` names them.
    QVector<int> at;
    for (const QString &c : columns)
        at << d.fieldIndex(c);
    QStringList out;
    for (const auto &r : d.rows) {
        QStringList v;
        for (int i : at)
            v << r[i].toString();
        out << v.join(QLatin1Char('|'));
    }
    return out;
}

class HospitalBench : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        // The data folder is made before any test writes the CSV or a dump into it.
        CoreDbTest::SetUp();
        QDir().mkpath(dataDir());
    }

    // The generated hospital in this test's database: restored from the kept
    // dump, or generated (and dumped) when there is none or a fresh one is
    // asked for.
    void loadHospital()
    {
        o = hospitalOptions();
        // QString::arg fills the lowest placeholder first, so the seven values go to %1 … %7 in
        // call order and the revision lands after 'g': e.g. revision 3, 10 wards, 40 beds, 90
        // days, seed 1 and 40 rehabilitation beds give hospital-g3-w10-b40-d90-s1-r40. A change of
        // any option or of the generator revision thus names a new dump instead of restoring an
        // old one.
        const QString stem = QStringLiteral("%1/hospital-g%7-w%2-b%3-d%4-s%5-r%6")
                                 .arg(dataDir())
                                 .arg(o.wards)
                                 .arg(o.beds)
                                 .arg(o.days)
                                 .arg(o.seed)
                                 .arg(o.rehabBeds)
                                 .arg(bench::kHospitalRevision);
        const QString dump = stem + QStringLiteral(".dump"), meta = stem + QStringLiteral(".json");
        QElapsedTimer t;
        t.start();
        // A kept dump is used only when both the dump and its JSON exist and RIV2_BENCH_FRESH is
        // unset. The test database's RIV2 schema is dropped so that pg_restore can recreate it,
        // with notices held back to warnings to keep the CASCADE's list of dropped objects out of
        // the output.
        if (!qEnvironmentVariableIsSet("RIV2_BENCH_FRESH") && QFile::exists(dump) && QFile::exists(meta)) {
            exec(QStringLiteral("SET client_min_messages = warning"));
            exec(QStringLiteral("DROP SCHEMA \"RIV2\" CASCADE"));
            QString out;
            ASSERT_TRUE(runTool(QStringLiteral("pg_restore"), {QStringLiteral("-d"), service, dump}, &out)) << out.toStdString();
            QFile f(meta);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Only the counts used later are kept in the JSON; the other counts in n stay at their
            // defaults on a restored run and are printed only when generating.
            const QJsonObject j = QJsonDocument::fromJson(f.readAll()).object();
            n.patientDays = j.value(QStringLiteral("patientDays")).toInt();
            n.evaluations = j.value(QStringLiteral("evaluations")).toInt();
            n.largestWard = j.value(QStringLiteral("largestWard")).toInt();
            n.largestWardBeds = j.value(QStringLiteral("largestWardBeds")).toInt();
            n.beds = j.value(QStringLiteral("beds")).toInt();
            // Statistics are gathered again after the restore, so the timed plans see the restored
            // sizes.
            exec(QStringLiteral("ANALYZE"));
            std::printf("hospital restored from %s in %lld ms\n", qPrintable(dump), t.elapsed());
        } else {
            n = bench::GenerateHospital(conn(), o);
            std::printf("hospital generated in %lld ms: %d wards, %d beds, %d patients, %d stretches, %d patient-days, "
                        "%d evaluations (%d corrected, %d deleted, %d leaves), %d C-item events\n",
                        t.elapsed(), n.wards, n.beds, n.patients, n.stretches, n.patientDays, n.evaluations,
                        n.corrections, n.deletions, n.leaves, n.cEvents);
            QString out;
            // A custom-format dump of the RIV2 schema alone; the schema name is quoted because it
            // is upper case.
            ASSERT_TRUE(runTool(QStringLiteral("pg_dump"),
                                {QStringLiteral("-Fc"), QStringLiteral("-n"), QStringLiteral("\"RIV2\""),
                                 QStringLiteral("-f"), dump, service},
                                &out))
                << out.toStdString();
            QJsonObject j;
            j.insert(QStringLiteral("patientDays"), n.patientDays);
            j.insert(QStringLiteral("evaluations"), n.evaluations);
            j.insert(QStringLiteral("largestWard"), n.largestWard);
            j.insert(QStringLiteral("largestWardBeds"), n.largestWardBeds);
            j.insert(QStringLiteral("beds"), n.beds);
            QFile f(meta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(j).toJson());
        }
        // first, last and mid span the generated days: e.g. 90 days give last = first + 89 and mid
        // = first + 45.
        first = o.first;
        last = o.first.addDays(o.days - 1);
        mid = o.first.addDays(o.days / 2);
    }

    // The general ward whose beds are nearest `beds`.
    int generalWardNear(int beds)
    {
        // Wards whose rooms are all kind 0 (MAX BKSYU 0), nearest first by |rooms × 4 − beds| and
        // then by lowest code, four beds counted per room as in wardBeds. E.g. asked for 50, a
        // 12-room ward (48 beds) and a 13-room ward (52) tie at 2, and the lower code wins.
        return scalar(QStringLiteral("SELECT R.\"BYOCD\" FROM \"RIV2\".\"M_ROOM\" R GROUP BY R.\"BYOCD\""
                                     " HAVING MAX(R.\"BKSYU\") = 0"
                                     " ORDER BY ABS(COUNT(*) * 4 - %1), R.\"BYOCD\" LIMIT 1")
                          .arg(beds))
            .toInt();
    }
    int wardBeds(int BYOCD)
    {
        // Beds are counted as four per room, the same measure generalWardNear uses.
        return count(QStringLiteral("SELECT COUNT(*) * 4 FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = %1").arg(BYOCD));
    }

    // The options and counts of the loaded hospital; first, last and mid are set from them at the
    // end of loadHospital.
    bench::THospitalOptions o;
    bench::THospitalCounts n;
    QDate first, last, mid;
};

// ------------------------------------------------------------ figures

// The per-ward summary's figures: patient-days and item sums per ward-day.
QStringList summaryFigures(const TByoSyukeiResult &r)
{
    // Rows without a valid date are skipped. Each remaining line is ward|day|NOBE followed by the
    // A, B and C sums, and the lines are sorted so that the screen's row order does not matter
    // when they are compared with summaryLimit.
    QStringList out;
    for (const TByoSyukeiWard &w : r.wards)
        for (const TByoSyukeiRow &row : w.rows) {
            if (!row.DTE.isValid())
                continue;
            QStringList v{QString::number(w.BYOCD), dayText(row.DTE), QString::number(row.NOBE)};
            for (int a : row.A)
                v << QString::number(a);
            for (int b : row.B)
                v << QString::number(b);
            for (int c : row.C)
                v << QString::number(c);
            out << v.join(QLatin1Char('|'));
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Patient-days of kind K per ward and day as the summaries count them (a day
// from the stretch's first day to the day before it leaves, the leaving day
// only for a discharge on the admission day, excluded stays left out, a
// leave day off unless another stretch of the patient began that day) with
// the item sums of the valid evaluations of those days; one query.
QString summaryLimitSql(bool oneWard)
{
    // The 37 item sums: A01…A15, B01…B13 and C01…C09 (15 + 13 + 9), names zero-padded to two
    // digits, with A06 adding the row's BONUS.
    QStringList items;
    for (int i = 1; i <= 15; ++i)
        items << (i == 6 ? QStringLiteral("COALESCE(SUM(E.\"A06\" + E.BONUS), 0)")
                         : QStringLiteral("COALESCE(SUM(E.\"A%1\"), 0)").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 1; i <= 13; ++i)
        items << QStringLiteral("COALESCE(SUM(E.\"B%1\"), 0)").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 9; ++i)
        items << QStringLiteral("COALESCE(SUM(E.\"C%1\"), 0)").arg(i, 2, 10, QLatin1Char('0'));
    // S: the kind's current, non-excluded stretches touching the period, TAI 9999-12-31 for one
    // still open and SAMEDAY for a discharge on the admission day of its head stretch N. P: one
    // row per stretch-day clipped to the period, the leaving day kept only for SAMEDAY, counted
    // per ward-day. EV: the valid or leave evaluations of those stretches in the period, under the
    // same leaving-day rule. V: item sums of the non-leave rows.
    QString sql = QStringLiteral(
        "WITH S AS ("
        " SELECT D.\"NTKNO\", D.\"BYOCD\", D.\"ID\", CAST(D.\"NYUDTM\" AS date) AS NYU,"
        "        CASE WHEN D.\"TAIKBN\" = 0 THEN DATE '9999-12-31' ELSE CAST(D.\"TAIDTM\" AS date) END AS TAI,"
        "        D.\"TAIKBN\" = 1 AND CAST(N.\"NYUDTM\" AS date) = CAST(D.\"TAIDTM\" AS date) AS SAMEDAY"
        "   FROM \"RIV2\".\"D_NTDATA\" D LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = D.\"NNTKNO\" AND N.\"NKBN\" = 1"
        "  WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = :K AND D.\"JOGAI\" = 0 %1"
        "    AND D.\"NYUDTM\" < CAST(:T AS date) + 1 AND (D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" >= CAST(:F AS date))),"
        " P AS ("
        " SELECT S.\"BYOCD\", CAST(G AS date) AS DAY, COUNT(*) AS NOBE"
        "   FROM S, generate_series(GREATEST(S.NYU, CAST(:F2 AS date)), LEAST(S.TAI, CAST(:T2 AS date)), INTERVAL '1 day') G"
        "  WHERE CAST(G AS date) < S.TAI OR S.SAMEDAY GROUP BY 1, 2),"
        " EV AS ("
        " SELECT S.\"BYOCD\", S.\"ID\", CAST(I.\"NDTM\" AS date) AS DAY, S.NYU, S.TAI, S.SAMEDAY, I.*"
        "   FROM S JOIN \"RIV2\".\"D_INPDT\" I ON I.\"NTKNO\" = S.\"NTKNO\""
        "  WHERE I.\"NKBN\" = 1 AND I.\"BKSYU\" = :K2 AND (I.\"ACTKBN\" = 1 OR I.\"GAI\" = 1)"
        "    AND I.\"NDTM\" >= CAST(:F3 AS date) AND I.\"NDTM\" < CAST(:T3 AS date) + 1"
        "    AND (CAST(I.\"NDTM\" AS date) <> S.TAI OR S.SAMEDAY)),"
        " V AS ("
        " SELECT E.\"BYOCD\", E.DAY, %2"
        "   FROM (SELECT EV.*, CASE WHEN :BONUS = 1 AND EV.\"A06\" > 0 AND U.\"U01\" + U.\"U03\" + U.\"U07\" + U.\"U08\""
        "                + U.\"U09\" + U.\"U10\" + U.\"U11\" > 0 THEN 1 ELSE 0 END AS BONUS"
        "           FROM EV LEFT JOIN \"RIV2\".\"D_INPDTU\" U ON U.\"INPKNO\" = EV.\"INPKNO\" AND U.\"RNO\" = EV.\"RNO\""
        "            AND U.\"NKBN\" = 1 AND U.\"AB\" = 0 AND U.\"HYNO\" = 60 AND U.\"POS\" = 2"
        "          WHERE EV.\"GAI\" = 0) E"
        "  GROUP BY 1, 2),"
        " L AS ("
        " SELECT EV.\"BYOCD\", EV.DAY, COUNT(DISTINCT EV.\"NTKNO\") AS OFF FROM EV"
        "  WHERE EV.\"GAI\" = 1 AND EV.DAY >= EV.NYU"
        "    AND COALESCE((SELECT O.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" O WHERE O.\"ID\" = EV.\"ID\" AND O.\"NKBN\" = 1"
        "                   AND O.\"NYUDTM\" >= EV.DAY AND O.\"NYUDTM\" < EV.DAY + 1"
        "                 ORDER BY O.\"NYUDTM\" DESC, O.\"NTKNO\" DESC LIMIT 1), EV.\"NTKNO\") = EV.\"NTKNO\""
        "  GROUP BY 1, 2)"
        " SELECT P.\"BYOCD\", TO_CHAR(P.DAY, 'YYYY-MM-DD'), P.NOBE - COALESCE(L.OFF, 0), V.*"
        "   FROM P LEFT JOIN L ON L.\"BYOCD\" = P.\"BYOCD\" AND L.DAY = P.DAY"
        "   LEFT JOIN V ON V.\"BYOCD\" = P.\"BYOCD\" AND V.DAY = P.DAY");
    // %1 adds the one-ward filter and %2 the item list. In L a leave day is taken off unless the
    // patient's latest stretch begun that day is another one: a leave day on which the patient
    // began a new stretch stays in NOBE.
    return sql.arg(oneWard ? QStringLiteral("AND D.\"BYOCD\" = :W") : QString(), items.join(QStringLiteral(", ")));
}

QStringList summaryLimit(db::Connection &c, int BYOCD, const QDate &from, const QDate &to, int kind)
{
    // From revision index 6 (GetRevisionIndex above 5), kinds 0 and 3 add one to A06 for a row
    // whose A06 is above zero and whose item-60, position-2 basis row has any of U01, U03 or
    // U07…U11 set. The revision is taken at `from` only.
    const bool bonus = GetRevisionIndex(from.startOfDay()) > 5 && (kind == 0 || kind == 3);
    QStringList raw = linesOf(c, summaryLimitSql(BYOCD != 0), [&](db::Query &q) {
        q.setInt(QStringLiteral("K"), kind);
        q.setInt(QStringLiteral("K2"), kind);
        // The SQL names each use of a date separately, so the same day is bound under each of its
        // names.
        for (const char *f : {"F", "F2", "F3"})
            q.setStr(QString::fromLatin1(f), dayText(from));
        for (const char *t : {"T", "T2", "T3"})
            q.setStr(QString::fromLatin1(t), dayText(to));
        q.setInt(QStringLiteral("BONUS"), bonus ? 1 : 0);
        if (BYOCD)
            q.setInt(QStringLiteral("W"), BYOCD);
    });
    // Columns: ward, day, NOBE, then V.* (ward, day, 37 sums; empty without
    // evaluations).
    QStringList out;
    for (const QString &line : raw) {
        QStringList v = line.split(QLatin1Char('|'));
        // The day is TO_CHAR'd as YYYY-MM-DD, the same text dayText gives, so these lines can
        // equal summaryFigures' lines.
        QStringList keep = v.mid(0, 3);
        const QStringList sums = v.mid(5);
        // Missing sums become 0, matching what summaryFigures prints for a ward-day without
        // evaluations; mid(5) has skipped V's own ward and day.
        for (int i = 0; i < 37; ++i)
            keep << (sums.value(i).isEmpty() ? QStringLiteral("0") : sums.value(i));
        out << keep.join(QLatin1Char('|'));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the timed path rather than its figures: the lambda copies the ward and dates and holds
// the connection by reference, so each repetition runs LoadWardSummary afresh.
TFigures summaryRun(db::Connection &c, int BYOCD, const QDate &from, const QDate &to)
{
    return [&c, BYOCD, from, to] {
        db::Query q(c);
        TByoSyukeiCond cond;
        cond.from = from;
        cond.to = to;
        cond.BYOCD = BYOCD;
        TByoSyukeiResult r;
        LoadWardSummary(q, cond, r);
        return summaryFigures(r);
    };
}

// The figures of a units-per-day sheet.
QStringList unitsFigures(int FCKKBN, const wards::TUnitsCounts &n)
{
    // Holidays (index 0) first, then other days (1): patient-days Fary1, the count of days Fary4,
    // then the unit sums Fary2; a last line gives the patients with units, FKANSU.
    QStringList out;
    for (int t = 0; t < 2; ++t) {
        QStringList v{QString::number(FCKKBN), t == 0 ? QStringLiteral("holidays") : QStringLiteral("other days"),
                      QString::number(n.Fary1[t]), QString::number(n.Fary4[t])};
        for (qint64 u : n.Fary2[t])
            v << QString::number(u);
        out << v.join(QLatin1Char('|'));
    }
    out << QStringLiteral("%1|patients|%2").arg(FCKKBN).arg(n.FKANSU);
    return out;
}

// The same sheet by hand: patient-days per day of the ward kind's stays
// (to the discharge day, not a transfer-out day; leave days off; 50-3 only
// stays with units in the period), unit sums per day and the patients with
// units, days split by the holiday calendar.
wards::TUnitsCounts unitsLimit(db::Connection &c, int FCKKBN, const QDate &from, const QDate &to)
{
    // The ward kind the sheet covers, taken from the mode.
    const int kind = wards::KindOfMode(FCKKBN);
    // Added to SR only when FCKKBN is 0.
    const QString withUnits = QStringLiteral(
        " AND EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPTANI\" U WHERE U.\"NTKNO\" = D.\"NTKNO\" AND U.\"NKBN\" = 1"
        "  AND U.\"BKSYU\" = :K2 AND U.\"NDTM\" >= CAST(:F3 AS date) AND U.\"NDTM\" < CAST(:T4 AS date) + 1)");
    // Parameters a statement does not name are not sent.
    auto bind = [&](db::Query &q) {
        q.setInt(QStringLiteral("K"), kind);
        q.setInt(QStringLiteral("K2"), kind);
        for (const char *f : {"F", "F2", "F3"})
            q.setStr(QString::fromLatin1(f), dayText(from));
        for (const char *t : {"T", "T2", "T3", "T4"})
            q.setStr(QString::fromLatin1(t), dayText(to));
    };
    wards::TUnitsCounts n;
    // Fary4 splits the calendar days of the period by the holiday calendar: e.g. a 30-day period
    // with 8 holidays gives {8, 22}.
    for (QDate d = from; d <= to; d = d.addDays(1))
        ++n.Fary4[IsHoliday(d) ? 0 : 1];
    // SR clips each stretch to the period: A is the later of its admission day and `from`; B is
    // the period's end for an open stretch, else the leaving day for a discharge (TAIKBN 1) or the
    // day before for any other leaving. Each day from A to B counts once unless a leave evaluation
    // (GAI 1) falls on it.
    const QStringList days = linesOf(
        c,
        QStringLiteral(
            "WITH SR AS (SELECT D.\"NTKNO\", GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:F AS date)) AS \"A\","
            "   CASE WHEN D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" IS NULL THEN CAST(:T AS date)"
            "        ELSE LEAST(CAST(D.\"TAIDTM\" AS date) - CASE WHEN D.\"TAIKBN\" = 1 THEN 0 ELSE 1 END, CAST(:T2 AS date)) END AS \"B\""
            "  FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = :K AND D.\"JOGAI\" = 0"
            "   AND D.\"NYUDTM\" < CAST(:T3 AS date) + 1 AND (D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:F2 AS date))"
            "   %1)"
            " SELECT TO_CHAR(G, 'YYYY-MM-DD'), COUNT(*) FROM SR, generate_series(SR.\"A\", SR.\"B\", INTERVAL '1 day') G"
            "  WHERE NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NTKNO\" = SR.\"NTKNO\" AND I.\"NKBN\" = 1"
            "    AND I.\"GAI\" = 1 AND I.\"NDTM\" >= CAST(G AS date) AND I.\"NDTM\" < CAST(G AS date) + 1)"
            "  GROUP BY 1")
            .arg(FCKKBN == 0 ? withUnits : QString()),
        bind);
    // Each day's count goes to the holiday or other-days total of its date.
    for (const QString &line : days)
        n.Fary1[IsHoliday(QDate::fromString(line.section(QLatin1Char('|'), 0, 0), Qt::ISODate)) ? 0 : 1] +=
            line.section(QLatin1Char('|'), 1, 1).toLongLong();
    // Unit sums per day, filtered only by kind, period and the stretch being current and not
    // excluded; leave days are not looked at here.
    const QStringList units = linesOf(
        c,
        QStringLiteral(
            "SELECT TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD'), SUM(U.\"TAN1\"), SUM(U.\"TAN2\"), SUM(U.\"TAN3\"), SUM(U.\"TAN4\"), SUM(U.\"TAN5\")"
            "  FROM \"RIV2\".\"D_INPTANI\" U JOIN \"RIV2\".\"D_NTDATA\" D ON D.\"NTKNO\" = U.\"NTKNO\" AND D.\"NKBN\" = 1 AND D.\"JOGAI\" = 0"
            " WHERE U.\"NKBN\" = 1 AND U.\"BKSYU\" = :K AND U.\"NDTM\" >= CAST(:F AS date) AND U.\"NDTM\" < CAST(:T AS date) + 1"
            " GROUP BY 1"),
        bind);
    // The sheets' slot order: 49-5/6 prints TAN5 third.
    const QVector<int> slots = FCKKBN == 1 ? QVector<int>{1, 2, 5, 3, 4} : QVector<int>{1, 2, 3, 4, 5};
    // Column 0 is the day, so slots index columns 1 to 5: for FCKKBN 1 the sums come in TAN1,
    // TAN2, TAN5, TAN3, TAN4 order.
    for (const QString &line : units) {
        const QStringList v = line.split(QLatin1Char('|'));
        const int t = IsHoliday(QDate::fromString(v[0], Qt::ISODate)) ? 0 : 1;
        for (int i = 0; i < 5; ++i)
            n.Fary2[t][i] += v.value(slots[i]).toLongLong();
    }
    // Only the 50-3 sheet has a patient count: distinct IDs with a unit row, so a patient with two
    // stretches counts once.
    if (FCKKBN == 0)
        n.FKANSU = linesOf(c,
                           QStringLiteral("SELECT COUNT(DISTINCT D.\"ID\") FROM \"RIV2\".\"D_INPTANI\" U"
                                          "  JOIN \"RIV2\".\"D_NTDATA\" D ON D.\"NTKNO\" = U.\"NTKNO\" AND D.\"NKBN\" = 1"
                                          "   AND D.\"BKSYU\" = :K AND D.\"JOGAI\" = 0"
                                          " WHERE U.\"NKBN\" = 1 AND U.\"BKSYU\" = :K2"
                                          "   AND U.\"NDTM\" >= CAST(:F AS date) AND U.\"NDTM\" < CAST(:T AS date) + 1"),
                           bind)
                       .value(0)
                       .toLongLong();
    return n;
}

// ------------------------------------------------------------ the paths

TEST_F(HospitalBench, InstallerChainOnAnEmptyDatabase)
{
    if (!wanted("installer chain"))
        GTEST_SKIP();
    // Between one and three runs, whatever RIV2_BENCH_REPS asks.
    const int runs = qMax(1, qMin(reps(), 3));
    QStringList empty, copies;
    // runs + 1 empty databases are made, one for each call of `run`; next cycles through them with
    // %.
    for (int i = 0; i <= runs; ++i)
        empty << testsupport::PgHarness::instance().emptyDatabase();
    int next = 0;
    // Table and index counts of the RIV2 schema and the rows of four master tables, so an
    // installed database and a copy of the template can be compared.
    auto figures = [](const QString &svc) {
        db::Connection c(QStringLiteral("INSTALLED"));
        c.open(svc, QStringLiteral("postgres"), QString());
        db::Query q(c);
        q.add(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'RIV2'),"
                             " (SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'RIV2'),"
                             " (SELECT COUNT(*) FROM \"RIV2\".\"M_HYOFLD\") + (SELECT COUNT(*) FROM \"RIV2\".\"M_EFCONV\")"
                             "  + (SELECT COUNT(*) FROM \"RIV2\".\"M_HKIJUN\") + (SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\")"));
        const QVector<QVariant> r = q.open().rows.value(0);
        return QStringList{QStringLiteral("tables=") + r.value(0).toString(), QStringLiteral("indexes=") + r.value(1).toString(),
                           QStringLiteral("master rows=") + r.value(2).toString()};
    };
    // Installs through the updater form the way prjQALUpd's batch mode does: the service in
    // edtOdbc, then ConnectDatabase and RunDatabaseUpdate. The inner scope closes the updater's
    // connection and destroys the form before the counts are read.
    const TFigures run = [&] {
        const QString svc = empty.value(next++ % empty.size());
        {
            UiScript script;
            TdmUpdMAIN dm;
            TFrmFstMain form(dm);
            form.edtOdbc->setText(svc);
            if (!form.ConnectDatabase() || !form.RunDatabaseUpdate())
                return QStringList{QStringLiteral("failed: ") + script.texts().join(QLatin1Char('/'))};
            dm.ADOCPOST.close();
        }
        return figures(svc);
    };
    // The limit: the installed template copied.
    const TFigures limit = [&] {
        copies << testsupport::PgHarness::instance().freshDatabase();
        return figures(copies.last());
    };
    TTimedPath p = TimePath(QStringLiteral("installer chain, empty database"), QStringLiteral("schema and masters"),
                            runs - 1, run, limit);
    p.targetMs = 30000;
    record(p);
    // Every database made here is dropped after timing, the template copies included.
    for (const QString &d : empty + copies)
        dropDatabase(d);
    EXPECT_TRUE(p.ok()) << p.verdict().toStdString();
}

TEST_F(HospitalBench, HospitalPaths)
{
    loadHospital();
    // An ASSERT inside loadHospital returns only from loadHospital, so the fatal failure is
    // checked here before anything is timed.
    if (HasFatalFailure())
        return;
    const int R = reps();
    const int big = n.largestWard;
    const int bigBeds = wardBeds(big);
    // Held for the whole test, so messages shown by any path are collected in ui and reported by
    // the save path when a save fails.
    UiScript ui;

    // Daily selection list of the largest ward on a day in the middle.
    if (wanted("daily selection list")) {
        // Each line holds NTKNO, name, room, GAIHAKU and the five kind marks as the list shows
        // them, sorted so that row order does not matter.
        const TFigures run = [&] {
            db::Query q(conn());
            TDayListFilter f;
            f.date = mid;
            f.BYOCD = big;
            const db::Dataset &d = OpenDayList(q, f);
            QStringList out;
            for (const auto &r : d.rows) {
                QStringList v{r[d.fieldIndex(QStringLiteral("NTKNO"))].toString(),
                              r[d.fieldIndex(QStringLiteral("NAME"))].toString(),
                              r[d.fieldIndex(QStringLiteral("ROOMNM"))].toString(),
                              r[d.fieldIndex(QStringLiteral("GAIHAKU"))].toString()};
                for (const char *mark : {"KANMK", "HCUMK", "ICUMK", "KEAMK", "KAIMK"})
                    v << r[d.fieldIndex(QString::fromLatin1(mark))].toString();
                out << v.join(QLatin1Char('|'));
            }
            return sorted(out);
        };
        // For the day: G when the stretch has a leave evaluation of its own kind; each kind's mark
        // is a dash on such a day, a circle when an evaluation of that kind has EFKFLG 0, else
        // empty. The rows are the ward's current stretches of kinds below 5 that touch the day.
        const TFigures limit = [&] {
            return sorted(linesOf(
                conn(),
                QStringLiteral(
                    "SELECT D.\"NTKNO\", Z.\"NAME\", R.\"ROOMNM\", CASE WHEN E.G THEN 1 ELSE 0 END,"
                    "       CASE WHEN E.G THEN '―' WHEN E.K0 THEN '○' ELSE '' END, CASE WHEN E.G THEN '―' WHEN E.K1 THEN '○' ELSE '' END,"
                    "       CASE WHEN E.G THEN '―' WHEN E.K2 THEN '○' ELSE '' END, CASE WHEN E.G THEN '―' WHEN E.K3 THEN '○' ELSE '' END,"
                    "       CASE WHEN E.G THEN '―' WHEN E.K4 THEN '○' ELSE '' END"
                    "  FROM \"RIV2\".\"D_NTDATA\" D"
                    "  LEFT JOIN LATERAL (SELECT BOOL_OR(I.\"GAI\" = 1 AND I.\"BKSYU\" = D.\"BKSYU\") AS G,"
                    "         BOOL_OR(I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = 0) AS K0, BOOL_OR(I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = 1) AS K1,"
                    "         BOOL_OR(I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = 2) AS K2, BOOL_OR(I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = 3) AS K3,"
                    "         BOOL_OR(I.\"EFKFLG\" = 0 AND I.\"BKSYU\" = 4) AS K4"
                    "    FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NTKNO\" = D.\"NTKNO\" AND I.\"NKBN\" = 1"
                    "     AND I.\"NDTM\" >= CAST(:D AS date) AND I.\"NDTM\" < CAST(:D2 AS date) + 1) E ON TRUE"
                    "  LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""
                    "  LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"
                    " WHERE D.\"NKBN\" = 1 AND D.\"BYOCD\" = :W AND D.\"BKSYU\" < 5"
                    "   AND D.\"NYUDTM\" < CAST(:D3 AS date) + 1 AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:D4 AS date))"),
                [&](db::Query &q) {
                    // The same day is bound under all four names.
                    for (const char *p : {"D", "D2", "D3", "D4"})
                        q.setStr(QString::fromLatin1(p), dayText(mid));
                    q.setInt(QStringLiteral("W"), big);
                }));
        };
        TTimedPath p = TimePath(QStringLiteral("daily selection list"), QStringLiteral("%1-bed ward, one day").arg(bigBeds),
                                R, run, limit);
        p.maxRatio = 2;
        p.targetMs = 500;
        record(p);
    }

    // Monthly grid of the largest ward: the month's codes written into the
    // grid's table and read back as the screen shows them.
    if (wanted("monthly grid")) {
        // The calendar month holding mid, from its first day to its last: e.g. mid in a 30-day
        // month gives monthEnd on day 30.
        const QDate month(mid.year(), mid.month(), 1);
        const QDate monthEnd = month.addMonths(1).addDays(-1);
        // The grid's table is made once before timing and dropped after it, so each run only fills
        // and reads it.
        CreateMonthTable(conn(), TMonthTable::Grid);
        const TFigures run = [&] {
            TMonthScope scope;
            scope.month = month;
            scope.BYOCD = big;
            // A failed fill gives a line the limit never produces.
            if (FillMonthTable(conn(), TMonthTable::Grid, scope) != TFillResult::Done)
                return QStringList{QStringLiteral("fill failed")};
            db::Query q(conn());
            const db::Dataset &d = OpenMonthGrid(q);
            QStringList out;
            for (int row = 0; row < d.recordCount(); ++row) {
                int valid = 0, leave = 0;
                // Days 1 to 31 are read from columns D1…D31 whatever the month's length, counting
                // dcValid as valid and dcOuting as leave.
                for (int day = 1; day <= 31; ++day) {
                    const int code = d.value(row, QStringLiteral("D%1").arg(day)).toInt();
                    valid += code == dcValid ? 1 : 0;
                    leave += code == dcOuting ? 1 : 0;
                }
                out << QStringLiteral("%1|%2|%3").arg(d.value(row, QStringLiteral("NTKNO")).toInt()).arg(valid).arg(leave);
            }
            return sorted(out);
        };
        // Per stretch: days with a valid evaluation that is not EF-flagged, and leave days on
        // which the stretch had a leave row but no valid row at all.
        const TFigures limit = [&] {
            return sorted(linesOf(
                conn(),
                QStringLiteral(
                    "WITH S AS (SELECT D.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" D"
                    "  WHERE D.\"NKBN\" = 1 AND D.\"BYOCD\" = :W"
                    "    AND D.\"NYUDTM\" < CAST(:L AS date) + 1 AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:F AS date))),"
                    " E AS (SELECT I.\"NTKNO\", CAST(I.\"NDTM\" AS date) AS DAY,"
                    "        MAX(CASE WHEN I.\"ACTKBN\" = 1 AND I.\"GAI\" = 0 AND COALESCE(I.\"EFKFLG\", 0) = 0 THEN 1 ELSE 0 END) AS V,"
                    "        MAX(CASE WHEN I.\"ACTKBN\" = 1 AND I.\"GAI\" = 0 THEN 1 ELSE 0 END) AS ANYV, MAX(I.\"GAI\") AS G"
                    "   FROM \"RIV2\".\"D_INPDT\" I JOIN S ON S.\"NTKNO\" = I.\"NTKNO\""
                    "  WHERE I.\"NKBN\" = 1 AND I.\"NDTM\" >= CAST(:F2 AS date) AND I.\"NDTM\" < CAST(:L2 AS date) + 1"
                    "  GROUP BY 1, 2)"
                    " SELECT S.\"NTKNO\", COALESCE(SUM(E.V), 0), COALESCE(SUM(CASE WHEN E.ANYV = 0 AND E.G = 1 THEN 1 ELSE 0 END), 0)"
                    "   FROM S LEFT JOIN E ON E.\"NTKNO\" = S.\"NTKNO\" GROUP BY S.\"NTKNO\""),
                [&](db::Query &q) {
                    q.setInt(QStringLiteral("W"), big);
                    q.setStr(QStringLiteral("F"), dayText(month));
                    q.setStr(QStringLiteral("F2"), dayText(month));
                    q.setStr(QStringLiteral("L"), dayText(monthEnd));
                    q.setStr(QStringLiteral("L2"), dayText(monthEnd));
                }));
        };
        TTimedPath p = TimePath(QStringLiteral("monthly grid"), QStringLiteral("%1-bed ward, one month").arg(bigBeds), R,
                                run, limit);
        // Dropped after the timing and before the row is recorded.
        DropMonthTable(conn(), TMonthTable::Grid);
        p.maxRatio = 2;
        p.targetMs = 500;
        record(p);
    }

    // Per-ward summary of a 50-bed general ward over the whole period.
    if (wanted("ward summary, one ward")) {
        // A general ward near 50 beds, timed over every generated day.
        const int ward = generalWardNear(50);
        TTimedPath p = TimePath(QStringLiteral("ward summary, one ward"),
                                QStringLiteral("%1-bed ward, %2 days").arg(wardBeds(ward)).arg(o.days), R,
                                summaryRun(conn(), ward, first, last),
                                [&] { return summaryLimit(conn(), ward, first, last, 0); });
        p.maxRatio = 2;
        p.targetMs = 1000;
        record(p);
    }
    // ... and of the whole hospital over one month.
    if (wanted("ward summary, hospital-month")) {
        const QDate month(mid.year(), mid.month(), 1);
        const QDate monthEnd = month.addMonths(1).addDays(-1);
        // BYOCD 0 asks for every ward, in both the summary and summaryLimit.
        TTimedPath p = TimePath(QStringLiteral("ward summary, hospital-month"),
                                QStringLiteral("%1 beds, one month").arg(n.beds), R,
                                summaryRun(conn(), 0, month, monthEnd),
                                [&] { return summaryLimit(conn(), 0, month, monthEnd, 0); });
        p.maxRatio = 2;
        record(p);
    }
    // Growth of the hospital's summary with the patient-days it covers.
    if (wanted("ward summary, hospital")) {
        QVector<double> t;
        // Periods of a quarter, a half and all of the generated days, by integer division: e.g. 90
        // days give 22, 45 and 90 days. The note divides the 2x and 4x medians by the 1x one, qMax
        // keeping the divisor above zero.
        for (int f : {1, 2, 4}) {
            const QDate to = first.addDays(o.days * f / 4 - 1);
            TTimedPath p = TimePath(QStringLiteral("ward summary, hospital %1x").arg(f),
                                    QStringLiteral("%1 beds, %2 days").arg(n.beds).arg(first.daysTo(to) + 1), R,
                                    summaryRun(conn(), 0, first, to), [&] { return summaryLimit(conn(), 0, first, to, 0); });
            t << p.medianMs;
            record(p);
        }
        table().note(QStringLiteral("growth of the hospital summary with its patient-days: 2x -> %1, 4x -> %2 (linear: 2, 4)")
                         .arg(t[1] / qMax(t[0], 0.001), 0, 'f', 2)
                         .arg(t[2] / qMax(t[0], 0.001), 0, 'f', 2));
    }

    // Form 50 (community-care admissions) of the hospital over a quarter:
    // the ward kind's patient-days, leaving days included, leave days off.
    if (wanted("form 50")) {
        // A quarter from the first generated day: first + 3 months − 1 day.
        const QDate to = first.addMonths(3).addDays(-1);
        const TFigures run = [&] {
            db::Query q(conn());
            wards::TForm50NCond c;
            c.from = first;
            c.to = to;
            const wards::TForm50NCounts r = wards::CountCommunityCareDays(q, c);
            return QStringList{QStringLiteral("patient-days=%1").arg(r.FintNYUSU)};
        };
        // Inclusive day counts of the kind-3, non-excluded stretches clipped to the quarter,
        // leaving day included (a stretch from the 10th to a discharge on the 14th gives 5), minus
        // every kind-3 leave evaluation in the quarter.
        const TFigures limit = [&] {
            const QStringList v = linesOf(
                conn(),
                QStringLiteral(
                    "SELECT (SELECT COALESCE(SUM(LEAST(CASE WHEN D.\"TAIKBN\" = 0 THEN CAST(:T AS date) ELSE CAST(D.\"TAIDTM\" AS date) END,"
                    "                                  CAST(:T2 AS date)) - GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:F AS date)) + 1), 0)"
                    "          FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 3 AND D.\"JOGAI\" = 0"
                    "           AND D.\"NYUDTM\" < CAST(:T3 AS date) + 1 AND (D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" >= CAST(:F2 AS date)))"
                    "     - (SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" I JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"
                    "         WHERE I.\"NKBN\" = 1 AND I.\"BKSYU\" = 3 AND I.\"GAI\" = 1 AND N.\"JOGAI\" = 0"
                    "           AND I.\"NDTM\" >= CAST(:F3 AS date) AND I.\"NDTM\" < CAST(:T4 AS date) + 1)"),
                [&](db::Query &q) {
                    for (const char *f : {"F", "F2", "F3"})
                        q.setStr(QString::fromLatin1(f), dayText(first));
                    for (const char *t : {"T", "T2", "T3", "T4"})
                        q.setStr(QString::fromLatin1(t), dayText(to));
                });
            return QStringList{QStringLiteral("patient-days=%1").arg(v.value(0))};
        };
        TTimedPath p = TimePath(QStringLiteral("form 50 (community care), quarter"),
                                QStringLiteral("%1 beds, 3 months").arg(n.beds), R, run, limit);
        p.maxRatio = 2;
        record(p);
    }

    // Form 49 (rehabilitation wards) of the hospital over a quarter: the
    // patient-days before the leaving day, leave days off, by category.
    if (wanted("form 49")) {
        const QDate to = first.addMonths(3).addDays(-1);
        // The screen's total patient-days and those of categories 1 to 6.
        const TFigures run = [&] {
            db::Query q(conn());
            wards::TForm49Cond c;
            c.from = first;
            c.to = to;
            const wards::TForm49Counts r = wards::CountForm49Inpatients(q, c);
            QStringList out{QStringLiteral("patient-days=%1").arg(r.FintNSU)};
            for (int k = 1; k <= 6; ++k)
                out << QStringLiteral("category %1=%2").arg(k).arg(r.FaryNSU[k]);
            return out;
        };
        // D clips kind-4 stretches to the quarter, ending the day before the leaving day; L counts
        // distinct leave days within that span. The category is the KAIKBN of the latest kind-4,
        // NKKBN-1 stretch of the same stay begun at or before this one, 0 when there is none; a
        // stretch admitted and leaving the same day has B before A and drops out.
        const TFigures limit = [&] {
            QHash<int, qint64> byCategory;
            qint64 all = 0;
            const QStringList v = linesOf(
                conn(),
                QStringLiteral(
                    "WITH D AS (SELECT D.\"NTKNO\", D.\"NNTKNO\", D.\"NYUDTM\","
                    "    GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:F AS date)) AS \"A\","
                    "    LEAST(CASE WHEN D.\"TAIKBN\" = 0 OR D.\"TAIDTM\" IS NULL THEN CAST(:T AS date)"
                    "               ELSE CAST(D.\"TAIDTM\" AS date) - 1 END, CAST(:T2 AS date)) AS \"B\""
                    "  FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" = 4 AND D.\"JOGAI\" = 0),"
                    " L AS (SELECT D.\"NTKNO\", COUNT(DISTINCT CAST(I.\"NDTM\" AS date)) AS \"N\" FROM D"
                    "  JOIN \"RIV2\".\"D_INPDT\" I ON I.\"NTKNO\" = D.\"NTKNO\" AND I.\"NKBN\" = 1 AND I.\"GAI\" = 1"
                    "   AND CAST(I.\"NDTM\" AS date) BETWEEN D.\"A\" AND D.\"B\" GROUP BY D.\"NTKNO\")"
                    "SELECT COALESCE(E.\"KAIKBN\", 0), SUM(D.\"B\" - D.\"A\" + 1 - COALESCE(L.\"N\", 0)) FROM D"
                    " LEFT JOIN L ON L.\"NTKNO\" = D.\"NTKNO\""
                    " LEFT JOIN LATERAL (SELECT E.\"KAIKBN\" FROM \"RIV2\".\"D_NTDATA\" E"
                    "   WHERE E.\"NNTKNO\" = D.\"NNTKNO\" AND E.\"NKBN\" = 1 AND E.\"NKKBN\" = 1 AND E.\"BKSYU\" = 4"
                    "     AND E.\"NYUDTM\" <= D.\"NYUDTM\" ORDER BY E.\"NYUDTM\" DESC, E.\"NTKNO\" DESC LIMIT 1) E ON TRUE"
                    " WHERE D.\"B\" >= D.\"A\" GROUP BY 1"),
                [&](db::Query &q) {
                    q.setStr(QStringLiteral("F"), dayText(first));
                    q.setStr(QStringLiteral("T"), dayText(to));
                    q.setStr(QStringLiteral("T2"), dayText(to));
                });
            for (const QString &line : v) {
                const qint64 days = line.section(QLatin1Char('|'), 1, 1).toLongLong();
                // Category 0 goes into the total but is on no category line, as only categories 1
                // to 6 are printed on both sides.
                byCategory[line.section(QLatin1Char('|'), 0, 0).toInt()] += days;
                all += days;
            }
            QStringList out{QStringLiteral("patient-days=%1").arg(all)};
            for (int k = 1; k <= 6; ++k)
                out << QStringLiteral("category %1=%2").arg(k).arg(byCategory.value(k));
            return out;
        };
        TTimedPath p = TimePath(QStringLiteral("form 49 (rehabilitation), quarter"),
                                QStringLiteral("%1 beds, 3 months").arg(n.beds), R, run, limit);
        p.maxRatio = 2;
        record(p);
    }

    // Daily patient list of the hospital (general wards) on a day.
    if (wanted("daily patient list")) {
        const TFigures run = [&] {
            db::Query q(conn());
            TDayKanCond c;
            c.day = mid;
            TDayKanResult r;
            // The screen's patient-day figure FNOBE for the day over the general wards.
            LoadDayEvaluations(q, c, r);
            return QStringList{QStringLiteral("patient-days=%1").arg(r.FNOBE)};
        };
        const TFigures limit = [&] {
            int nobe = 0;
            // The limit reuses summaryLimit for the single day and kind 0, adding up the NOBE
            // column (field 2) over the wards.
            for (const QString &line : summaryLimit(conn(), 0, mid, mid, 0))
                nobe += line.section(QLatin1Char('|'), 2, 2).toInt();
            return QStringList{QStringLiteral("patient-days=%1").arg(nobe)};
        };
        TTimedPath p = TimePath(QStringLiteral("daily patient list"), QStringLiteral("%1 beds, one day").arg(n.beds), R,
                                run, limit);
        p.maxRatio = 2;
        record(p);
    }

    // Admission list of a day: every stretch of the hospital on it.
    if (wanted("admission list")) {
        // Both sides compare NTKNO, RNO, name and room of each row in the order the dataset gives
        // them.
        auto lines = [](const db::Dataset &d) {
            return columnLines(d, {QStringLiteral("NTKNO"), QStringLiteral("RNO"), QStringLiteral("NAME"), QStringLiteral("ROOMNM")});
        };
        const TFigures run = [&] {
            db::Query q(conn());
            TAdmListFilter f;
            // nOnly with the date: the current stretches of the whole hospital on that day.
            f.nOnly = true;
            f.date = mid;
            return lines(OpenAdmissionList(q, f));
        };
        // The limit reads the same rows and columns.
        const TFigures limit = [&] {
            db::Query q(conn());
            // The current stretches admitted by the end of the day and not left before it, with
            // the names joined as the list shows them, in NTKNO, RNO order.
            q.add(QStringLiteral(
                "SELECT D.\"NTKNO\", D.\"RNO\", D.\"NYUKBN\", D.\"NYUDTM\", D.\"TAIKBN\", D.\"TAIDTM\", B.\"BYONM\", R.\"ROOMNM\","
                "       K.\"KANM\", D.\"ID\", Z.\"NAME\", Z.\"KANA\", Z.\"SEX\", D.\"JOGAI\", D.\"BIKO\", D.\"NNTKNO\", D.\"BKSYU\""
                "  FROM \"RIV2\".\"D_NTDATA\" D"
                "  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""
                "  LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""
                "  LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""
                "  LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"
                " WHERE D.\"NKBN\" = 1 AND D.\"NYUDTM\" < CAST(:D AS date) + 1"
                "   AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:D2 AS date))"
                " ORDER BY D.\"NTKNO\", D.\"RNO\""));
            q.setStr(QStringLiteral("D"), dayText(mid));
            q.setStr(QStringLiteral("D2"), dayText(mid));
            return lines(q.open());
        };
        TTimedPath p = TimePath(QStringLiteral("admission list of a day"), QStringLiteral("%1 beds, one day").arg(n.beds), R,
                                run, limit);
        p.maxRatio = 2;
        p.targetMs = 500;
        record(p);
    }

    // Discharge list of the general wards over the whole period.
    if (wanted("discharge list")) {
        TTaiCond c;
        c.from = first;
        c.to = last;
        const TFigures run = [&] {
            db::Query q(conn());
            const TTaiKanResult r = LoadDischarges(q, c);
            QStringList out;
            // ID|discharge day|days per row, sorted; the two totals are appended after sorting, so
            // they stay last.
            for (const TTaiRow &row : r.rows)
                out << QStringLiteral("%1|%2|%3").arg(row.ID).arg(row.TAIDTE).arg(row.NSU);
            out = sorted(out);
            out << QStringLiteral("discharges=%1").arg(r.total) << QStringLiteral("death-like=%1").arg(r.deathLike);
            return out;
        };
        // The limit reads the same rows and columns in the list's order.
        const TFigures limit = [&] {
            QStringList out;
            int total = 0, deathLike = 0;
            db::Query q(conn());
            // General-ward (BKSYU 0) discharges (TAIKBN 1) with JOGAI other than 1 in the period,
            // in the list's order. NSU counts from the head stretch's admission day to the
            // discharge day inclusive: admitted on the 1st and discharged on the 3rd gives 3.
            q.add(QStringLiteral(
                "SELECT D.\"TAIDTM\", TO_CHAR(D.\"TAIDTM\", 'YYYY-MM-DD') AS \"TAIDTE\", D.\"KACD\", D.\"BYOCD\", D.\"ROOMNO\","
                "       D.\"BKSYU\", D.\"ID\", D.\"JOGAI\", D.\"DKBN\", D.\"ZAIKBN\", B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\","
                "       Z.\"NAME\", Z.\"KANA\", Z.\"SEX\", TO_CHAR(Z.\"BIRTH\", 'YYYY-MM-DD') AS \"BIRTHDTE\", N.\"NYUDTM\","
                "       CAST(D.\"TAIDTM\" AS date) - CAST(N.\"NYUDTM\" AS date) + 1 AS \"NSU\""
                "  FROM \"RIV2\".\"D_NTDATA\" D"
                "  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""
                "  LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""
                "  LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""
                "  LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"
                "  LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = D.\"NNTKNO\" AND N.\"NKBN\" = 1"
                " WHERE D.\"NKBN\" = 1 AND D.\"TAIKBN\" = 1 AND D.\"BKSYU\" = 0 AND D.\"JOGAI\" <> 1"
                "   AND D.\"TAIDTM\" >= CAST(:F AS date) AND D.\"TAIDTM\" < CAST(:T AS date) + 1"
                " ORDER BY 2, Z.\"KANA\", D.\"BYOCD\", D.\"TAIDTM\", D.\"NTKNO\""));
            q.setStr(QStringLiteral("F"), dayText(first));
            q.setStr(QStringLiteral("T"), dayText(last));
            const db::Dataset &d = q.open();
            const int id = d.fieldIndex(QStringLiteral("ID")), tai = d.fieldIndex(QStringLiteral("TAIDTE")),
                      nsu = d.fieldIndex(QStringLiteral("NSU")), zai = d.fieldIndex(QStringLiteral("ZAIKBN"));
            for (const auto &r : d.rows) {
                // A row without a head stretch has a NULL NSU and prints 0.
                out << QStringLiteral("%1|%2|%3").arg(r[id].toString(), r[tai].toString()).arg(r[nsu].isNull() ? 0 : r[nsu].toInt());
                ++total;
                // Counted by the same ZAIKBN test whose result r.deathLike is compared with.
                deathLike += r[zai].toInt() > 989 ? 1 : 0;
            }
            out = sorted(out);
            out << QStringLiteral("discharges=%1").arg(total) << QStringLiteral("death-like=%1").arg(deathLike);
            return out;
        };
        TTimedPath p = TimePath(QStringLiteral("discharge list"), QStringLiteral("%1 beds, %2 days").arg(n.beds).arg(o.days),
                                R, run, limit);
        // A list, not a period count: the time a user waits is what counts.
        p.targetMs = 1000;
        record(p);
    }

    // The repair of stay chains the daily screens run first, on a consistent
    // database: its selections find nothing and nothing is written. The
    // limit: the chains those selections look for, in one statement.
    if (wanted("chain repair")) {
        // The custom queries exist only around this path; FreeCustQueries releases them after the
        // timing.
        CreateCustQueries();
        // The newest transaction id (xmin) in D_NTDATA before the runs. A row the repair writes
        // gets a newer xmin, so counting chains with a newer xmin shows how many chains the repair
        // touched.
        const QString newest = scalar(QStringLiteral("SELECT MAX(xmin::text::bigint) FROM \"RIV2\".\"D_NTDATA\""));
        const TFigures run = [&] {
            RepairAdmissionChains();
            return QStringList{QStringLiteral("chains to repair=%1")
                                   .arg(scalar(QStringLiteral("SELECT COUNT(DISTINCT \"NNTKNO\") FROM \"RIV2\".\"D_NTDATA\""
                                                              " WHERE xmin::text::bigint > %1")
                                                   .arg(newest)))};
        };
        // Chains (NNTKNO) matching the repair's selections: no discharge yet more than one open
        // row; a discharge with another row still open; a row whose TAIKBN and TAIDTM disagree or
        // whose admission is after its leaving; or duplicate rows on the same patient, times,
        // department and room.
        const TFigures limit = [&] {
            return QStringList{QStringLiteral("chains to repair=%1").arg(scalar(QStringLiteral(
                "SELECT COUNT(DISTINCT C.\"NNTKNO\") FROM ("
                " SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 GROUP BY \"NNTKNO\""
                "  HAVING (COUNT(*) FILTER (WHERE \"TAIKBN\" = 1) = 0 AND COUNT(*) FILTER (WHERE \"TAIDTM\" IS NULL) > 1)"
                "      OR (COUNT(*) FILTER (WHERE \"TAIKBN\" = 1) > 0 AND COUNT(*) FILTER (WHERE \"TAIKBN\" <> 1 AND \"TAIDTM\" IS NULL) > 0)"
                " UNION SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1"
                "   AND (COALESCE(\"TAIKBN\", 0) = 0 AND \"TAIDTM\" IS NOT NULL OR \"TAIKBN\" = 1 AND \"TAIDTM\" IS NULL"
                "        OR \"NYUDTM\" > \"TAIDTM\")"
                " UNION SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1"
                "  GROUP BY \"NNTKNO\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"ROOMNO\" HAVING COUNT(*) > 1) C")))};
        };
        TTimedPath p = TimePath(QStringLiteral("chain repair, consistent database"),
                                QStringLiteral("%1 stretch rows").arg(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\""))),
                                R, run, limit);
        FreeCustQueries();
        p.maxRatio = 2;
        record(p);
    }

    // Backup and restore of the whole database through the screens' routines,
    // beside the tools run directly.
    if (wanted("backup")) {
        // Both dumps stay inside the (owner-only) temporary folder and go with it.
        QTemporaryDir tmp;
        // An invalid temporary folder ends the test here, before any dump is written.
        ASSERT_TRUE(tmp.isValid());
        const QString screensDir = tmp.filePath(QStringLiteral("screens"));
        const backup::TPgTarget target{QStringLiteral("127.0.0.1"),
                                       QString::number(testsupport::PgHarness::instance().port()), service,
                                       QStringLiteral("postgres"), QStringLiteral("bench")};
        // A password file for the target, whose path goes to every backup and restore call.
        backup::TPgPassFile pass;
        ASSERT_TRUE(pass.create(target));
        backup::TPgTool tool;
        QString lastFile;
        // Between one and three runs; each writes a whole dump.
        const int runs = qMax(1, qMin(R, 3));
        const TFigures run = [&] {
            // The folder is emptied before every backup, so each run writes into an empty folder;
            // lastFile keeps the newest file for the restore step.
            QDir(screensDir).removeRecursively();
            QDir().mkpath(screensDir);
            const backup::TRunOutcome r = backup::BackupDatabase(tool, kBin + QStringLiteral("pg_dump"), target, pass.path(),
                                                                 screensDir, GetServerNow(), false);
            lastFile = r.file;
            return QStringList{r.ok ? QStringLiteral("written") : QStringLiteral("failed: ") + r.detail};
        };
        const QString rawFile = tmp.filePath(QStringLiteral("raw.backup"));
        const TFigures limit = [&] {
            // Owner-only before pg_dump writes (it truncates the file and keeps its mode).
            QFile f(rawFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return QStringList{QStringLiteral("failed: cannot create ") + rawFile};
            f.close();
            QString out;
            const bool ok = runTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-n"),
                                                                QStringLiteral("\"RIV2\""), QStringLiteral("-f"), rawFile,
                                                                service},
                                    &out);
            return QStringList{ok ? QStringLiteral("written") : QStringLiteral("failed: ") + out};
        };
        TTimedPath p = TimePath(QStringLiteral("backup"), QStringLiteral("%1 patient-days").arg(n.patientDays), runs - 1,
                                run, limit);
        p.maxRatio = 2;
        record(p);

        // The source database's counts, taken before any restore, are the figures both restores
        // must reproduce.
        const QStringList source = rowCountsIn(service);
        QStringList restored;
        // Each run restores the screens' last backup into a new empty database, counts its rows
        // and drops it again.
        const TFigures restore = [&] {
            const QString into = testsupport::PgHarness::instance().emptyDatabase();
            backup::TPgTarget t = target;
            t.db = into;
            const backup::TRunOutcome r =
                backup::RestoreDatabase(tool, kBin + QStringLiteral("pg_restore"), t, pass.path(), lastFile, false);
            restored = r.ok ? rowCountsIn(into) : QStringList{QStringLiteral("failed: ") + r.detail};
            dropDatabase(into);
            return restored;
        };
        // The limit restores the raw dump in one transaction into its own empty database, with the
        // same counts.
        const TFigures restoreLimit = [&] {
            const QString into = testsupport::PgHarness::instance().emptyDatabase();
            QString out;
            const QStringList counts =
                runTool(QStringLiteral("pg_restore"), {QStringLiteral("--single-transaction"), QStringLiteral("-d"), into, rawFile}, &out)
                    ? rowCountsIn(into)
                    : QStringList{QStringLiteral("failed: ") + out};
            dropDatabase(into);
            return counts;
        };
        TTimedPath r = TimePath(QStringLiteral("restore"), QStringLiteral("%1 patient-days").arg(n.patientDays), runs - 1,
                                restore, restoreLimit);
        r.maxRatio = 2;
        // When r has no mismatch yet, the last restored counts are also checked against the
        // source's, and the first difference becomes the mismatch.
        if (r.mismatch.isEmpty())
            r.mismatch = bench::FirstDifference(restored, source);
        record(r);
    }

    // Rehabilitation units per patient-day (forms 49-5/6 and 50-3) over a
    // quarter, with units on most days of most rehabilitation and
    // community-care stays. After the backup: it adds rows.
    if (wanted("rehabilitation units")) {
        const QDate to = first.addMonths(3).addDays(-1);
        db::Query ins(conn());
        // One unit row per day for the kind-3 and kind-4 stretches in the quarter, skipping
        // stretches whose NTKNO is a multiple of 5 and days where NTKNO plus the day of the year
        // is a multiple of 4. E.g. NTKNO 7 on day 100: TAN1 = 107 % 3 = 2, TAN2 = 107 % 4 / 2 = 1,
        // TAN3 = 7 % 2 = 1, TAN4 = 107 % 5 / 3 = 0, TAN5 = 100 % 2 = 0. INPKNO continues from the
        // table's highest, and NDTM is 14:00 of the day.
        ins.add(QStringLiteral(
            "INSERT INTO \"RIV2\".\"D_INPTANI\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"SHOCD\","
            " \"TAN1\", \"TAN2\", \"TAN3\", \"TAN4\", \"TAN5\")"
            " SELECT COALESCE((SELECT MAX(\"INPKNO\") FROM \"RIV2\".\"D_INPTANI\"), 0) + ROW_NUMBER() OVER (), 1, D.\"NTKNO\", 1,"
            "  D.\"BKSYU\", 1, CAST(G AS date) + INTERVAL '14 hours', 0,"
            "  (D.\"NTKNO\" + EXTRACT(DOY FROM G)::int) % 3, (D.\"NTKNO\" + EXTRACT(DOY FROM G)::int) % 4 / 2, D.\"NTKNO\" % 2,"
            "  (D.\"NTKNO\" + EXTRACT(DOY FROM G)::int) % 5 / 3, EXTRACT(DOY FROM G)::int % 2"
            "  FROM \"RIV2\".\"D_NTDATA\" D, generate_series(GREATEST(CAST(D.\"NYUDTM\" AS date), CAST(:F AS date)),"
            "       LEAST(COALESCE(CAST(D.\"TAIDTM\" AS date), CAST(:T AS date)), CAST(:T2 AS date)), INTERVAL '1 day') G"
            " WHERE D.\"NKBN\" = 1 AND D.\"BKSYU\" IN (3, 4) AND D.\"NTKNO\" % 5 <> 0"
            "   AND (D.\"NTKNO\" + EXTRACT(DOY FROM G)::int) % 4 <> 0"
            "   AND D.\"NYUDTM\" < CAST(:T3 AS date) + 1 AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:F2 AS date))"));
        for (const char *f : {"F", "F2"})
            ins.setStr(QString::fromLatin1(f), dayText(first));
        for (const char *t : {"T", "T2", "T3"})
            ins.setStr(QString::fromLatin1(t), dayText(to));
        ins.execSql();
        // Statistics for the added rows before timing.
        exec(QStringLiteral("ANALYZE \"RIV2\".\"D_INPTANI\""));
        const int unitRows = count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPTANI\""));
        const TFigures run = [&] {
            db::Query q(conn());
            QStringList out;
            // Both sheets in every run: mode 1 first, then mode 0.
            for (int mode : {1, 0}) {
                wards::TUnitsCond c;
                c.from = first;
                c.to = to;
                c.FCKKBN = mode;
                out << unitsFigures(mode, wards::SumRehabUnits(q, c));
            }
            return out;
        };
        const TFigures limit = [&] {
            QStringList out;
            for (int mode : {1, 0})
                out << unitsFigures(mode, unitsLimit(conn(), mode, first, to));
            return out;
        };
        TTimedPath p = TimePath(QStringLiteral("rehabilitation units (49-5/6, 50-3), quarter"),
                                QStringLiteral("%1 beds, 3 months, %2 unit rows").arg(n.beds).arg(unitRows), R, run, limit);
        p.maxRatio = 2;
        record(p);
    }

    // Saving one evaluation on the input form while 8 other workstations save
    // evaluations of other stretches at the same time. Last: it adds rows.
    if (wanted("save one evaluation")) {
        // Open stretches (TAIKBN 0) admitted before the day before last, so that day lies inside
        // each of them; the first half go to the timed form, the rest to the other savers.
        const QStringList open = linesOf(
            conn(),
            QStringLiteral("SELECT D.\"NTKNO\", D.\"BKSYU\", D.\"BYOCD\" FROM \"RIV2\".\"D_NTDATA\" D WHERE D.\"NKBN\" = 1 AND D.\"TAIKBN\" = 0"
                           "   AND D.\"NYUDTM\" < CAST(:D AS date) - 1 ORDER BY D.\"NTKNO\""),
            [&](db::Query &q) { q.setStr(QStringLiteral("D"), dayText(last)); });
        ASSERT_GE(open.size(), 2);
        // At least one stretch for the timed form, even when there are only two.
        const int mine = qMax(1, open.size() / 2);
        const int saves = bench::BenchEnvInt("RIV2_BENCH_SAVES", 20);
        const int savers = 8;
        std::atomic<bool> stop{false};
        std::atomic<int> otherSaves{0}, otherFailures{0}, ready{0};
        // Opening a connection sets the process's zone: one at a time, and
        // all before the timed saves.
        std::mutex opening;
        std::vector<std::thread> others;
        for (int w = 0; w < savers; ++w)
            others.emplace_back([&, w] {
                try {
                    // Each saver has its own connection, named WORKSTATION2 to WORKSTATION9.
                    db::Connection c(QStringLiteral("WORKSTATION%1").arg(w + 2));
                    {
                        std::lock_guard<std::mutex> lock(opening);
                        c.open(service, QStringLiteral("postgres"), QString());
                    }
                    // ready is counted after the connection opens, and also in the outer catch, so
                    // the wait below ends even when a saver fails to connect.
                    ++ready;
                    for (int i = 0; !stop; ++i) {
                        // Saver w takes index mine + (w + i × 8) mod (size − mine), so the savers
                        // share the second half and never touch the timed stretches: e.g. with 10
                        // stretches and mine 5, saver 0 takes 5, 8, 6, 9, 7 in turn.
                        const QStringList s = open[mine + (w + i * savers) % (open.size() - mine)].split(QLatin1Char('|'));
                        try {
                            // A save as the system writes one: lock the stretch, take the next
                            // evaluation number, insert the evaluation and its basis row, commit.
                            c.beginTrans();
                            db::Query q(c);
                            LockStayStretch(q, s[0].toInt());
                            const int no = NextEvaluationNumber(q);
                            TEvalRecord r;
                            r.NTKNO = s[0].toInt();
                            r.BKSYU = s[1].toInt();
                            // On the last day at 08:ww:ss, the minutes being the saver and the
                            // seconds i % 60, so one saver's times repeat only after 60 saves.
                            r.NDTM = dayText(last) + QStringLiteral(" 08:%1:%2").arg(w, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
                            InsertEvaluationRow(q, no, true, r);
                            InsertBasisRow(q, no, 1, r);
                            c.commitTrans();
                            ++otherSaves;
                        } catch (const db::DbError &) {
                            c.rollbackQuietly();
                            ++otherFailures;  // two savers on one stretch: the lock refused
                        }
                    }
                } catch (...) {
                    ++ready;
                    ++otherFailures;
                }
            });
        // The timed saves start only once every saver has its connection.
        while (ready < savers)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QVector<double> times;
        int saved = 0;
        for (int i = 0; i < saves; ++i) {
            // The timed saves cycle over the first half of the stretches.
            const QStringList s = open[i % mine].split(QLatin1Char('|'));
            gintUserShoCD = s[2].toInt() * 100 + 1;  // a nurse of the ward evaluates
            auto f = std::make_unique<TFrmInpHyouka>();
            f->FintNTKNO = s[0].toInt();
            f->FintINPKNO = 0;
            // The evaluation is dated the day before last, inside every chosen stretch.
            f->FdtmNDTE = QDateTime(last.addDays(-1), QTime(0, 0));
            f->FintBKSYU = s[1].toInt();
            f->show();
            QApplication::processEvents();
            for (int g = 0; g < 3; ++g)
                f->SetGroupZero(g);
            // Noon plus one minute per full pass over the timed stretches, so repeated saves of
            // one stretch get distinct times: with mine 5, save 7 falls at 12:01.
            f->pdeNtim->setTime(QTime(12, 0).addSecs(60 * (i / mine)));
            QElapsedTimer t;
            t.start();
            // Only the click is timed, not building or filling the form.
            f->bbtnUpdateClick();
            times << double(t.nsecsElapsed()) / 1e6;
            // A save counts only when the form closed as Accepted.
            saved += f->result() == QDialog::Accepted ? 1 : 0;
        }
        // The limit: one evaluation row written by a single statement in its
        // own transaction, under the same load.
        QVector<double> limitTimes;
        for (int i = 0; i < saves; ++i) {
            const QStringList s = open[i % mine].split(QLatin1Char('|'));
            QElapsedTimer t;
            t.start();
            conn().beginTrans();
            db::Query q(conn());
            // A single statement taking MAX(INPKNO) + 1, with ACTKBN 0 and GAI 0; begin and commit
            // are inside the timing.
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"GAI\", \"INSDTM\", \"INSUSERID\")"
                                 " SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1, 1, :NTKNO, 1, :BKSYU, 0, CAST(:NDTM AS timestamptz), 0, NOW(), 'bench' FROM \"RIV2\".\"D_INPDT\""));
            q.setInt(QStringLiteral("NTKNO"), s[0].toInt());
            q.setInt(QStringLiteral("BKSYU"), s[1].toInt());
            q.setStr(QStringLiteral("NDTM"), dayText(last.addDays(-1)) + QStringLiteral(" 13:00:00"));
            try {
                q.execSql();
                conn().commitTrans();
            } catch (const db::DbError &) {
                conn().rollbackQuietly();  // a number taken by a saver at the same moment
            }
            // A failed insert is timed as well, so both loops have one time per save.
            limitTimes << double(t.nsecsElapsed()) / 1e6;
        }
        // The savers run until both timed loops are done, then each thread is joined.
        stop = true;
        for (std::thread &t : others)
            t.join();
        // Filled by hand instead of through TimePath: the form saves' median and worst time, and
        // the limit's median.
        TTimedPath p;
        p.path = QStringLiteral("save one evaluation, 8 other savers");
        p.size = QStringLiteral("%1 saves, %2 by the others").arg(saves).arg(int(otherSaves));
        p.medianMs = bench::Median(times);
        p.worstMs = *std::max_element(times.begin(), times.end());
        p.limitMs = bench::Median(limitTimes);
        p.targetMs = 50;
        p.worstTargetMs = 500;
        // Any save that was not accepted makes a mismatch, with the messages the UI collected.
        if (saved != saves)
            p.mismatch = QStringLiteral("saved %1 of %2: %3").arg(saved).arg(saves).arg(ui.texts().join(QLatin1Char('/')));
        record(p);
        table().note(QStringLiteral("save: worst %1 ms; the other savers saved %2 times (%3 refused locks or failures)")
                         .arg(p.worstMs, 0, 'f', 1)
                         .arg(int(otherSaves))
                         .arg(int(otherFailures)));
    }
}

// The conditional nursing-summary list as its screen opens it (every stay
// since 1980) over RIV2_BENCH_SUMMARY_STAYS stays (100,000) of 25 years.
TEST_F(HospitalBench, SummaryListOverManyStays)
{
    if (!wanted("summary list"))
        GTEST_SKIP();
    const int stays = bench::BenchEnvInt("RIV2_BENCH_SUMMARY_STAYS", 100000);
    ASSERT_TRUE(EnsureSummaryTable());
    testsupport::InsertSummaryYears(conn(), stays);
    // The settings file is removed, so the screen opens with no saved settings.
    QFile::remove(IniFileName());
    UiScript ui;
    const QStringList columns{QStringLiteral("NTKNO"), QStringLiteral("NDTE"), QStringLiteral("TDTE"), QStringLiteral("SHONM"),
                              QStringLiteral("JOTAI")};
    // Creating and showing the form, with its events run once, opens its list; the figures come
    // from the grid's dataset.
    const TFigures run = [&] {
        auto f = std::make_unique<TFrmSelSumm2>();
        f->show();
        QApplication::processEvents();
        return columnLines(f->dbgMei->dataset(), columns);
    };
    const TFigures limit = [&] {
        db::Query q(conn());
        // Admission stretches (NYUKBN 1) from 1980 up to the server's today, newest first; TDTE
        // comes from the stay's discharge row (NNTKNO pointing here, TAIKBN 1), JOTAI from the
        // summary's KFLG.
        q.add(QStringLiteral(
            "SELECT N.\"NTKNO\", N.\"ID\", B.\"BYONM\", Z.\"NAME\", Z.\"KANA\", TO_CHAR(N.\"NYUDTM\", 'YYYY/MM/DD') AS \"NDTE\","
            "       COALESCE(TO_CHAR(T.\"TAIDTM\", 'YYYY/MM/DD'), '入院中') AS \"TDTE\", TO_CHAR(S.\"SDTE\", 'YYYY/MM/DD') AS \"SDTE\","
            "       K.\"SHONM\", CASE WHEN S.\"KFLG\" IS NULL THEN '未作成' WHEN S.\"KFLG\" = 0 THEN '作成中'"
            "                         WHEN S.\"KFLG\" = 1 THEN '作成済' ELSE '' END AS \"JOTAI\""
            "  FROM \"RIV2\".\"D_NTDATA\" N"
            "  LEFT JOIN \"RIV2\".\"D_NTDATA\" T ON T.\"NNTKNO\" = N.\"NTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1"
            "  LEFT JOIN \"RIV2\".\"D_SUMM\" S ON S.\"NTKNO\" = N.\"NTKNO\" AND S.\"NKBN\" = 1"
            "  LEFT JOIN \"RIV2\".\"M_SHOKU\" K ON K.\"SHOCD\" = S.\"SHOCD\" AND K.\"ACTKBN\" = 1"
            "  LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = N.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"
            "  LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = N.\"BYOCD\""
            " WHERE N.\"NKBN\" = 1 AND N.\"NYUKBN\" = 1"
            "   AND N.\"NYUDTM\" >= DATE '1980-01-01' AND N.\"NYUDTM\" < CAST(:T AS date) + 1"
            " ORDER BY N.\"NYUDTM\" DESC, N.\"NTKNO\""));
        // The end of the period is the server's date, not the workstation's.
        q.setStr(QStringLiteral("T"), dayText(GetServerNow().date()));
        return columnLines(q.open(), columns);
    };
    TTimedPath p = TimePath(QStringLiteral("summary list, conditional"),
                            QStringLiteral("%1 stays, one every two hours").arg(count(QStringLiteral(
                                "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"NYUKBN\" = 1"))),
                            reps(), run, limit);
    // The screen also lays out its grid of every stay, which the SQL does not.
    p.targetMs = 2000;
    record(p);
    // The screen must open without showing any message.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(QLatin1Char('/')).toStdString();
}

// Deleting an oral-intake case another workstation has open: the refusal,
// beside a refused row lock alone.
TEST_F(HospitalBench, IntakeCaseOpenElsewhere)
{
    if (!wanted("intake case"))
        GTEST_SKIP();
    testsupport::insertPatient(conn(), 1, QStringLiteral("やまだ"), QStringLiteral("山田"));
    ksk::TIntakeCase c;
    c.ID = 1;
    c.IDTE = QDate(2024, 4, 10);
    c.BYOMEI = QStringLiteral("脳梗塞");
    {
        db::Query q(conn());
        // The case is stored first; its KNO, read from c below, addresses the row the other
        // workstation locks.
        ksk::InsertIntakeCase(q, c, QStringLiteral("admin"));
    }
    // A second connection holds the case's row FOR UPDATE in an open transaction for the whole
    // timing; it is rolled back only after TimePath.
    db::Connection other(QStringLiteral("WORKSTATION2"));
    other.open(service, QStringLiteral("postgres"), QString());
    other.beginTrans();
    other.execBatch(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = %1 FOR UPDATE").arg(c.KNO));
    UiScript ui;
    TFrmOpt3Main m;
    m.show();
    QApplication::processEvents();
    const QString locked = QStringLiteral("この情報は他で使用中のためロックされています。");
    // refused only when the single message shown is the locked text; any other outcome returns its
    // texts, which differ from the limit's figures.
    const TFigures run = [&] {
        ui.clear();
        const bool deleted = m.DeleteIntakeCase(c.KNO);
        return QStringList{deleted ? QStringLiteral("deleted")
                                   : ui.texts() == QStringList{locked} ? QStringLiteral("refused") : ui.texts().join(QLatin1Char('/'))};
    };
    const TFigures limit = [&] {
        db::TransactionGuard tx(conn());
        db::Query q(conn());
        // NOWAIT makes the lock request fail at once while WORKSTATION2 holds the row, instead of
        // waiting for its transaction.
        q.add(QStringLiteral("SELECT \"KNO\" FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = :KNO FOR UPDATE NOWAIT"));
        q.setInt(QStringLiteral("KNO"), c.KNO);
        try {
            q.open();
        } catch (const db::DbError &e) {
            return QStringList{e.isLockFailure() ? QStringLiteral("refused") : QStringLiteral("failed")};
        }
        return QStringList{QStringLiteral("taken")};
    };
    TTimedPath p = TimePath(QStringLiteral("intake case delete, open elsewhere"), QStringLiteral("one case"),
                            qMax(reps(), 5), run, limit);
    other.rollbackTrans();
    p.targetMs = 500;
    record(p);
}

// The EF import of a month of a hospital of RIV2_BENCH_EF_BEDS beds (500).
TEST_F(HospitalBench, EfImportOfAMonth)
{
    if (!wanted("EF import"))
        GTEST_SKIP();
    // The EF import timing is built elsewhere and only recorded here.
    record(bench::TimeEfImport(conn(), bench::BenchEnvInt("RIV2_BENCH_EF_BEDS", 500)));
}

// Last: the whole table, and a failure when a path missed.
TEST_F(HospitalBench, Table)
{
    // Prints every row recorded by the earlier tests; gtest runs the tests in the order they are
    // defined unless shuffled.
    std::printf("\n%s", qPrintable(table().text()));
    const QString csv = dataDir() + QStringLiteral("/bench.csv");
    ASSERT_TRUE(table().writeCsv(csv));
    std::printf("written to %s\n", qPrintable(csv));
    // With RIV2_BENCH_NO_TARGETS set, only figure mismatches fail; otherwise table().allOk()
    // decides.
    if (!qEnvironmentVariableIsSet("RIV2_BENCH_NO_TARGETS"))
        EXPECT_TRUE(table().allOk());
    else
        for (const TTimedPath &p : table().rows())
            EXPECT_TRUE(p.mismatch.isEmpty()) << p.path.toStdString() << ": " << p.mismatch.toStdString();
}

}  // namespace

// The hospital generator at a small size: the same seed writes the same rows,
// and what it writes keeps the system's own rules (no overlapping stays, one
// valid evaluation per stretch, day and kind inside its stretch, chains the
// repair and the re-fit leave untouched).

#include "CoreDbTest.h"
#include "CustQueriesU.h"
#include "EvalRulesU.h"
#include "Form49_23Store.h"
#include "Form50TStore.h"
#include "HospitalGen.h"
#include "KesoraU.h"
#include "ReassignU.h"
#include "ReportKitU.h"
#include "ui/Ui.h"

#include <gtest/gtest.h>

namespace {

// Four wards, 32 beds and 45 days from 2024-10-01. The counts test expects even this size, with
// seed 3, to produce every kind of row it lists.
bench::THospitalOptions small(unsigned seed)
{
    bench::THospitalOptions o;
    o.wards = 4;  // general, general, HCU, community care
    o.beds = 32;
    o.first = QDate(2024, 10, 1);
    o.days = 45;
    o.seed = seed;
    return o;
}

// Community-care and rehabilitation wards big enough for their rarer paths.
bench::THospitalOptions withWardPeriods(unsigned seed)
{
    // 180 days and 40 rehabilitation beds give the care and rehabilitation paths enough stays to
    // reach each counter checked in the last test.
    bench::THospitalOptions o;
    o.wards = 5;  // general, general, ICU, HCU, community care
    o.beds = 100;
    o.first = QDate(2024, 10, 1);
    o.days = 180;
    o.seed = seed;
    o.rehabBeds = 40;
    return o;
}

// Generates a hospital into the fixture's database, then checks the generator's own counts and the
// rules of the stored rows with SQL.
class HospitalGenTest : public testsupport::CoreDbTest {
protected:
    // Row versions of every stay and evaluation row: any write changes them.
    QString versions()
    {
        // PostgreSQL gives a row a new xmin whenever it is updated. The ordered key:xmin lists of
        // both tables therefore change on any update, insert or delete, and the two lists are
        // joined with a bar.
        return scalar(QStringLiteral("SELECT string_agg(\"NTKNO\" || '.' || \"RNO\" || ':' || xmin::text, ' ' ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\""))
               + QLatin1Char('|')
               + scalar(QStringLiteral("SELECT string_agg(\"INPKNO\" || '.' || \"RNO\" || ':' || xmin::text, ' ' ORDER BY \"INPKNO\", \"RNO\") FROM \"RIV2\".\"D_INPDT\""));
    }
};

TEST_F(HospitalGenTest, SameSeedSameRowsOtherSeedOtherRows)
{
    // The reference run writes into the fixture's own database with seed 7.
    const bench::THospitalCounts a = bench::GenerateHospital(conn(), small(7));
    const QString sumA = bench::GeneratedDataChecksum(conn());

    struct Case {
        const char *name;
        unsigned seed;
        bool same;
    };
    const Case cases[] = {{"same seed", 7, true}, {"other seed", 8, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case generates into a new, empty database on its own connection, so its rows never
        // meet those of the reference run.
        const QString other = testsupport::PgHarness::instance().freshDatabase();
        db::Connection c2(QStringLiteral("OTHER"));
        c2.open(other, QStringLiteral("postgres"), QString());
        const bench::THospitalCounts b = bench::GenerateHospital(c2, small(c.seed));
        const QString sumB = bench::GeneratedDataChecksum(c2);
        // Counts are compared only for the same seed, since another seed could by chance give
        // equal counts.
        const bool countsEqual = a.patients == b.patients && a.stretches == b.stretches && a.patientDays == b.patientDays
                                 && a.evaluations == b.evaluations && a.corrections == b.corrections
                                 && a.deletions == b.deletions && a.leaves == b.leaves && a.cEvents == b.cEvents;
        if (c.same) {
            EXPECT_TRUE(countsEqual);
            EXPECT_EQ(sumB, sumA);
        } else {
            // For the other seed only the checksum text after the first colon must differ; the
            // part before it is left out of the comparison.
            EXPECT_NE(sumB.section(QLatin1Char(':'), 1), sumA.section(QLatin1Char(':'), 1));
        }
    }
}

TEST_F(HospitalGenTest, CountsMatchTheRowsAndEveryKindOfRowIsThere)
{
    const bench::THospitalCounts n = bench::GenerateHospital(conn(), small(3));
    EXPECT_EQ(n.wards, 4);
    EXPECT_EQ(n.beds, 32);
    EXPECT_EQ(n.largestWard, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BYOTO\"")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_ROOM\"")), n.rooms);
    // Two of the four wards are general, so the rooms carry three distinct kinds.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT \"BKSYU\") FROM \"RIV2\".\"M_ROOM\"")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\"")), n.patients);
    // Each returned count must match the rows of its kind. Stretches are D_NTDATA rows with NKBN
    // 1, stays have NYUKBN 1 and transfers NYUKBN 2, and evaluation rows split by NKBN 1, 2 and 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1")), n.stretches);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NYUKBN\" = 1")), n.stays);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NYUKBN\" = 2")), n.transfers);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")), n.evaluations);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 2")), n.corrections);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 3")), n.deletions);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"GAI\" = 1")), n.leaves);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\" WHERE \"NKBN\" = 1")), n.cEvents);

    // Every kind of row a real month has: readmissions, transfers, discharges,
    // deaths, open stays, versions, deletions, leaves, sub-items, basis texts.
    struct Case {
        const char *what;
        const char *sql;
    };
    // Each query counts one kind of row, and seed 3 must yield at least one of each.
    const Case cases[] = {
        {"readmitted patients", "SELECT COUNT(*) FROM (SELECT \"ID\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NYUKBN\" = 1 GROUP BY \"ID\" HAVING COUNT(*) > 1) X"},
        {"transfers", "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"TAIKBN\" = 2"},
        {"discharges", "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"TAIKBN\" = 1 AND \"ZAIKBN\" <> 990"},
        {"open stays", "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"TAIKBN\" = 0 AND \"TAIDTM\" IS NULL"},
        {"community-care entries", "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"BKSYU\" = 3 AND \"NKKBN\" = 1"},
        {"emergency transports", "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"KHKBN\" = 1"},
        {"corrections", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"RNO\" = 2 AND \"NKBN\" = 1"},
        {"deletions", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 3"},
        {"leaves", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1 AND \"SHOCD\" IS NULL"},
        {"A06 sub-items", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\" WHERE \"HYNO\" = 60 AND \"NKBN\" = 1"},
        {"basis texts", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTK\" WHERE \"NKBN\" = 1"},
        {"C items", "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"C01\" + \"C02\" + \"C03\" + \"C04\" + \"C05\" + \"C06\" + \"C07\" > 0"},
    };
    for (const Case &c : cases)
        EXPECT_GT(count(QString::fromUtf8(c.sql)), 0) << c.what;
    // Nearly every in-patient day has its valid evaluation.
    const int valid = count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"ACTKBN\" = 1"));
    EXPECT_LE(valid, n.patientDays);
    // There is at most one valid evaluation per patient-day and at least 97% coverage, kept in
    // integers: 1000 patient-days need 970 valid rows.
    EXPECT_GE(valid * 100, n.patientDays * 97);
}

TEST_F(HospitalGenTest, DataKeepsTheSystemsRules)
{
    bench::GenerateHospital(conn(), small(5));
    struct Case {
        const char *rule;
        const char *sql;  // counts the rows that break it
    };
    // Each query counts the rows that break its rule, so every count must be 0. Overlaps pair two
    // stretches of a patient once, treat open stretches as endless and count touching ends; the
    // one-second gap after a transfer avoids that. A chain needs one admission and one stretch not
    // ending by transfer, the open one included. Evaluations fall from the admission day to the
    // end, in the stretch's kind, and only a leave row may precede the admission time. An
    // evaluator may be null, but if given must be active staff.
    const Case cases[] = {
        {"stays of a patient overlap",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" A JOIN \"RIV2\".\"D_NTDATA\" B"
         "  ON A.\"ID\" = B.\"ID\" AND A.\"NTKNO\" < B.\"NTKNO\" AND A.\"NKBN\" = 1 AND B.\"NKBN\" = 1"
         " WHERE A.\"NYUDTM\" <= COALESCE(B.\"TAIDTM\", 'infinity') AND B.\"NYUDTM\" <= COALESCE(A.\"TAIDTM\", 'infinity')"},
        {"a transfer does not end a second before the next stretch",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" A WHERE A.\"NKBN\" = 1 AND A.\"TAIKBN\" = 2 AND NOT EXISTS"
         " (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" B WHERE B.\"NNTKNO\" = A.\"NNTKNO\" AND B.\"NKBN\" = 1"
         "   AND B.\"NYUDTM\" = A.\"TAIDTM\" + INTERVAL '1 second')"},
        {"a chain has not exactly one admission and one end",
         "SELECT COUNT(*) FROM (SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 GROUP BY \"NNTKNO\""
         " HAVING SUM(CASE WHEN \"NYUKBN\" = 1 THEN 1 ELSE 0 END) <> 1 OR SUM(CASE WHEN \"TAIKBN\" <> 2 THEN 1 ELSE 0 END) <> 1) X"},
        {"two valid evaluations of a stretch, day and kind",
         "SELECT COUNT(*) FROM (SELECT 1 FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"ACTKBN\" = 1"
         " GROUP BY \"NTKNO\", \"BKSYU\", TO_CHAR(\"NDTM\", 'YYYYMMDD') HAVING COUNT(*) > 1) X"},
        {"an evaluation outside its stretch or of another kind",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" I JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"
         " WHERE I.\"NKBN\" = 1 AND (I.\"BKSYU\" <> N.\"BKSYU\" OR I.\"NDTM\" < DATE_TRUNC('day', N.\"NYUDTM\")"
         "   OR I.\"NDTM\" > COALESCE(N.\"TAIDTM\", 'infinity') OR (I.\"GAI\" = 0 AND I.\"NDTM\" < N.\"NYUDTM\"))"},
        {"a current evaluation without its stretch",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1 AND NOT EXISTS"
         " (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" N WHERE N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1)"},
        {"an evaluator who is not on the staff",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1 AND I.\"SHOCD\" IS NOT NULL AND NOT EXISTS"
         " (SELECT 1 FROM \"RIV2\".\"M_SHOKU\" S WHERE S.\"SHOCD\" = I.\"SHOCD\" AND S.\"ACTKBN\" = 1)"},
        {"a stay of an unknown patient, ward or room",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" N WHERE NOT EXISTS (SELECT 1 FROM \"RIV2\".\"M_KANJA\" K WHERE K.\"ID\" = N.\"ID\")"
         " OR NOT EXISTS (SELECT 1 FROM \"RIV2\".\"M_ROOM\" R WHERE R.\"BYOCD\" = N.\"BYOCD\" AND R.\"ROOMNO\" = N.\"ROOMNO\")"},
    };
    // The rule's text is printed with any nonzero count.
    for (const Case &c : cases)
        EXPECT_EQ(count(QString::fromUtf8(c.sql)), 0) << c.rule;

    // The chain repair and the re-fit of every chain find nothing to change.
    UiScript ui;
    const QString before = versions();
    // gintCustKbn is 1 only while the customer queries exist. The queries are created before the
    // repair and freed after it, then the flag goes back to 0.
    gintCustKbn = 1;
    CreateCustQueries();
    RepairAdmissionChains();
    FreeCustQueries();
    gintCustKbn = 0;
    // Unchanged versions show that the chain repair wrote nothing.
    EXPECT_EQ(versions(), before);
    // The re-fit runs in a transaction that is rolled back, so any write it made would not stay.
    conn().beginTrans();
    // Each chain is named by the NTKNO of its admission stretch (NYUKBN 1), in ascending order.
    for (const QString &chain : scalar(QStringLiteral("SELECT string_agg(CAST(\"NTKNO\" AS text), ',' ORDER BY \"NTKNO\")"
                                                      " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NYUKBN\" = 1 AND \"NKBN\" = 1"))
                                    .split(QLatin1Char(','))) {
        // An empty result is taken to mean no evaluation of the chain was reassigned.
        const QString changed = ReassignEvaluations(chain.toInt());
        EXPECT_EQ(changed, QString()) << "chain " << chain.toStdString();
    }
    // This is compared before the rollback, while any uncommitted write on this connection would
    // still show its new xmin.
    EXPECT_EQ(versions(), before);
    conn().rollbackTrans();
    // On failure the collected message texts are printed, joined by bars.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(HospitalGenTest, CareAndRehabilitationStaysLeaveByTransferComeBackAndImprove)
{
    const bench::THospitalOptions o = withWardPeriods(12);
    bench::GenerateHospital(conn(), o);
    // The range covers the generated days: 2024-10-01 plus 179 days is 2025-03-29, the 180th day.
    const wards::TSheetCond c{o.first, o.first.addDays(o.days - 1), 0, false, {}};
    db::Query q(conn());

    // Form 50: community-care stays left by transfer.
    wards::TForm50TCounts t;
    // Form 50 is counted over the whole range; its first transfer line must be nonzero.
    wards::CountDischargesByDestinationH30(q, c, t);
    EXPECT_GT(wards::TransferLines(t)[0].count, 0) << "form 50 transfers";

    // Forms 49-2/3: rehabilitation stays left by transfer, and the daily-life
    // scores at entry and their improvement.
    int ATEN = 0, BTEN = 0;
    // ATEN and BTEN are loaded as of the range's first day and passed on to the form 49-2/3
    // counts.
    wards::LoadRehabKijun(q, c.from, ATEN, BTEN);
    // The counts take the 2018 revision start and the start of the destination master period in
    // force on the first day.
    const wards::TForm49_23Counts r = wards::CountForm49_23H30(
        q, c, GetRevisionStartDate(2018).date(), rpt::MasterPeriodOn(q, rpt::TPeriodMaster::Destinations, 4, c.from).from,
        ATEN, BTEN);
    ASSERT_FALSE(r.FaryTSakiH30.isEmpty());
    // The last destination row must carry code 0 and a nonzero count.
    EXPECT_EQ(r.FaryTSakiH30.back().TSCD, 0);
    EXPECT_GT(r.FaryTSakiH30.back().NIN, 0) << "form 49-2/3 transfers";
    // Each of these four counters must be reached at least once.
    EXPECT_GT(r.FintOV10, 0);
    EXPECT_GT(r.FintKAI3, 0);
    EXPECT_GT(r.FintKAI4, 0);
    EXPECT_GT(r.FintNOV10, 0);

    // Stays of every shape the ward periods take.
    struct Case {
        const char *what;
        const char *sql;
    };
    // The shapes cover chains (NNTKNO) of several kinds. One enters kind 3 or 4 twice with one
    // entry mark and at most one exit mark. Another has entry marks of both kinds. A third moves
    // from kind 4 straight to kind 0 with no exit mark.
    const Case shapes[] = {
        {"a stay entering kind 3 twice, the second time continuing the period",
         "SELECT COUNT(*) FROM (SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"BKSYU\" = 3"
         " GROUP BY \"NNTKNO\" HAVING COUNT(*) > 1 AND SUM(\"NKKBN\") = 1 AND SUM(\"TKKBN\") <= 1) X"},
        {"a stay entering kind 4 twice, the second time continuing the period",
         "SELECT COUNT(*) FROM (SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"BKSYU\" = 4"
         " GROUP BY \"NNTKNO\" HAVING COUNT(*) > 1 AND SUM(\"NKKBN\") = 1 AND SUM(\"TKKBN\") <= 1) X"},
        {"a stay with entries of both kinds",
         "SELECT COUNT(*) FROM (SELECT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"NKKBN\" = 1"
         " GROUP BY \"NNTKNO\" HAVING COUNT(DISTINCT \"BKSYU\") = 2) X"},
        {"a rehabilitation stay left for a general ward (no exit mark)",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" A JOIN \"RIV2\".\"D_NTDATA\" B ON B.\"NNTKNO\" = A.\"NNTKNO\""
         " AND B.\"NKBN\" = 1 AND B.\"NYUDTM\" = A.\"TAIDTM\" + INTERVAL '1 second'"
         " WHERE A.\"NKBN\" = 1 AND A.\"BKSYU\" = 4 AND B.\"BKSYU\" = 0 AND A.\"TKKBN\" = 0"},
    };
    // Each shape must occur at least once in the generated data.
    for (const Case &k : shapes)
        EXPECT_GT(count(QString::fromUtf8(k.sql)), 0) << k.what;

    // The marks are those the stay dialogs store.
    const Case rules[] = {
        {"two entry marks of one kind in a stay",
         "SELECT COUNT(*) FROM (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"NKKBN\" = 1"
         " GROUP BY \"NNTKNO\", \"BKSYU\" HAVING COUNT(*) > 1) X"},
        {"two exit marks of one kind in a stay",
         "SELECT COUNT(*) FROM (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"TKKBN\" = 1"
         " GROUP BY \"NNTKNO\", \"BKSYU\" HAVING COUNT(*) > 1) X"},
        {"an entry mark off kinds 3 and 4 or on a move within the kind",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" A WHERE A.\"NKBN\" = 1 AND A.\"NKKBN\" = 1"
         " AND (A.\"BKSYU\" NOT IN (3, 4) OR EXISTS (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" B WHERE B.\"NNTKNO\" = A.\"NNTKNO\""
         "   AND B.\"NKBN\" = 1 AND B.\"BKSYU\" = A.\"BKSYU\" AND B.\"NYUDTM\" < A.\"NYUDTM\"))"},
        {"a kind-3 or kind-4 stay without its entry mark",
         "SELECT COUNT(*) FROM (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"BKSYU\" IN (3, 4)"
         " GROUP BY \"NNTKNO\", \"BKSYU\" HAVING SUM(\"NKKBN\") <> 1) X"},
        {"a category not on a kind-4 entry, or a kind-4 entry without one",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1"
         " AND (\"KAIKBN\" <> 0) <> (\"BKSYU\" = 4 AND \"NKKBN\" = 1)"},
        {"a discharge's exit mark not by its kind",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"TAIKBN\" = 1"
         " AND \"TKKBN\" <> CASE WHEN \"BKSYU\" IN (3, 4) THEN 1 ELSE 0 END"},
        {"an open stretch with an exit mark",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 AND \"TAIKBN\" = 0 AND \"TKKBN\" <> 0"},
        // Leaving kind 3 for another kind, or kind 4 for a kind other than 0,
        // marks the exit, unless the stay came back to that kind later.
        {"a transfer's exit mark not by the table and the return",
         "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" A JOIN \"RIV2\".\"D_NTDATA\" B ON B.\"NNTKNO\" = A.\"NNTKNO\""
         " AND B.\"NKBN\" = 1 AND B.\"NYUDTM\" = A.\"TAIDTM\" + INTERVAL '1 second'"
         " WHERE A.\"NKBN\" = 1 AND A.\"TAIKBN\" = 2 AND A.\"TKKBN\" <> CASE"
         "   WHEN A.\"BKSYU\" = B.\"BKSYU\" THEN 0"
         "   WHEN NOT (A.\"BKSYU\" = 3 OR (A.\"BKSYU\" = 4 AND B.\"BKSYU\" <> 0)) THEN 0"
         "   WHEN EXISTS (SELECT 1 FROM \"RIV2\".\"D_NTDATA\" C WHERE C.\"NNTKNO\" = A.\"NNTKNO\" AND C.\"NKBN\" = 1"
         "     AND C.\"BKSYU\" = A.\"BKSYU\" AND C.\"NYUDTM\" > A.\"NYUDTM\") THEN 0 ELSE 1 END"},
    };
    // Entry marks (NKKBN) and exit marks (TKKBN) appear at most once per chain and kind. An entry
    // mark sits only on a chain's first kind-3 or kind-4 stretch, and every such group has exactly
    // one. Comparing two conditions for inequality makes KAIKBN nonzero exactly on kind-4 entries.
    // A discharge is exit-marked only in kinds 3 and 4, and an open stretch never is. For
    // transfers, 3 → 0 → 3 leaves the first stretch unmarked because the chain returns to kind 3,
    // and 4 → 0 is never marked.
    for (const Case &k : rules)
        EXPECT_EQ(count(QString::fromUtf8(k.sql)), 0) << k.what;
}

}  // namespace

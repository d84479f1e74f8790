// What a fresh database holds after the installer's run: the shipped masters
// with their periods fitted to the default revision dates, the indexes and
// an administrator who can log in.

#include "InstallerFixture.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

using insttest::Installer;
using testsupport::PgHarness;

namespace {

class FreshInstall : public ::testing::Test {
protected:
    // Each test gets its own freshly installed database. The Installer constructor connects and
    // reads the revision dates, or throws.
    void SetUp() override { inst = std::make_unique<Installer>(PgHarness::instance().freshDatabase()); }
    std::unique_ptr<Installer> inst;
};

}  // namespace

TEST_F(FreshInstall, ShortListsAndFittedThresholds)
{
    Installer &i = *inst;
    // The codes come back in numeric order because the query orders by the numeric column.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"CODE\" FROM \"RIV2\".\"M_SYSTEM\" ORDER BY 1")),
              (QStringList{"10", "20", "30", "300", "310", "320", "330", "3000", "20140401"}));
    // rows() prints NULL as "NULL", so the DTM2 of code 20 and both dates of code 20140401 show as
    // NULL without a COALESCE.
    EXPECT_EQ(i.rows(QStringLiteral(
                  "SELECT \"NUM1\", \"STR1\", COALESCE(\"STR2\", 'NULL'), TO_CHAR(\"DTM1\", 'YYYY-MM-DD HH24:MI:SS'),"
                  " TO_CHAR(\"DTM2\", 'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (10, 20, 20140401)"
                  " ORDER BY \"CODE\"")),
              (QStringList{"0|確定日付|NULL|1899-12-31 00:00:00|1899-12-31 00:00:00",
                           "0|評価基準時間|NULL|1899-12-31 23:59:00|NULL",
                           "1|看護必要度改定以降入力対応|NULL|NULL|NULL"}));
    // Both counts are 24, so every M_BCTRL row belongs to group 10.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10")), 24);
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\"")), 24);
    // The two groups hold 11 + 6 = 17 rows, and the next check finds all 17 with both dates on
    // 1899-12-30.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"KBNGRP\", COUNT(*) FROM \"RIV2\".\"M_KBN\" GROUP BY 1 ORDER BY 1")),
              (QStringList{"10|11", "100|6"}));
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KBN\" WHERE TO_CHAR(\"KBNDTM1\", 'YYYY-MM-DD') = "
                                     "'1899-12-30' AND TO_CHAR(\"KBNDTM2\", 'YYYY-MM-DD') = '1899-12-30'")),
              17);

    // Destinations: the change of 2018 falls on the hospital's 2018 start.
    EXPECT_EQ(i.rows(QStringLiteral(
                  "SELECT TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), COUNT(*),"
                  " COUNT(\"INSUSERID\"), COUNT(\"UPDDTM\") FROM \"RIV2\".\"M_TAISAKI\" GROUP BY 1, 2 ORDER BY 1")),
              (QStringList{"1899-12-31|2018-09-30|11|0|0", "2018-10-01|2300-12-31|9|0|0"}));

    // Thresholds: five kinds per revision index, periods joined without gaps.
    EXPECT_EQ(i.rows(QStringLiteral(
                  "SELECT \"RNO\", TO_CHAR(\"STRDTM\", 'YYYY-MM-DD'), TO_CHAR(\"ENDDTM\", 'YYYY-MM-DD'), COUNT(*)"
                  " FROM \"RIV2\".\"M_HKIJUN\" GROUP BY 1, 2, 3 ORDER BY 1")),
              (QStringList{"0|1899-12-31|2014-09-30|5", "1|2014-10-01|2016-09-30|5", "2|2016-10-01|2018-09-30|5",
                           "3|2018-10-01|2020-09-30|5", "4|2020-10-01|2022-09-30|5", "5|2022-10-01|2024-09-30|5",
                           "6|2024-10-01|2999-12-31|5"}));
    // The rows come back ordered by BKSYU and then RNO, so they pair as (1,0)=3|7|1, (1,6)=2|0|0,
    // (2,5)=3|0|0 and (4,3)=0|10|0.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"ATEN\", \"BTEN\", \"JOKEN\" FROM \"RIV2\".\"M_HKIJUN\""
                                    " WHERE (\"BKSYU\", \"RNO\") IN ((1, 0), (2, 5), (1, 6), (4, 3)) ORDER BY \"BKSYU\", \"RNO\"")),
              (QStringList{"3|7|1", "2|0|0", "3|0|0", "0|10|0"}));
}

TEST_F(FreshInstall, EvaluationItemLists)
{
    Installer &i = *inst;
    // 2049 option rows are 683 complete sets of three, as checked below.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\"")), 676);
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOFLD\"")), 2049);
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_UCHIFLD\"")), 177);

    // The group counts add up to 676, the same total as the period counts below
    // (78+81+94+93+113+110+107).
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"BKSYU\", \"AB\", COUNT(*) FROM \"RIV2\".\"M_HYONM\" GROUP BY 1, 2 ORDER BY 1, 2")),
              (QStringList{"0|0|54", "0|1|61", "0|2|41", "1|0|91", "1|1|73", "2|0|60", "2|1|57", "3|0|45", "3|1|40",
                           "3|2|41", "4|0|22", "4|1|91"}));
    // List periods fitted to the default revision starts; each ends the day
    // before the next begins.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'), COUNT(*)"
                                    " FROM \"RIV2\".\"M_HYONM\" GROUP BY 1, 2 ORDER BY 1")),
              (QStringList{"1899-12-31|2014-09-30|78", "2014-10-01|2016-09-30|81", "2016-10-01|2018-09-30|94",
                           "2018-10-01|2020-09-30|93", "2020-10-01|2022-09-30|113", "2022-10-01|2024-09-30|110",
                           "2024-10-01|2300-12-31|107"}));
    // Every shipped row is undeleted, inserted by admin, stamped 1899-12-30 and never updated.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\" WHERE \"DELKBN\" <> 0 OR \"INSUSERID\" <> 'admin'"
                                     " OR TO_CHAR(\"UPDDTM\", 'YYYY-MM-DD') <> '1899-12-30' OR \"UPDUSERID\" IS NOT NULL")),
              0);
    // Help texts carry real line breaks, never the list's marks.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\" WHERE \"HYTEIGI\" LIKE '%/\\%'"
                                     " OR \"HYKIJUN\" LIKE '%/\\%' OR \"HYRYUI\" LIKE '%/\\%'")),
              0);

    // An empty help text is stored as empty text, never NULL.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT COUNT(\"HYTEIGI\"), COUNT(\"HYKIJUN\"), COUNT(\"HYRYUI\"),"
                                    " COUNT(*) FILTER (WHERE \"HYRYUI\" = '') FROM \"RIV2\".\"M_HYONM\"")),
              QStringList{QStringLiteral("676|676|676|497")});

    // Every option set: positions 0, 1 and 2, points equal to the position.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOFLD\" WHERE \"TEN\" <> \"POS\"")), 0);
    // 683 groups each have exactly positions 0, 1 and 2 once. Together with TEN = POS and the
    // total of 2049 rows, every option row lies in such a group.
    EXPECT_EQ(i.count(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT 1 FROM \"RIV2\".\"M_HYOFLD\" GROUP BY \"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\""
                  " HAVING COUNT(*) = 3 AND MIN(\"POS\") = 0 AND MAX(\"POS\") = 2 AND COUNT(DISTINCT \"POS\") = 3) x")),
              683);
    // Every named item has its three options in the same period.
    EXPECT_EQ(i.count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"RIV2\".\"M_HYONM\" N WHERE 3 <> (SELECT COUNT(*) FROM \"RIV2\".\"M_HYOFLD\" F"
                  " WHERE F.\"BKSYU\" = N.\"BKSYU\" AND F.\"AB\" = N.\"AB\" AND F.\"HYNO\" = N.\"HYNO\""
                  " AND F.\"YDTESTR\" = N.\"YDTESTR\" AND F.\"YDTEEND\" = N.\"YDTEEND\")")),
              0);
    // A hidden position has no label.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HYOFLD\" WHERE \"DSPKBN\" = 1 AND \"FLDNM\" IS NOT NULL")), 0);

    // Breakdowns begin with the 2016 revision.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_UCHIFLD\" WHERE \"YDTESTR\" < '2016-10-01'")), 0);
}

TEST_F(FreshInstall, AdministratorCanLogInWithHashedPassword)
{
    Installer &i = *inst;
    const QStringList rows = i.rows(QStringLiteral(
        "SELECT \"USERID\", \"RNO\", \"ACTKBN\", \"RANK\", \"DELKBN\", \"USERNM\", \"USERKANA\", \"INSUSERID\","
        " COALESCE(\"SHOCD\", -1), COUNT(\"UPDDTM\") FROM \"RIV2\".\"M_USER\" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9"));
    EXPECT_EQ(rows, QStringList{QStringLiteral("admin|1|1|2|0|初期管理者|しょきかんりしゃ|admin|0|0")});
    const QString stored = i.scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\""));
    // The stored value must differ from the plain password and be recognised as a hash.
    EXPECT_NE(stored, QStringLiteral("mofu"));
    EXPECT_TRUE(pwhash::isHash(stored));
    bool wasPlain = true;
    // wasPlain starts true, so reading false proves verify matched through the hash and not as
    // plain text.
    EXPECT_TRUE(pwhash::verify(QStringLiteral("mofu"), stored, &wasPlain));
    EXPECT_FALSE(wasPlain);
}

TEST_F(FreshInstall, IndexesAndDrugFlags)
{
    Installer &i = *inst;
    // Only index names containing "index" are listed, which leaves out the indexes that back
    // primary keys.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT c.relname FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid"
                                    " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                    " WHERE n.nspname = 'RIV2' AND c.relname LIKE '%index%' ORDER BY 1")),
              (QStringList{"D_INPDT_index1", "D_INPDT_index2", "D_NTDATA_index1", "D_NTDATA_index2",
                           "D_NTDATA_index3", "D_NTDATA_index4"}));
    // The shipped sample of the general list.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"RDCD\", TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD'),"
                                    " \"FLG0\", \"FLG1\" FROM \"RIV2\".\"M_JOGAIDRUG\" WHERE \"RDCD\" = 620000225")),
              QStringList{QStringLiteral("620000225|2022-10-01|2023-09-30|1|0")});
}

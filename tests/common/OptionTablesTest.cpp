// The option tables created at login, their settings rows and the upgrade of
// an older nursing-summary table.

#include "CoreDbTest.h"
#include "OptionTablesU.h"

#include <gtest/gtest.h>

namespace {

// Uses CoreDbTest's conn, count, exec and scalar on a live PostgreSQL database. The helpers read
// the catalog of schema RIV2 and the M_SYSTEM option rows that EnsureRoomDetailTable and
// EnsureSummaryTable write.
class OptionTables : public testsupport::CoreDbTest {
protected:
    bool tableExists(const char *table)
    {
        // The table name is spliced in as literal text and matched case-sensitively, so it must be
        // the exact uppercase name. Exactly one row means the table exists.
        return count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'RIV2' "
                                    "AND table_name = '%1'").arg(QLatin1String(table))) == 1;
    }
    // Returns column names in ordinal order, so tests can compare the layout position by position.
    // The list is empty when the table does not exist.
    QStringList columns(const char *table)
    {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = 'RIV2' "
                             "AND table_name = :T ORDER BY ordinal_position"));
        q.setStr(QStringLiteral("T"), QString::fromLatin1(table));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asStr(QStringLiteral("column_name"));
        return out;
    }
    // Every option row as one text line, in code order.
    QStringList optionRows()
    {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT \"CODE\",\"NUM1\",\"NUM2\",\"DBL1\",\"DBL2\",COALESCE(\"STR1\",'<null>') AS S1,"
                             "COALESCE(\"STR2\",'<null>') AS S2,"
                             "TO_CHAR(\"DTM1\",'YYYY-MM-DD HH24:MI:SS') AS D1,TO_CHAR(\"DTM2\",'YYYY-MM-DD HH24:MI:SS') AS D2"));
        q.add(QStringLiteral("FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (1000,2000,2200) OR \"CODE\" BETWEEN 2100 AND 2117"));
        q.add(QStringLiteral("ORDER BY \"CODE\""));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QStringList{q.asStr(QStringLiteral("CODE")), q.asStr(QStringLiteral("NUM1")), q.asStr(QStringLiteral("NUM2")),
                               q.asStr(QStringLiteral("DBL1")), q.asStr(QStringLiteral("DBL2")), q.asStr(QStringLiteral("S1")),
                               q.asStr(QStringLiteral("S2")), q.asStr(QStringLiteral("D1")), q.asStr(QStringLiteral("D2"))}
                       .join(QLatin1Char('|'));
        return out;
    }
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Clears the option rows before each test, so every Ensure call starts without them and
        // row counts stay predictable.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (1000,2000,2200) OR \"CODE\" BETWEEN 2100 AND 2117"));
    }
};

// The value expected in both DTM1 and DTM2 of every created option row, in optionRows' format.
const char kNoDate[] = "1899-12-31 00:00:00";

}  // namespace

TEST_F(OptionTables, FirstLoginCreatesBothTablesWithTheirRowsSecondChangesNothing)
{
    // Both tables must be absent at the start; otherwise the creation path would not be exercised.
    ASSERT_FALSE(tableExists("M_ROOMKIN"));
    ASSERT_FALSE(tableExists("D_SUMM"));
    ASSERT_TRUE(EnsureRoomDetailTable());
    ASSERT_TRUE(EnsureSummaryTable());
    // Each Ensure call must leave the shared connection outside a transaction once it has
    // succeeded.
    EXPECT_FALSE(conn().inTransaction());

    // Rows: code, NUM1, NUM2, STR1.
    struct Row {
        int code, num1, num2;
        const char *str1;
    };
    // The NUM1 and NUM2 values are expected exactly as listed: NUM1 runs 1 to 17 in code order,
    // while NUM2 differs for some rows (2102, 2103, 2105). Row 2200 has a NULL STR1.
    const Row rows[] = {
        {1000, 0, 0, "簡易病床管理"}, {2000, 0, 0, "看護要約"},
        {2100, 0, 0, "患者基本情報"}, {2101, 1, 2, "担当情報"},
        {2102, 2, 3, "病名・既往歴"}, {2103, 3, 5, "血液・感染・アレルギー"},
        {2104, 4, 4, "術式"}, {2105, 5, 1, "保険情報"},
        {2106, 6, 6, "家族構成"}, {2107, 7, 7, "身体情報"},
        {2108, 8, 8, "生活支援の必要性"}, {2109, 9, 9, "医療処置の必要性"},
        {2110, 10, 10, "社会的介護力情報"}, {2111, 11, 11, "入院中の経過"},
        {2112, 12, 12, "看護問題点"}, {2113, 13, 13, "病名・症状に対する説明と理解"},
        {2114, 14, 14, "退院時処方"}, {2115, 15, 15, "特記事項"},
        {2116, 16, 16, "作成日・作成者"}, {2117, 17, 17, "コメント"},
        {2200, 0, 0, "<null>"},
    };
    QStringList expected;
    for (const Row &r : rows)
        expected << QStringLiteral("%1|%2|%3|0|0|%4|<null>|%5|%5")
                        .arg(r.code)
                        .arg(r.num1)
                        .arg(r.num2)
                        .arg(QString::fromUtf8(r.str1), QLatin1String(kNoDate));
    EXPECT_EQ(optionRows(), expected);

    // Layout: columns in order, keys, comments.
    const QStringList room = columns("M_ROOMKIN");
    EXPECT_EQ(room, QStringList({"BYOCD", "ROOMNO", "YDTESTR", "YDTEEND", "SEXTYP", "PVFLG", "NINZU", "COMM", "INSDTM",
                                 "INSUSERID", "UPDDTM", "UPDUSERID"}));
    const QStringList summ = columns("D_SUMM");
    // D_SUMM is checked by its size and by landmarks rather than listing all 94 names; the indexes
    // count from 0.
    ASSERT_EQ(summ.size(), 94);
    EXPECT_EQ(summ.mid(0, 3), QStringList({"NTKNO", "RNO", "NKBN"}));
    EXPECT_EQ(summ.indexOf(QStringLiteral("HAISEDTE")), 52);
    EXPECT_EQ(summ.indexOf(QStringLiteral("IH20")), 77);
    EXPECT_EQ(summ.last(), QStringLiteral("UPDUSERID"));
    // Reads the primary-key columns in key order by constraint name, so both the key columns and
    // their order are pinned.
    EXPECT_EQ(scalar("SELECT string_agg(kcu.column_name, ',' ORDER BY kcu.ordinal_position) FROM "
                     "information_schema.key_column_usage kcu WHERE kcu.table_schema = 'RIV2' AND kcu.constraint_name = 'M_ROOMKIN_pkey'"),
              QStringLiteral("BYOCD,ROOMNO,YDTESTR"));
    EXPECT_EQ(scalar("SELECT string_agg(kcu.column_name, ',' ORDER BY kcu.ordinal_position) FROM "
                     "information_schema.key_column_usage kcu WHERE kcu.table_schema = 'RIV2' AND kcu.constraint_name = 'D_SUMM_pkey'"),
              QStringLiteral("NTKNO,RNO"));
    EXPECT_EQ(scalar("SELECT obj_description('\"RIV2\".\"M_ROOMKIN\"'::regclass, 'pg_class')"), QStringLiteral("病室詳細マスタ"));
    EXPECT_EQ(scalar("SELECT obj_description('\"RIV2\".\"D_SUMM\"'::regclass, 'pg_class')"), QStringLiteral("看護要約"));
    // pg_description holds one entry per commented column. Counts of 12 and 94 therefore mean that
    // every column of each table carries a comment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pg_description WHERE objoid = '\"RIV2\".\"M_ROOMKIN\"'::regclass AND objsubid > 0"), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pg_description WHERE objoid = '\"RIV2\".\"D_SUMM\"'::regclass AND objsubid > 0"), 94);
    // col_description takes an attribute number, counted from 1; on a freshly created table this
    // is the 25th column.
    EXPECT_EQ(scalar("SELECT col_description('\"RIV2\".\"D_SUMM\"'::regclass, 25)"), QStringLiteral("ＨＢｓ抗原"));
    // An unbounded varchar reports no maximum length, which COALESCE shows as '-'.
    EXPECT_EQ(scalar("SELECT data_type || ':' || COALESCE(character_maximum_length::text, '-') FROM information_schema.columns "
                     "WHERE table_schema = 'RIV2' AND table_name = 'D_SUMM' AND column_name = 'ALLERD'"),
              QStringLiteral("character varying:-"));
    EXPECT_EQ(scalar("SELECT data_type FROM information_schema.columns "
                     "WHERE table_schema = 'RIV2' AND table_name = 'M_ROOMKIN' AND column_name = 'YDTESTR'"),
              QStringLiteral("date"));
    EXPECT_EQ(scalar("SELECT tableowner FROM pg_tables WHERE schemaname = 'RIV2' AND tablename = 'D_SUMM'"),
              QStringLiteral("postgres"));

    // A second login: a switch turned on meanwhile stays on, nothing is added.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" IN (1000,2000)"));
    const QStringList before = optionRows();
    EXPECT_TRUE(EnsureRoomDetailTable());
    EXPECT_TRUE(EnsureSummaryTable());
    EXPECT_EQ(optionRows(), before);
    EXPECT_EQ(columns("D_SUMM"), summ);
}

// Drops five columns to imitate an older table (94 - 5 = 89). The next Ensure call must append
// them and keep the data row and option rows, and a third call must change nothing.
TEST_F(OptionTables, OlderSummaryTableGainsItsFiveColumnsOnce)
{
    ASSERT_TRUE(EnsureSummaryTable());
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"D_SUMM\" DROP \"HAISEDTE\", DROP \"SEIKEDTE\", DROP \"IH18\", DROP \"IH19\", DROP \"IH20\""));
    // A data row proves that the table is altered in place rather than dropped and recreated.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_SUMM\" (\"NTKNO\",\"RNO\",\"NKBN\",\"BYOMEI\") VALUES (5,1,1,'肺炎')"));
    // A DBL1 change on one option row shows that the upgrade leaves the option rows untouched.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DBL1\" = 1 WHERE \"CODE\" = 2103"));
    const QStringList rowsBefore = optionRows();
    const QStringList old = columns("D_SUMM");
    ASSERT_EQ(old.size(), 89);

    ASSERT_TRUE(EnsureSummaryTable());
    const QStringList upgraded = columns("D_SUMM");
    // The columns come back at the end in this order, so their positions differ from a fresh
    // table, where HAISEDTE sits at 52.
    EXPECT_EQ(upgraded, old + QStringList({"HAISEDTE", "SEIKEDTE", "IH18", "IH19", "IH20"}));
    EXPECT_EQ(scalar("SELECT data_type FROM information_schema.columns WHERE table_schema = 'RIV2' "
                     "AND table_name = 'D_SUMM' AND column_name = 'SEIKEDTE'"),
              QStringLiteral("timestamp with time zone"));
    EXPECT_EQ(scalar("SELECT \"BYOMEI\" FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = 5"), QStringLiteral("肺炎"));
    EXPECT_EQ(optionRows(), rowsBefore);

    ASSERT_TRUE(EnsureSummaryTable());
    EXPECT_EQ(columns("D_SUMM"), upgraded);
    EXPECT_FALSE(conn().inTransaction());
}

// A pre-existing row 1000 makes the row insert fail after the table is created; the whole step
// must roll back, and the existing row must keep its STR1.
TEST_F(OptionTables, RefusedCreationLeavesNeitherTableNorRows)
{
    // A switch row already there while its table is missing refuses the insert
    // after the table was created: the table must go with it.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\",\"NUM1\",\"STR1\") VALUES (1000,1,'既存')"));
    EXPECT_FALSE(EnsureRoomDetailTable());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_FALSE(tableExists("M_ROOMKIN"));
    EXPECT_EQ(scalar("SELECT \"STR1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 1000"), QStringLiteral("既存"));

    // A group row in the way fails half through the rows: none of them stays.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\",\"NUM1\",\"STR1\") VALUES (2110,0,'既存')"));
    EXPECT_FALSE(EnsureSummaryTable());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_FALSE(tableExists("D_SUMM"));
    // One row left means only the blocking 2110 row survives; each row inserted before the failure
    // was rolled back with the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (2000,2200) OR \"CODE\" BETWEEN 2100 AND 2117"), 1);

    // Once the obstacles are gone the next login completes both.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (1000,2110)"));
    EXPECT_TRUE(EnsureRoomDetailTable());
    EXPECT_TRUE(EnsureSummaryTable());
    EXPECT_TRUE(tableExists("M_ROOMKIN"));
    EXPECT_TRUE(tableExists("D_SUMM"));
    // 21 rows: 1000, 2000, 2200 and the 18 codes from 2100 to 2117.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (1000,2000,2200) OR \"CODE\" BETWEEN 2100 AND 2117"), 21);
}

// Bringing an older database up to date: later columns and keys, the data
// migrations that belong to them, the patient-key repair, the indexes and the
// recovery of lost C07 breakdowns.

#include "InstallerFixture.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

using insttest::Installer;
using insttest::joined;
using testsupport::PgHarness;

namespace {

// Turns a fresh, current database back into an older shape. It drops the later columns and keys,
// loads the rows that each migration has to convert, and removes the patient key so that duplicate
// patients can be inserted. It also drops the six indexes the run must recreate. M_USER is emptied
// before its columns change, so any admin row read later was written by the run.
const char *kOlderSchema = R"SQL(
ALTER TABLE "RIV2"."M_HYOKON" DROP CONSTRAINT "M_HYOKON_pkey";
ALTER TABLE "RIV2"."M_HYOKON" DROP COLUMN "YDTESTR", DROP COLUMN "YDTEEND";
ALTER TABLE "RIV2"."M_HYOKON" ADD CONSTRAINT "M_HYOKON_pkey" PRIMARY KEY ("BKSYU", "AB", "HYNO", "RNO");
INSERT INTO "RIV2"."M_HYOKON" ("BKSYU", "AB", "HYNO", "RNO", "KONKYO") VALUES (0, 1, 10, 1, '根拠');

DELETE FROM "RIV2"."M_USER";
ALTER TABLE "RIV2"."M_USER" DROP COLUMN "SHOCD";
ALTER TABLE "RIV2"."M_USER" ALTER COLUMN "PASSW" TYPE character varying(24);

ALTER TABLE "RIV2"."D_NTDATA" DROP COLUMN "KAIKBN", DROP COLUMN "NKKBN", DROP COLUMN "TKKBN",
  DROP COLUMN "KHKBN", DROP COLUMN "JRIYU";
INSERT INTO "RIV2"."D_NTDATA" ("NTKNO", "RNO", "NKBN", "ID", "NYUDTM", "TAIDTM", "TAIKBN", "DKBN", "BKSYU", "NNTKNO", "ZAIKBN") VALUES
  (1, 1, 1, 1, '2024-01-01 10:00+09', '2024-01-10 10:00+09', 2, 0, 3, 1, 0),
  (2, 1, 1, 1, '2024-01-10 10:00+09', '2024-01-20 10:00+09', 1, 1, 3, 1, 1),
  (2, 0, 2, 1, '2024-01-10 10:00+09', NULL, 0, 0, 3, 1, 0),
  (3, 1, 1, 2, '2024-02-01 10:00+09', NULL, 0, 0, 3, 3, 1),
  (4, 1, 1, 3, '2024-02-01 10:00+09', '2024-02-05 10:00+09', 1, NULL, 0, 4, 1),
  (5, 1, 1, 4, '2024-03-01 10:00+09', '2024-03-05 10:00+09', 2, 0, 0, 5, 0),
  (6, 1, 1, 4, '2024-03-05 10:00+09', '2024-03-09 10:00+09', 1, 0, 3, 5, 0);

ALTER TABLE "RIV2"."D_INPDT" DROP COLUMN "C01", DROP COLUMN "C02", DROP COLUMN "C03", DROP COLUMN "C04",
  DROP COLUMN "C05", DROP COLUMN "C06", DROP COLUMN "C07", DROP COLUMN "C08", DROP COLUMN "C09", DROP COLUMN "EFKFLG";
ALTER TABLE "RIV2"."B_INPDT" DROP COLUMN "C08", DROP COLUMN "C09", DROP COLUMN "EFKFLG";
ALTER TABLE "RIV2"."D_OPEDT" DROP COLUMN "C8", DROP COLUMN "C9";
INSERT INTO "RIV2"."D_INPDT" ("INPKNO", "RNO", "NTKNO", "NKBN", "BKSYU", "ACTKBN", "NDTM", "GAI") VALUES
  (1, 2, 3, 1, 2, 1, '2024-10-01 10:00+09', 0),
  (1, 1, 3, 2, 2, 0, '2024-10-01 09:00+09', 0),
  (2, 1, 3, 1, 3, 1, '2024-10-05 10:00+09', 1),
  (3, 1, 3, 1, 2, 1, '2024-09-30 23:59:59+09', 0),
  (4, 1, 3, 1, 0, 1, '2024-11-01 10:00+09', 0);
INSERT INTO "RIV2"."D_INPDTK" ("INPKNO", "RNO", "NTKNO", "NKBN") VALUES (1, 2, 3, 1), (1, 1, 3, 2), (3, 1, 3, 1);
INSERT INTO "RIV2"."D_INPDTU" ("INPKNO", "BKSYU", "AB", "HYNO", "POS", "RNO", "NKBN") VALUES
  (1, 2, 0, 10, 1, 2, 1), (3, 2, 0, 10, 1, 1, 1);

ALTER TABLE "RIV2"."M_ROOM" DROP COLUMN "CLRKBN";

ALTER TABLE "RIV2"."M_EFCONV" DROP CONSTRAINT "M_EFCONV_pkey";
ALTER TABLE "RIV2"."M_EFCONV" DROP COLUMN "BKSYU", DROP COLUMN "H1ONLY", DROP COLUMN "YDTESTR", DROP COLUMN "YDTEEND";
ALTER TABLE "RIV2"."M_EFCONV" ADD CONSTRAINT "M_EFCONV_pkey" PRIMARY KEY ("RDCD", "AB", "HYNO", "POS", "UNO");

ALTER TABLE "RIV2"."D_USEDRUG" DROP COLUMN "SBNM", DROP COLUMN "FLG0", DROP COLUMN "FLG1";
INSERT INTO "RIV2"."D_USEDRUG" ("ID", "DTE", "RDCD") VALUES (1, '20240101', 620000225);
ALTER TABLE "RIV2"."M_JOGAIDRUG" DROP COLUMN "FLG0", DROP COLUMN "FLG1";

ALTER TABLE "RIV2"."M_KANJA" DROP CONSTRAINT "M_KANJA_pkey";
INSERT INTO "RIV2"."M_KANJA" ("ID", "RNO", "ACTKBN", "NAME", "DELKBN", "UPDDTM") VALUES
  (1, 1, 0, '一郎', 0, '2020-01-01 10:00+09'),
  (1, 1, 0, '一郎', 0, '2020-01-01 10:00+09'),
  (2, 1, 0, '次郎b', 0, '2020-01-02 10:00+09'),
  (2, 1, 0, '次郎a', 0, '2020-01-01 10:00+09'),
  (2, 2, 0, '次郎c', 0, '2020-01-03 10:00+09');

DROP INDEX "RIV2"."D_INPDT_index1"; DROP INDEX "RIV2"."D_INPDT_index2";
DROP INDEX "RIV2"."D_NTDATA_index1"; DROP INDEX "RIV2"."D_NTDATA_index2";
DROP INDEX "RIV2"."D_NTDATA_index3"; DROP INDEX "RIV2"."D_NTDATA_index4";
)SQL";

// Every column the upgrade adds, as the catalogue then shows it.
const char *const kAddedColumns[] = {
    "M_HYOKON.YDTESTR timestamp with time zone NOT NULL", "M_HYOKON.YDTEEND timestamp with time zone",
    "M_USER.SHOCD integer 0",       "M_USER.PASSW character varying(255) NOT NULL",
    "D_NTDATA.ZAIKBN integer 0",    "D_NTDATA.KAIKBN integer 0",  "D_NTDATA.NKKBN integer 0",
    "D_NTDATA.TKKBN integer 0",     "D_NTDATA.KHKBN integer 0",   "D_NTDATA.JRIYU integer 0",
    "D_INPDT.C01 integer 0",        "D_INPDT.C07 integer 0",      "D_INPDT.C08 integer 0",
    "D_INPDT.C09 integer 0",        "D_INPDT.EFKFLG integer 0",   "B_INPDT.C08 integer 0",
    "B_INPDT.C09 integer 0",        "B_INPDT.EFKFLG integer 0",   "D_OPEDT.C8 integer 0",
    "D_OPEDT.C9 integer 0",         "M_ROOM.CLRKBN integer 0",    "M_EFCONV.BKSYU integer 0 NOT NULL",
    "M_EFCONV.H1ONLY integer 0 NOT NULL", "M_EFCONV.YDTEEND timestamp with time zone",
    "D_USEDRUG.SBNM character varying(64)", "D_USEDRUG.FLG0 integer 0 NOT NULL", "D_USEDRUG.FLG1 integer 0 NOT NULL",
    "M_JOGAIDRUG.FLG0 integer 0 NOT NULL", "M_JOGAIDRUG.FLG1 integer 0 NOT NULL",
};

// Builds the same text form as the kAddedColumns entries from the catalogue: table.column, the
// formatted type, " 0" only when the default expression is exactly 0, and " NOT NULL" when that
// flag is set. A missing column or one matched more than once returns "N columns" instead, so the
// comparison fails with a readable value.
QString describeColumn(Installer &i, const QString &table, const QString &column)
{
    const QStringList r = i.rows(QStringLiteral(
        "SELECT format_type(a.atttypid, a.atttypmod), COALESCE(pg_get_expr(d.adbin, d.adrelid), ''), a.attnotnull"
        "  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
        "  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " WHERE n.nspname = 'RIV2' AND c.relname = '%1' AND a.attname = '%2' AND NOT a.attisdropped")
                                     .arg(table, column));
    if (r.size() != 1)
        return QStringLiteral("%1 columns").arg(r.size());
    // Installer::rows joins each row's fields with '|', and the split relies on that.
    const QStringList p = r.first().split(QLatin1Char('|'));
    QString s = table + QLatin1Char('.') + column + QLatin1Char(' ') + p[0];
    // A non-zero default, such as a timestamp, adds nothing, so M_HYOKON.YDTESTR is described only
    // by its type and NOT NULL.
    if (p[1] == QLatin1String("0"))
        s += QStringLiteral(" 0");
    // Any text other than "true" is taken as nullable.
    if (p[2] == QLatin1String("true"))
        s += QStringLiteral(" NOT NULL");
    return s;
}

// Lists the primary key's columns in key order: WITH ORDINALITY numbers the conkey positions, so
// string_agg keeps the declared order, for example BKSYU,AB,HYNO,RNO,YDTESTR, rather than
// attribute-number order.
QString primaryKey(Installer &i, const char *table)
{
    return i.scalar(QStringLiteral(
                        "SELECT string_agg(a.attname, ',' ORDER BY k.ord) FROM pg_constraint con"
                        " JOIN pg_class c ON c.oid = con.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
                        " CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, ord)"
                        " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum"
                        " WHERE n.nspname = 'RIV2' AND c.relname = '%1' AND con.contype = 'p'")
                        .arg(QString::fromLatin1(table)));
}

// pg_class is not filtered by namespace, so an index of this name in any schema is counted.
int indexCount(Installer &i, const char *name)
{
    return i.count(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relkind = 'i' AND relname = '%1'")
                       .arg(QString::fromLatin1(name)));
}

// The six indexes that kOlderSchema drops; after each run exactly one of each must exist.
const char *const kIndexes[] = {"D_INPDT_index1",  "D_INPDT_index2",  "D_NTDATA_index1",
                                "D_NTDATA_index2", "D_NTDATA_index3", "D_NTDATA_index4"};

}  // namespace

TEST(Upgrade, OlderDatabaseIsBroughtUpToDateOnce)
{
    // A fresh database already has the current schema, which kOlderSchema then rolls back.
    const QString svc = PgHarness::instance().freshDatabase();
    PgHarness::instance().psql(svc, QString::fromUtf8(kOlderSchema));
    Installer i(svc);

    UiScript ui;
    i.form.bbtnUpdateClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << joined(ui).toStdString();
    // The evaluations of ICU and community-care wards from the 2024 revision on are gone.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("実行します。よろしいですか？"),
                                       QStringLiteral("2024-10-01以降に入力された評価があります。\r\n"
                                                      "該当の評価は削除されるため再入力（EFファイル再取込）が必要となります。"),
                                       QStringLiteral("正常に終了しました。")}));
    EXPECT_EQ(i.progress.last(), QStringLiteral("正常終了"));

    // Each entry's first word is TABLE.COLUMN; it is split at the dot, and the described text must
    // match the whole entry, type and flags included.
    for (const char *col : kAddedColumns) {
        const QString want = QString::fromLatin1(col);
        const QString name = want.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(describeColumn(i, name.section(QLatin1Char('.'), 0, 0), name.section(QLatin1Char('.'), 1, 1)), want);
    }
    // YDTESTR joins the end of the M_HYOKON key, and M_EFCONV gains YDTESTR and then BKSYU after
    // its old five key columns.
    EXPECT_EQ(primaryKey(i, "M_HYOKON"), QStringLiteral("BKSYU,AB,HYNO,RNO,YDTESTR"));
    EXPECT_EQ(primaryKey(i, "M_EFCONV"), QStringLiteral("RDCD,AB,HYNO,POS,UNO,YDTESTR,BKSYU"));
    EXPECT_EQ(primaryKey(i, "M_KANJA"), QStringLiteral("ID,RNO"));
    // The single phrase row in the old table gets the validity period 1899-12-31 to 2300-12-31.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"KONKYO\", TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD'), TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD')"
                                    " FROM \"RIV2\".\"M_HYOKON\"")),
              QStringList{QStringLiteral("根拠|1899-12-31|2300-12-31")});

    // Old destinations: a death becomes 990, the old code 1 otherwise 70; the
    // entry and exit rows of the community-care stays are marked.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"NTKNO\", \"RNO\", \"ZAIKBN\", \"NKKBN\", \"TKKBN\", \"KAIKBN\", \"KHKBN\", \"JRIYU\""
                                    " FROM \"RIV2\".\"D_NTDATA\" ORDER BY 1, 2")),
              (QStringList{"1|1|0|1|0|0|0|0", "2|0|0|0|0|0|0|0", "2|1|990|0|1|0|0|0", "3|1|70|1|0|0|0|0",
                           "4|1|70|0|0|0|0|0", "5|1|0|0|0|0|0|0", "6|1|0|1|1|0|0|0"}));

    // INPKNO 1, of kind 2 and entered on 2024-10-01, is gone in both its versions. INPKNO 3, at
    // 23:59:59 the day before, stays, and so do the kind 3 and kind 0 entries.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"INPKNO\", \"RNO\", \"C07\", \"C09\", \"EFKFLG\" FROM \"RIV2\".\"D_INPDT\" ORDER BY 1, 2")),
              (QStringList{"2|1|0|0|0", "3|1|0|0|0", "4|1|0|0|0"}));
    // The breakdown rows go with their entry: only INPKNO 3 keeps one row in D_INPDTK and one in
    // D_INPDTU.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDTK\" UNION ALL"
                                    " SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDTU\"")),
              (QStringList{"3", "3"}));

    // The patient master has its key again: exact copies are one row, doubled
    // versions are numbered in the order of their update time.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"ID\", \"RNO\", \"NAME\" FROM \"RIV2\".\"M_KANJA\" ORDER BY 1, 2")),
              (QStringList{QStringLiteral("1|1|一郎"), QStringLiteral("2|1|次郎a"), QStringLiteral("2|2|次郎b"),
                           QStringLiteral("2|3|次郎c")}));

    // The old drug-use row gets a null SBNM and 0 in both new flags.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"ID\", \"DTE\", \"RDCD\", COALESCE(\"SBNM\", 'NULL'), \"FLG0\", \"FLG1\""
                                    " FROM \"RIV2\".\"D_USEDRUG\"")),
              QStringList{QStringLiteral("1|20240101|620000225|NULL|0|0")});
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"RDCD\", \"H1ONLY\", \"BKSYU\", TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD')"
                                    " FROM \"RIV2\".\"M_EFCONV\" ORDER BY 1")),
              (QStringList{"140000610|0|0|1899-12-31", "150428510|0|2|2024-10-01", "310006710|1|0|2020-10-01"}));
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"FLG0\", \"FLG1\" FROM \"RIV2\".\"M_JOGAIDRUG\"")), QStringList{QStringLiteral("1|0")});
    // PASSW now holds 255 characters, and the stored value is a hash, so it is checked with
    // pwhash::verify instead of being compared.
    EXPECT_TRUE(pwhash::verify(QStringLiteral("mofu"),
                               i.scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'admin'"))));
    for (const char *ix : kIndexes)
        EXPECT_EQ(indexCount(i, ix), 1) << ix;

    // A second run: the migrations tied to a new column do not come back, the
    // destination conversion does, and nothing is added twice.
    i.exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIKBN\", \"BKSYU\","
                          " \"NNTKNO\", \"ZAIKBN\", \"DKBN\") VALUES (7, 1, 1, 5, '2024-04-01', 1, 3, 7, 1, 0)"));
    // A kind-2 entry dated 2024-12-01 survives, because the deletion tied to adding the columns
    // does not run again.
    i.exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"NDTM\", \"GAI\")"
                          " VALUES (5, 1, 7, 1, 2, '2024-12-01', 0)"));
    UiScript ui2;
    i.form.bbtnUpdateClick();
    ASSERT_TRUE(ui2.saw(QStringLiteral("正常に終了しました。"))) << joined(ui2).toStdString();
    // Only the confirmation and the completion message appear, so the deletion warning is not
    // shown a second time.
    EXPECT_EQ(ui2.messages.size(), 2);
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"ZAIKBN\", \"NKKBN\", \"TKKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 7")),
              QStringList{QStringLiteral("70|0|0")});
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 5")), 1);
    for (const char *col : kAddedColumns) {
        const QString name = QString::fromLatin1(col).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(describeColumn(i, name.section(QLatin1Char('.'), 0, 0), name.section(QLatin1Char('.'), 1, 1)),
                  QString::fromLatin1(col));
    }
    for (const char *ix : kIndexes)
        EXPECT_EQ(indexCount(i, ix), 1) << ix;
    // The user setup does not add a second row.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\"")), 1);
}

TEST(Upgrade, FailedStepLeavesNothingHalfDone)
{
    const QString svc = PgHarness::instance().freshDatabase();
    // An old phrase table that never had its key: the key swap of the first
    // check cannot drop it.
    PgHarness::instance().psql(svc, QStringLiteral(
        "ALTER TABLE \"RIV2\".\"M_HYOKON\" DROP CONSTRAINT \"M_HYOKON_pkey\";"
        "ALTER TABLE \"RIV2\".\"M_HYOKON\" DROP COLUMN \"YDTESTR\", DROP COLUMN \"YDTEEND\";"));
    Installer i(svc);
    UiScript ui;
    // The failed step returns false, shows one failure message and leaves no transaction open on
    // the connection.
    EXPECT_FALSE(i.form.UpgradeTableColumns());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("テーブル修正対応に失敗しました。")});
    EXPECT_FALSE(i.conn().inTransaction());
    // Neither validity column stays behind, so the next run tries the whole step again.
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = 'RIV2'"
                                     " AND table_name = 'M_HYOKON' AND column_name IN ('YDTESTR', 'YDTEEND')")),
              0);
}

TEST(Upgrade, PatientKeyRepairInThisDatabase)
{
    const QString svc = PgHarness::instance().freshDatabase();
    Installer i(svc);
    // ID 5 has three versions, all at ACTKBN 1, while ID 6 already has only its highest RNO
    // active. The repair leaves each ID with only its highest RNO active.
    i.exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\", \"DELKBN\", \"NAME\") VALUES"
                          " (5, 1, 1, 0, 'a'), (5, 2, 1, 0, 'b'), (5, 3, 1, 0, 'c'), (6, 1, 0, 0, 'x'), (6, 2, 1, 0, 'y')"));
    UiScript ui;
    // The database is not called 'postgres': its key is found all the same.
    ASSERT_NE(i.scalar(QStringLiteral("SELECT current_database()")), QStringLiteral("postgres"));
    EXPECT_TRUE(i.form.RepairPatientKey());
    EXPECT_TRUE(ui.messages.isEmpty()) << joined(ui).toStdString();
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"ID\", \"RNO\", \"ACTKBN\", \"NAME\" FROM \"RIV2\".\"M_KANJA\" ORDER BY 1, 2")),
              (QStringList{"5|1|0|a", "5|2|0|b", "5|3|1|c", "6|1|0|x", "6|2|1|y"}));
    EXPECT_EQ(primaryKey(i, "M_KANJA"), QStringLiteral("ID,RNO"));

    // Nothing to repair: nothing is touched.
    EXPECT_TRUE(i.form.RepairPatientKey());
    // A second repair with nothing left to do still succeeds and shows no message.
    EXPECT_TRUE(ui.messages.isEmpty());

    // A failing repair leaves the patients as they were.
    i.exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ACTKBN\" = 1 WHERE \"ID\" = 5"));
    // A temporary T_KANJA that already exists makes the next repair fail.
    i.exec(QStringLiteral("CREATE TEMPORARY TABLE \"T_KANJA\" (\"X\" integer)"));
    // A snapshot taken while every ID 5 row is active again, so a partial repair would show up as
    // a difference.
    const QStringList before = i.rows(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" ORDER BY 1, 2"));
    EXPECT_FALSE(i.form.RepairPatientKey());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("患者情報リカバリに失敗しました。")});
    // The rows match the snapshot, with ACTKBN 1 still on every ID 5 row, so whatever the failed
    // repair changed was rolled back.
    EXPECT_EQ(i.rows(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" ORDER BY 1, 2")), before);
    EXPECT_FALSE(i.conn().inTransaction());
}

TEST(Upgrade, IndexesByNameAnywhereInTheDatabase)
{
    const QString svc = PgHarness::instance().freshDatabase();
    Installer i(svc);
    i.exec(QStringLiteral("DROP INDEX \"RIV2\".\"D_INPDT_index1\""));
    i.exec(QStringLiteral("DROP INDEX \"RIV2\".\"D_NTDATA_index4\""));
    // An index called D_INPDT_index1 on a table in another schema counts as present, so none is
    // created in RIV2 under that name. D_NTDATA_index4 is missing everywhere and is recreated on
    // TAIDTM.
    i.exec(QStringLiteral("CREATE SCHEMA other"));
    i.exec(QStringLiteral("CREATE TABLE other.t (x integer)"));
    i.exec(QStringLiteral("CREATE INDEX \"D_INPDT_index1\" ON other.t (x)"));
    UiScript ui;
    EXPECT_TRUE(i.form.CreateMissingIndexes());
    // The second call must also succeed without a message, so names that already exist are skipped
    // rather than created again.
    EXPECT_TRUE(i.form.CreateMissingIndexes());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(i.rows(QStringLiteral("SELECT n.nspname, c.relname, pg_get_indexdef(c.oid) FROM pg_class c"
                                    " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                    " WHERE c.relname IN ('D_INPDT_index1', 'D_NTDATA_index4') ORDER BY 2")),
              (QStringList{"other|D_INPDT_index1|CREATE INDEX \"D_INPDT_index1\" ON other.t USING btree (x)",
                           "RIV2|D_NTDATA_index4|CREATE INDEX \"D_NTDATA_index4\" ON \"RIV2\".\"D_NTDATA\" USING btree (\"TAIDTM\")"}));
}

TEST(Upgrade, LostC07BreakdownRecoveredFromTheSurgeryEvent)
{
    const QString svc = PgHarness::instance().freshDatabase();
    Installer i(svc);
    i.exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"BKSYU\", \"NNTKNO\") VALUES (10, 1, 1, 7, 0, 10);"
        "INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"NDTM\", \"C07\") VALUES"
        " (20, 1, 10, 1, 0, '2024-05-10 12:00+09', 1),"   // event the day before
        " (21, 1, 10, 1, 0, '2024-05-12 12:00+09', 1),"   // event three days before: too old
        " (22, 1, 10, 1, 0, '2024-05-09 00:30+09', 1),"   // event on the same day
        " (23, 1, 10, 1, 0, '2024-05-10 12:00+09', 1);"   // breakdown present: left alone
        "INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", \"U01\", \"U02\", \"U03\") VALUES"
        " (20, 0, 2, 70, 1, 1, 1, 0, 0, 0), (21, 0, 2, 70, 1, 1, 1, 0, 0, 0), (22, 0, 2, 70, 1, 1, 1, 0, 0, 0),"
        " (23, 0, 2, 70, 1, 1, 1, 1, 0, 0);"
        "INSERT INTO \"RIV2\".\"D_OPEDT\" (\"OCKNO\", \"RNO\", \"NKBN\", \"ID\", \"DTE\", \"C7\") VALUES (1, 1, 1, 7, '2024-05-09 00:00+09', 1);"
        "INSERT INTO \"RIV2\".\"D_OPEDTU\" (\"OCKNO\", \"RNO\", \"HYNO\", \"POS\", \"NKBN\", \"U01\", \"U02\", \"U03\") VALUES"
        " (1, 1, 70, 1, 1, 0, 1, 1)"));
    UiScript ui;
    // Entries with C07 set and an all-zero breakdown take U01 to U03 from the patient's surgery
    // event (0,1,1) when it falls on the same day or the day before. Entry 21, three days later,
    // gets no breakdown and loses its C07 flag instead. Entry 23 already has a breakdown and is
    // left alone.
    EXPECT_TRUE(i.form.RecoverC07Breakdown());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(i.rows(QStringLiteral("SELECT I.\"INPKNO\", I.\"C07\", U.\"U01\", U.\"U02\", U.\"U03\" FROM \"RIV2\".\"D_INPDT\" I"
                                    " JOIN \"RIV2\".\"D_INPDTU\" U ON U.\"INPKNO\" = I.\"INPKNO\" ORDER BY 1")),
              (QStringList{"20|1|0|1|1", "21|0|0|0|0", "22|1|0|1|1", "23|1|1|0|0"}));
}

TEST(Upgrade, EfLoadAddsItsColumnInsideItsOwnTransaction)
{
    const QString svc = PgHarness::instance().freshDatabase();
    Installer i(svc);
    i.exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_EFCONV\" DROP COLUMN \"H1ONLY\""));
    const QString h1only = QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = 'RIV2'"
                                          " AND table_name = 'M_EFCONV' AND column_name = 'H1ONLY'");
    {
        UiScript ui;
        // The second line has "zero" in a numeric field, so the load fails after the first line
        // has been read.
        EXPECT_FALSE(i.form.LoadEfConversion({QStringLiteral("140000610,0,10,1,1,\"a\",1899/12/31,2020/3/31,0,0"),
                                              QStringLiteral("140000620,0,10,1,1,\"b\",1899/12/31,2020/3/31,zero,0")}));
        // The failing line's first five fields are shown joined by '/', followed by the general
        // failure message.
        EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("140000620/0/10/1/1"), QStringLiteral("EF変換マスタ更新に失敗しました。")}));
        // The failed load takes its column change with it.
        EXPECT_EQ(i.count(h1only), 0);
        // The three conversion rows from before are all still there: the successful load below
        // replaces the table's contents, and the failed one's rollback undid that as well.
        EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_EFCONV\"")), 3);
    }
    UiScript ui;
    EXPECT_TRUE(i.form.LoadEfConversion({QStringLiteral("140000610,0,10,1,1,\"a\",1899/12/31,2020/3/31,1,0")}));
    EXPECT_TRUE(ui.messages.isEmpty());
    // After a successful load the column exists, and the table holds only the loaded row, whose
    // ninth field gives H1ONLY 1.
    EXPECT_EQ(i.count(h1only), 1);
    EXPECT_EQ(i.rows(QStringLiteral("SELECT \"RDCD\", \"H1ONLY\" FROM \"RIV2\".\"M_EFCONV\"")), QStringList{QStringLiteral("140000610|1")});
}

/*
 * Brings an older RIV2 schema up to date and repairs its data over the dialog's shared connection.
 * UpgradeTableColumns tests the catalogue for a marker column of each step. When the marker is
 * missing, runStep runs the ALTER batch together with its data follow-up in one transaction;
 * FillWardEntryExitFlags and DeleteEvaluationsFromR06 serve as those follow-ups. RepairPatientKey
 * rebuilds M_KANJA through a temporary copy, using RenumberTempPatientVersions for IDs with
 * clashing RNO values. CreateMissingIndexes and RecoverC07Breakdown close the run. Every table or
 * column name that a catalogue test pastes into SQL passes through fixedName first.
 */
#include "FrmFstMainU.h"

#include "ui/Ui.h"

#include <QRegularExpression>
#include <QVector>
#include <initializer_list>

// Column upgrades and one-off migrations of older databases.

namespace {

const QString kCaption = QStringLiteral("RIV2");

// One group of FillWardEntryExitFlags. N_NTKNO is the first NTKNO of the group by NYUDTM, which
// gets NKKBN = 1. T_NTKNO is the last one, kept only when its TAIKBN > 0, which gets TKKBN = 1. A
// value of 0 means no row.
struct TrecNKTK {
    int NNTKNO = 0;
    int N_NTKNO = 0;
    int T_NTKNO = 0;
};

// One D_INPDTU row found by RecoverC07Breakdown, carrying the patient ID and day used to search
// for the surgery breakdown. U and USUM stay 0 when no breakdown is found.
struct TrecC07 {
    int ID = 0;
    QDateTime NDTM;
    int INPKNO = 0;
    int RNO = 0;
    int U[3] = {0, 0, 0};
    int USUM = 0;
};

// Names written into catalogue queries come from this file only; anything
// else is refused rather than pasted into SQL.
QString fixedName(const QString &name)
{
    // For example, "M_USER" and "C08" pass. "m_user", "1A" and any name with a quote throw
    // std::invalid_argument, which the callers' std::exception handlers catch.
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("not a schema name");
    return name;
}

// One upgrade step and its data follow-up take effect together or not at
// all, so a step that fails is simply tried again by the next run.
void runStep(db::Connection &c, const QString &batch, const std::function<void()> &followUp = {})
{
    // The commit is reached only when every statement and the follow-up succeed. A throw leaves tx
    // uncommitted and propagates to the caller.
    db::TransactionGuard tx(c);
    TFrmFstMain::ExecStatements(c, batch);
    if (followUp)
        followUp();
    tx.commit();
}

// "ALTER TABLE ... ADD COLUMN" of integer columns defaulting to 0.
QString intColumns(const QString &table, std::initializer_list<const char *> columns, bool notNull = false)
{
    // For example, table D_NTDATA with columns {"KHKBN"} gives the line ALTER TABLE
    // "RIV2"."D_NTDATA" ADD COLUMN "KHKBN" integer DEFAULT 0;. With notNull set, NOT NULL goes
    // between integer and DEFAULT.
    QString batch;
    for (const char *column : columns)
        batch += QStringLiteral("ALTER TABLE \"RIV2\".\"%1\" ADD COLUMN \"%2\" integer %3DEFAULT 0;\n")
                     .arg(fixedName(table), fixedName(QString::fromLatin1(column)),
                          notNull ? QStringLiteral("NOT NULL ") : QString());
    return batch;
}

void execSql(db::Connection &c, const QString &sql)
{
    // A fresh query is used for each statement, so no text or parameters carry over from the
    // previous one.
    db::Query q(c);
    q.add(sql);
    q.execSql();
}

// The column list shared by both INSERTs of RepairPatientKey. It is every column of T_KANJA except
// SEQNO, so the copy back leaves the serial number behind.
const char *const kKanjaColumns =
    "\"ID\", \"RNO\", \"ACTKBN\", \"KANA\", \"NAME\", \"SEX\", \"BIRTH\", \"POSTCD\", \"ADR1\", \"ADR2\", \"TEL\","
    " \"KEITAI\", \"FAX\", \"MAIL\", \"BIKO\", \"DELKBN\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\"";

}  // namespace

void TFrmFstMain::ExecStatements(db::Connection &c, const QString &statements)
{
    // For example, "A;\nB;" splits into "A", "\nB" and "", which become A and B after trimming,
    // with the empty tail skipped. Every ";" splits, so statements passed here must hold none
    // inside literals.
    for (const QString &part : statements.split(QLatin1Char(';'))) {
        const QString sql = part.trimmed();
        if (!sql.isEmpty())
            execSql(c, sql);
    }
}

bool TFrmFstMain::ColumnMissingA(const QString &table, const QString &column)
{
    // A column counts as missing when information_schema.columns has no row for it. The names go
    // through fixedName because they are pasted in as quoted literals.
    db::Query q(connection());
    q.add(QStringLiteral("SELECT * FROM information_schema.columns"));
    q.add(QStringLiteral(" WHERE table_schema = 'RIV2'"));
    q.add(QStringLiteral("   AND table_name   = '") + fixedName(table) + QLatin1Char('\''));
    q.add(QStringLiteral("   AND column_name  = '") + fixedName(column) + QLatin1Char('\''));
    return q.open().isEmpty();
}

bool TFrmFstMain::ColumnMissingB(const QString &table, const QString &column)
{
    // The same test, done through pg_attribute joined to pg_stat_user_tables; attnum > 0 leaves
    // out the system columns.
    db::Query q(connection());
    q.add(QStringLiteral("SELECT att.attname"));
    q.add(QStringLiteral("FROM pg_attribute as att"));
    q.add(QStringLiteral("INNER JOIN pg_stat_user_tables stat ON att.attrelid = stat.relid"));
    q.add(QStringLiteral("WHERE att.attnum > 0"));
    q.add(QStringLiteral("AND stat.schemaname= 'RIV2'"));
    q.add(QStringLiteral("AND stat.relname= '") + fixedName(table) + QLatin1Char('\''));
    q.add(QStringLiteral("AND att.attname = '") + fixedName(column) + QLatin1Char('\''));
    return q.open().isEmpty();
}

bool TFrmFstMain::UpgradeTableColumns()
{
    db::Connection &c = connection();
    // Adds integer columns (default 0) when the first of them is missing.
    auto addIntColumns = [&](const QString &table, std::initializer_list<const char *> columns,
                             const std::function<void()> &followUp = {}) {
        // Only the first listed column serves as the marker, and the whole group is added in one
        // step, so the group is expected to be either all present or all missing.
        if (ColumnMissingA(table, QString::fromLatin1(*columns.begin())))
            runStep(c, intColumns(table, columns), followUp);
    };
    // Each numbered step tests its own marker. On a current schema nothing changes, and a rerun
    // after a failure resumes at the first step still missing.
    try {
        // 1
        if (ColumnMissingA(QStringLiteral("M_HYOKON"), QStringLiteral("YDTESTR")))
            runStep(c, QStringLiteral(
                "ALTER TABLE \"RIV2\".\"M_HYOKON\" ADD COLUMN \"YDTESTR\" timestamp with time zone DEFAULT '1899-12-31' NOT NULL;\n"
                "ALTER TABLE \"RIV2\".\"M_HYOKON\" ADD COLUMN \"YDTEEND\" timestamp with time zone DEFAULT '2300-12-31';\n"
                "ALTER TABLE \"RIV2\".\"M_HYOKON\" DROP CONSTRAINT \"M_HYOKON_pkey\";\n"
                "ALTER TABLE \"RIV2\".\"M_HYOKON\" ADD CONSTRAINT \"M_HYOKON_pkey\""
                " PRIMARY KEY (\"BKSYU\", \"AB\", \"HYNO\", \"RNO\", \"YDTESTR\");"));
        // 2
        addIntColumns(QStringLiteral("M_USER"), {"SHOCD"});
        // Passwords are stored as salted hashes, longer than the old column.
        {
            db::Query q(c);
            q.add(QStringLiteral("SELECT character_maximum_length AS LEN FROM information_schema.columns"));
            q.add(QStringLiteral(" WHERE table_schema = 'RIV2'"));
            q.add(QStringLiteral("   AND table_name   = 'M_USER'"));
            q.add(QStringLiteral("   AND column_name  = 'PASSW'"));
            q.open();
            // The column is widened only when its length is known and below 255; a NULL length or
            // a missing column is left as it is.
            if (!q.isEmpty() && !q.isNull(QStringLiteral("LEN")) && q.asInt(QStringLiteral("LEN")) < 255)
                runStep(c, QStringLiteral(
                    "ALTER TABLE \"RIV2\".\"M_USER\" ALTER COLUMN \"PASSW\" TYPE character varying(255);"));
        }
        // 3
        addIntColumns(QStringLiteral("D_NTDATA"), {"ZAIKBN"});
        // These two updates run on every run, not only when ZAIKBN was just added. Their order
        // matters: rows with DKBN = 1 get 990 first; if the order were reversed, every ZAIKBN = 1
        // row would already be 70.
        execSql(c, QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = 990 WHERE \"ZAIKBN\" = 1 AND \"DKBN\" = 1"));
        execSql(c, QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = 70 WHERE \"ZAIKBN\" = 1"));
        // 4
        addIntColumns(QStringLiteral("D_NTDATA"), {"KAIKBN", "NKKBN", "TKKBN"}, [this] { FillWardEntryExitFlags(); });
        // 5
        addIntColumns(QStringLiteral("D_NTDATA"), {"KHKBN"});
        // 6
        addIntColumns(QStringLiteral("D_NTDATA"), {"JRIYU"});
        // 7
        addIntColumns(QStringLiteral("D_INPDT"), {"C01", "C02", "C03", "C04", "C05", "C06", "C07"});
        // 8
        if (ColumnMissingA(QStringLiteral("D_INPDT"), QStringLiteral("C08")))
            runStep(c, intColumns(QStringLiteral("D_INPDT"), {"C08", "C09"}) + intColumns(QStringLiteral("B_INPDT"), {"C08", "C09"})
                           + intColumns(QStringLiteral("D_OPEDT"), {"C8", "C9"}));
        // 9
        addIntColumns(QStringLiteral("M_ROOM"), {"CLRKBN"});
        // 10
        addIntColumns(QStringLiteral("D_INPDT"), {"EFKFLG"});
        // 11
        addIntColumns(QStringLiteral("B_INPDT"), {"EFKFLG"});
        // 12
        if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("BKSYU"))) {
            QString batch;
            // A list older still has no validity columns either; the key
            // below needs them, so they come first.
            if (ColumnMissingB(QStringLiteral("M_EFCONV"), QStringLiteral("YDTESTR")))
                batch += QStringLiteral(
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTESTR\" timestamp with time zone NOT NULL"
                    " DEFAULT TO_TIMESTAMP('1899-12-31','YYYY-MM-DD');\n"
                    "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"YDTEEND\" timestamp with time zone;\n");
            // The primary key is dropped and recreated in the same step, so the new key can name
            // YDTESTR and BKSYU once both exist.
            batch += QStringLiteral(
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD COLUMN \"BKSYU\" integer NOT NULL DEFAULT 0;\n"
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" DROP CONSTRAINT \"M_EFCONV_pkey\";\n"
                "ALTER TABLE \"RIV2\".\"M_EFCONV\" ADD CONSTRAINT \"M_EFCONV_pkey\""
                " PRIMARY KEY (\"RDCD\", \"AB\", \"HYNO\", \"POS\", \"UNO\", \"YDTESTR\", \"BKSYU\");");
            // DeleteEvaluationsFromR06 runs inside this step's transaction. If it throws, the new
            // columns and the new key are undone as well, and the next run tries the step again.
            runStep(c, batch, [this] { DeleteEvaluationsFromR06(); });
        }
        // 13
        if (ColumnMissingA(QStringLiteral("D_USEDRUG"), QStringLiteral("SBNM")))
            runStep(c, QStringLiteral("ALTER TABLE \"RIV2\".\"D_USEDRUG\" ADD COLUMN \"SBNM\" character varying(64);"));
        // 14
        if (ColumnMissingB(QStringLiteral("M_JOGAIDRUG"), QStringLiteral("FLG0")))
            runStep(c, intColumns(QStringLiteral("M_JOGAIDRUG"), {"FLG0", "FLG1"}, true));
        // 15
        if (ColumnMissingA(QStringLiteral("D_USEDRUG"), QStringLiteral("FLG0")))
            runStep(c, intColumns(QStringLiteral("D_USEDRUG"), {"FLG0", "FLG1"}, true));
        return true;
    } catch (const std::exception &) {
        // Ends any open transaction on the connection before the warning is shown; steps that
        // already committed stay applied.
        c.rollbackQuietly();
        Ui::warn(QStringLiteral("テーブル修正対応に失敗しました。"), kCaption, this);
        return false;
    }
}

void TFrmFstMain::FillWardEntryExitFlags()
{
    db::Connection &c = connection();
    QVector<TrecNKTK> stays;
    db::Query q(c);
    q.add(QStringLiteral("SELECT DISTINCT \"NNTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"BKSYU\" = 3"));
    q.add(QStringLiteral("   AND \"NKBN\"  = 1"));
    // Rows with a NULL NNTKNO are skipped, and DISTINCT yields each group only once.
    for (q.open(); !q.eof(); q.next())
        if (!q.isNull(QStringLiteral("NNTKNO")))
            stays.push_back(TrecNKTK{q.asInt(QStringLiteral("NNTKNO")), 0, 0});
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\", \"TAIKBN\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"NNTKNO\" = :NNTKNO AND \"BKSYU\" = 3"));
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\", \"NTKNO\""));
    // The same query is reopened for each group with a new :NNTKNO. For example, rows ordered by
    // NYUDTM with NTKNO 5, 8, 9 and TAIKBN 0, 0, 2 give N_NTKNO = 5 and T_NTKNO = 9. If the last
    // TAIKBN were 0, T_NTKNO would stay 0 and TKKBN would not be set.
    for (TrecNKTK &s : stays) {
        q.setInt(QStringLiteral("NNTKNO"), s.NNTKNO);
        db::Dataset &d = q.open();
        if (d.isEmpty())
            continue;
        s.N_NTKNO = d.asInt(QStringLiteral("NTKNO"));
        d.last();
        if (d.asInt(QStringLiteral("TAIKBN")) > 0)
            s.T_NTKNO = d.asInt(QStringLiteral("NTKNO"));
    }

    // Inside the column step's transaction the flags are a unit of their own:
    // when they fail the columns still count as added.
    const bool nested = c.inTransaction();
    try {
        // BEGIN cannot nest inside a running transaction, so a savepoint bounds the flag updates
        // there. When called outside a transaction, a plain transaction is used instead.
        if (nested)
            c.execBatch(QStringLiteral("SAVEPOINT \"NKTK\""));
        else
            c.beginTrans();
        db::Query u(c);
        db::Query t(c);
        u.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKKBN\" = 1 WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
        t.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TKKBN\" = 1 WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
        for (const TrecNKTK &s : stays) {
            // A group with no rows keeps N_NTKNO at 0 and is skipped.
            if (s.N_NTKNO == 0)
                continue;
            u.setInt(QStringLiteral("NTKNO"), s.N_NTKNO);
            u.execSql();
            if (s.T_NTKNO != 0) {
                t.setInt(QStringLiteral("NTKNO"), s.T_NTKNO);
                t.execSql();
            }
        }
        if (nested)
            c.execBatch(QStringLiteral("RELEASE SAVEPOINT \"NKTK\""));
        else
            c.commitTrans();
    } catch (const std::exception &) {
        // The exception is swallowed after the warning, so the calling step still commits its
        // columns.
        if (nested)
            c.execBatch(QStringLiteral("ROLLBACK TO SAVEPOINT \"NKTK\""));
        else
            c.rollbackQuietly();
        Ui::warn(QStringLiteral("入退院情報追加項目更新に失敗しました。"), kCaption, this);
    }
}

void TFrmFstMain::DeleteEvaluationsFromR06()
{
    db::Connection &c = connection();
    // FdtmR06KDTE is set by ReadRevisionDates; if it is invalid, October 1, 2024 is used. For
    // example, with 2024-10-01 the cutoff t becomes 2024-09-30 23:59:59, so everything from
    // 2024-10-01 00:00:00 onward counts as after it.
    const QDate r06 = FdtmR06KDTE.isValid() ? FdtmR06KDTE.date() : QDate(2024, 10, 1);
    const QDateTime t(r06.addDays(-1), QTime(23, 59, 59));

    db::Query q(c);
    q.add(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"BKSYU\" IN (2, 3)"));
    q.add(QStringLiteral("   AND \"NDTM\" > TO_TIMESTAMP(:DTE, 'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral(" LIMIT 1"));
    q.setStr(QStringLiteral("DTE"), t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 19);
    // This is only a notice; the deletions below run whether or not a row was found.
    if (!q.open().isEmpty())
        Ui::info(r06.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("以降に入力された評価があります。\r\n")
                     + QStringLiteral("該当の評価は削除されるため再入力（EFファイル再取込）が必要となります。"),
                 kCaption, this);

    // Child rows keyed by (INPKNO, RNO) are found through D_INPDT. That is why D_INPDTK and
    // D_INPDTU are cleared before the D_INPDT rows themselves.
    const QString affected = QStringLiteral(
        " WHERE (\"INPKNO\", \"RNO\") IN (SELECT \"INPKNO\", \"RNO\" FROM \"RIV2\".\"D_INPDT\""
        " WHERE TO_CHAR(\"NDTM\", 'YYYYMMDDHH24MISS') > :DTE AND \"GAI\" = 0 AND \"BKSYU\" IN (2, 3))");
    // For example, the cutoff becomes "20240930235959". TO_CHAR produces the same 14-digit form,
    // so the string > comparison orders the values as times.
    const QString stamp = t.toString(QStringLiteral("yyyyMMddHHmmss"));
    for (const QString &table : {QStringLiteral("D_INPDTK"), QStringLiteral("D_INPDTU")}) {
        q.clear();
        q.add(QStringLiteral("DELETE FROM \"RIV2\".\"") + table + QLatin1Char('"'));
        q.add(affected);
        q.setStr(QStringLiteral("DTE"), stamp, 14);
        q.execSql();
    }
    q.clear();
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE TO_CHAR(\"NDTM\", 'YYYYMMDDHH24MISS') > :DTE AND \"GAI\" = 0 AND \"BKSYU\" IN (2, 3)"));
    q.setStr(QStringLiteral("DTE"), stamp, 14);
    q.execSql();
}

bool TFrmFstMain::RepairPatientKey()
{
    db::Connection &c = connection();
    // Records whether M_KANJA already has a primary key; the rebuild adds one only when none
    // existed.
    bool hasKey = false;
    try {
        db::Query q(c);
        q.add(QStringLiteral("SELECT ccu.column_name"));
        q.add(QStringLiteral("  FROM information_schema.table_constraints tc"));
        q.add(QStringLiteral(" INNER JOIN information_schema.constraint_column_usage ccu"));
        q.add(QStringLiteral("    ON tc.constraint_catalog = ccu.constraint_catalog"));
        q.add(QStringLiteral("   AND tc.constraint_schema = ccu.constraint_schema"));
        q.add(QStringLiteral("   AND tc.table_name = ccu.table_name"));
        q.add(QStringLiteral("   AND tc.constraint_name = ccu.constraint_name"));
        q.add(QStringLiteral(" WHERE tc.constraint_type = 'PRIMARY KEY'"));
        q.add(QStringLiteral("   AND tc.table_catalog = current_database()"));
        q.add(QStringLiteral("   AND tc.table_schema = 'RIV2'"));
        q.add(QStringLiteral("   AND tc.table_name = 'M_KANJA'"));
        hasKey = !q.open().isEmpty();
        if (hasKey) {
            q.clear();
            q.add(QStringLiteral("SELECT \"ID\" FROM \"RIV2\".\"M_KANJA\""));
            q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
            q.add(QStringLiteral(" GROUP BY \"ID\", \"ACTKBN\" HAVING COUNT(\"ID\") > 1"));
            // If a key exists and no ID has two active, undeleted rows, there is nothing to
            // repair.
            if (q.open().isEmpty())
                return true;
        }
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("患者情報リカバリに失敗しました。"), kCaption, this);
        return false;
    }

    // The whole rebuild is one transaction. M_KANJA is emptied and then refilled, so a failure
    // rolls back to the old rows, and the temporary table created inside the transaction goes with
    // them.
    try {
        db::TransactionGuard tx(c);
        // The temporary table exists only in this session. SEQNO numbers the copied rows so that
        // versions sharing an ID and RNO can be told apart.
        ExecStatements(c, QStringLiteral(
            "CREATE LOCAL TEMPORARY TABLE \"T_KANJA\" (\n"
            "  \"SEQNO\" serial,\n"
            "  \"ID\" integer NOT NULL DEFAULT 0,\n"
            "  \"RNO\" integer NOT NULL DEFAULT 0,\n"
            "  \"ACTKBN\" integer,\n"
            "  \"KANA\" character varying(50),\n"
            "  \"NAME\" character varying(50),\n"
            "  \"SEX\" integer,\n"
            "  \"BIRTH\" timestamp with time zone,\n"
            "  \"POSTCD\" character varying(10),\n"
            "  \"ADR1\" character varying(60),\n"
            "  \"ADR2\" character varying(60),\n"
            "  \"TEL\" character varying(20),\n"
            "  \"KEITAI\" character varying(20),\n"
            "  \"FAX\" character varying(20),\n"
            "  \"MAIL\" character varying(50),\n"
            "  \"BIKO\" character varying(128),\n"
            "  \"DELKBN\" integer DEFAULT 0,\n"
            "  \"INSDTM\" timestamp with time zone,\n"
            "  \"INSUSERID\" character varying(24),\n"
            "  \"UPDDTM\" timestamp with time zone,\n"
            "  \"UPDUSERID\" character varying(24)\n"
            ") WITH ( OIDS=FALSE );\n"
            "CREATE INDEX \"T_KANJA_key\" ON \"T_KANJA\" (\"ID\");"));
        const QString cols = QString::fromUtf8(kKanjaColumns);
        // DISTINCT merges rows that are identical in every column before any renumbering.
        execSql(c, QStringLiteral("INSERT INTO \"T_KANJA\" (") + cols + QStringLiteral(") SELECT DISTINCT ") + cols
                    + QStringLiteral(" FROM \"RIV2\".\"M_KANJA\""));

        db::Query q(c);
        // An ID is listed when two of its rows share an RNO. All versions of that ID are then
        // renumbered; a false from RenumberTempPatientVersions aborts the whole rebuild.
        q.add(QStringLiteral("SELECT DISTINCT \"ID\" FROM \"T_KANJA\" GROUP BY \"ID\", \"RNO\" HAVING COUNT(*) > 1"));
        for (q.open(); !q.eof(); q.next())
            if (!RenumberTempPatientVersions(q.asInt(QStringLiteral("ID"))))
                throw std::runtime_error("renumbering failed");

        q.clear();
        // For each ID with several active, undeleted rows, every row except the one with the
        // highest RNO gets ACTKBN 0. For example, ID 7 active with RNO 1, 2 and 3 keeps only RNO 3
        // active.
        q.add(QStringLiteral("SELECT \"ID\", MAX(\"RNO\") AS \"RNO\" FROM \"T_KANJA\""));
        q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
        q.add(QStringLiteral(" GROUP BY \"ID\" HAVING COUNT(*) > 1"));
        q.open();
        db::Query u(c);
        u.add(QStringLiteral("UPDATE \"T_KANJA\" SET \"ACTKBN\" = 0"));
        u.add(QStringLiteral(" WHERE \"ID\" = :ID"));
        u.add(QStringLiteral("   AND \"RNO\" != :RNO"));
        for (; !q.eof(); q.next()) {
            u.setInt(QStringLiteral("ID"), q.asInt(QStringLiteral("ID")));
            u.setInt(QStringLiteral("RNO"), q.asInt(QStringLiteral("RNO")));
            u.execSql();
        }

        // M_KANJA is emptied before the key is added, so ADD CONSTRAINT sees no old duplicates;
        // the repaired copy is then inserted under the key.
        execSql(c, QStringLiteral("DELETE FROM \"RIV2\".\"M_KANJA\""));
        if (!hasKey)
            execSql(c, QStringLiteral("ALTER TABLE \"RIV2\".\"M_KANJA\" ADD CONSTRAINT \"M_KANJA_pkey\" PRIMARY KEY (\"ID\", \"RNO\")"));
        execSql(c, QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (") + cols + QStringLiteral(") SELECT ") + cols
                    + QStringLiteral(" FROM \"T_KANJA\""));
        execSql(c, QStringLiteral("DROP TABLE \"T_KANJA\""));
        tx.commit();
        return true;
    } catch (const std::exception &) {
        c.rollbackQuietly();
        Ui::warn(QStringLiteral("患者情報リカバリに失敗しました。"), kCaption, this);
        return false;
    }
}

// Renumbers every T_KANJA row of id in order of UPDDTM, with SEQNO breaking ties. For example,
// rows with SEQNO 4, 2, 9 in that order get RNO 1, 2, 3. No rows or any error return false without
// a message, and the caller turns that into its rollback.
bool TFrmFstMain::RenumberTempPatientVersions(int id)
{
    try {
        db::Query q(connection());
        q.add(QStringLiteral("SELECT \"SEQNO\" FROM \"T_KANJA\" WHERE \"ID\" = :ID ORDER BY \"UPDDTM\", \"SEQNO\""));
        q.setInt(QStringLiteral("ID"), id);
        q.open();
        if (q.isEmpty())
            return false;
        db::Query u(connection());
        u.add(QStringLiteral("UPDATE \"T_KANJA\" SET \"RNO\" = :RNO WHERE \"ID\" = :ID AND \"SEQNO\" = :SEQNO"));
        int rno = 0;
        for (; !q.eof(); q.next()) {
            u.setInt(QStringLiteral("RNO"), ++rno);
            u.setInt(QStringLiteral("ID"), id);
            u.setInt(QStringLiteral("SEQNO"), q.asInt(QStringLiteral("SEQNO")));
            u.execSql();
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFrmFstMain::CreateMissingIndexes()
{
    struct Index {
        const char *name, *table, *column;
    };
    static const Index indexes[] = {
        {"D_INPDT_index1", "D_INPDT", "NDTM"},    {"D_INPDT_index2", "D_INPDT", "NTKNO"},
        {"D_NTDATA_index1", "D_NTDATA", "ID"},    {"D_NTDATA_index2", "D_NTDATA", "NNTKNO"},
        {"D_NTDATA_index3", "D_NTDATA", "NYUDTM"}, {"D_NTDATA_index4", "D_NTDATA", "TAIDTM"},
    };
    try {
        db::Query q(connection());
        q.add(QStringLiteral("SELECT relname, indkey"));
        q.add(QStringLiteral("  FROM pg_index pgi"));
        q.add(QStringLiteral("LEFT JOIN pg_class pgc ON pgi.indexrelid = pgc.oid"));
        q.add(QStringLiteral(" WHERE relname = :INDEXNM"));
        // Every name is checked before any index is created. The lookup matches relname alone, so
        // an index with that name in any schema counts as present.
        QVector<const Index *> missing;
        for (const Index &ix : indexes) {
            q.setStr(QStringLiteral("INDEXNM"), QString::fromLatin1(ix.name), 64);
            if (q.open().isEmpty())
                missing << &ix;
        }
        // The names come from the fixed list above and are pasted into the DDL as they stand.
        for (const Index *ix : missing)
            execSql(connection(), QStringLiteral("CREATE INDEX \"%1\" ON \"RIV2\".\"%2\" USING btree (\"%3\")")
                                   .arg(QString::fromLatin1(ix->name), QString::fromLatin1(ix->table),
                                        QString::fromLatin1(ix->column)));
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("インデックスの作成に失敗しました。"), kCaption, this);
        return false;
    }
}

bool TFrmFstMain::RecoverC07Breakdown()
{
    db::Connection &c = connection();
    try {
        QVector<TrecC07> rows;
        db::Query q(c);
        // Collects evaluation items with AB 2 and HYNO 70 whose three U parts are all 0 while
        // D_INPDT.C07 is set, each with its patient ID and evaluation time.
        q.add(QStringLiteral("SELECT N.\"ID\", I.\"NDTM\", U.\"INPKNO\", U.\"RNO\""));
        q.add(QStringLiteral("  FROM \"RIV2\".\"D_INPDTU\" U"));
        q.add(QStringLiteral(" INNER JOIN \"RIV2\".\"D_INPDT\" I ON I.\"INPKNO\" = U.\"INPKNO\" AND I.\"NKBN\" = 1"));
        q.add(QStringLiteral(" INNER JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"));
        q.add(QStringLiteral(" WHERE U.\"NKBN\" = 1 AND U.\"AB\" = 2 AND U.\"HYNO\" = 70"));
        q.add(QStringLiteral("   AND U.\"U01\" + U.\"U02\" + U.\"U03\" = 0"));
        q.add(QStringLiteral("   AND I.\"C07\" > 0"));
        for (q.open(); !q.eof(); q.next()) {
            TrecC07 r;
            r.ID = q.asInt(QStringLiteral("ID"));
            r.NDTM = q.asDateTime(QStringLiteral("NDTM"));
            r.INPKNO = q.asInt(QStringLiteral("INPKNO"));
            r.RNO = q.asInt(QStringLiteral("RNO"));
            rows << r;
        }

        // The breakdown of the surgery event on the evaluation's day or the day before.
        q.clear();
        q.add(QStringLiteral("SELECT OU.\"U01\", OU.\"U02\", OU.\"U03\""));
        q.add(QStringLiteral("  FROM \"RIV2\".\"D_OPEDT\" O"));
        q.add(QStringLiteral(" INNER JOIN \"RIV2\".\"D_OPEDTU\" OU ON OU.\"OCKNO\" = O.\"OCKNO\" AND OU.\"RNO\" = O.\"RNO\""));
        q.add(QStringLiteral("   AND OU.\"NKBN\" = 1 AND OU.\"HYNO\" = 70"));
        q.add(QStringLiteral(" WHERE O.\"NKBN\" = 1 AND O.\"ID\" = :ID AND O.\"C7\" = 1"));
        // For example, an evaluation on 2024-05-10 searches DTE from "20240509" to "20240510".
        // DESC puts the later day first, and only the first row returned is used.
        q.add(QStringLiteral("   AND TO_CHAR(O.\"DTE\", 'YYYYMMDD') BETWEEN :DTEF AND :DTET"));
        q.add(QStringLiteral(" ORDER BY O.\"DTE\" DESC, O.\"OCKNO\""));
        for (TrecC07 &r : rows) {
            const QDate day = r.NDTM.date();
            q.setInt(QStringLiteral("ID"), r.ID);
            q.setStr(QStringLiteral("DTEF"), day.addDays(-1).toString(QStringLiteral("yyyyMMdd")), 8);
            q.setStr(QStringLiteral("DTET"), day.toString(QStringLiteral("yyyyMMdd")), 8);
            db::Dataset &d = q.open();
            // If no surgery is found, U and USUM stay 0, which sends the row to the C07 reset
            // below.
            if (d.isEmpty())
                continue;
            r.U[0] = d.asInt(QStringLiteral("U01"));
            r.U[1] = d.asInt(QStringLiteral("U02"));
            r.U[2] = d.asInt(QStringLiteral("U03"));
            r.USUM = r.U[0] + r.U[1] + r.U[2];
        }

        db::Query setU(c);
        setU.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTU\" SET \"U01\" = :U01, \"U02\" = :U02, \"U03\" = :U03"));
        setU.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"RNO\" = :RNO AND \"NKBN\" = 1 AND \"AB\" = 2 AND \"HYNO\" = 70"));
        db::Query clearC(c);
        clearC.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"C07\" = 0"));
        clearC.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1 AND \"C07\" > 0"));
        // Each row commits on its own, so rows handled before a failure stay done. A rerun finds
        // only the rest, because fixed rows no longer match the first query.
        for (const TrecC07 &r : rows) {
            db::TransactionGuard tx(c);
            // A found breakdown with a nonzero sum is copied into the item. Otherwise C07 is
            // cleared on the active D_INPDT rows of that INPKNO.
            if (r.USUM != 0) {
                setU.setInt(QStringLiteral("U01"), r.U[0]);
                setU.setInt(QStringLiteral("U02"), r.U[1]);
                setU.setInt(QStringLiteral("U03"), r.U[2]);
                setU.setInt(QStringLiteral("INPKNO"), r.INPKNO);
                setU.setInt(QStringLiteral("RNO"), r.RNO);
                setU.execSql();
            } else {
                clearC.setInt(QStringLiteral("INPKNO"), r.INPKNO);
                clearC.execSql();
            }
            tx.commit();
        }
        return true;
    } catch (const std::exception &) {
        c.rollbackQuietly();
        Ui::warn(QStringLiteral("C07内訳情報リカバリに失敗しました。"), kCaption, this);
        return false;
    }
}

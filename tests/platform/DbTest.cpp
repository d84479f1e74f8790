/*
 * Tests the database layer on a PostgreSQL server through the harness. Each DatabaseLayer test
 * starts with T_LAYER holding rows 1 'a', 2 'b' and 3 'c'. The tests check db::Query,
 * db::TransactionGuard and db::Connection for lock failures, transaction state, time zones, nested
 * queries, bound parameters, batches, integer arrays and the freeing of failed statements. Tests
 * needing a competing session hold a row lock on K = 1 through secondConnection() and end it by
 * rolling back. QtMessages swaps in a Qt message handler for its lifetime to collect any warning
 * text.
 */
#include "PgHarness.h"
#include "db/DbArray.h"

#include <gtest/gtest.h>

using testsupport::DbTest;

namespace {
class DatabaseLayer : public DbTest {
protected:
    void SetUp() override
    {
        // The harness set-up runs first so exec has its connection; T_LAYER is then made fresh,
        // with DT left NULL for the time-zone test.
        DbTest::SetUp();
        exec(QStringLiteral("CREATE TABLE \"RIV2\".\"T_LAYER\" (\"K\" integer PRIMARY KEY, \"V\" varchar(20), "
                            "\"DT\" timestamp with time zone)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"T_LAYER\" VALUES (1, 'a', NULL), (2, 'b', NULL), (3, 'c', NULL)"));
    }
};
}  // namespace

TEST_F(DatabaseLayer, RefusedNowaitLockIsALockFailureAndWritesNothing)
{
    // The other session's FOR UPDATE keeps row 1 locked until its rollback below, for as long as
    // its transaction lasts.
    auto other = secondConnection();
    other->beginTrans();
    db::Query hold(*other);
    hold.add(QStringLiteral("SELECT * FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 1 FOR UPDATE"));
    hold.open();

    bool lockFailure = false;
    {
        db::TransactionGuard tx(conn());
        try {
            db::Query q(conn());
            // A write made before the failure, so the final check can show it was undone: V of row
            // 2 must still read 'b'.
            q.add(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = 'x' WHERE \"K\" = 2"));
            q.execSql();
            q.clear();
            // NOWAIT makes the server refuse the locked row at once instead of waiting for the
            // other session.
            q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = :K FOR UPDATE NOWAIT"));
            q.setInt(QStringLiteral("K"), 1);
            q.open();
            // Never reached; the guard, which began the transaction, ends it as the block closes,
            // and the next checks see no transaction left open.
            tx.commit();
        } catch (const db::DbError &e) {
            lockFailure = e.isLockFailure();
        }
    }
    EXPECT_TRUE(lockFailure);
    EXPECT_FALSE(conn().inTransaction());
    // The lock is released only after the checks, and row 2 is then read back.
    other->rollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"V\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 2")), QStringLiteral("b"));
}

TEST_F(DatabaseLayer, TransactionStateRollbackAndJoin)
{
    EXPECT_FALSE(conn().inTransaction());
    conn().beginTrans();
    EXPECT_TRUE(conn().inTransaction());
    {
        // A guard inside an open transaction joins it and leaves it alone.
        db::TransactionGuard inner(conn());
        // The transaction was begun by hand above, so the guard does not own it; the DELETE is
        // undone by the rollback below, leaving COUNT at 3.
        EXPECT_FALSE(inner.owns());
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"T_LAYER\""));
    }
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"T_LAYER\"")), QStringLiteral("3"));

    // A failed statement leaves the transaction aborted until rollback.
    conn().beginTrans();
    EXPECT_THROW(exec(QStringLiteral("SELECT * FROM \"RIV2\".\"NO_SUCH\"")), db::DbError);
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackQuietly();
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(DatabaseLayer, TimestampsFollowTheWorkstationZone)
{
    db::Query q(conn());
    // TO_TIMESTAMP reads the text in the session's zone; 00:30 sits just after midnight, so a
    // shift of even one hour earlier on either side would show 2024-03-31.
    q.add(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"DT\" = TO_TIMESTAMP(:DT, 'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral(" WHERE \"K\" = 1"));
    q.setStr(QStringLiteral("DT"), QStringLiteral("2024-04-01 00:30:00"));
    q.execSql();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"DT\", 'YYYY-MM-DD') FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 1")),
              QStringLiteral("2024-04-01"));
    q.clear();
    q.add(QStringLiteral("SELECT \"DT\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 1"));
    q.open();
    // Read back, the value equals the local wall-clock time the text named.
    EXPECT_EQ(q.asDateTime(QStringLiteral("DT")), QDateTime(QDate(2024, 4, 1), QTime(0, 30)));

    // A date-time parameter keeps its instant.
    q.clear();
    // The server formats the bound instant in the session zone; getting 00:30 back means the
    // parameter kept the instant of the local QDateTime.
    q.add(QStringLiteral("SELECT TO_CHAR(CAST(:DT AS timestamp with time zone), 'YYYY-MM-DD HH24:MI') AS S"));
    q.setDateTime(QStringLiteral("DT"), QDateTime(QDate(2024, 4, 1), QTime(0, 30)));
    q.open();
    EXPECT_EQ(q.asStr(QStringLiteral("S")), QStringLiteral("2024-04-01 00:30"));
}

TEST_F(DatabaseLayer, NestedQueryInsideLoopKeepsRows)
{
    db::Query outer(conn());
    outer.add(QStringLiteral("SELECT \"K\" FROM \"RIV2\".\"T_LAYER\" ORDER BY \"K\""));
    outer.open();
    QList<int> seen;
    // A second query opens and runs on the same connection at every row; the outer rows must still
    // arrive in full, as 1, 2, 3.
    while (!outer.eof()) {
        db::Query inner(conn());
        inner.add(QStringLiteral("SELECT \"V\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = :K"));
        inner.setInt(QStringLiteral("K"), outer.asInt(QStringLiteral("K")));
        inner.open();
        EXPECT_EQ(inner.recordCount(), 1);
        seen << outer.asInt(QStringLiteral("K"));
        outer.next();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
}

TEST_F(DatabaseLayer, ParametersCannotChangeTheStatement)
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT COUNT(*) AS N FROM \"RIV2\".\"T_LAYER\" WHERE \"V\" = :V"));
    // The quote and OR stay part of the bound value, compared literally, so no row matches and the
    // count is 0.
    q.setStr(QStringLiteral("V"), QStringLiteral("a' OR '1'='1"));
    q.open();
    // The alias N is unquoted, so PostgreSQL folds it to n.
    EXPECT_EQ(q.asInt(QStringLiteral("n")), 0);
    // NULLs keep their type and come back as NULL.
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = :V WHERE \"K\" = 3"));
    // The NULL is bound as a string; execSql returns the rows changed, here 1.
    q.setNullStr(QStringLiteral("V"));
    EXPECT_EQ(q.execSql(), 1);
    q.clear();
    q.add(QStringLiteral("SELECT \"V\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 3"));
    q.open();
    EXPECT_TRUE(q.isNull(QStringLiteral("V")));
}

TEST(Connection, ServiceNameIsQuotedAndCannotAddOptions)
{
    // The value is wrapped in single quotes and inner quotes get a backslash, so x' host='evil
    // stays one quoted value.
    EXPECT_EQ(db::Connection::conninfoQuote(QStringLiteral("a b")), QStringLiteral("'a b'"));
    EXPECT_EQ(db::Connection::conninfoQuote(QStringLiteral("x' host='evil")), QStringLiteral("'x\\' host=\\'evil'"));
    db::Connection c(QStringLiteral("BADSVC"));
    // Both names make open throw, and the connection stays closed.
    EXPECT_THROW(c.open(QStringLiteral("RIV2;host=evil"), QStringLiteral("postgres"), QString()), db::DbError);
    EXPECT_THROW(c.open(QStringLiteral("x' host='127.0.0.2"), QStringLiteral("postgres"), QString()), db::DbError);
    EXPECT_FALSE(c.isOpen());
}

TEST_F(DatabaseLayer, BatchReportsAFailureInALaterStatement)
{
    try {
        // Two statements in one batch; the second names a missing table (42P01), and the first
        // one's update must not persist.
        conn().execBatch(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = 'z';\n"
                                        "SELECT * FROM \"RIV2\".\"NO_SUCH\";"));
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"T_LAYER\" WHERE \"V\" = 'z'")), QStringLiteral("0"));
    // When every statement succeeds, all apply in order, so every row ends as 'y'.
    conn().execBatch(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = 'z'; UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = 'y';"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"T_LAYER\" WHERE \"V\" = 'y'")), QStringLiteral("3"));
}

TEST_F(DatabaseLayer, TransactionStateIsTheServerSessionsOwn)
{
    // A transaction opened by plain SQL is seen too: the state comes from libpq.
    exec(QStringLiteral("BEGIN"));
    EXPECT_TRUE(conn().inTransaction());
    exec(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(conn().inTransaction());
}

// Integer arrays as the server sends them back, flat and nested, read into
// their numbers in order.
TEST_F(DatabaseLayer, IntegerArraysReadBackInOrder)
{
    const struct {
        const char *name;
        const char *sql;
        QVector<int> values;
    } cases[] = {
        {"flat", "SELECT ARRAY[3, -12, 0]", {3, -12, 0}},
        {"nested rows", "SELECT ARRAY[ARRAY[1, 2], ARRAY[30, 4]]", {1, 2, 30, 4}},
        {"aggregated rows", "SELECT ARRAY_AGG(ARRAY[\"K\", \"K\" * 10] ORDER BY \"K\") FROM \"RIV2\".\"T_LAYER\"",
         {1, 10, 2, 20, 3, 30}},
        {"null element", "SELECT ARRAY[5, NULL, 7]", {5, 0, 7}},
        {"empty", "SELECT CAST('{}' AS integer[])", {}},
        {"no rows aggregated", "SELECT ARRAY_AGG(\"K\") FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" < 0", {}},
    };
    // intArrayValues flattens nested arrays row by row and reads a NULL element as 0; ARRAY_AGG
    // over no rows gives NULL, whose text is empty, and reads as no values.
    for (const auto &c : cases) {
        db::Query q(conn());
        q.add(QString::fromLatin1(c.sql));
        // value() falls back to an empty default, so a missing row or column reads as empty text.
        EXPECT_EQ(db::intArrayValues(q.open().rows.value(0).value(0).toString()), c.values) << c.name;
    }
}

namespace {
// Every Qt message (warnings of the SQL driver among them) while it lives.
class QtMessages {
public:
    // Keeps the previous handler to put back in the destructor; seen() is one static list shared
    // by every instance, so the test clears it before each case.
    QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::record); }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    static QStringList &seen()
    {
        static QStringList s;
        return s;
    }

private:
    // Only the text is kept and nothing is passed on to the previous handler, so captured messages
    // are not printed.
    static void record(QtMsgType, const QMessageLogContext &, const QString &text) { seen() << text; }
    QtMessageHandler m_previous = nullptr;
};
}  // namespace

// A statement that failed inside a transaction is freed once the transaction
// has ended, however it ends: no driver warning on standard error and no
// statement left behind in the session.
TEST_F(DatabaseLayer, FailedStatementIsFreedQuietlyWhenItsTransactionEnds)
{
    // Row 1 stays locked for the whole loop, so both NOWAIT cases are refused with 55P03.
    auto other = secondConnection();
    other->beginTrans();
    db::Query hold(*other);
    hold.add(QStringLiteral("SELECT * FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 1 FOR UPDATE"));
    hold.open();

    enum class End { Guard, Rollback, Commit, Close };
    const struct {
        const char *name;
        const char *sql;  // fails with :K = 1
        const char *state;
        End end;
        bool another;  // a second statement tried after the failure
    } cases[] = {
        {"refused lock, guard rolls back", "SELECT * FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = :K FOR UPDATE NOWAIT",
         "55P03", End::Guard, false},
        {"duplicate key, explicit rollback", "INSERT INTO \"RIV2\".\"T_LAYER\" (\"K\", \"V\") VALUES (:K, 'd')", "23505",
         End::Rollback, false},
        {"refused lock, statement after it, rollback",
         "SELECT * FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = :K FOR UPDATE NOWAIT", "55P03", End::Rollback, true},
        {"division by zero, commit ends it", "SELECT CAST(:K AS integer) / 0", "22012", End::Commit, false},
        {"duplicate key, session closed", "INSERT INTO \"RIV2\".\"T_LAYER\" (\"K\", \"V\") VALUES (:K, 'd')", "23505",
         End::Close, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so a statement left from one case cannot show up in the
        // next case's count.
        db::Connection own(QStringLiteral("FAILING"));
        own.open(service, QStringLiteral("postgres"), QString());
        QtMessages::seen().clear();
        {
            QtMessages capture;
            db::TransactionGuard tx(own);
            db::Query q(own);
            q.add(QStringLiteral("UPDATE \"RIV2\".\"T_LAYER\" SET \"V\" = :V WHERE \"K\" = 2"));
            q.setStr(QStringLiteral("V"), QStringLiteral("x"));
            // Each case first changes row 2; the final 'b' shows none of the five transactions
            // kept it, the commit case included.
            q.execSql();
            q.clear();
            q.add(QString::fromLatin1(c.sql));
            q.setInt(QStringLiteral("K"), 1);
            try {
                q.open();
                ADD_FAILURE() << "no error";
            } catch (const db::DbError &e) {
                EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.state));
            }
            if (c.another) {
                q.clear();
                q.add(QStringLiteral("SELECT \"V\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = :K"));
                q.setInt(QStringLiteral("K"), 2);
                // After a failure the transaction stays aborted, so any further statement fails
                // too.
                EXPECT_THROW(q.open(), db::DbError);
            }
            switch (c.end) {
            case End::Guard:
                break;
            case End::Rollback:
                own.rollbackTrans();
                break;
            case End::Commit:
                // COMMIT of an aborted transaction is carried out by PostgreSQL as a rollback and
                // must not throw here.
                EXPECT_NO_THROW(own.commitTrans());
                break;
            case End::Close:
                own.close();
                break;
            }
        }
        // Objects leave the block in reverse order (q, then tx, then capture), so anything printed
        // while the query and guard are destroyed is still recorded.
        EXPECT_EQ(QtMessages::seen(), QStringList());
        // Skipped for the case that closed the session.
        if (own.isOpen()) {
            EXPECT_FALSE(own.inTransaction());
            db::Query left(own);
            // pg_prepared_statements lists the session's prepared statements; 0 means the failed
            // one was freed.
            left.add(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_prepared_statements"));
            EXPECT_EQ(left.open().rows.value(0).value(0).toInt(), 0);
        }
    }
    other->rollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"V\" FROM \"RIV2\".\"T_LAYER\" WHERE \"K\" = 2")), QStringLiteral("b"));
}

// The server clock and the closing-date test on the real database.

#include "CoreDbTest.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

class ServerClock : public testsupport::CoreDbTest {
protected:
    // Replaces row 10 with the given DTM1 (SQL expression), or removes it.
    void setClosingDate(const QString &dtm1Sql)
    {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10"));
        if (!dtm1Sql.isNull())
            exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\",\"NUM1\",\"NUM2\",\"DBL1\",\"DBL2\",\"STR1\",\"DTM1\") "
                                "VALUES (10,0,0,0,0,'確定日付',") +
                 dtm1Sql + QStringLiteral(")"));
    }
};

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

TEST_F(ServerClock, ClosingDateDecidesByDay)
{
    struct Case {
        const char *closing;  // DTM1 as text in the session zone; nullptr: NULL; "none": no row
        const char *date;
        bool fixed;
    };
    const Case cases[] = {
        {"2024-03-31 00:00:00", "2024-03-31 23:59", true},
        {"2024-03-31 00:00:00", "2024-04-01 00:00", false},
        {"2024-03-31 00:00:00", "2024-03-31 00:00", true},
        {"2024-03-31 00:00:00", "2023-12-31 12:00", true},
        {"2024-03-31 00:00:00", "2025-01-01 00:00", false},
        // The time stored with the closing date plays no part either.
        {"2024-03-31 23:30:00", "2024-03-31 23:59", true},
        {"2024-03-31 23:30:00", "2024-04-01 00:00", false},
        // The shipped row fixes nothing.
        {"1899-12-31 00:00:00", "2000-01-01 00:00", false},
        {"1899-12-31 00:00:00", "1899-12-31 12:00", true},
        // Without a date, or without the row, every date counts as fixed.
        {nullptr, "2024-04-01 00:00", true},
        {nullptr, "2099-12-31 00:00", true},
        {"none", "2024-04-01 00:00", true},
    };
    for (const Case &c : cases) {
        if (c.closing == nullptr)
            setClosingDate(QStringLiteral("NULL"));
        else if (qstrcmp(c.closing, "none") == 0)
            setClosingDate(QString());
        else
            setClosingDate(QStringLiteral("TO_TIMESTAMP('%1','YYYY-MM-DD HH24:MI:SS')").arg(QString::fromLatin1(c.closing)));
        EXPECT_EQ(IsFixedDate(at(c.date)), c.fixed) << (c.closing ? c.closing : "NULL") << " / " << c.date;
        EXPECT_FALSE(gadoqCommon->active());
    }
}

TEST_F(ServerClock, DatabaseErrorsReachTheCallerAndTheQueryIsClosed)
{
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_SYSTEM\" RENAME TO \"M_SYSTEM_OLD\""));
    EXPECT_THROW(IsFixedDate(at("2024-04-01 00:00")), db::DbError);
    EXPECT_FALSE(gadoqCommon->active());
}

TEST_F(ServerClock, ServerNowIsTheServersClock)
{
    const QDateTime now = GetServerNow();
    ASSERT_TRUE(now.isValid());
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(gadoqCommon->active());
}

TEST_F(ServerClock, ServerNowStaysTheSameInsideATransaction)
{
    conn().beginTrans();
    const QDateTime first = GetServerNow();
    QThread::msleep(30);
    const QDateTime second = GetServerNow();
    EXPECT_EQ(first, second);
    db::Query q(conn());
    q.add(QStringLiteral("SELECT NOW() AS T"));
    q.open();
    EXPECT_EQ(first, q.asDateTime(QStringLiteral("T")));
    conn().commitTrans();
    QThread::msleep(30);
    EXPECT_GT(GetServerNow(), first);
}

/*
 * Gives each test a fresh database from the harness and a new TdmMAIN whose ADOCPOST is opened on
 * it. It also creates the common queries and sets the globals for a logged-in administrator.
 * TearDown undoes this in reverse.
 */
#include "CoreDbTest.h"

namespace testsupport {

void CoreDbTest::SetUp()
{
    service = PgHarness::instance().freshDatabase();
    m_dm = std::make_unique<TdmMAIN>();
    dmMAIN = m_dm.get();
    dmMAIN->ADOCPOST.open(service, QStringLiteral("postgres"), QString());
    CreateCommonQueries();
    gstrUserID = QStringLiteral("admin");
    gstrUserNm = QStringLiteral("初期管理者");
    gintUserRank = 2;
    gintUserShoCD = 0;
    gblnOpt1 = gblnOpt2 = gblnOpt3 = false;
    gintCustKbn = 0;
    gblnInpC = false;
}

void CoreDbTest::TearDown()
{
    FreeCommonQueries();
    // dmMAIN points into m_dm, so it is cleared before m_dm is destroyed.
    dmMAIN = nullptr;
    m_dm.reset();
}

void CoreDbTest::exec(const QString &sql)
{
    db::Query q(conn());
    q.add(sql);
    q.execSql();
}

QString CoreDbTest::scalar(const QString &sql)
{
    db::Query q(conn());
    q.add(sql);
    q.open();
    // An empty result gives an empty string, which count() turns into 0.
    return q.isEmpty() ? QString() : q.data().rows[0][0].toString();
}

std::unique_ptr<db::Connection> CoreDbTest::secondConnection(const QString &name)
{
    auto c = std::make_unique<db::Connection>(name);
    c->open(service, QStringLiteral("postgres"), QString());
    return c;
}

}  // namespace testsupport

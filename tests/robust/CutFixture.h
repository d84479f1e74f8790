#pragma once
// Any screen fixture with its client session cut midway: a watching session
// of its own (the client's may be down), the cutter, and the database open
// to new sessions again after each test, whatever failed midway.

#include "ConnectionCut.h"
#include "PgHarness.h"

#include <memory>

namespace robusttest {

inline const QString kLost = QStringLiteral("データベースサーバーとの接続が切れたため、処理できませんでした。");

template <class Base>
class CutTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        watch = this->secondConnection(QStringLiteral("WATCH"));
    }
    void TearDown() override
    {
        testsupport::PgHarness::instance().psql(QStringLiteral("postgres"),
                                                QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(this->service));
        watch.reset();
        Base::TearDown();
    }
    // A count read on the watching session.
    int seen(const QString &sql)
    {
        db::Query q(*watch);
        q.add(sql);
        return q.open().rows.value(0).value(0).toInt();
    }
    // Cuts the client's session once it waits for `hold` (default: the trap).
    std::unique_ptr<testsupport::TConnectionCutter> cutter(const QStringList &hold = {})
    {
        return std::make_unique<testsupport::TConnectionCutter>(this->service, testsupport::BackendPid(this->conn()), hold);
    }
    std::unique_ptr<db::Connection> watch;
};

}  // namespace robusttest

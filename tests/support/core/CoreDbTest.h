#pragma once
// Fixture for client code: a fresh installed database opened on the client's
// own connection dmMAIN->ADOCPOST, the shared queries created and a
// logged-in administrator in the globals.

#include "CommonU.h"
#include "PgHarness.h"

#include <memory>

namespace testsupport {

class CoreDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void exec(const QString &sql);
    QString scalar(const QString &sql);
    int count(const QString &sql) { return scalar(sql).toInt(); }
    std::unique_ptr<db::Connection> secondConnection(const QString &name = QStringLiteral("SECOND"));
    db::Connection &conn() { return dmMAIN->ADOCPOST; }
    QString service;

private:
    std::unique_ptr<TdmMAIN> m_dm;
};

}  // namespace testsupport

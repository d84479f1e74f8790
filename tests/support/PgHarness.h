#pragma once
// A private PostgreSQL 15 cluster for one test binary, a template database
// built by the installer's own update chain, and a fresh copy per test.

#include "db/Db.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable Qt strings in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace testsupport {

class PgHarness {
public:
    static PgHarness &instance();

    // A new database copied from the installed template; returns its service
    // name (also its database name).
    QString freshDatabase();
    // A new database without the schema.
    QString emptyDatabase();
    // Runs SQL as superuser on the given database (setup and inspection).
    void psql(const QString &service, const QString &sql);
    QString dir() const { return m_dir; }
    int port() const { return m_port; }
    void stop();

    // The program started, with the cluster's folder as its one argument, as
    // the watchdog of the cluster: once the process that started the cluster
    // has ended, it stops and removes the cluster if that process could not
    // (it crashed or was killed). Being a program of its own, it never runs
    // the code of the program that links the harness.
    static QString watchdogProgram();

private:
    PgHarness();
    void start();
    void buildTemplate();
    QString addService(const QString &name);
    QString m_dir;
    int m_port = 0;
    bool m_started = false;
    bool m_templateBuilt = false;
    int m_counter = 0;
};

// Every row of a query as "v1|v2|...", NULL written as `nullText`.
QStringList rowsOf(db::Connection &c, const QString &sql, const QString &nullText);

// Base fixture: a fresh installed database and the connection ADOCPOST to it.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A second, independent connection to the same database (lock tests).
    std::unique_ptr<db::Connection> secondConnection(const QString &name = QStringLiteral("SECOND"));
    // Runs one statement on the test's connection.
    void exec(const QString &sql);
    // First column of the first row, as text (empty when no row).
    QString scalar(const QString &sql);
    db::Connection &conn() { return *m_conn; }
    QString service;

private:
    std::unique_ptr<db::Connection> m_conn;
};

}  // namespace testsupport

/*
 * Base fixture for the people-master tests, built on CoreDbTest. Before each test it removes every
 * user except admin, so user counts and administrator rules start from that one account. Its
 * helpers insert user, staff, ward and assignment rows into the RIV2 tables. Tests pair this
 * seeding with the shared UiScript, which answers modal dialogs and records messages, and with
 * settle(), which lets queued events run after a form is shown.
 */
#pragma once
// Users, staff, wards and assignments for the people-master tests.

#include "CoreDbTest.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>

namespace users {

class UsersTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Installed users other than the logged-in administrator stay out.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" <> 'admin'"));
    }
    // One user version as stored (PASSW as given).
    void user(const QString &id, int rank, int rno = 1, int actkbn = 1, int delkbn = 0,
              const QString &passw = QStringLiteral("x"), int shocd = 0)
    {
        // USERNM is "名" plus the ID, which the tests use to check the name a lookup loaded. PASSW
        // is stored exactly as given, so plain text can be seeded.
        testsupport::insertRow(conn(), QStringLiteral("M_USER"),
                               {{"USERID", id}, {"RNO", rno}, {"ACTKBN", actkbn}, {"PASSW", passw},
                                {"USERNM", QStringLiteral("名") + id}, {"USERKANA", QStringLiteral("かな")},
                                {"RANK", rank}, {"DELKBN", delkbn}, {"SHOCD", shocd}});
    }
    // One staff version.
    void staff(int code, const QString &name, const QString &kana, int rno = 1, int actkbn = 1, int delkbn = 0,
               const testsupport::Row &more = {})
    {
        // The base row always sets SEX 0. Entries in `more` with a matching column name replace
        // the base value; the others are appended as extra columns.
        testsupport::Row r{{"SHOCD", code}, {"RNO", rno},     {"ACTKBN", actkbn}, {"SHONM", name},
                           {"SHOKNM", kana}, {"SEX", 0},      {"DELKBN", delkbn}};
        for (const auto &m : more) {
            bool replaced = false;
            for (auto &c : r)
                if (c.first == m.first) {
                    c.second = m.second;
                    replaced = true;
                }
            if (!replaced)
                r << m;
        }
        testsupport::insertRow(conn(), QStringLiteral("M_SHOKU"), r);
    }
    void ward(int code, const QString &name, int dspkbn = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_BYOTO"), {{"BYOCD", code}, {"BYONM", name}, {"DSPKBN", dspkbn}});
    }
    void assignment(int shocd, int byocd, const QString &start, const QString &end)
    {
        // The dates are inserted as text into TO_TIMESTAMP in YYYY-MM-DD form, so callers must
        // pass that format.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKIN\" (\"SHOCD\", \"BYOCD\", \"HDTESTR\", \"HDTEEND\")"
                            " VALUES (%1, %2, TO_TIMESTAMP('%3','YYYY-MM-DD'), TO_TIMESTAMP('%4','YYYY-MM-DD'))")
                 .arg(shocd)
                 .arg(byocd)
                 .arg(start, end));
    }
    // Joins each row's fields for comparison, writing NULL for database nulls.
    QStringList rows(const QString &sql) { return testsupport::rowsOf(conn(), sql, QStringLiteral("NULL")); }
    static void settle()
    {
        // Three passes let events posted while handling earlier events run too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Shared by all tests: onModal answers dialogs, and the recorded messages are read through
    // texts() and messages.
    UiScript ui;
};

}  // namespace users

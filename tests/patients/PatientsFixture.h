/*
 * Sets up patient tests over the test database's M_KANJA table. patient() inserts one version row
 * of a patient, and rows(), versions() and currentVersions() read rows back as text or a count, so
 * a test can compare them. settle() drains pending events before a check, and readFile() returns a
 * file's bytes. The UiScript member lives for each whole test.
 */
#pragma once
// Patients written straight into the test database, the screens' messages
// through the UiScript, and a second workstation.

#include "CoreDbTest.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

namespace patients {

class PatientsTest : public testsupport::CoreDbTest {
protected:
    // One version of patient `id`; `more` adds columns (SEX, BIRTH, ADR1 ...).
    void patient(int id, const QString &name, const QString &kana, int rno = 1, int actkbn = 1, int delkbn = 0,
                 const testsupport::Row &more = {})
    {
        testsupport::Row r{{"ID", id},     {"RNO", rno},       {"ACTKBN", actkbn},
                           {"NAME", name}, {"KANA", kana},     {"DELKBN", delkbn}};
        // SEX is added as 0 only when `more` lacks it, so a caller's SEX is never inserted twice;
        // more = {{"BIRTH", x}} gives ID, RNO, ACTKBN, NAME, KANA, DELKBN, SEX = 0, BIRTH.
        bool hasSex = false;
        for (const auto &m : more)
            hasSex = hasSex || m.first == QLatin1String("SEX");
        if (!hasSex)
            r << std::make_pair(QStringLiteral("SEX"), QVariant(0));
        r << more;
        testsupport::insertRow(conn(), QStringLiteral("M_KANJA"), r);
    }
    QStringList rows(const QString &sql) { return testsupport::rowsOf(conn(), sql, QStringLiteral("NULL")); }
    // RNO|ACTKBN|DELKBN of every version of `id`.
    QStringList versions(int id)
    {
        return rows(QStringLiteral("SELECT \"RNO\", \"ACTKBN\", \"DELKBN\" FROM \"RIV2\".\"M_KANJA\""
                                   " WHERE \"ID\" = %1 ORDER BY \"RNO\"")
                        .arg(id));
    }
    // Counts only versions that are active (ACTKBN 1) and not deleted (DELKBN 0); a patient with
    // one live, one superseded and one deleted version gives 1.
    int currentVersions(int id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = %1"
                                    " AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0")
                         .arg(id));
    }
    static QByteArray readFile(const QString &fn)
    {
        QFile f(fn);
        // A file that cannot be opened reads as "<missing>", so a comparison on its content shows
        // that text instead of empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void settle()
    {
        // Three passes let events posted while earlier events are handled run before the test
        // checks.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    UiScript ui;
};

}  // namespace patients

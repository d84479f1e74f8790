// One zone per installation: the installer stores it as the database's
// default, and every program counts its days in it whatever the machine it
// runs on is set to.

#include "CommonU.h"
#include "EvalRulesU.h"
#include "IniFile.h"
#include "InstallerFixture.h"

#include <QDir>
#include <QFile>

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using insttest::Installer;
using insttest::joined;
using testsupport::PgHarness;

namespace {

// The workstation's own zone for the life of the object; the test binary's
// zone again afterwards.
struct MachineZone {
    // Setting TZ and calling tzset makes the C library's local time follow the given zone for this
    // process.
    explicit MachineZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~MachineZone()
    {
        // The destructor restores Asia/Tokyo, so a zone set for one case does not remain for later
        // cases or tests.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
};

// Installs onto an empty database while the machine zone is the given one, and returns the
// database's service name. The zone is restored when the function returns.
QString install(const char *machineZone)
{
    const QString svc = PgHarness::instance().emptyDatabase();
    MachineZone zone(machineZone);
    UiScript ui;
    Installer i(svc, false);
    i.form.bbtnUpdateClick();
    EXPECT_TRUE(ui.saw(QStringLiteral("正常に終了しました。"))) << joined(ui).toStdString();
    return svc;
}

struct Case {
    const char *installer;
    const char *client;
};

}  // namespace

TEST(TimeZone, RevisionStartsAtMidnightOfTheInstallationWhereverEachProgramRuns)
{
    // Each pair is the installer machine's zone and the client machine's zone, so that both
    // directions and a zone west of UTC are tried.
    const Case cases[] = {{"UTC", "Asia/Tokyo"}, {"Asia/Tokyo", "UTC"}, {"UTC", "America/New_York"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.installer) + " / " + c.client);
        const QString svc = install(c.installer);

        // From here on the program runs as a client on a machine set to the other zone.
        MachineZone zone(c.client);
        TdmMAIN dm;
        // dmMAIN points at this local data module and is set back to nullptr, after
        // FreeCommonQueries, before dm is destroyed at the end of the loop body.
        dmMAIN = &dm;
        dm.ADOCPOST.open(svc, QStringLiteral("postgres"), QString());
        CreateCommonQueries();
        // The connection reports Asia/Tokyo however the client machine is set.
        EXPECT_EQ(dm.ADOCPOST.zone(), QStringLiteral("Asia/Tokyo"));

        // Stored as midnight in Tokyo, read back as midnight by the client.
        EXPECT_EQ(testsupport::rowsOf(dm.ADOCPOST,
                                      QStringLiteral("SELECT TO_CHAR(\"STRDTM\" AT TIME ZONE 'Asia/Tokyo', 'YYYY-MM-DD HH24:MI'),"
                                                     " TO_CHAR(\"STRDTM\", 'YYYY-MM-DD HH24:MI') FROM \"RIV2\".\"M_HKIJUN\""
                                                     " WHERE \"BKSYU\" = 0 AND \"RNO\" = 1"),
                                      QStringLiteral("NULL")),
                  QStringList{QStringLiteral("2014-10-01 00:00|2014-10-01 00:00")});
        const QDateTime start = GetRevisionStartDate(2014);
        EXPECT_EQ(start.toTimeZone(QTimeZone("Asia/Tokyo")).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                  QStringLiteral("2014-10-01 00:00"));
        // The start holds 00:00 as its own time, not only when converted to Tokyo time.
        EXPECT_EQ(start.time(), QTime(0, 0));

        // An evaluation made at 08:00 on the revision's first day is under it.
        const QTimeZone tokyo("Asia/Tokyo");
        EXPECT_EQ(GetRevisionIndex(QDateTime(QDate(2014, 10, 1), QTime(8, 0), tokyo)), 1);
        EXPECT_EQ(GetRevisionIndex(QDateTime(QDate(2014, 9, 30), QTime(23, 0), tokyo)), 0);
        // This QDateTime has no zone given and still lands in revision 1. For example, 08:00 in
        // New York on 1 October is 21:00 in Tokyo the same day.
        EXPECT_EQ(GetRevisionIndex(QDateTime(QDate(2014, 10, 1), QTime(8, 0))), 1);
        // "Today" is the installation's.
        EXPECT_EQ(QDate::currentDate(), QDateTime::currentDateTimeUtc().toTimeZone(tokyo).date());

        FreeCommonQueries();
        dmMAIN = nullptr;
    }
}

TEST(TimeZone, InstallerStoresTheZoneOfItsSettingAsTheDatabaseDefault)
{
    const QString svc = install("UTC");
    Installer i(svc);
    // A row with setrole 0 applies to every role, so this is the setting stored for the database
    // itself, and it holds Tokyo even though the installer ran under UTC.
    EXPECT_EQ(i.scalar(QStringLiteral("SELECT c FROM pg_db_role_setting s, unnest(s.setconfig) c"
                                      " WHERE s.setrole = 0 AND s.setdatabase ="
                                      " (SELECT oid FROM pg_database WHERE datname = current_database())")),
              QStringLiteral("TimeZone=Asia/Tokyo"));
    EXPECT_EQ(i.scalar(QStringLiteral("SHOW TimeZone")), QStringLiteral("Asia/Tokyo"));
    // A second connection of another program takes it without asking.
    db::Connection other(QStringLiteral("OTHER"));
    other.open(svc, QStringLiteral("postgres"), QString());
    // A connection with its own name, opened without any zone, reports the database default.
    EXPECT_EQ(other.zone(), QStringLiteral("Asia/Tokyo"));
}

TEST(TimeZone, UnknownZoneInTheSettingsStopsBeforeAnyTable)
{
    const QString svc = PgHarness::instance().emptyDatabase();
    Installer i(svc, false);
    QDir().mkpath(GetAppDataFolder() + QStringLiteral("/RIV2"));
    const QString ini = GetAppDataFolder() + QStringLiteral("/RIV2/riv2.ini");
    // The installer reads its zone from the TIMEZONE key of this file; an unknown zone is written
    // there.
    ini::writeStr(ini, QStringLiteral("QALUPD"), QStringLiteral("TIMEZONE"), QStringLiteral("Mars/Olympus"));
    UiScript ui;
    i.form.bbtnUpdateClick();
    // The file is removed right after the run so that no later test reads the unknown zone.
    QFile::remove(ini);
    EXPECT_FALSE(ui.saw(QStringLiteral("正常に終了しました。")));
    // The message gives the rejected zone after a CRLF, and no table exists in RIV2 afterwards, so
    // the run stopped before creating any table.
    EXPECT_TRUE(ui.saw(QStringLiteral("タイムゾーンの設定が正しくありません。\r\nMars/Olympus"))) << joined(ui).toStdString();
    EXPECT_EQ(i.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'RIV2'")), 0);
}

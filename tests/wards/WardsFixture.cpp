/*
 * Seeds the database and settings shared by the ward screens' tests. SetUp removes the settings
 * file, takes today from the database server so day offsets agree with server-side NOW(), and
 * inserts wards, rooms, departments and a closing date. The other helpers add patients,
 * evaluations, outing placeholders and a new closing date, read D_INPTANI back as text rows, and
 * drive a ward sheet through one print. Numbers for new D_INPDT rows come from the table's highest
 * INPKNO.
 */
#include "WardsFixture.h"

#include "IniFile.h"

#include "widgets/plDateEdit.h"

#include <QFile>
#include <QPushButton>

namespace wardstest {

using testsupport::insertRow;

void WardsTest::SetUp()
{
    CoreDbTest::SetUp();
    EnsureAppFolder();
    // The settings file is removed before and after each test, so filters saved by one screen
    // never reach another test.
    QFile::remove(IniFileName());
    // Today is read from the server rather than the local clock, so day(offset) matches dates the
    // SQL computes from NOW().
    today = QDate::fromString(scalar(QStringLiteral("SELECT TO_CHAR(NOW(), 'YYYY-MM-DD')")), Qt::ISODate);
    organisation();
}

void WardsTest::TearDown()
{
    QFile::remove(IniFileName());
    CoreDbTest::TearDown();
}

void WardsTest::organisation()
{
    const struct {
        int BYOCD;
        const char *name;
        int room;
        const char *roomName;
    } wards[] = {{1, "回復病棟", 101, "101号"}, {1, "", 102, "102号"}, {2, "ケア病棟", 201, "201号"}, {3, "一般病棟", 301, "301号"}};
    for (const auto &w : wards) {
        // Room 102 has an empty ward name and adds only a room, so ward 1 gets a single M_BYOTO
        // row.
        if (*w.name)
            insertRow(conn(), "M_BYOTO", {{"BYOCD", w.BYOCD}, {"BYONM", QString::fromUtf8(w.name)}, {"DSPKBN", 0}});
        insertRow(conn(), "M_ROOM",
                  {{"BYOCD", w.BYOCD}, {"ROOMNO", w.room}, {"ROOMNM", QString::fromUtf8(w.roomName)}, {"DSPKBN", 0}});
    }
    insertRow(conn(), "M_KA", {{"KACD", 1}, {"KANM", QStringLiteral("内科")}, {"KARNM", QStringLiteral("内")}, {"DSPKBN", 0}});
    insertRow(conn(), "M_KA", {{"KACD", 2}, {"KANM", QStringLiteral("外科")}, {"KARNM", QStringLiteral("外")}, {"DSPKBN", 0}});
    closingDate(QStringLiteral("2000-01-01"));
}

void WardsTest::patient(int ID, const QString &kana, const QString &name, int sex, const QString &birth)
{
    insertRow(conn(), "M_KANJA",
              {{"ID", ID}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", kana}, {"NAME", name}, {"SEX", sex}, {"BIRTH", birth},
               {"DELKBN", 0}});
}

int WardsTest::evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN, const QString &items)
{
    // The next INPKNO is the highest plus 1, or 1 on an empty table.
    const int no = scalar(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 FROM \"RIV2\".\"D_INPDT\"")).toInt();
    testsupport::Evaluation e(no, NTKNO, BKSYU, ACTKBN, ndtm);
    for (const QString &it : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = it.split(QLatin1Char('='));
        e.item(kv[0].toLatin1().constData(), kv[1].toInt());
    }
    testsupport::insertEvaluation(conn(), e);
    return no;
}

int WardsTest::placeholder(int NTKNO, int BKSYU, const QString &d, int NKBN)
{
    const int no = scalar(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 FROM \"RIV2\".\"D_INPDT\"")).toInt();
    // A placeholder is a kind-BKSYU row at midnight of the day with ACTKBN 0. NKBN 1 keeps it
    // current, while the tests pass 3 for a cancelled one.
    testsupport::Evaluation e(no, NTKNO, BKSYU, 0, d + QStringLiteral(" 00:00"));
    e.placeholder();
    e.NKBN = NKBN;
    testsupport::insertEvaluation(conn(), e);
    return no;
}

void WardsTest::closingDate(const QString &d)
{
    // Deleting first keeps a single code-10 row however often a test moves the closing date.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10"));
    insertRow(conn(), "M_SYSTEM", {{"CODE", 10}, {"NUM1", 0}, {"NUM2", 0}, {"DTM1", d}});
}

QStringList WardsTest::unitRows()
{
    db::Query q(conn());
    q.add(QStringLiteral("SELECT \"INPKNO\" || '/' || \"RNO\" || '/' || \"NTKNO\" || '/' || \"NKBN\" || '/' || \"BKSYU\""
                         " || '/' || TO_CHAR(\"NDTM\", 'YYYY-MM-DD HH24:MI') || '/' || \"TAN1\" || ',' || \"TAN2\" || ','"
                         " || \"TAN3\" || ',' || \"TAN4\" || ',' || \"TAN5\" AS \"R\""
                         " FROM \"RIV2\".\"D_INPTANI\" ORDER BY \"INPKNO\", \"RNO\""));
    QStringList r;
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        r << d.asStr(QStringLiteral("R"));
    return r;
}

std::shared_ptr<const print::Document> WardsTest::printed(TFrmWardSheet &f, const char *from, const char *to)
{
    f.show();
    f.dtpFDte->setDate(d(from));
    f.dtpTDte->setDate(d(to));
    // Messages and previews are cleared before printing, so the last preview is this print's. When
    // nothing was printed the result is null.
    ui.clear();
    f.bbtnPrint->click();
    return ui.previews.isEmpty() ? nullptr : ui.previews.last();
}

}  // namespace wardstest

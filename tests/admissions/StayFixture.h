/*
 * Fixture shared by the stay tests: it seeds departments, wards and rooms whose BKSYU kinds the
 * transfer tests rely on (room 101 kind 0, 102 kind 1, 201 and 202 kind 3, 301 kind 4), plus two
 * patients, and offers helpers that write stays and evaluations straight into the tables. Other
 * workstations are played by two extra connections: `other` keeps an open transaction holding FOR
 * UPDATE locks, and a short-lived "THIRD" connection commits single changes. `snapshot` serialises
 * every stay and evaluation row, so a refused action can be shown to have written nothing.
 * `breakReassign` installs a trigger that makes the re-fitting fail.
 */
#pragma once
// Shared fixture of the stay tests: departments, wards with rooms, patients,
// stays written straight into the database, a second workstation, and a
// snapshot of the stay and evaluation rows to prove nothing was written.

#include "CoreDbTest.h"
#include "Seed.h"
#include "StayRowsU.h"
#include "ui/Ui.h"

#include <QApplication>
#include <memory>

namespace staytest {

// Seconds and time default to zero, so at(2024, 5, 3) is midnight, the time the transfer dialog
// refuses.
inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Department 1 (内科), ward and room filled as the stay dialogs hand them on.
template <class TInput>
void placeAt(TInput &in, int ward, int room)
{
    // All three presence flags are set together; a dialog input with only some of them set is not
    // what these helpers produce.
    in.hasKA = in.hasBYO = in.hasROOM = true;
    in.KACD = 1;
    in.KANM = QStringLiteral("内科");
    in.BYOCD = ward;
    in.ROOMNO = room;
}

class StayDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        ui = std::make_unique<UiScript>();
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"JOGAI\", \"DSPKBN\") VALUES"
                            " (1, '内科', 0, 0), (2, '産婦人科', 1, 0), (3, '歯科口腔外科', 1, 0), (20, '小児科', 0, 0),"
                            " (9, '旧外科', 0, 1)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BYOTO\" (\"BYOCD\", \"BYONM\", \"DSPKBN\") VALUES"
                            " (1, '東３病棟', 0), (2, '地域包括病棟', 0), (3, '回復期病棟', 0), (8, '旧病棟', 1)"));
        // BKSYU is the room kind that the period marks are derived from; ward 2 has only kind-3
        // rooms, so choosing ward 2 alone still yields kind 3.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\", \"BKSYU\", \"CLRKBN\") VALUES"
                            " (1, 101, '101号室', 0, 0, 0), (1, 102, '102号室', 0, 1, 0), (1, 109, '旧室', 1, 0, 0),"
                            " (2, 201, '201号室', 0, 3, 0), (2, 202, '202号室', 0, 3, 0), (3, 301, '301号室', 0, 4, 0), (8, 801, '801号室', 0, 0, 0)"));
        addPatient(1, QStringLiteral("山田　太郎"), 0, QStringLiteral("1950-04-01"));
        addPatient(2, QStringLiteral("鈴木　花子"), 1, QStringLiteral("1960-06-15"));
    }

    void TearDown() override
    {
        // The second workstation's transaction is rolled back first, so any row locks it still
        // holds are released before the base teardown runs.
        if (other) {
            other->rollbackQuietly();
            other.reset();
        }
        // Leaves no transaction open on this connection if a test stopped between begin and
        // commit.
        dmMAIN->ADOCPOST.rollbackQuietly();
        ui.reset();
        CoreDbTest::TearDown();
    }

    std::unique_ptr<UiScript> ui;
    std::unique_ptr<db::Connection> other;

    void addPatient(int id, const QString &name, int sex, const QString &birth)
    {
        testsupport::insertRow(conn(), "M_KANJA",
                               {{"ID", id}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", "ヤマダ"}, {"NAME", name}, {"SEX", sex},
                                {"BIRTH", birth}, {"DELKBN", 0}});
    }

    // A stretch of ward 1 room 101 department 1; chain `nn` (0: its own).
    void addStay(int ntkno, int id, const QDateTime &nyu, int kind = 0, int nn = 0, const QDateTime &tai = QDateTime(),
                 int taikbn = 0)
    {
        testsupport::Stay s(ntkno, id, nyu);
        // A chain of 0 means the stretch heads its own chain, e.g. addStay(5, 1, t) stores NNTKNO
        // 5.
        s.chain(nn == 0 ? ntkno : nn);
        s.kind(kind).ends(tai, taikbn);
        // Kind 3 and kind 4 stays are moved to the room of that kind (ward 2 room 201, ward 3 room
        // 301), so the stored BKSYU matches the room; every other kind keeps ward 1 room 101.
        if (kind == 3)
            s.at(2, 201);
        else if (kind == 4)
            s.at(3, 301);
        testsupport::insertStay(conn(), s);
    }

    void addEval(int inpkno, int ntkno, const QDateTime &ndtm, int kind = 0)
    {
        testsupport::Evaluation e(inpkno, ntkno, kind, 1, ndtm);
        e.SHOCD = 101;
        testsupport::insertEvaluation(conn(), e);
    }

    // Holds `sql` (a FOR UPDATE select) on a second workstation.
    void holdOnOther(const QString &sql)
    {
        // The connection is made once and reused; its lock lasts until a test calls
        // other->rollbackTrans() or TearDown rolls it back.
        if (!other)
            other = secondConnection();
        other->beginTrans();
        db::Query q(*other);
        q.add(sql);
        q.open();
    }
    // Only the current version (NKBN 1) is locked, matching the row the dialogs lock.
    void holdStretch(int ntkno)
    {
        holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 FOR UPDATE").arg(ntkno));
    }
    void holdEvaluation(int inpkno)
    {
        holdOnOther(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 FOR UPDATE").arg(inpkno));
    }
    // Runs one statement on the second workstation, committed.
    void changeOnOther(const QString &sql)
    {
        // A separate connection, not `other`, so the change commits at once and is not joined to
        // the lock-holding transaction; it is dropped at the end of the call.
        auto c = secondConnection(QStringLiteral("THIRD"));
        db::Query q(*c);
        q.add(sql);
        q.execSql();
    }

    // A statement the re-fitting runs fails: it then answers "ERROR".
    void breakReassign()
    {
        // The trigger is per statement, so every UPDATE of D_INPTANI fails, even one that would
        // match no rows.
        exec(QStringLiteral("CREATE FUNCTION \"RIV2\".\"refuse\"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE UPDATE ON \"RIV2\".\"D_INPTANI\" FOR EACH STATEMENT EXECUTE FUNCTION \"RIV2\".\"refuse\"()"));
    }

    // Every stay and evaluation row, versions and stamps included.
    QString snapshot()
    {
        // Rows are ordered by number and version and the update columns are part of each row, so
        // any rewrite, even one storing equal values with a new stamp, changes the string.
        return scalar(QStringLiteral(
                   "SELECT string_agg(concat_ws('/', \"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\", \"JOGAI\","
                   " \"BIKO\", \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\", \"UPDDTM\", \"ZAIKBN\","
                   " \"KAIKBN\", \"NKKBN\", \"TKKBN\", \"KHKBN\", \"JRIYU\"), ' ' ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\""))
               + QLatin1Char('|')
               + scalar(QStringLiteral("SELECT string_agg(concat_ws('/', \"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"ACTKBN\", \"NDTM\"),"
                                       " ' ' ORDER BY \"INPKNO\", \"RNO\") FROM \"RIV2\".\"D_INPDT\""));
    }

    // One column of the current row of a stretch.
    QString cur(int ntkno, const QString &column)
    {
        // Only the current version is read; when no current row exists the tests expect an empty
        // string, as after a delete.
        return scalar(QStringLiteral("SELECT \"%1\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = %2 AND \"NKBN\" = 1")
                          .arg(column)
                          .arg(ntkno));
    }
    QString curTime(int ntkno, const QString &column)
    {
        // Formatted to the second so the one-second-before end of a closed source can be compared
        // as text.
        return scalar(QStringLiteral("SELECT TO_CHAR(\"%1\",'YYYY-MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_NTDATA\""
                                     " WHERE \"NTKNO\" = %2 AND \"NKBN\" = 1")
                          .arg(column)
                          .arg(ntkno));
    }
    // Joins every message the scripted UI recorded; an empty result means no message box was
    // shown.
    QString allTexts() const { return ui->texts().join(QLatin1Char('|')); }
};

}  // namespace staytest

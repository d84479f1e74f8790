/*
 * Gives every bed test a database fixture that makes sure the room-detail table exists, plus
 * helpers that insert wards, rooms, detail periods and stays directly. Tests write their rows
 * first, then open a screen, call settle() so pending events run, and drive the screen through the
 * UiScript member by queuing answers and reading back messages and previews.
 */
#pragma once
// Fixture of the bed screens: wards, rooms, room details and stay stretches
// written straight into the database, screens shown headless.

#include "CoreDbTest.h"
#include "OptionTablesU.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

namespace bedstest {

class BedsTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        ASSERT_TRUE(EnsureRoomDetailTable());
    }
    void ward(int cd, const QString &nm, int dspkbn = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_BYOTO"),
                               {{QStringLiteral("BYOCD"), cd}, {QStringLiteral("BYONM"), nm}, {QStringLiteral("DSPKBN"), dspkbn}});
    }
    void room(int byo, int no, const QString &nm, int bksyu = 0, int dspkbn = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_ROOM"),
                               {{QStringLiteral("BYOCD"), byo}, {QStringLiteral("ROOMNO"), no}, {QStringLiteral("ROOMNM"), nm},
                                {QStringLiteral("BKSYU"), bksyu}, {QStringLiteral("DSPKBN"), dspkbn},
                                {QStringLiteral("CLRKBN"), 0}});
    }
    // A room-detail period; dates as 'yyyy-mm-dd'.
    void detail(int byo, int no, const QString &from, const QString &to, int ninzu, int sextyp = 0, int pvflg = 0,
                const QString &comm = QString())
    {
        // The arg calls follow the column order, so ninzu, although it is the fifth parameter,
        // fills %7 after SEXTYP and PVFLG.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOMKIN\" (\"BYOCD\",\"ROOMNO\",\"YDTESTR\",\"YDTEEND\",\"SEXTYP\","
                            "\"PVFLG\",\"NINZU\",\"COMM\",\"INSDTM\",\"INSUSERID\") VALUES (%1,%2,'%3','%4',%5,%6,%7,'%8',NOW(),'t')")
                 .arg(byo).arg(no).arg(from, to).arg(sextyp).arg(pvflg).arg(ninzu).arg(comm));
    }
    void stay(const testsupport::Stay &s) { testsupport::insertStay(conn(), s); }
    // A string that does not match the given format gives an invalid QDateTime.
    static QDateTime at(const QString &s) { return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    UiScript ui;
};

}  // namespace bedstest

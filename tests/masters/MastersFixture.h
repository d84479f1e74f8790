/*
 * Base fixture for the master-screen tests. Its ward, room and dept helpers insert one row into
 * M_BYOTO, M_ROOM or M_KA through insertRow on the CoreDbTest connection, with zero defaults for
 * the optional columns. settle() drains pending events after a screen is shown. ui is the UiScript
 * that records the messages a screen raises and supplies the answers to its questions.
 */
#pragma once
// Fixture of the master screens: wards, rooms and departments written
// straight into the database, screens shown headless.

#include "CoreDbTest.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace masterstest {

class MastersTest : public testsupport::CoreDbTest {
protected:
    void ward(int cd, const QString &nm, int dspkbn = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_BYOTO"),
                               {{QStringLiteral("BYOCD"), cd}, {QStringLiteral("BYONM"), nm}, {QStringLiteral("DSPKBN"), dspkbn}});
    }
    void room(int byo, int no, const QString &nm, int bksyu = 0, int dspkbn = 0, int clrkbn = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_ROOM"),
                               {{QStringLiteral("BYOCD"), byo}, {QStringLiteral("ROOMNO"), no}, {QStringLiteral("ROOMNM"), nm},
                                {QStringLiteral("BKSYU"), bksyu}, {QStringLiteral("DSPKBN"), dspkbn},
                                {QStringLiteral("CLRKBN"), clrkbn}});
    }
    void dept(int cd, const QString &nm, const QString &rnm = QStringLiteral("内"))
    {
        testsupport::insertRow(conn(), QStringLiteral("M_KA"),
                               {{QStringLiteral("KACD"), cd}, {QStringLiteral("KANM"), nm}, {QStringLiteral("KARNM"), rnm},
                                {QStringLiteral("JOGAI"), 0}, {QStringLiteral("DSPKBN"), 0}});
    }
    static void settle()
    {
        // Three passes also run events that get posted while earlier ones are being handled, so
        // the test inspects the screen only after that follow-up work is done.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    UiScript ui;
};

}  // namespace masterstest

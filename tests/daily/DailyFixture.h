#pragma once
// Stays, patients and evaluations for the daily screens' tests.

#include "CoreDbTest.h"
#include "Seed.h"

#include <QDate>
#include <QString>

namespace daily {

class DailyTest : public testsupport::CoreDbTest {
protected:
    void ward(int BYOCD, const QString &name);
    void room(int BYOCD, int ROOMNO, const QString &name);
    void dept(int KACD, const QString &name, const QString &abbr);
    void patient(int ID, const QString &kana, const QString &name, int sex, const QString &birth);
    // A stretch row; the setters chain: S(1, 1001, "2024-06-01 10:00").kind(1).
    using Stretch = testsupport::Stay;
    void stretch(const Stretch &s) { testsupport::insertStay(conn(), s); }
    // Inserts one D_INPDT row and returns its INPKNO.
    int evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN, int GAI = 0, int EFKFLG = 0,
                   int NKBN = 1);
    // Wards 1 and 2, rooms 101, 102, 201, departments 1 and 2.
    void organisation();
};

}  // namespace daily

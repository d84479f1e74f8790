#pragma once
// Oral-intake cases written straight into a test database.

#include "CoreDbTest.h"
#include "IntakeStore.h"
#include "Seed.h"

namespace oraltest {

class IntakeTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        testsupport::insertPatient(conn(), 1, QStringLiteral("やまだ"), QStringLiteral("山田"));
        testsupport::insertPatient(conn(), 2, QStringLiteral("すずき"), QStringLiteral("鈴木"));
    }
    // A stored case through the writer (flags derived as a save does).
    int addCase(ksk::TIntakeCase c)
    {
        db::Query q(conn());
        ksk::InsertIntakeCase(q, c, QStringLiteral("admin"));
        return c.KNO;
    }
    static ksk::TIntakeCase own(int ID, const QDate &IDTE)
    {
        ksk::TIntakeCase c;
        c.ID = ID;
        c.IDTE = IDTE;
        c.BYOMEI = QStringLiteral("脳梗塞");
        return c;
    }
    QString row(int KNO, const QString &columns)
    {
        return scalar(QStringLiteral("SELECT %1 FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = %2").arg(columns).arg(KNO));
    }
};

}  // namespace oraltest

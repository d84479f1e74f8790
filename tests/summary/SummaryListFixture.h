#pragma once
// Fixture of the nursing-summary list tests: two wards, two patients, and
// stays and summary versions written straight into the tables.

#include "SummaryFixture.h"
#include "SummaryLinksU.h"

namespace summarytest {

using testsupport::Stay;

// Links the lists hand their lines to, as a test sets them; the links of
// the program come back at the end of the scope.
struct LinksScope {
    LinksScope() : saved(SummaryLinks()) {}
    ~LinksScope() { SummaryLinks() = saved; }
    TSummaryLinks saved;
};

class SummaryListTest : public SummaryTest {
protected:
    void SetUp() override
    {
        SummaryTest::SetUp();
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
        testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
        testsupport::insertWard(conn(), 2, QStringLiteral("西病棟"));
        testsupport::insertPatient(conn(), 100, QStringLiteral("やまだ"), QStringLiteral("山田"));
        testsupport::insertPatient(conn(), 200, QStringLiteral("すずき"), QStringLiteral("鈴木"));
    }
    // An admission row of ward `byo`; `end` set: discharged from it.
    void admit(int ntkno, int id, const QString &nyu, int byo = 1, const QString &end = QString())
    {
        Stay s(ntkno, id, nyu);
        s.at(byo, 101);
        if (!end.isEmpty())
            s.ends(end, 1);
        testsupport::insertStay(conn(), s);
    }
    void summary(int ntkno, int rno, int nkbn, int kflg, const QVariant &sdte = QVariant(), int shocd = 0)
    {
        testsupport::insertRow(conn(), QStringLiteral("D_SUMM"),
                               {{QStringLiteral("NTKNO"), ntkno},
                                {QStringLiteral("RNO"), rno},
                                {QStringLiteral("NKBN"), nkbn},
                                {QStringLiteral("KFLG"), kflg},
                                {QStringLiteral("SDTE"), sdte},
                                {QStringLiteral("SHOCD"), shocd ? QVariant(shocd) : QVariant()}});
    }
    // "NTKNO" of every line, in order.
    static QList<int> stays(const db::Dataset &d)
    {
        QList<int> out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.value(r, QStringLiteral("NTKNO")).toInt();
        return out;
    }
};

}  // namespace summarytest

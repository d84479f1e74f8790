#pragma once
// Fixture of the summary entry tests: two wards, two departments, a patient
// with one open stay (NTKNO 10, ward 1, department 1, admitted 2024-05-01),
// staff assigned to the wards, and readers of the stored versions.

#include "SummaryFixture.h"
#include "SummaryStore.h"

namespace summarytest {

class SummaryEntryTest : public SummaryTest {
protected:
    void SetUp() override
    {
        SummaryTest::SetUp();
        using namespace testsupport;
        insertWard(conn(), 1, QStringLiteral("東病棟"));
        insertWard(conn(), 2, QStringLiteral("西病棟"));
        insertDept(conn(), 1, QStringLiteral("内科"), QStringLiteral("内"));
        insertDept(conn(), 2, QStringLiteral("外科"), QStringLiteral("外"));
        insertPatient(conn(), 100, QStringLiteral("やまだ はなこ"), QStringLiteral("山田 花子"));
        insertStay(conn(), Stay(10, 100, QStringLiteral("2024-05-01 10:00")));
        staff(1, QStringLiteral("看護 一郎"), 2, 1, QStringLiteral("2024-01-01"));
        staff(2, QStringLiteral("看護 二郎"), 1, 1, QStringLiteral("2024-01-01"));
        staff(3, QStringLiteral("看護 三郎"), 1, 2, QStringLiteral("2024-01-01"));
    }

    // A staff member (latest version) assigned to ward `byocd` from `from`
    // (to `to`, open when null).
    void staff(int shocd, const QString &name, int sort, int byocd, const QString &from, const QVariant &to = QVariant())
    {
        using testsupport::insertRow;
        if (count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = %1").arg(shocd)) == 0)
            insertRow(conn(), QStringLiteral("M_SHOKU"),
                      {{QStringLiteral("SHOCD"), shocd},
                       {QStringLiteral("RNO"), 1},
                       {QStringLiteral("ACTKBN"), 1},
                       {QStringLiteral("SHONM"), name},
                       {QStringLiteral("SORT"), sort},
                       {QStringLiteral("DELKBN"), 0}});
        insertRow(conn(), QStringLiteral("M_SHOKIN"),
                  {{QStringLiteral("SHOCD"), shocd},
                   {QStringLiteral("BYOCD"), byocd},
                   {QStringLiteral("HDTESTR"), from},
                   {QStringLiteral("HDTEEND"), to}});
    }

    // A stored version of stay `ntkno` with only its state columns.
    void version(int ntkno, int rno, int nkbn, int kflg, const QString &kioureki = QString())
    {
        testsupport::insertRow(conn(), QStringLiteral("D_SUMM"),
                               {{QStringLiteral("NTKNO"), ntkno},
                                {QStringLiteral("RNO"), rno},
                                {QStringLiteral("NKBN"), nkbn},
                                {QStringLiteral("KFLG"), kflg},
                                {QStringLiteral("KACD"), 1},
                                {QStringLiteral("BYOCD"), 1},
                                {QStringLiteral("SHOCD"), 1},
                                {QStringLiteral("SDTE"), QStringLiteral("2024-05-20")},
                                {QStringLiteral("KIOUREKI"), kioureki.isNull() ? QVariant() : QVariant(kioureki)}});
    }

    // "RNO:NKBN:KFLG" of every version of the stay, by RNO.
    QString versions(int ntkno = 10)
    {
        return scalar(QStringLiteral("SELECT COALESCE(string_agg(\"RNO\" || ':' || \"NKBN\" || ':' || \"KFLG\", ' '"
                                     " ORDER BY \"RNO\"), '') FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = %1")
                          .arg(ntkno));
    }

    // A summary of stay 10 as a nurse might enter it.
    static summ::TSummary entered(int kflg, const QString &kioureki = QStringLiteral("高血圧"))
    {
        summ::TSummary s;
        s.NTKNO = 10;
        s.KFLG = kflg;
        s.KACD = 1;
        s.BYOCD = 1;
        s.SHOCD = 1;
        s.SDTE = QDate(2024, 5, 20);
        s.values.insert(QStringLiteral("KIOUREKI"), kioureki);
        return s;
    }

    // Makes every write of D_SUMM of kind `op` (INSERT, UPDATE, DELETE) fail.
    void refuseSummary(const QString &op)
    {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION \"RIV2\".refuse_summ() RETURNS trigger AS $$"
                            " BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER refuse_summ_%1 BEFORE %1 ON \"RIV2\".\"D_SUMM\" FOR EACH ROW"
                            " EXECUTE FUNCTION \"RIV2\".refuse_summ()")
                 .arg(op));
    }
    void allowSummary(const QString &op) { exec(QStringLiteral("DROP TRIGGER refuse_summ_%1 ON \"RIV2\".\"D_SUMM\"").arg(op)); }
};

}  // namespace summarytest

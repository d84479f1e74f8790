#pragma once
// Fixture of the nursing-summary tests: the summary table and its M_SYSTEM
// rows as a first login creates them, screens shown headless.

#include "CoreDbTest.h"
#include "OptionTablesU.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace summarytest {

class SummaryTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        exec(QStringLiteral("DROP TABLE IF EXISTS \"RIV2\".\"D_SUMM\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" IN (2000,2200) OR \"CODE\" BETWEEN 2100 AND 2117"));
        ASSERT_TRUE(EnsureSummaryTable());
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Makes every statement on M_SYSTEM row `code` fail until dropped.
    void refuseSystemRow(int code)
    {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION \"RIV2\".refuse_row() RETURNS trigger AS $$"
                            " BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE UPDATE ON \"RIV2\".\"M_SYSTEM\" FOR EACH ROW"
                            " WHEN (OLD.\"CODE\" = %1) EXECUTE FUNCTION \"RIV2\".refuse_row()").arg(code));
    }
    void allowSystemRows() { exec(QStringLiteral("DROP TRIGGER refuse_row ON \"RIV2\".\"M_SYSTEM\"")); }
    UiScript ui;
};

// One version of a stay's summary (D_SUMM): state columns and any content
// columns given.
inline void insertSummary(db::Connection &c, int NTKNO, int RNO, int NKBN, int KFLG,
                          const testsupport::Row &content = {})
{
    testsupport::Row r{{QStringLiteral("NTKNO"), NTKNO}, {QStringLiteral("RNO"), RNO},
                       {QStringLiteral("NKBN"), NKBN},   {QStringLiteral("KFLG"), KFLG}};
    r << content;
    testsupport::insertRow(c, QStringLiteral("D_SUMM"), r);
}

}  // namespace summarytest

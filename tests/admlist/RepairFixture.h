#pragma once
// Fixture of the chain-repair tests: the stay fixture with the repair's
// queries created, and readers of the rows the repair changes.

#include "../admissions/StayFixture.h"
#include "CommonU.h"
#include "CustQueriesU.h"

namespace admlist {

class RepairDbTest : public staytest::StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        CreateCustQueries();
    }
    void TearDown() override
    {
        FreeCustQueries();
        gintCustKbn = 0;
        StayDbTest::TearDown();
    }

    // "TAIKBN TAIDTM NKBN UPDUSERID" of the newest version of a stretch.
    QString stretch(int ntkno)
    {
        return scalar(QStringLiteral("SELECT concat_ws(' ', \"TAIKBN\", COALESCE(TO_CHAR(\"TAIDTM\", 'YYYY-MM-DD HH24:MI:SS'), '-'),"
                                     " \"NKBN\", COALESCE(\"UPDUSERID\", '-'))"
                                     " FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = %1 ORDER BY \"RNO\" DESC LIMIT 1")
                          .arg(ntkno));
    }
    // "NTKNO NKBN ACTKBN NDTM UPDUSERID" of an evaluation.
    QString evaluation(int inpkno)
    {
        return scalar(QStringLiteral("SELECT concat_ws(' ', \"NTKNO\", \"NKBN\", \"ACTKBN\", TO_CHAR(\"NDTM\", 'YYYY-MM-DD HH24:MI'),"
                                     " COALESCE(\"UPDUSERID\", '-'))"
                                     " FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1")
                          .arg(inpkno));
    }
    // "NTKNO NKBN UPDUSERID" of an evaluation's judgement-basis row.
    QString basis(int inpkno)
    {
        return scalar(QStringLiteral("SELECT concat_ws(' ', \"NTKNO\", \"NKBN\", COALESCE(\"UPDUSERID\", '-'))"
                                     " FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = %1")
                          .arg(inpkno));
    }
    void addBasis(int inpkno, int ntkno)
    {
        testsupport::insertRow(conn(), "D_INPDTK",
                               {{"INPKNO", inpkno}, {"RNO", 1}, {"NTKNO", ntkno}, {"NKBN", 1}, {"B01", "根拠"}});
    }
    // Row versions of every stay and evaluation row (xmin changes with any
    // write, even one that writes the same values).
    QString versions()
    {
        return scalar(QStringLiteral("SELECT string_agg(\"NTKNO\" || ':' || xmin::text, ' ' ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\""))
               + QLatin1Char('|')
               + scalar(QStringLiteral("SELECT string_agg(\"INPKNO\" || ':' || xmin::text, ' ' ORDER BY \"INPKNO\", \"RNO\") FROM \"RIV2\".\"D_INPDT\""));
    }
};

}  // namespace admlist

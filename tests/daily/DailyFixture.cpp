/*
 * Seeds the organisation and people rows through testsupport::insertRow, each ward, room and
 * department marked DSPKBN 0, and evaluations through testsupport::insertEvaluation;
 * organisation() is the fixed set that the daily tests build on.
 */
#include "DailyFixture.h"

namespace daily {

using testsupport::insertRow;

void DailyTest::ward(int BYOCD, const QString &name)
{
    insertRow(conn(), "M_BYOTO", {{"BYOCD", BYOCD}, {"BYONM", name}, {"DSPKBN", 0}});
}

void DailyTest::room(int BYOCD, int ROOMNO, const QString &name)
{
    insertRow(conn(), "M_ROOM", {{"BYOCD", BYOCD}, {"ROOMNO", ROOMNO}, {"ROOMNM", name}, {"DSPKBN", 0}});
}

void DailyTest::dept(int KACD, const QString &name, const QString &abbr)
{
    insertRow(conn(), "M_KA", {{"KACD", KACD}, {"KANM", name}, {"KARNM", abbr}, {"DSPKBN", 0}});
}

void DailyTest::patient(int ID, const QString &kana, const QString &name, int sex, const QString &birth)
{
    // Each patient gets one version, RNO 1, current (ACTKBN 1) and not deleted.
    insertRow(conn(), "M_KANJA",
              {{"ID", ID}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", kana}, {"NAME", name}, {"SEX", sex}, {"BIRTH", birth},
               {"DELKBN", 0}});
}

int DailyTest::evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN, int GAI, int EFKFLG, int NKBN)
{
    // The next INPKNO is the highest existing one plus one, so an empty table gives 1.
    const int no = scalar(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 FROM \"RIV2\".\"D_INPDT\"")).toInt();
    testsupport::Evaluation e(no, NTKNO, BKSYU, ACTKBN, ndtm);
    e.NKBN = NKBN;
    // GAI 1 makes a placeholder row, and EFKFLG is then not applied.
    if (GAI == 1)
        e.placeholder();
    else
        e.EFKFLG = EFKFLG;
    testsupport::insertEvaluation(conn(), e);
    return no;
}

void DailyTest::organisation()
{
    ward(1, QStringLiteral("東病棟"));
    ward(2, QStringLiteral("西病棟"));
    room(1, 101, QStringLiteral("101号室"));
    room(1, 102, QStringLiteral("102号室"));
    room(2, 201, QStringLiteral("201号室"));
    dept(1, QStringLiteral("内科"), QStringLiteral("内"));
    dept(2, QStringLiteral("外科"), QStringLiteral("外"));
}

}  // namespace daily

#pragma once
// Stays, evaluations and unit inputs written straight into a fresh database
// for the rule tests, and compact readers of what the rules left behind.

#include "CommonU.h"
#include "CoreDbTest.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace rulestest {

using Items = std::initializer_list<std::pair<const char *, int>>;

class RulesDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Thresholds and revision starts come from each test alone.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
    }

    // One stretch row of patient 100; `tai` empty for an open stretch.
    void stretch(int ntkno, int nntkno, const QString &nyu, const QString &tai, int taikbn, int bksyu,
                 int khkbn = 0, int nkbn = 1)
    {
        testsupport::Stay s(ntkno, 100, nyu);
        s.chain(nntkno).ends(tai, taikbn).kind(bksyu).version(1, nkbn);
        s.KHKBN = khkbn;
        s.INSUSERID = QStringLiteral("nurse1");
        testsupport::insertStay(conn(), s);
    }

    // One evaluation version by staff 7 with its basis-text row; a
    // placeholder (gai 1) has neither evaluator, EF flag nor basis texts.
    void eval(int inpkno, int ntkno, int bksyu, int actkbn, const QString &ndtm, Items items = {},
              int gai = 0, int rno = 1)
    {
        testsupport::Evaluation e(inpkno, ntkno, bksyu, actkbn, ndtm);
        e.RNO = rno;
        if (gai == 1)
            e.placeholder();
        else
            e.SHOCD = 7;
        for (const auto &it : items)
            e.item(it.first, it.second);
        e.INSDTM = QStringLiteral("2021-01-01 08:00:00");
        e.INSUSERID = QStringLiteral("nurse1");
        testsupport::insertEvaluation(conn(), e);
        if (gai != 1)
            testsupport::insertRow(conn(), "D_INPDTK",
                                   {{"INPKNO", inpkno}, {"RNO", rno}, {"NTKNO", ntkno}, {"NKBN", 1},
                                    {"B01", QStringLiteral("根拠%1").arg(inpkno)}, {"INSDTM", QDateTime::currentDateTime()},
                                    {"INSUSERID", "nurse1"}});
    }
    void placeholder(int inpkno, int ntkno, int bksyu, int actkbn, const QString &day)
    {
        eval(inpkno, ntkno, bksyu, actkbn, day + QStringLiteral(" 00:00:00"), {}, 1);
    }

    // One sub-item row of an evaluation version.
    void sub(int inpkno, int bksyu, int ab, int hyno, int pos, Items flags, int rno = 1)
    {
        testsupport::Row row{{"INPKNO", inpkno}, {"BKSYU", bksyu}, {"AB", ab}, {"HYNO", hyno},
                             {"POS", pos},       {"RNO", rno},     {"NKBN", 1}};
        for (const auto &f : flags)
            row.push_back({QLatin1String(f.first), f.second});
        testsupport::insertRow(conn(), "D_INPDTU", row);
    }

    // One unit input.
    void unit(int inpkno, int ntkno, int bksyu, const QString &ndtm)
    {
        testsupport::insertRow(conn(), "D_INPTANI",
                               {{"INPKNO", inpkno}, {"RNO", 1}, {"NTKNO", ntkno}, {"NKBN", 1}, {"BKSYU", bksyu},
                                {"NDTM", ndtm}, {"TAN1", 2}, {"INSDTM", QDateTime::currentDateTime()},
                                {"INSUSERID", "nurse1"}});
    }

    // Every row of a query as "v1|v2|..." (NULL as "-").
    QStringList rows(const QString &sql) { return testsupport::rowsOf(conn(), sql, QStringLiteral("-")); }

    // Versions of the evaluations: INPKNO|RNO|NTKNO|NKBN|ACTKBN|day time.
    QStringList evalRows(const QString &where = QStringLiteral("TRUE"))
    {
        return rows(QStringLiteral("SELECT \"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"ACTKBN\",TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS')"
                                   " FROM \"RIV2\".\"D_INPDT\" WHERE ")
                    + where + QStringLiteral(" ORDER BY \"INPKNO\",\"RNO\""));
    }

    // A fingerprint of the four data tables the rules write.
    QString snapshot()
    {
        QString s;
        for (const char *t : {"D_INPDT", "D_INPDTK", "D_INPDTU", "D_INPTANI", "D_NTDATA"})
            s += scalar(QStringLiteral("SELECT COALESCE(md5(string_agg(t::text, '|' ORDER BY t::text)), '') FROM \"RIV2\".\"%1\" t")
                            .arg(QLatin1String(t)))
                 + QLatin1Char(';');
        return s;
    }

    void seedKijun(int bksyu, int rno, int aten, int bten, int joken, const QString &str, const QString &end)
    {
        testsupport::insertRow(conn(), "M_HKIJUN",
                               {{"BKSYU", bksyu}, {"RNO", rno}, {"ATEN", aten}, {"BTEN", bten}, {"JOKEN", joken},
                                {"STRDTM", str}, {"ENDDTM", end}});
    }
};

inline QDateTime dt(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace rulestest

#pragma once
// Stays, evaluations and unit inputs written straight into a fresh database
// for the rule tests, and compact readers of what the rules left behind.

#include "CommonU.h"
#include "CoreDbTest.h"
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

    // One stretch row; `tai` empty for an open stretch.
    void stretch(int ntkno, int nntkno, const QString &nyu, const QString &tai, int taikbn, int bksyu,
                 int khkbn = 0, int nkbn = 1)
    {
        db::Query q(conn());
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","));
        q.add(QStringLiteral(" \"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"KHKBN\",\"INSDTM\",\"INSUSERID\")"));
        q.add(QStringLiteral("VALUES (:NTKNO,1,:NKBN,100,TO_TIMESTAMP(:NYU,'YYYY-MM-DD HH24:MI:SS'),TO_TIMESTAMP(:TAI,'YYYY-MM-DD HH24:MI:SS'),1,0,"));
        q.add(QStringLiteral(" :NYUKBN,:TAIKBN,0,1,101,:BKSYU,:NNTKNO,:KHKBN,NOW(),'nurse1')"));
        q.setInt(QStringLiteral("NTKNO"), ntkno);
        q.setInt(QStringLiteral("NKBN"), nkbn);
        q.setStr(QStringLiteral("NYU"), nyu);
        if (tai.isEmpty())
            q.setNullStr(QStringLiteral("TAI"));
        else
            q.setStr(QStringLiteral("TAI"), tai);
        q.setInt(QStringLiteral("NYUKBN"), ntkno == nntkno ? 1 : 2);
        q.setInt(QStringLiteral("TAIKBN"), taikbn);
        q.setInt(QStringLiteral("BKSYU"), bksyu);
        q.setInt(QStringLiteral("NNTKNO"), nntkno);
        q.setInt(QStringLiteral("KHKBN"), khkbn);
        q.execSql();
    }

    // One evaluation version with its basis-text row (unless a placeholder).
    void eval(int inpkno, int ntkno, int bksyu, int actkbn, const QString &ndtm, Items items = {},
              int gai = 0, int rno = 1)
    {
        QStringList cols, vals;
        for (const auto &it : items) {
            cols << QStringLiteral("\"%1\"").arg(QLatin1String(it.first));
            vals << QString::number(it.second);
        }
        QString sql = QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",\"NDTM\",\"SHOCD\",\"GAI\",");
        for (int i = 1; i <= 15; ++i)
            if (!cols.contains(QStringLiteral("\"A%1\"").arg(i, 2, 10, QLatin1Char('0')))) {
                cols << QStringLiteral("\"A%1\"").arg(i, 2, 10, QLatin1Char('0'));
                vals << QStringLiteral("0");
            }
        for (int i = 1; i <= 13; ++i)
            if (!cols.contains(QStringLiteral("\"B%1\"").arg(i, 2, 10, QLatin1Char('0')))) {
                cols << QStringLiteral("\"B%1\"").arg(i, 2, 10, QLatin1Char('0'));
                vals << QStringLiteral("0");
            }
        for (int i = 1; i <= 9; ++i)
            if (!cols.contains(QStringLiteral("\"C%1\"").arg(i, 2, 10, QLatin1Char('0')))) {
                cols << QStringLiteral("\"C%1\"").arg(i, 2, 10, QLatin1Char('0'));
                vals << QStringLiteral("0");
            }
        sql += cols.join(QLatin1Char(',')) + QStringLiteral(",\"EFKFLG\",\"INSDTM\",\"INSUSERID\")");
        db::Query q(conn());
        q.add(sql);
        q.add(QStringLiteral("VALUES (:INPKNO,:RNO,:NTKNO,1,:BKSYU,:ACTKBN,TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'),:SHOCD,:GAI,")
              + vals.join(QLatin1Char(',')) + QStringLiteral(",:EFKFLG,TO_TIMESTAMP('2021-01-01 08:00:00','YYYY-MM-DD HH24:MI:SS'),'nurse1')"));
        q.setInt(QStringLiteral("INPKNO"), inpkno);
        q.setInt(QStringLiteral("RNO"), rno);
        q.setInt(QStringLiteral("NTKNO"), ntkno);
        q.setInt(QStringLiteral("BKSYU"), bksyu);
        q.setInt(QStringLiteral("ACTKBN"), actkbn);
        q.setStr(QStringLiteral("NDTM"), ndtm);
        q.setInt(QStringLiteral("SHOCD"), gai == 1 ? QVariant() : QVariant(7));
        q.setInt(QStringLiteral("GAI"), gai);
        q.setInt(QStringLiteral("EFKFLG"), gai == 1 ? QVariant() : QVariant(0));
        q.execSql();
        if (gai != 1) {
            db::Query k(conn());
            k.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"B01\",\"B05\",\"INSDTM\",\"INSUSERID\")"));
            k.add(QStringLiteral("VALUES (:INPKNO,:RNO,:NTKNO,1,:B01,NULL,NOW(),'nurse1')"));
            k.setInt(QStringLiteral("INPKNO"), inpkno);
            k.setInt(QStringLiteral("RNO"), rno);
            k.setInt(QStringLiteral("NTKNO"), ntkno);
            k.setStr(QStringLiteral("B01"), QStringLiteral("根拠%1").arg(inpkno));
            k.execSql();
        }
    }
    void placeholder(int inpkno, int ntkno, int bksyu, int actkbn, const QString &day)
    {
        eval(inpkno, ntkno, bksyu, actkbn, day + QStringLiteral(" 00:00:00"), {}, 1);
    }

    // One sub-item row of an evaluation version.
    void sub(int inpkno, int bksyu, int ab, int hyno, int pos, Items flags, int rno = 1)
    {
        QStringList cols, vals;
        for (const auto &f : flags) {
            cols << QStringLiteral("\"%1\"").arg(QLatin1String(f.first));
            vals << QString::number(f.second);
        }
        db::Query q(conn());
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\",\"BKSYU\",\"AB\",\"HYNO\",\"POS\",\"RNO\",\"NKBN\"")
              + (cols.isEmpty() ? QString() : QStringLiteral(",") + cols.join(QLatin1Char(','))) + QStringLiteral(")"));
        q.add(QStringLiteral("VALUES (:INPKNO,:BKSYU,:AB,:HYNO,:POS,:RNO,1")
              + (vals.isEmpty() ? QString() : QStringLiteral(",") + vals.join(QLatin1Char(','))) + QStringLiteral(")"));
        q.setInt(QStringLiteral("INPKNO"), inpkno);
        q.setInt(QStringLiteral("BKSYU"), bksyu);
        q.setInt(QStringLiteral("AB"), ab);
        q.setInt(QStringLiteral("HYNO"), hyno);
        q.setInt(QStringLiteral("POS"), pos);
        q.setInt(QStringLiteral("RNO"), rno);
        q.execSql();
    }

    // One unit input.
    void unit(int inpkno, int ntkno, int bksyu, const QString &ndtm)
    {
        db::Query q(conn());
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPTANI\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"NDTM\",\"TAN1\",\"INSDTM\",\"INSUSERID\")"));
        q.add(QStringLiteral("VALUES (:INPKNO,1,:NTKNO,1,:BKSYU,TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'),2,NOW(),'nurse1')"));
        q.setInt(QStringLiteral("INPKNO"), inpkno);
        q.setInt(QStringLiteral("NTKNO"), ntkno);
        q.setInt(QStringLiteral("BKSYU"), bksyu);
        q.setStr(QStringLiteral("NDTM"), ndtm);
        q.execSql();
    }

    // Every row of a query as "v1|v2|..." (NULL as "-").
    QStringList rows(const QString &sql)
    {
        db::Query q(conn());
        q.add(sql);
        q.open();
        QStringList out;
        for (const auto &r : q.data().rows) {
            QStringList f;
            for (const QVariant &v : r)
                f << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }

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
        db::Query q(conn());
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_HKIJUN\" (\"BKSYU\",\"RNO\",\"ATEN\",\"BTEN\",\"JOKEN\",\"STRDTM\",\"ENDDTM\")"));
        q.add(QStringLiteral("VALUES (:BKSYU,:RNO,:ATEN,:BTEN,:JOKEN,TO_TIMESTAMP(:STR,'YYYY-MM-DD HH24:MI:SS'),TO_TIMESTAMP(:END,'YYYY-MM-DD HH24:MI:SS'))"));
        q.setInt(QStringLiteral("BKSYU"), bksyu);
        q.setInt(QStringLiteral("RNO"), rno);
        q.setInt(QStringLiteral("ATEN"), aten);
        q.setInt(QStringLiteral("BTEN"), bten);
        q.setInt(QStringLiteral("JOKEN"), joken);
        q.setStr(QStringLiteral("STR"), str);
        q.setStr(QStringLiteral("END"), end);
        q.execSql();
    }
};

inline QDateTime dt(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace rulestest

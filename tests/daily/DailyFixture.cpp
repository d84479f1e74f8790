#include "DailyFixture.h"

namespace daily {

void DailyTest::ward(int BYOCD, const QString &name)
{
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_BYOTO\" (\"BYOCD\", \"BYONM\", \"DSPKBN\") VALUES (:C, :N, 0)"));
    q.setInt(QStringLiteral("C"), BYOCD);
    q.setStr(QStringLiteral("N"), name);
    q.execSql();
}

void DailyTest::room(int BYOCD, int ROOMNO, const QString &name)
{
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\") VALUES (:B, :R, :N, 0)"));
    q.setInt(QStringLiteral("B"), BYOCD);
    q.setInt(QStringLiteral("R"), ROOMNO);
    q.setStr(QStringLiteral("N"), name);
    q.execSql();
}

void DailyTest::dept(int KACD, const QString &name, const QString &abbr)
{
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"KARNM\", \"DSPKBN\") VALUES (:C, :N, :A, 0)"));
    q.setInt(QStringLiteral("C"), KACD);
    q.setStr(QStringLiteral("N"), name);
    q.setStr(QStringLiteral("A"), abbr);
    q.execSql();
}

void DailyTest::patient(int ID, const QString &kana, const QString &name, int sex, const QString &birth)
{
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\", \"RNO\", \"ACTKBN\", \"KANA\", \"NAME\", \"SEX\", \"BIRTH\", \"DELKBN\")"));
    q.add(QStringLiteral(" VALUES (:ID, 1, 1, :KANA, :NAME, :SEX, CAST(:BIRTH AS timestamptz), 0)"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("KANA"), kana);
    q.setStr(QStringLiteral("NAME"), name);
    q.setInt(QStringLiteral("SEX"), sex);
    q.setStr(QStringLiteral("BIRTH"), birth);
    q.execSql();
}

void DailyTest::stretch(const Stretch &s)
{
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\","));
    q.add(QStringLiteral(" \"KACD\", \"JOGAI\", \"BIKO\", \"NYUKBN\", \"TAIKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\")"));
    q.add(QStringLiteral(" VALUES (:NTKNO, :RNO, :NKBN, :ID, CAST(:NYU AS timestamptz), CAST(:TAI AS timestamptz),"));
    q.add(QStringLiteral(" :KACD, :JOGAI, '', :NYUKBN, :TAIKBN, :BYOCD, :ROOMNO, :BKSYU, :NNTKNO)"));
    q.setInt(QStringLiteral("NTKNO"), s.NTKNO);
    q.setInt(QStringLiteral("RNO"), s.RNO);
    q.setInt(QStringLiteral("NKBN"), s.NKBN);
    q.setInt(QStringLiteral("ID"), s.ID);
    q.setStr(QStringLiteral("NYU"), s.nyu);
    if (s.tai.isEmpty())
        q.setNullStr(QStringLiteral("TAI"));
    else
        q.setStr(QStringLiteral("TAI"), s.tai);
    q.setInt(QStringLiteral("KACD"), s.KACD);
    q.setInt(QStringLiteral("JOGAI"), s.JOGAI);
    q.setInt(QStringLiteral("NYUKBN"), s.NYUKBN);
    q.setInt(QStringLiteral("TAIKBN"), s.TAIKBN);
    q.setInt(QStringLiteral("BYOCD"), s.BYOCD);
    q.setInt(QStringLiteral("ROOMNO"), s.ROOMNO);
    q.setInt(QStringLiteral("BKSYU"), s.BKSYU);
    q.setInt(QStringLiteral("NNTKNO"), s.NNTKNO ? s.NNTKNO : s.NTKNO);
    q.execSql();
}

int DailyTest::evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN, int GAI, int EFKFLG, int NKBN)
{
    const int no = scalar(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 FROM \"RIV2\".\"D_INPDT\"")).toInt();
    db::Query q(conn());
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\","));
    q.add(QStringLiteral(" \"SHOCD\", \"GAI\", \"EFKFLG\", \"INSDTM\", \"INSUSERID\")"));
    q.add(QStringLiteral(" VALUES (:INPKNO, 1, :NTKNO, :NKBN, :BKSYU, :ACTKBN, CAST(:NDTM AS timestamptz), NULL, :GAI, :EF, NOW(), 'admin')"));
    q.setInt(QStringLiteral("INPKNO"), no);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("NKBN"), NKBN);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setInt(QStringLiteral("ACTKBN"), ACTKBN);
    q.setStr(QStringLiteral("NDTM"), ndtm);
    q.setInt(QStringLiteral("GAI"), GAI);
    // Placeholders carry no EF flag, as the overnight-leave routine writes them.
    if (GAI == 1)
        q.setInt(QStringLiteral("EF"), QVariant());
    else
        q.setInt(QStringLiteral("EF"), EFKFLG);
    q.execSql();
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

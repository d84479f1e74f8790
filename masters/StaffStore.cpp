#include "StaffStore.h"

#include "CommonU.h"
#include "UserStore.h"
#include "widgets/plDateEdit.h"

namespace staffstore {

namespace {

using userstore::TrimRight;

// Stored optional text: trailing blanks cut, NULL when nothing remains.
QVariant optText(const QString &s)
{
    const QString t = TrimRight(s);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

const char *const kTexts[][2] = {{"POSTCD", "POSTCD"}, {"ADR1", "ADR1"}, {"ADR2", "ADR2"}, {"TEL", "TEL"},
                                 {"KEITAI", "KEITAI"}, {"FAX", "FAX"},   {"MAIL", "MAIL"}, {"BIKO", "BIKO"}};

QList<QString> optionalTexts(const TStaffInput &in)
{
    return {in.POSTCD, in.ADR1, in.ADR2, in.TEL, in.KEITAI, in.FAX, in.MAIL, in.BIKO};
}

const int kTextSizes[] = {10, 100, 100, 20, 20, 20, 50, 128};

}  // namespace

bool FindCurrentStaff(db::Connection &c, int code, db::Dataset *row)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("SHOCD"), code);
    const db::Dataset &d = q.open();
    if (row)
        *row = d;
    return !d.isEmpty();
}

bool StaffChanged(db::Connection &c, const TStaffInput &in)
{
    db::Dataset d;
    if (!FindCurrentStaff(c, in.SHOCD, &d))
        return true;
    auto differs = [&](const char *col, const QString &entered) {
        return TrimRight(d.asStr(QString::fromLatin1(col))) != TrimRight(entered);
    };
    if (differs("SHOKNM", in.SHOKNM) || differs("SHONM", in.SHONM))
        return true;
    const int sex = d.isNull(QStringLiteral("SEX")) ? -1 : d.asInt(QStringLiteral("SEX"));
    if (sex != in.SEX)
        return true;
    const QDate birth = d.isNull(QStringLiteral("BIRTH")) ? QDate() : d.asDateTime(QStringLiteral("BIRTH")).date();
    if (birth != in.BIRTH)
        return true;
    const QList<QString> texts = optionalTexts(in);
    for (int i = 0; i < texts.size(); ++i)
        if (differs(kTexts[i][0], texts[i]))
            return true;
    return false;
}

void SaveStaff(db::Connection &c, const TStaffInput &in, const QString &byUser)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    // The version number is read inside the insert: without this lock two
    // saves of one code could both supersede and both insert a current row.
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('RIV2.M_SHOKU'), :SHOCD) AS \"L\""));
    q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
    q.open();

    q.clear();
    q.add(QStringLiteral("SELECT \"RNO\", \"DELKBN\" FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1 ORDER BY \"RNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
    const db::Dataset &d = q.open();
    const int rno = d.isEmpty() ? 0 : d.asInt(QStringLiteral("RNO"));
    const bool deleted = !d.isEmpty() && !d.isNull(QStringLiteral("DELKBN")) && d.asInt(QStringLiteral("DELKBN")) == 1;
    if (rno > 0 && !deleted) {
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SHOKU\" SET \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"RNO\" = :RNO"));
        q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
        q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
        q.setInt(QStringLiteral("RNO"), rno);
        q.execSql();
    }
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHOKNM\", \"SHONM\", \"SEX\", \"BIRTH\", \"POSTCD\", \"ADR1\","));
    q.add(QStringLiteral("  \"ADR2\", \"TEL\", \"KEITAI\", \"FAX\", \"MAIL\", \"BIKO\", \"DELKBN\", \"INSDTM\", \"INSUSERID\")"));
    q.add(QStringLiteral(" VALUES (:SHOCD,"));
    q.add(QStringLiteral("  (SELECT (COALESCE(MAX(\"RNO\"),0) + 1) FROM \"RIV2\".\"M_SHOKU\" WHERE \"SHOCD\" = :CDSEL),"));
    q.add(QStringLiteral("  1, :SHOKNM, :SHONM, :SEX,"));
    q.add(QStringLiteral("  (CASE CAST(:BNULL AS INTEGER) WHEN 1 THEN NULL ELSE TO_TIMESTAMP(:BIRTH,'YYYY-MM-DD') END),"));
    q.add(QStringLiteral("  :POSTCD, :ADR1, :ADR2, :TEL, :KEITAI, :FAX, :MAIL, :BIKO, 0, NOW(), :INSUSERID)"));
    q.setInt(QStringLiteral("SHOCD"), in.SHOCD);
    q.setInt(QStringLiteral("CDSEL"), in.SHOCD);
    q.setParam(QStringLiteral("SHOKNM"), db::ParamType::Text, optText(in.SHOKNM), 50);
    q.setStr(QStringLiteral("SHONM"), TrimRight(in.SHONM), 50);
    q.setInt(QStringLiteral("SEX"), in.SEX);
    q.setInt(QStringLiteral("BNULL"), in.BIRTH.isValid() ? 0 : 1);
    q.setStr(QStringLiteral("BIRTH"), in.BIRTH.isValid() ? in.BIRTH.toString(QStringLiteral("yyyy-MM-dd")) : QString(), 10);
    const QList<QString> texts = optionalTexts(in);
    for (int i = 0; i < texts.size(); ++i)
        q.setParam(QString::fromLatin1(kTexts[i][1]), db::ParamType::Text, optText(texts[i]), kTextSizes[i]);
    q.setStr(QStringLiteral("INSUSERID"), byUser, 24);
    q.execSql();
    tx.commit();
}

TStaffDelete CheckStaffDelete(db::Connection &c, int code)
{
    if (!FindCurrentStaff(c, code))
        return TStaffDelete::NotFound;
    db::Query q(c);
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_INPDT\" WHERE \"SHOCD\" = :SHOCD LIMIT 1"));
    q.setInt(QStringLiteral("SHOCD"), code);
    return q.open().isEmpty() ? TStaffDelete::Allowed : TStaffDelete::Evaluator;
}

void DeleteStaff(db::Connection &c, int code, const QString &byUser)
{
    db::TransactionGuard tx(c);
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SHOKU\" SET \"DELKBN\" = 1, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"SHOCD\" = :SHOCD AND \"ACTKBN\" = 1"));
    q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
    q.setInt(QStringLiteral("SHOCD"), code);
    q.execSql();
    tx.commit();
}

db::Dataset SearchStaff(db::Connection &c, const TStaffSearch &f)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"SHOCD\", \"SHOKNM\", \"SHONM\", \"SEX\", \"POSTCD\","));
    q.add(QStringLiteral("  (COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) AS \"ADR\", \"TEL\", \"BIRTH\", \"KEITAI\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKU\""));
    q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    const QString kana = f.kana.trimmed(), adr = f.adr.trimmed(), tel = f.tel.trimmed();
    if (!kana.isEmpty()) {
        q.add(QStringLiteral("   AND \"SHOKNM\" LIKE ('%' || CAST(:KANA AS varchar) || '%')"));
        q.setStr(QStringLiteral("KANA"), kana, 50);
    }
    if (!adr.isEmpty()) {
        q.add(QStringLiteral("   AND (COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) LIKE ('%' || CAST(:ADR AS varchar) || '%')"));
        q.setStr(QStringLiteral("ADR"), adr, 120);
    }
    if (!tel.isEmpty()) {
        q.add(QStringLiteral("   AND (\"KEITAI\" LIKE ('%' || CAST(:TEL1 AS varchar) || '%')"));
        q.add(QStringLiteral("     OR \"TEL\" LIKE ('%' || CAST(:TEL2 AS varchar) || '%'))"));
        q.setStr(QStringLiteral("TEL1"), tel, 20);
        q.setStr(QStringLiteral("TEL2"), tel, 20);
    }
    if (f.useBirth && f.birth.isValid()) {
        q.add(QStringLiteral("   AND TO_CHAR(\"BIRTH\",'YYYY-MM-DD') = :BIRTH"));
        q.setStr(QStringLiteral("BIRTH"), f.birth.toString(QStringLiteral("yyyy-MM-dd")), 10);
    }
    if (f.sex == 0 || f.sex == 1) {
        q.add(QStringLiteral("   AND \"SEX\" = :SEX"));
        q.setInt(QStringLiteral("SEX"), f.sex);
    }
    return q.open();
}

db::Dataset LoadStaffHistory(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.*, CAST((CASE WHEN S.\"DELKBN\" = 1 THEN '○' ELSE '' END) AS varchar(1)) AS \"DELNM\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_SHOKU\" S ORDER BY S.\"SHOCD\", S.\"RNO\""));
    return q.open();
}

QString SexLabel(const QVariant &sex)
{
    if (sex.isNull())
        return QString();
    switch (sex.toInt()) {
    case 0: return QStringLiteral("男性");
    case 1: return QStringLiteral("女性");
    default: return QString();
    }
}

QList<TStaffOutRow> CollectStaffRows(db::Connection &c, const TStaffOutFilter &f)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SHOKU\" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    if (f.cdFrom != 0) {
        q.add(QStringLiteral("   AND \"SHOCD\" >= :CDFR"));
        q.setInt(QStringLiteral("CDFR"), f.cdFrom);
    }
    if (f.cdTo != 0) {
        q.add(QStringLiteral("   AND \"SHOCD\" <= :CDTO"));
        q.setInt(QStringLiteral("CDTO"), f.cdTo);
    }
    auto like = [&](const QString &text, const QString &expr, const QString &param, int size) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        q.add(QStringLiteral("   AND ") + expr.arg(QStringLiteral("('%' || CAST(:") + param + QStringLiteral(" AS varchar) || '%')")));
        q.setStr(param, t, size);
    };
    like(f.kana, QStringLiteral("\"SHOKNM\" LIKE %1"), QStringLiteral("KANA"), 50);
    like(f.adr, QStringLiteral("(COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) LIKE %1"), QStringLiteral("ADR"), 120);
    like(f.post, QStringLiteral("\"POSTCD\" LIKE %1"), QStringLiteral("POST"), 10);
    if (!f.tel.trimmed().isEmpty()) {
        q.add(QStringLiteral("   AND (\"TEL\" LIKE ('%' || CAST(:TEL1 AS varchar) || '%')"));
        q.add(QStringLiteral("     OR \"KEITAI\" LIKE ('%' || CAST(:TEL2 AS varchar) || '%'))"));
        q.setStr(QStringLiteral("TEL1"), f.tel.trimmed(), 20);
        q.setStr(QStringLiteral("TEL2"), f.tel.trimmed(), 20);
    }
    static const char *const orders[] = {
        " ORDER BY \"SHOCD\"", " ORDER BY \"SHOKNM\", \"SHOCD\"", " ORDER BY \"ADR1\", \"ADR2\"",
        " ORDER BY \"POSTCD\", \"SHOCD\"", " ORDER BY \"TEL\", \"SHOCD\""};
    q.add(QString::fromLatin1(orders[f.order >= 0 && f.order < 5 ? f.order : 0]));
    db::Dataset &d = q.open();
    QList<TStaffOutRow> rows;
    for (d.first(); !d.eof(); d.next()) {
        TStaffOutRow r;
        r.code = QString::number(d.asInt(QStringLiteral("SHOCD")));
        r.name = d.asStr(QStringLiteral("SHONM"));
        r.kana = d.asStr(QStringLiteral("SHOKNM"));
        r.sex = SexLabel(d.value(QStringLiteral("SEX")));
        if (!d.isNull(QStringLiteral("BIRTH")))
            r.birth = jpera::format(d.asDateTime(QStringLiteral("BIRTH")).date(), QStringLiteral("yyyy(ge).mm.dd生"));
        r.post = d.asStr(QStringLiteral("POSTCD"));
        r.adr1 = d.asStr(QStringLiteral("ADR1"));
        r.adr2 = d.asStr(QStringLiteral("ADR2"));
        r.tel = d.asStr(QStringLiteral("TEL"));
        r.keitai = d.asStr(QStringLiteral("KEITAI"));
        r.fax = d.asStr(QStringLiteral("FAX"));
        r.mail = d.asStr(QStringLiteral("MAIL"));
        r.biko = d.asStr(QStringLiteral("BIKO"));
        rows << r;
    }
    return rows;
}

QStringList StaffCsvLines(const QList<TStaffOutRow> &rows)
{
    auto qt = [](const QString &s) { return QLatin1Char('"') + EscapeCsvField(s) + QLatin1Char('"'); };
    QStringList lines;
    lines << QStringLiteral("\"職員コード\",\"職員氏名\",\"職員カナ名\",\"生年月日\",\"性別\",\"郵便番号\",\"住所１\",\"住所２\","
                            "\"電話番号\",\"携帯番号\",\"ＦＡＸ\",\"ＭＡＩＬ\",\"備考\"");
    for (const TStaffOutRow &r : rows)
        lines << (r.code + QLatin1Char(',') +
                  QStringList{qt(r.name), qt(r.kana), qt(r.birth), qt(r.sex), qt(r.post), qt(r.adr1), qt(r.adr2),
                              qt(r.tel), qt(r.keitai), qt(r.fax), qt(r.mail), qt(r.biko)}
                      .join(QLatin1Char(',')));
    return lines;
}

}  // namespace staffstore

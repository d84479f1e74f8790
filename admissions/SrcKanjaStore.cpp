/*
 * Builds the patient search from the filter. Each non-empty text or chosen value adds one AND
 * condition with its own parameter, and the result is every current, undeleted M_KANJA row that
 * meets them all.
 */
#include "SrcKanjaStore.h"

#include "CommonU.h"

QString TrimFilterText(const QString &s)
{
    int b = 0;
    int e = s.size();
    // Only characters below U+0021 are cut, so a full-width space (U+3000) at either end stays.
    while (b < e && s.at(b).unicode() < 0x21)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 0x21)
        --e;
    return s.mid(b, e - b);
}

db::Dataset SearchPatientRows(const TPatientFilter &f)
{
    db::Query q(dmMAIN->ADOCPOST);
    q.add(QStringLiteral("SELECT \"ID\", \"KANA\", \"NAME\", \"SEX\", \"POSTCD\","));
    q.add(QStringLiteral("  CAST(SUBSTR(COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",''), 1, 100) AS varchar(100)) AS \"ADR\","));
    q.add(QStringLiteral("  \"TEL\", \"BIRTH\", \"KEITAI\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_KANJA\""));
    q.add(QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    const QString kana = TrimFilterText(f.kana);
    if (!kana.isEmpty()) {
        q.add(QStringLiteral("   AND \"KANA\" LIKE '%' || CAST(:KANA AS text) || '%'"));
        q.setStr(QStringLiteral("KANA"), kana);
    }
    const QString adr = TrimFilterText(f.adr);
    if (!adr.isEmpty()) {
        // Partial match on ADR1 only; ADR2 is not searched.
        q.add(QStringLiteral("   AND \"ADR1\" LIKE '%' || CAST(:ADR AS text) || '%'"));
        q.setStr(QStringLiteral("ADR"), adr);
    }
    const QString tel = TrimFilterText(f.tel);
    if (!tel.isEmpty()) {
        q.add(QStringLiteral("   AND (\"KEITAI\" LIKE '%' || CAST(:KEITAI AS text) || '%'"));
        q.add(QStringLiteral("        OR \"TEL\" LIKE '%' || CAST(:TEL AS text) || '%')"));
        q.setStr(QStringLiteral("KEITAI"), tel);
        q.setStr(QStringLiteral("TEL"), tel);
    }
    if (f.useBirth && f.birth.isValid()) {
        // The stored timestamp is cast to a date, so its time part does not affect the match.
        q.add(QStringLiteral("   AND CAST(\"BIRTH\" AS date) = TO_DATE(:BIRTH,'YYYY-MM-DD')"));
        q.setStr(QStringLiteral("BIRTH"), f.birth.toString(QStringLiteral("yyyy-MM-dd")), 10);
    }
    // Radio position to stored code: 1 binds 0, 2 binds 1, and 0 adds no condition.
    if (f.sex > 0) {
        q.add(QStringLiteral("   AND \"SEX\" = :SEX"));
        q.setInt(QStringLiteral("SEX"), f.sex - 1);
    }
    return q.open();
}

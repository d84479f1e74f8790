/*
 * Runs the SQL of the versioned people masters in the RIV2 schema. One TPeopleTable names the
 * table and its code, kana and name columns, so the same statements serve patients and staff. A
 * person is a set of rows that share a code and are numbered by RNO; the current row has ACTKBN 1
 * and DELKBN 0. FindCurrentPerson, PersonDiffers, RetireVersion and InsertVersion are the steps of
 * a new version: read the current row, test it for a change, set its ACTKBN to 0, and insert RNO +
 * 1. None of these functions opens a transaction. Texts are trimmed at the right before they are
 * compared or stored.
 */
#include "PeopleStore.h"

#include "SrcKanjaStore.h"
#include "StayStore.h"
#include "widgets/plDateEdit.h"

namespace people {

// Patients and staff share every other column name; only the table, code, kana and name columns
// differ.
const TPeopleTable kPatients{"M_KANJA", "ID", "KANA", "NAME"};
const TPeopleTable kStaff{"M_SHOKU", "SHOCD", "SHOKNM", "SHONM"};

namespace {

QString col(const char *name)
{
    // Quoted identifiers keep their exact upper-case spelling instead of being case-folded.
    return QLatin1Char('"') + QString::fromLatin1(name) + QLatin1Char('"');
}

QString tableName(const TPeopleTable &t)
{
    return QStringLiteral("\"RIV2\".") + col(t.table);
}

// Optional text columns in the order of TPersonInput.
const char *const kOptional[] = {"POSTCD", "ADR1", "ADR2", "TEL", "KEITAI", "FAX", "MAIL", "BIKO"};

QList<QString> optionalTexts(const TPersonInput &in)
{
    // Must stay in the same order as kOptional, because PersonDiffers and InsertVersion pair the
    // two lists by index.
    return {in.POSTCD, in.ADR1, in.ADR2, in.TEL, in.KEITAI, in.FAX, in.MAIL, in.BIKO};
}

QDate dateOf(const db::Dataset &d, const QString &field)
{
    // NULL gives a null QDate, which compares equal to a birth date that was not entered.
    return d.isNull(field) ? QDate() : d.asDateTime(field).date();
}

}  // namespace

QString TrimRight(const QString &s)
{
    int e = s.size();
    // Everything at or below U+0020 counts, so trailing tabs and line breaks go too; "ABC"
    // followed by a space and a tab becomes "ABC".
    while (e > 0 && s[e - 1].unicode() <= 0x20)
        --e;
    return s.left(e);
}

bool IsBlank(const QString &s)
{
    return TrimRight(s).isEmpty();
}

QVariant OptText(const QString &s)
{
    const QString t = TrimRight(s);
    // An empty or blank string binds as a NULL variant, not as an empty string.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

bool FindCurrentPerson(db::Connection &c, const TPeopleTable &t, int code, db::Dataset *row)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM ") + tableName(t));
    // A retired or deleted version never matches.
    q.add(QStringLiteral(" WHERE ") + col(t.code) + QStringLiteral(" = :CODE AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("CODE"), code);
    const db::Dataset &d = q.open();
    // `row` may be null when the caller needs only to know whether the person exists.
    if (row)
        *row = d;
    return !d.isEmpty();
}

bool PersonDiffers(const db::Dataset &d, const TPeopleTable &t, const TPersonInput &in)
{
    auto differs = [&](const char *column, const QString &entered) {
        // Both sides are trimmed before comparing, so a stored "山田" followed by a space equals an
        // entered "山田".
        return TrimRight(d.asStr(QString::fromLatin1(column))) != TrimRight(entered);
    };
    if (differs(t.kana, in.kana) || differs(t.name, in.name))
        return true;
    // A NULL SEX becomes -1, so it differs from an entered 0 or 1.
    const int sex = d.isNull(QStringLiteral("SEX")) ? -1 : d.asInt(QStringLiteral("SEX"));
    if (sex != in.sex || dateOf(d, QStringLiteral("BIRTH")) != in.birth)
        return true;
    const QList<QString> texts = optionalTexts(in);
    // Stops at the first difference; the order of the checks affects nothing else.
    for (int i = 0; i < texts.size(); ++i)
        if (differs(kOptional[i], texts[i]))
            return true;
    return false;
}

void RetireVersion(db::Connection &c, const TPeopleTable &t, int code, int rno, const QString &byUser)
{
    db::Query q(c);
    q.add(QStringLiteral("UPDATE ") + tableName(t) +
          QStringLiteral(" SET \"ACTKBN\" = 0, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    // Targets one version by (code, RNO) and does not check that the row was current.
    q.add(QStringLiteral(" WHERE ") + col(t.code) + QStringLiteral(" = :CODE AND \"RNO\" = :RNO"));
    q.setStr(QStringLiteral("UPDUSERID"), byUser, 24);
    q.setInt(QStringLiteral("CODE"), code);
    q.setInt(QStringLiteral("RNO"), rno);
    q.execSql();
}

void InsertVersion(db::Connection &c, const TPeopleTable &t, const TPersonInput &in, const QString &byUser)
{
    db::Query q(c);
    q.add(QStringLiteral("INSERT INTO ") + tableName(t));
    q.add(QStringLiteral(" (") + col(t.code) + QStringLiteral(", \"RNO\", \"ACTKBN\", ") + col(t.kana) +
          QStringLiteral(", ") + col(t.name) + QStringLiteral(", \"SEX\", \"BIRTH\", \"POSTCD\", \"ADR1\","));
    q.add(QStringLiteral("  \"ADR2\", \"TEL\", \"KEITAI\", \"FAX\", \"MAIL\", \"BIKO\", \"DELKBN\", \"INSDTM\", \"INSUSERID\")"));
    q.add(QStringLiteral(" VALUES (:CODE,"));
    // RNO is computed inside the INSERT as one more than the highest existing version of this
    // code, or 1 for a new code; for example, versions 1 to 3 give 4. The same code is bound a
    // second time under the name CODESEL.
    q.add(QStringLiteral("  (SELECT (COALESCE(MAX(\"RNO\"),0) + 1) FROM ") + tableName(t) + QStringLiteral(" WHERE ") +
          col(t.code) + QStringLiteral(" = :CODESEL),"));
    q.add(QStringLiteral("  1, :KANA, :NAME, :SEX,"));
    // With BNULL 1 the column gets NULL; BIRTH is then bound as an empty string and only BNULL
    // decides the value.
    q.add(QStringLiteral("  (CASE CAST(:BNULL AS INTEGER) WHEN 1 THEN NULL ELSE TO_TIMESTAMP(:BIRTH,'YYYY-MM-DD') END),"));
    q.add(QStringLiteral("  :POSTCD, :ADR1, :ADR2, :TEL, :KEITAI, :FAX, :MAIL, :BIKO, 0, NOW(), :INSUSERID)"));
    q.setInt(QStringLiteral("CODE"), in.code);
    q.setInt(QStringLiteral("CODESEL"), in.code);
    // Kana goes through OptText, so blank kana is stored as NULL, while the name is stored trimmed
    // even when it is empty.
    q.setParam(QStringLiteral("KANA"), db::ParamType::Text, OptText(in.kana), 50);
    q.setStr(QStringLiteral("NAME"), TrimRight(in.name), 50);
    q.setInt(QStringLiteral("SEX"), in.sex);
    q.setInt(QStringLiteral("BNULL"), in.birth.isValid() ? 0 : 1);
    q.setStr(QStringLiteral("BIRTH"), in.birth.isValid() ? in.birth.toString(QStringLiteral("yyyy-MM-dd")) : QString(), 10);
    const QList<QString> texts = optionalTexts(in);
    for (int i = 0; i < texts.size(); ++i)
        q.setParam(QString::fromLatin1(kOptional[i]), db::ParamType::Text, OptText(texts[i]));
    q.setStr(QStringLiteral("INSUSERID"), byUser, 24);
    q.execSql();
}

db::Dataset LoadHistory(db::Connection &c, const TPeopleTable &t)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.*, CAST((CASE WHEN S.\"DELKBN\" = 1 THEN '○' ELSE '' END) AS varchar(1)) AS \"DELNM\""));
    q.add(QStringLiteral("  FROM ") + tableName(t) + QStringLiteral(" S ORDER BY S.") + col(t.code) +
          QStringLiteral(", S.\"RNO\""));
    return q.open();
}

QString SexLabel(const QVariant &sex)
{
    // A NULL sex gives an empty label rather than the label for 0.
    return sex.isNull() ? QString() : stay::SexLabel(sex.toInt());
}

QList<TPeopleOutRow> CollectRows(db::Connection &c, const TPeopleTable &t, const TPeopleOutFilter &f)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT * FROM ") + tableName(t) + QStringLiteral(" WHERE \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    // A bound of 0 means no bound, so code 0 itself cannot serve as a limit.
    if (f.codeFrom != 0) {
        q.add(QStringLiteral("   AND ") + col(t.code) + QStringLiteral(" >= :CDFR"));
        q.setInt(QStringLiteral("CDFR"), f.codeFrom);
    }
    if (f.codeTo != 0) {
        q.add(QStringLiteral("   AND ") + col(t.code) + QStringLiteral(" <= :CDTO"));
        q.setInt(QStringLiteral("CDTO"), f.codeTo);
    }
    auto like = [&](const QString &text, const QString &expr, const QString &param) {
        // Each filter text is trimmed at both ends, and a blank text adds no condition.
        const QString v = TrimFilterText(text);
        if (v.isEmpty())
            return;
        // The text is bound as a parameter, not spliced into the SQL, and wrapped in % on both
        // sides so it matches anywhere; a % or _ in the text still acts as a wildcard.
        q.add(QStringLiteral("   AND ") + expr.arg(QStringLiteral("('%' || CAST(:") + param + QStringLiteral(" AS varchar) || '%')")));
        q.setStr(param, v);
    };
    like(f.kana, col(t.kana) + QStringLiteral(" LIKE %1"), QStringLiteral("KANA"));
    // The address filter searches both lines joined, so a text that spans the two lines matches; a
    // NULL line counts as empty.
    like(f.adr, QStringLiteral("(COALESCE(\"ADR1\",'') || COALESCE(\"ADR2\",'')) LIKE %1"), QStringLiteral("ADR"));
    like(f.post, QStringLiteral("\"POSTCD\" LIKE %1"), QStringLiteral("POST"));
    const QString tel = TrimFilterText(f.tel);
    if (!tel.isEmpty()) {
        // The same text is bound twice, as TEL1 and TEL2, so it can match either the phone or the
        // mobile number.
        q.add(QStringLiteral("   AND (\"TEL\" LIKE ('%' || CAST(:TEL1 AS varchar) || '%')"));
        q.add(QStringLiteral("     OR \"KEITAI\" LIKE ('%' || CAST(:TEL2 AS varchar) || '%'))"));
        q.setStr(QStringLiteral("TEL1"), tel);
        q.setStr(QStringLiteral("TEL2"), tel);
    }
    const QString code = col(t.code);
    const QString orders[] = {QStringLiteral(" ORDER BY ") + code,
                              QStringLiteral(" ORDER BY ") + col(t.kana) + QStringLiteral(", ") + code,
                              QStringLiteral(" ORDER BY \"ADR1\", \"ADR2\""),
                              QStringLiteral(" ORDER BY \"POSTCD\", ") + code,
                              QStringLiteral(" ORDER BY \"TEL\", ") + code};
    // An order outside 0 to 4 falls back to code order. The address order (2) has no code
    // tiebreak.
    q.add(orders[f.order >= 0 && f.order < 5 ? f.order : 0]);
    db::Dataset &d = q.open();
    QList<TPeopleOutRow> rows;
    const QString kana = QString::fromLatin1(t.kana), name = QString::fromLatin1(t.name);
    for (d.first(); !d.eof(); d.next()) {
        TPeopleOutRow r;
        // The code is turned into text for the output; 42 gives "42".
        r.code = QString::number(d.asInt(QString::fromLatin1(t.code)));
        r.name = d.asStr(name);
        r.kana = d.asStr(kana);
        r.sex = SexLabel(d.value(QStringLiteral("SEX")));
        r.sexKbn = d.asInt(QStringLiteral("SEX"));
        // 1899-12-30 is how an empty date is stored.
        const QDate b = dateOf(d, QStringLiteral("BIRTH"));
        if (b.isValid() && b != QDate(1899, 12, 30)) {
            r.birthDate = b;
            r.birth = jpera::format(b, QStringLiteral("yyyy(ge).mm.dd生"));
        }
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

}  // namespace people

/*
 * Reads, checks and writes oral-intake cases in RIV2.D_KSK and builds what the case list, its CSV
 * and the recovery-rate sheet need. Both writers bind the same columns through bindCase, which
 * derives B3, B4, B5 and B9 from the dates at each save, so those flags never come from the
 * caller. Dates go out as 'YYYY-MM-DD' text and come back through the <col>S day-text columns that
 * caseColumns adds, with kZeroDate marking a missing date in both directions. The list, the CSV
 * rows and the counts all filter on the day of DTE, which is the referral day for a referred case
 * and IDTE otherwise. Every function that runs SQL clears the caller's query first.
 */
#include "IntakeStore.h"

#include "CommonU.h"
#include "ReportKitU.h"

#include <QLocale>

namespace ksk {

namespace {

// Marks a date not given: dayParam sends it for a null QDate and dayOf turns it back into a null
// QDate, so a missing date column still holds a timestamp.
const QDate kZeroDate(1899, 12, 30);

QString dayParam(const QDate &d) { return (d.isValid() ? d : kZeroDate).toString(QStringLiteral("yyyy-MM-dd")); }

// Text that does not parse as yyyy-MM-dd, an empty string included, also gives a null QDate.
QDate dayOf(const QString &text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d == kZeroDate ? QDate() : d;
}

// A null date becomes empty text, so the CSV leaves that cell blank.
QString slashed(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The stored columns of a case, the same for insert and update.
void bindCase(db::Query &q, const TIntakeCase &c)
{
    const TIntakeFlags f = DeriveIntakeFlags(c);
    // A case counts as referred exactly when it has a referral day; that one test sets both DTE
    // and SKBN.
    const bool referred = c.SDTE.isValid();
    q.setInt(QStringLiteral("ID"), c.ID);
    // DTE is the day the period filters use: the referral day for a referred case, else IDTE.
    q.setStr(QStringLiteral("DTE"), dayParam(referred ? c.SDTE : c.IDTE));
    q.setStr(QStringLiteral("IDTE"), dayParam(c.IDTE));
    q.setInt(QStringLiteral("SKBN"), referred ? 1 : 0);
    q.setStr(QStringLiteral("SDTE"), dayParam(c.SDTE));
    q.setInt(QStringLiteral("JKBN"), c.JKBN);
    // B3, B4, B5 and B9 come from DeriveIntakeFlags at every save, while B6, B7 and B8 are the
    // entered checkboxes as 0 or 1.
    q.setInt(QStringLiteral("B3"), f.B3);
    q.setInt(QStringLiteral("B4"), f.B4);
    q.setInt(QStringLiteral("B5"), f.B5);
    q.setInt(QStringLiteral("B6"), c.B6 ? 1 : 0);
    q.setInt(QStringLiteral("B7"), c.B7 ? 1 : 0);
    q.setInt(QStringLiteral("B8"), c.B8 ? 1 : 0);
    q.setInt(QStringLiteral("B9"), f.B9);
    q.setStr(QStringLiteral("DDTE"), dayParam(c.DDTE));
    // KUMU is 1 exactly when a removal day is given; LockIntakeCase reads KDTE back only when it
    // is 1.
    q.setInt(QStringLiteral("KUMU"), c.KDTE.isValid() ? 1 : 0);
    q.setStr(QStringLiteral("KDTE"), dayParam(c.KDTE));
    q.setStr(QStringLiteral("BYOMEI"), c.BYOMEI, 128);
    q.setStr(QStringLiteral("BIKO"), c.BIKO, 128);
}

// Each of these also gets a <col>S day-text column from caseColumns, which LockIntakeCase and
// CollectIntakeCases read instead of the timestamps.
const char *const kDateColumns[] = {"DTE", "IDTE", "SDTE", "DDTE", "KDTE"};

// D.* with each date also as its day text (<col>S).
QStringList caseColumns()
{
    QStringList cols{QStringLiteral("SELECT D.*")};
    // For DTE this adds a column named DTES; callers join the pieces with newlines and append
    // their own FROM clause.
    for (const char *c : kDateColumns)
        cols << QStringLiteral(" , TO_CHAR(D.\"%1\",'YYYY-MM-DD') AS \"%1S\"").arg(QLatin1String(c));
    return cols;
}

QString periodCondition()
{
    // Compares the day text of DTE with :FDTE and :TDTE as strings, both ends included, so the
    // time part of DTE plays no role.
    return QStringLiteral(" WHERE TO_CHAR(D.\"DTE\",'YYYY-MM-DD') BETWEEN :FDTE AND :TDTE");
}

void bindPeriod(db::Query &q, const QDate &from, const QDate &to)
{
    q.setStr(QStringLiteral("FDTE"), rpt::DayText(from));
    q.setStr(QStringLiteral("TDTE"), rpt::DayText(to));
}

}  // namespace

// Comparisons against IDTE plus one or twelve months are strict except for B5. With IDTE on the
// 31st of a month followed by a 30-day month, month1 is that month's 30th, and a removal on the
// 30th gives B4 = 0.
TIntakeFlags DeriveIntakeFlags(const TIntakeCase &c)
{
    // QDate::addMonths ends on the month's last day when the day is missing.
    const QDate month1 = c.IDTE.addMonths(1);
    const QDate year1 = c.IDTE.addMonths(12);
    TIntakeFlags f;
    // B3 needs a death before twelve months and no removal day; any removal day clears it.
    f.B3 = c.DDTE.isValid() && !c.KDTE.isValid() && c.DDTE < year1 ? 1 : 0;
    f.B4 = c.KDTE.isValid() && c.KDTE < month1 ? 1 : 0;
    // B5 uses >=, so a referral exactly twelve months after IDTE already sets it.
    f.B5 = c.SDTE.isValid() && c.SDTE >= year1 ? 1 : 0;
    // A removal before one month sets both B4 and B9.
    f.B9 = c.KDTE.isValid() && c.KDTE < year1 ? 1 : 0;
    return f;
}

int NextIntakeCaseNo(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"KNO\" FROM \"RIV2\".\"D_KSK\""));
    q.add(QStringLiteral(" ORDER BY \"KNO\" DESC OFFSET 0 LIMIT 1"));
    const db::Dataset &d = q.open();
    // Stored numbers 1, 2 and 5 give 6, so gaps left by deletions are not reused.
    return d.isEmpty() ? 1 : d.asInt(QStringLiteral("KNO")) + 1;
}

bool LockIntakeCase(db::Query &q, int KNO, TIntakeCase &out)
{
    q.clear();
    q.add(caseColumns().join(QLatin1Char('\n')));
    // The lock lasts until the caller's transaction ends; with NOWAIT a row already locked by
    // another session fails at once instead of waiting.
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_KSK\" D WHERE D.\"KNO\" = :KNO FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("KNO"), KNO);
    const db::Dataset &d = q.open();
    if (d.isEmpty())
        return false;
    // Resets every field first so nothing from a previously loaded case stays in out.
    out = TIntakeCase();
    out.KNO = KNO;
    out.ID = d.asInt(QStringLiteral("ID"));
    out.IDTE = dayOf(d.asStr(QStringLiteral("IDTES")));
    // SDTE and KDTE are taken only when SKBN or KUMU is 1, so a stored date is ignored when its
    // switch says none.
    if (d.asInt(QStringLiteral("SKBN")) == 1)
        out.SDTE = dayOf(d.asStr(QStringLiteral("SDTES")));
    if (d.asInt(QStringLiteral("KUMU")) == 1)
        out.KDTE = dayOf(d.asStr(QStringLiteral("KDTES")));
    out.DDTE = dayOf(d.asStr(QStringLiteral("DDTES")));
    // Any stored JKBN other than 1 reads back as 0.
    out.JKBN = d.asInt(QStringLiteral("JKBN")) == 1 ? 1 : 0;
    out.B6 = d.asInt(QStringLiteral("B6")) == 1;
    out.B7 = d.asInt(QStringLiteral("B7")) == 1;
    out.B8 = d.asInt(QStringLiteral("B8")) == 1;
    out.BYOMEI = d.asStr(QStringLiteral("BYOMEI"));
    out.BIKO = d.asStr(QStringLiteral("BIKO"));
    return true;
}

void InsertIntakeCase(db::Query &q, TIntakeCase &c, const QString &userId)
{
    // The number is taken before the INSERT clears and reuses q; c.KNO is assigned only after
    // execSql returns, so if execSql throws, c.KNO keeps its old value.
    const int KNO = NextIntakeCaseNo(q);
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_KSK\""));
    q.add(QStringLiteral(" (\"KNO\", \"ID\", \"DTE\", \"IDTE\", \"SKBN\", \"SDTE\", \"JKBN\", \"B3\", \"B4\", \"B5\", \"B6\","
                         " \"B7\", \"B8\", \"B9\", \"DDTE\", \"KUMU\", \"KDTE\", \"BYOMEI\", \"BIKO\", \"INSDTM\", \"INSUSERID\")"));
    q.add(QStringLiteral(" VALUES (:KNO, :ID, TO_TIMESTAMP(:DTE,'YYYY-MM-DD'), TO_TIMESTAMP(:IDTE,'YYYY-MM-DD'), :SKBN,"
                         " TO_TIMESTAMP(:SDTE,'YYYY-MM-DD'), :JKBN, :B3, :B4, :B5, :B6, :B7, :B8, :B9,"
                         " TO_TIMESTAMP(:DDTE,'YYYY-MM-DD'), :KUMU, TO_TIMESTAMP(:KDTE,'YYYY-MM-DD'), :BYOMEI, :BIKO,"
                         " NOW(), :USERID)"));
    q.setInt(QStringLiteral("KNO"), KNO);
    bindCase(q, c);
    q.setStr(QStringLiteral("USERID"), userId, 24);
    q.execSql();
    c.KNO = KNO;
}

int UpdateIntakeCase(db::Query &q, const TIntakeCase &c, const QString &userId)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_KSK\" SET"));
    q.add(QStringLiteral(" \"ID\" = :ID, \"DTE\" = TO_TIMESTAMP(:DTE,'YYYY-MM-DD'), \"IDTE\" = TO_TIMESTAMP(:IDTE,'YYYY-MM-DD'),"
                         " \"SKBN\" = :SKBN, \"SDTE\" = TO_TIMESTAMP(:SDTE,'YYYY-MM-DD'), \"JKBN\" = :JKBN,"
                         " \"B3\" = :B3, \"B4\" = :B4, \"B5\" = :B5, \"B6\" = :B6, \"B7\" = :B7, \"B8\" = :B8, \"B9\" = :B9,"
                         " \"DDTE\" = TO_TIMESTAMP(:DDTE,'YYYY-MM-DD'), \"KUMU\" = :KUMU,"
                         " \"KDTE\" = TO_TIMESTAMP(:KDTE,'YYYY-MM-DD'), \"BYOMEI\" = :BYOMEI, \"BIKO\" = :BIKO,"
                         " \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID"));
    // Only the row with c.KNO changes; KNO and the insert columns INSDTM and INSUSERID keep their
    // inserted values.
    q.add(QStringLiteral(" WHERE \"KNO\" = :KNO"));
    bindCase(q, c);
    q.setStr(QStringLiteral("USERID"), userId, 24);
    q.setInt(QStringLiteral("KNO"), c.KNO);
    return q.execSql();
}

void DeleteIntakeCase(db::Query &q, int KNO)
{
    // A case open for editing elsewhere refuses at once instead of freezing the list.
    q.clear();
    // The lock runs first so that a row held by another session stops here before the DELETE; a
    // KNO that no longer exists locks nothing, and the DELETE then removes nothing.
    q.add(QStringLiteral("SELECT \"KNO\" FROM \"RIV2\".\"D_KSK\" WHERE \"KNO\" = :KNO FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("KNO"), KNO);
    q.open();
    q.clear();
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_KSK\""));
    q.add(QStringLiteral(" WHERE \"KNO\" = :KNO"));
    q.setInt(QStringLiteral("KNO"), KNO);
    q.execSql();
}

// The checks return at the first failure, in this order: patient number given; patient active and
// not deleted in M_KANJA; no other case of that patient with the same IDTE day; then the date
// order.
TIntakeCheck CheckIntakeCase(db::Query &q, const TIntakeCase &c)
{
    auto refuse = [](TIntakeField f, const QString &text) {
        TIntakeCheck r;
        r.ok = false;
        r.focus = f;
        r.message = text;
        return r;
    };
    if (c.ID == 0)
        return refuse(TIntakeField::ID, QStringLiteral("患者番号未入力です。"));
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID"));
    q.add(QStringLiteral("AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), c.ID);
    if (q.open().isEmpty())
        return refuse(TIntakeField::ID, QStringLiteral("存在しない患者番号です。"));
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" WHERE \"ID\" = :ID AND TO_CHAR(\"IDTE\",'YYYY-MM-DD') = :IDTE"));
    q.setInt(QStringLiteral("ID"), c.ID);
    q.setStr(QStringLiteral("IDTE"), dayParam(c.IDTE));
    // When editing, the case's own row is excluded, so saving it unchanged is not a duplicate; a
    // new case with KNO 0 is checked against every row.
    if (c.KNO != 0) {
        q.add(QStringLiteral("AND \"KNO\" != :KNO"));
        q.setInt(QStringLiteral("KNO"), c.KNO);
    }
    if (!q.open().isEmpty())
        return refuse(TIntakeField::ID, QStringLiteral("この患者は既に登録されています。"));
    // A null SDTE or KDTE skips its checks, so only the dates that are given are ordered.
    if (c.SDTE.isValid() && c.SDTE < c.IDTE)
        return refuse(TIntakeField::SDTE, QStringLiteral("紹介日が胃瘻造設日より前になっています。"));
    if (c.KDTE.isValid() && c.KDTE < c.IDTE)
        return refuse(TIntakeField::KDTE, QStringLiteral("抜去日が胃瘻造設日より前になっています。"));
    if (c.KDTE.isValid() && c.SDTE.isValid() && c.KDTE < c.SDTE)
        return refuse(TIntakeField::KDTE, QStringLiteral("抜去日が紹介日より前になっています。"));
    if (c.DDTE.isValid()) {
        // The death day must not precede the latest of IDTE, SDTE and KDTE. With IDTE on the 1st,
        // SDTE on the 10th and KDTE on the 20th, a DDTE on the 15th is refused and the 20th
        // passes.
        QDate latest = c.IDTE;
        for (const QDate &d : {c.SDTE, c.KDTE})
            if (d.isValid() && d > latest)
                latest = d;
        if (c.DDTE < latest)
            return refuse(TIntakeField::DDTE, QStringLiteral("死亡日が上部項目で指定した日より前になっています。"));
    }
    // A default TIntakeCheck means ok, with no focus and no message.
    return TIntakeCheck();
}

bool DiagnosisMissing(const TIntakeCase &c) { return c.BYOMEI.trimmed().isEmpty(); }

db::Dataset &OpenIntakeCaseList(db::Query &q, int ID, const QDate &from, const QDate &to)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.*"));
    q.add(QStringLiteral(" , CASE WHEN Z.\"SEX\" = 0 THEN '男' ELSE '女' END AS \"SEXNM\""));
    q.add(QStringLiteral(" , CASE WHEN D.\"SKBN\" = 0 THEN '自院' ELSE '紹介' END AS \"SKBNNM\""));
    // Display marks are built for B3 to B8 only; B9 gets no mark column.
    for (int n = 3; n <= 8; ++n)
        q.add(QStringLiteral(" , CASE WHEN D.\"B%1\" = 1 THEN '○' ELSE '' END AS \"B%1NM\"").arg(n));
    q.add(QStringLiteral(" , CASE WHEN D.\"JKBN\" = 0 THEN '無' ELSE '有' END AS \"JKBNNM\""));
    q.add(QStringLiteral(" , CASE WHEN D.\"KUMU\" = 0 THEN '無' ELSE '有' END AS \"KUMUNM\""));
    q.add(QStringLiteral(" , Z.\"NAME\", Z.\"KANA\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_KSK\" D"));
    // The LEFT JOIN keeps a case whose patient is inactive, deleted or missing; that row then has
    // no patient values.
    q.add(QStringLiteral("  LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON (D.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0)"));
    q.add(periodCondition());
    bindPeriod(q, from, to);
    // An ID of 0 or below leaves the list unfiltered by patient.
    if (ID > 0) {
        q.add(QStringLiteral(" AND D.\"ID\" = :ID"));
        q.setInt(QStringLiteral("ID"), ID);
    }
    q.add(QStringLiteral(" ORDER BY D.\"KNO\" DESC"));
    return q.open();
}

// ------------------------------------------------------------ outputs

void IntakeDefaultPeriod(const QDate &serverDay, QDate &from, QDate &to)
{
    // A server day in May gives from = 1 February and to = 30 April; in January the year rolls
    // back, giving 1 October to 31 December.
    const QDate first(serverDay.year(), serverDay.month(), 1);
    from = first.addMonths(-3);
    to = first.addDays(-1);
}

QVector<TIntakeRow> CollectIntakeCases(db::Query &q, const QDate &from, const QDate &to)
{
    q.clear();
    q.add(caseColumns().join(QLatin1Char('\n')));
    q.add(QStringLiteral(" , Z.\"KANA\" AS \"ZKANA\""));
    q.add(QStringLiteral(" , Z.\"NAME\" AS \"ZNAME\""));
    q.add(QStringLiteral(" , Z.\"SEX\" AS \"ZSEX\""));
    q.add(QStringLiteral(" , TO_CHAR(Z.\"BIRTH\",'YYYY-MM-DD') AS \"ZBIRTH\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_KSK\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON (D.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0)"));
    q.add(periodCondition());
    // A reproducible order for the list and its CSV.
    q.add(QStringLiteral(" ORDER BY D.\"IDTE\", D.\"KNO\""));
    bindPeriod(q, from, to);
    QVector<TIntakeRow> rows;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        TIntakeRow r;
        r.KNO = d.asInt(QStringLiteral("KNO"));
        r.ID = d.asInt(QStringLiteral("ID"));
        r.KANA = d.asStr(QStringLiteral("ZKANA"));
        r.NAME = d.asStr(QStringLiteral("ZNAME"));
        r.SEX = d.asInt(QStringLiteral("ZSEX"));
        r.DTE = dayOf(d.asStr(QStringLiteral("DTES")));
        r.IDTE = dayOf(d.asStr(QStringLiteral("IDTES")));
        r.SDTE = dayOf(d.asStr(QStringLiteral("SDTES")));
        r.DDTE = dayOf(d.asStr(QStringLiteral("DDTES")));
        r.KDTE = dayOf(d.asStr(QStringLiteral("KDTES")));
        // The age is taken on IDTE, not on DTE or the print day.
        r.AGE = rpt::AgeOn(rpt::DateOfText(d.asStr(QStringLiteral("ZBIRTH"))), r.IDTE);
        r.SKBN = d.asInt(QStringLiteral("SKBN"));
        r.JKBN = d.asInt(QStringLiteral("JKBN"));
        r.KUMU = d.asInt(QStringLiteral("KUMU"));
        // The loop stops at the first flag set, so a case with B4 and B6 gets 4; B9 never sets a
        // category.
        for (int n = 3; n <= 8 && r.category == 0; ++n)
            if (d.asInt(QStringLiteral("B%1").arg(n)) == 1)
                r.category = n;
        r.BYOMEI = d.asStr(QStringLiteral("BYOMEI"));
        r.BIKO = d.asStr(QStringLiteral("BIKO"));
        rows << r;
    }
    return rows;
}

QStringList IntakeCaseCsvLines(const QVector<TIntakeRow> &rows, const QDate &from, const QDate &to)
{
    QStringList lines;
    lines << QStringLiteral("経口摂取回復率の算出に係る症例一覧");
    lines << rpt::TCsvLine()
                 .text(QStringLiteral("対象日付："))
                 .text(slashed(from) + QStringLiteral(" ～ ") + slashed(to))
                 .str();
    rpt::TCsvLine head;
    // Fifteen headings, matching the fifteen values each case line writes below in the same order.
    for (const char *t : {"№", "患者ID", "かな", "氏名", "胃瘻造設の実施日", "紹介区分", "性別", "年齢", "様式71の3③～⑧",
                          "死亡日", "自院摂食機能療法有無", "経口摂取回復の有無", "抜去日", "病名", "備考"})
        head.text(QString::fromUtf8(t));
    lines << head.str();
    for (const TIntakeRow &r : rows) {
        rpt::TCsvLine l;
        l.num(r.KNO).num(r.ID).escaped(r.KANA).escaped(r.NAME).bare(slashed(r.IDTE));
        // Any nonzero SKBN or SEX prints as the second choice.
        l.text(r.SKBN != 0 ? QStringLiteral("紹介") : QStringLiteral("自院"));
        l.text(r.SEX != 0 ? QStringLiteral("女") : QStringLiteral("男"));
        l.num(r.AGE);
        l.bare(r.category != 0 ? QString::number(r.category) : QString());
        // The death day is written only for category 3, so a death day on a case of another
        // category stays out of the CSV.
        l.bare(r.category == 3 ? slashed(r.DDTE) : QString());
        l.text(r.JKBN != 0 ? QStringLiteral("有") : QStringLiteral("無"));
        l.text(r.KUMU != 0 ? QStringLiteral("有") : QStringLiteral("無"));
        // The removal day is written only when KUMU is set.
        l.bare(r.KUMU != 0 ? slashed(r.KDTE) : QString());
        l.escaped(r.BYOMEI).escaped(r.BIKO);
        lines << l.str();
    }
    return lines;
}

TIntakeCounts CountIntakeCategories(db::Query &q, const QDate &from, const QDate &to)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_KSK\" D"));
    q.add(periodCondition());
    bindPeriod(q, from, to);
    TIntakeCounts c;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const int skbn = d.asInt(QStringLiteral("SKBN"));
        // SKBN values other than 0 and 1 add to neither ① nor ②, and so not to A.
        if (skbn == 0)
            ++c.own;
        else if (skbn == 1)
            ++c.referred;
        // Stored flag values are added as they are, so b[n − 3] counts the cases with Bn set while
        // flags hold only 0 or 1.
        for (int n = 3; n <= 9; ++n)
            c.b[n - 3] += d.asInt(QStringLiteral("B%1").arg(n));
    }
    return c;
}

TIntakeRate IntakeRecoveryRate(const TIntakeCounts &c)
{
    TIntakeRate r;
    // Formed in 64 bits so the ×100 cannot overflow. With A = 20, B = 8 and ⑨ = 15, num = 700 and
    // den = 12, and the rounding below gives 58, shown as 5 割 8 分.
    qint64 num = qint64(c.n9() - c.B()) * 100;
    qint64 den = c.A() - c.B();
    // A = B returns the default rate of 0, not negative, instead of dividing by zero.
    if (den == 0)
        return r;
    // A negative denominator moves its sign onto num, so num alone carries the sign of the rate.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    r.negative = num < 0;
    const qint64 a = r.negative ? -num : num;
    // (2a + den) / (2den) is a/den + 1/2 truncated: a = 350, den = 12 gives 712 / 24 = 29, and a =
    // 30, den = 12 (exactly 2.5) gives 72 / 24 = 3.
    r.percent = (2 * a + den) / (2 * den);  // half away from zero
    return r;
}

QString IntakeRateLine(const TIntakeRate &r)
{
    // The tens of the percent go before 割 and the units before 分, both in full width; 58 prints ５
    // and ８, and 100 or more puts the whole quotient, such as １０, before 割.
    const QString wari = ToFullWidth(QString::number(r.percent / 10));
    const QString bu = ToFullWidth(QString::number(r.percent % 10));
    return QStringLiteral("（ ⑨ － Ｂ ） ／ （ Ａ － Ｂ ） ＝　　") + (r.negative ? QStringLiteral("－") : QString()) + wari
           + QStringLiteral(" 割　　") + bu + QStringLiteral(" 分");
}

}  // namespace ksk

/*
 * Shared helpers of the reports: decimal formatting done in 128-bit integers, kind names and form
 * titles, the patient-day and same-day look-up rules, SQL fragments and master look-ups, the
 * report period check, CSV line building and writing, and print helpers. Every look-up takes a
 * caller's db::Query and clears it before adding its own text, so each call replaces the previous
 * query and its results; read a result before handing the same query to the next helper. Dates are
 * passed to SQL as 10-character 'YYYY-MM-DD' parameters and compared with TO_CHAR of the stored
 * columns. Messages go out only through Ui calls made by the period check, the CSV writer and the
 * hourglass runner.
 */
#include "ReportKitU.h"

#include "Codec.h"
#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "PrintDocU.h"
#include "TextFile.h"
#include "print/plPrev.h"
#include "ui/Ui.h"


namespace rpt {

// ------------------------------------------------------------ formatting

namespace {

// Counts taken from a pattern; characters other than '0', '#', ',' and '.' are ignored.
struct TPattern {
    int minInt = 0;    // '0' places before the point
    int maxFrac = 0;   // places after the point
    int minFrac = 0;   // '0' places after the point
    bool group = false;
};

// Example: "#,0.00" gives minInt 1, group true, maxFrac 2, minFrac 2; "#.##" gives minInt 0,
// maxFrac 2, minFrac 0. Without a point the fractional counts stay 0.
TPattern parsePattern(const QString &p)
{
    TPattern t;
    const int dot = p.indexOf(QLatin1Char('.'));
    const QString ip = dot < 0 ? p : p.left(dot);
    const QString fp = dot < 0 ? QString() : p.mid(dot + 1);
    t.minInt = ip.count(QLatin1Char('0'));
    t.group = ip.contains(QLatin1Char(','));
    // Every '0' or '#' after the point adds one place, whatever their order.
    t.maxFrac = fp.count(QLatin1Char('0')) + fp.count(QLatin1Char('#'));
    // '0' places after the point are the leading ones ("0.0#" keeps one).
    for (QChar c : fp) {
        if (c != QLatin1Char('0'))
            break;
        ++t.minFrac;
    }
    return t;
}

// Puts a comma before each digit that has a multiple of three digits from it to the end: "1234567"
// (n 7) gets commas before index 1 and 4, giving "1,234,567". An empty text stays empty.
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Decimal digits of a non-negative value; a negative value gives an empty text because the loop
// never runs.
QString pow10Digits(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// 10 to the power n by repeated multiplication; n of 0 or below gives 1.
__int128 pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

}  // namespace

// Example 2/3 with "#.##": scale 100, scaled 66, remainder 2, and 2×2 >= 3 rounds to 67; the
// integer part 0 leaves whole empty, so the result is ".67". A den of 0 or below gives "0" before
// any division.
QString FormatQuotient(qint64 num, qint64 den, const QString &pattern, TRounding r)
{
    if (den <= 0)
        return QStringLiteral("0");
    const TPattern t = parsePattern(pattern);
    const bool negative = num < 0;
    // The magnitude is taken in 128 bits so that negating the qint64 minimum and multiplying by
    // the scale stay in range.
    const __int128 n = negative ? -__int128(num) : __int128(num);
    const __int128 scale = pow10(t.maxFrac);
    __int128 scaled = n * scale / den;
    const __int128 rem = n * scale % den;
    // Half up is decided on the exact remainder, so 0.125 with two places gives 0.13;
    // TRounding::Cut keeps the truncated quotient.
    if (r == TRounding::HalfUp && rem * 2 >= den)
        ++scaled;
    const __int128 ip = scaled / scale;
    // Pads the fraction on the left to its width: a fractional remainder of 5 with two places
    // becomes "05".
    QString frac = pow10Digits(scaled % scale).rightJustified(t.maxFrac, QLatin1Char('0'));
    // With no places the scale is 1 and the remainder text is "0", which rightJustified does not
    // shorten, so it is dropped here.
    if (t.maxFrac == 0)
        frac.clear();
    // Trailing zeros are cut only down to the '0' places: 3/2 with "#.##" gives "1.5", with "#.00"
    // gives "1.50".
    while (frac.size() > t.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // An integer part of 0 prints nothing unless '0' places ask for it: 1/4 with "#0.0" scales to
    // 3 after rounding, whole is padded to "0", giving "0.3".
    QString whole = ip == 0 ? QString() : pow10Digits(ip);
    if (whole.size() < t.minInt)
        whole = whole.rightJustified(t.minInt, QLatin1Char('0'));
    if (t.group)
        whole = groupThousands(whole);
    // Reached when the pattern asks for no digits and the value rounds to nothing, e.g. 0 with
    // "#".
    if (whole.isEmpty() && frac.isEmpty())
        return QStringLiteral("0");
    QString out = whole;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    // The minus sign is kept only when the rounded value is not zero, so -0.001 with "0.00" prints
    // "0.00".
    if (negative && (ip != 0 || scaled != 0))
        out.prepend(QLatin1Char('-'));
    return out;
}

// Divides by 1, so no rounding ever happens and any fractional zeros are cut down to the pattern's
// '0' places.
QString FormatInt(qint64 n, const QString &pattern) { return FormatQuotient(n, 1, pattern); }

// Multiplies before dividing so the percentage keeps full precision: 1 of 3 with "#0.0" is 100/3,
// scaled 333, giving "33.3". A count n of 0 gives "0".
QString FormatRatio(qint64 k, qint64 n, const QString &pattern, TRounding r)
{
    return FormatQuotient(k * 100, n, pattern, r);
}

// A den of 0 or below and a num of 0 both give "0" before the digit count is taken.
QString FormatGeneral(qint64 num, qint64 den)
{
    if (den <= 0)
        return QStringLiteral("0");
    if (num == 0)
        return QStringLiteral("0");
    const bool negative = num < 0;
    const __int128 n = negative ? -__int128(num) : __int128(num);
    const __int128 ip = n / den;
    // Decimal places that give 15 significant digits.
    int places;
    // With an integer part, its digit count is subtracted from 15: 3/2 has one digit, 14 places,
    // and the trailing zeros are cut to "1.5".
    if (ip > 0) {
        places = 15 - int(pow10Digits(ip).size());
        if (places < 0)
            places = 0;
    } else {
        // Below 1, leading zeros after the point are counted first and added to 15 places: for
        // 1/300, 10 and 100 are below 300 but 1000 is not, so zeros is 2 and 17 places give
        // fifteen significant threes.
        int zeros = 0;
        while (n * pow10(zeros + 1) < den)
            ++zeros;
        places = zeros + 15;
    }
    const __int128 scale = pow10(places);
    __int128 scaled = n * scale / den;
    // Always rounds half up on the exact remainder, whatever the callers of FormatQuotient choose.
    if ((n * scale % den) * 2 >= den)
        ++scaled;
    // Rounding can carry into the integer part; dividing the rounded value by the scale picks that
    // up.
    QString whole = pow10Digits(scaled / scale);
    QString frac = places ? pow10Digits(scaled % scale).rightJustified(places, QLatin1Char('0')) : QString();
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = whole;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    return negative ? QLatin1Char('-') + out : out;
}

// ------------------------------------------------------- kinds and titles

QString KindName(int k)
{
    // Indexed by kind 0 to 4; any other kind gives an empty text.
    static const char16_t *n[] = {u"一般", u"HCU", u"ICU", u"包括ケア", u"回復期"};
    return k >= 0 && k < 5 ? QString::fromUtf16(n[k]) : QString();
}

QString KindNameFull(int k)
{
    // Same order as KindName with full-width letters for kinds 1 and 2, plus kinds 5 and 6.
    static const char16_t *n[] = {u"一般", u"ＨＣＵ", u"ＩＣＵ", u"包括ケア", u"回復期", u"療養", u"療届"};
    return k >= 0 && k < 7 ? QString::fromUtf16(n[k]) : QString();
}

QString KindShort(int k)
{
    // Limits the short names to kinds 0 to 4 by delegating to the longer table.
    return k >= 0 && k < 5 ? KindShortAll(k) : QString();
}

QString KindShortAll(int k)
{
    static const char16_t *n[] = {u"一般", u"HCU", u"ICU", u"ケア", u"回復", u"療養", u"療届"};
    return k >= 0 && k < 7 ? QString::fromUtf16(n[k]) : QString();
}

// For kinds 0 to 2 a Kptn above 0 selects the revised wording; kinds 3 and 4 have one title
// whatever the Kptn; any other kind gives an empty text.
QString EvalFormTitle(int BKSYU, int Kptn)
{
    switch (BKSYU) {
    case 0:
        return Kptn > 0 ? QStringLiteral("一般病棟用の重症度、医療・看護必要度に係る評価")
                        : QStringLiteral("一般病棟用の重症度・看護必要度に係る評価");
    case 1:
        return Kptn > 0 ? QStringLiteral("ハイケアユニット用の重症度、医療・看護必要度に係る評価")
                        : QStringLiteral("重症度・看護必要度に係る評価");
    case 2:
        return Kptn > 0 ? QStringLiteral("特定集中治療室用の重症度、医療・看護必要度に係る評価")
                        : QStringLiteral("重症度に係る評価");
    case 3:
        return QStringLiteral("地域包括ケア用の重症度・看護必要度に係る評価");
    case 4:
        return QStringLiteral("回復期用の重症度・看護必要度に係る評価");
    default:
        return QString();
    }
}

// Each QChar becomes one part and U+3000 is put between parts; an empty title gives an empty text.
QString SpacedTitle(const QString &title)
{
    QStringList parts;
    for (QChar c : title)
        parts << QString(c);
    return parts.join(QChar(0x3000));
}

QString JapaneseDate(const QDate &d)
{
    // Month and day are written without leading zeros.
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

// ---------------------------------------------------------- patient days

bool LeavingDayCounts(const TStretchDays &s, TLeaveDayRule rule)
{
    // Reached only for the leaving day itself; IsPatientDay has already handled earlier days.
    switch (rule) {
    case TLeaveDayRule::Leaving:
        return true;
    case TLeaveDayRule::Discharge:
        return s.TAIKBN == 1;
    case TLeaveDayRule::SameDay:
        // Compares 'yyyy-MM-dd' texts, so the admission day and the leaving day must be the same
        // calendar day.
        return s.TAIKBN == 1 && s.ADMDTE == s.TAIDTE;
    case TLeaveDayRule::None:
        break;
    }
    return false;
}

bool IsPatientDay(const TStretchDays &s, const QString &day, TLeaveDayRule rule)
{
    // The 'yyyy-MM-dd' texts order like dates, so plain string comparison decides before or after;
    // a stretch without a leaving day never counts.
    if (day < s.NYUDTE || s.TAIDTE.isEmpty())
        return false;
    // Every day from the first day up to the day before leaving counts under any rule.
    if (day < s.TAIDTE)
        return true;
    return day == s.TAIDTE && LeavingDayCounts(s, rule);
}

// The boxes are tested in a fixed order, so with both taiin and tai set the discharge rule wins.
TLeaveDayRule LeaveDayRuleOf(bool taiin, bool tai, bool ntai)
{
    if (taiin)
        return TLeaveDayRule::Discharge;
    if (tai)
        return TLeaveDayRule::Leaving;
    if (ntai)
        return TLeaveDayRule::SameDay;
    return TLeaveDayRule::None;
}

// The CASE has no ELSE, so the column is NULL whenever the evaluation's GAI is 0; the subquery
// compares days through TO_CHAR and takes the latest admission row by time, then by stay number.
// Both aliases are pasted into the SQL as they stand.
QStringList SameDayStayColumn(const QString &e, const QString &n)
{
    return {
        QStringLiteral(" , CASE WHEN %1.\"GAI\" <> 0 THEN").arg(e),
        QStringLiteral("     (SELECT S.\"NTKNO\" FROM \"RIV2\".\"D_NTDATA\" S"),
        QStringLiteral("       WHERE S.\"ID\" = %1.\"ID\" AND S.\"NKBN\" = 1").arg(n),
        QStringLiteral("         AND TO_CHAR(S.\"NYUDTM\",'YYYY-MM-DD') = TO_CHAR(%1.\"NDTM\",'YYYY-MM-DD')").arg(e),
        QStringLiteral("       ORDER BY S.\"NYUDTM\" DESC, S.\"NTKNO\" DESC LIMIT 1)"),
        QStringLiteral("   END AS SAMEDAYNTKNO"),
    };
}

namespace {
// patientCondition must start with WHERE because the lines after it begin with AND. Returns the
// NTKNO of the first row in descending order, or 0 when no row matches.
int findSameDay(db::Query &q, const QString &patientCondition, const QString &param, int value,
                const QString &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\""));
    q.add(patientCondition);
    q.add(QStringLiteral("   AND TO_CHAR(\"NYUDTM\",'YYYY-MM-DD') = :NYUDTM"));
    q.add(QStringLiteral("   AND \"NKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY \"NYUDTM\" DESC, \"NTKNO\" DESC"));
    q.setInt(param, value);
    q.setStr(QStringLiteral("NYUDTM"), day, 10);
    q.open();
    return q.isEmpty() ? 0 : q.asInt(QStringLiteral("NTKNO"));
}
}  // namespace

// The patient is found through the stay's admission row (NKBN 1); the stay number is bound as the
// NTKNO parameter.
int FindSameDayStayByStay(db::Query &q, int NTKNO, const QString &day)
{
    return findSameDay(q,
                       QStringLiteral(" WHERE \"ID\" = (SELECT \"ID\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = "
                                      ":NTKNO AND \"NKBN\" = 1)"),
                       QStringLiteral("NTKNO"), NTKNO, day);
}

int FindSameDayStayByPatient(db::Query &q, int ID, const QString &day)
{
    return findSameDay(q, QStringLiteral(" WHERE \"ID\" = :ID"), QStringLiteral("ID"), ID, day);
}

// ------------------------------------------------------------ patient lists

QStringList StayJoinLines(bool dischargeRow)
{
    // LEFT JOINs keep a stretch even when a master or patient row is missing; the joined columns
    // are then NULL. The aliases are fixed, so the calling query must name the stretch D and must
    // not reuse B, R, K, Z, N or T.
    QStringList lines{
        QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\"  B ON D.\"BYOCD\" = B.\"BYOCD\""),
        QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\"   R ON D.\"BYOCD\" = R.\"BYOCD\" AND D.\"ROOMNO\" = R.\"ROOMNO\""),
        QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\"     K ON D.\"KACD\"  = K.\"KACD\""),
        QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\"  Z ON (D.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0)"),
        QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON D.\"NNTKNO\" = N.\"NTKNO\" AND N.\"NKBN\" = 1"),
    };
    // T is matched on the stay number NNTKNO, so it joins the discharge row of the same stay.
    if (dischargeRow)
        lines << QStringLiteral(
            " LEFT JOIN \"RIV2\".\"D_NTDATA\" T ON D.\"NNTKNO\" = T.\"NNTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1");
    return lines;
}

QStringList StayJoinColumns()
{
    return {
        QStringLiteral("     , B.\"BYONM\", R.\"ROOMNM\", K.\"KARNM\""),
        QStringLiteral("     , Z.\"NAME\", Z.\"KANA\", Z.\"SEX\", TO_CHAR(Z.\"BIRTH\",'YYYY-MM-DD') AS BIRTHDTE"),
    };
}

// Expects D's BYOCD, ROOMNO, BKSYU, KACD and ID columns next to the names from StayJoinColumns;
// the department name is read from KARNM.
void ReadListPerson(const db::Dataset &d, TListPerson &p)
{
    p.BYOCD = d.asInt(QStringLiteral("BYOCD"));
    p.BYONM = d.asStr(QStringLiteral("BYONM"));
    p.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
    p.ROOMNM = d.asStr(QStringLiteral("ROOMNM"));
    p.BKSYU = d.asInt(QStringLiteral("BKSYU"));
    p.KACD = d.asInt(QStringLiteral("KACD"));
    p.KANM = d.asStr(QStringLiteral("KARNM"));
    p.ID = d.asInt(QStringLiteral("ID"));
    p.KNJNM = d.asStr(QStringLiteral("NAME"));
    p.KNJANM = d.asStr(QStringLiteral("KANA"));
    p.SEX = SexText(d.value(QStringLiteral("SEX")));
    p.BIRTH = DateOfText(d.asStr(QStringLiteral("BIRTHDTE")));
}

// The column name is also the parameter name, so one column can be added only once per query.
void AddCodeCondition(db::Query &q, const QString &column, int code)
{
    if (code == 0)
        return;
    q.add(QStringLiteral("   AND D.\"%1\" = :%1").arg(column));
    q.setInt(column, code);
}

QString SexText(const QVariant &SEX)
{
    // A NULL SEX, as from a missing patient row, gives "女".
    return !SEX.isNull() && SEX.toInt() == 0 ? QStringLiteral("男") : QStringLiteral("女");
}

QDate DateOfText(const QString &yyyyMMdd) { return QDate::fromString(yyyyMMdd, QStringLiteral("yyyy-MM-dd")); }

// Both days are turned into the start of the day before CalcAge; an invalid date on either side
// gives 0.
int AgeOn(const QDate &birth, const QDate &day)
{
    return birth.isValid() && day.isValid() ? CalcAge(birth.startOfDay(), day.startOfDay()) : 0;
}

// ------------------------------------------------------------ item counts

TABfld LoadItemCounts(db::Query &q, int BKSYU, const QDate &day, bool withoutB)
{
    // SUM over no matching rows returns one row of NULLs, which the isNull checks turn into 0.
    q.clear();
    q.add(QStringLiteral("SELECT"));
    q.add(QStringLiteral(" SUM(CASE WHEN \"AB\" = 0 THEN 1 ELSE 0 END) AS ACNT"));
    q.add(QStringLiteral(",SUM(CASE WHEN \"AB\" = 1 THEN 1 ELSE 0 END) AS BCNT"));
    q.add(QStringLiteral(",SUM(CASE WHEN \"AB\" = 2 THEN 1 ELSE 0 END) AS CCNT"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"M_HYONM\""));
    q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')"));
    q.add(QStringLiteral("   AND \"BKSYU\" = :BKSYU"));
    if (withoutB)
        q.add(QStringLiteral("   AND \"AB\" != 1"));
    q.setStr(QStringLiteral("DTE"), DayText(day), 10);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.open();
    TABfld r;
    if (!q.isEmpty()) {
        r.Acnt = q.isNull(QStringLiteral("ACNT")) ? 0 : q.asInt(QStringLiteral("ACNT"));
        r.Bcnt = q.isNull(QStringLiteral("BCNT")) ? 0 : q.asInt(QStringLiteral("BCNT"));
        r.Ccnt = q.isNull(QStringLiteral("CCNT")) ? 0 : q.asInt(QStringLiteral("CCNT"));
    }
    return r;
}

// generate_series yields one row per day with both ends included, and the LEFT JOIN keeps days
// without items; their CASE gives 0, so every sum is a number. A from after to gives an empty
// hash.
QHash<QString, TABfld> LoadItemCountsRange(db::Query &q, int BKSYU, const QDate &from, const QDate &to,
                                           bool withoutB)
{
    // Days compared as dates (the same order as their 'YYYY-MM-DD' texts),
    // each item's validity turned into days once: a year meets every item
    // row of the kind.
    q.clear();
    q.add(QStringLiteral("WITH H AS MATERIALIZED ("));
    q.add(QStringLiteral("  SELECT \"AB\", CAST(\"YDTESTR\" AS date) AS \"SDAY\", CAST(\"YDTEEND\" AS date) AS \"EDAY\""));
    q.add(QStringLiteral("    FROM \"RIV2\".\"M_HYONM\" WHERE \"BKSYU\" = :BKSYU"));
    if (withoutB)
        q.add(QStringLiteral("     AND \"AB\" != 1"));
    q.add(QStringLiteral(")"));
    q.add(QStringLiteral("SELECT TO_CHAR(G.\"DAY\", 'YYYY-MM-DD') AS \"DTE\""));
    q.add(QStringLiteral(" ,SUM(CASE WHEN H.\"AB\" = 0 THEN 1 ELSE 0 END) AS ACNT"));
    q.add(QStringLiteral(" ,SUM(CASE WHEN H.\"AB\" = 1 THEN 1 ELSE 0 END) AS BCNT"));
    q.add(QStringLiteral(" ,SUM(CASE WHEN H.\"AB\" = 2 THEN 1 ELSE 0 END) AS CCNT"));
    q.add(QStringLiteral("  FROM (SELECT CAST(:FDTE AS date) + I AS \"DAY\""));
    q.add(QStringLiteral("          FROM generate_series(0, CAST(:TDTE AS date) - CAST(:FDTE AS date)) I) G"));
    q.add(QStringLiteral("  LEFT JOIN H ON G.\"DAY\" BETWEEN H.\"SDAY\" AND H.\"EDAY\""));
    q.add(QStringLiteral(" GROUP BY G.\"DAY\""));
    q.setStr(QStringLiteral("FDTE"), DayText(from), 10);
    q.setStr(QStringLiteral("TDTE"), DayText(to), 10);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    db::Dataset &d = q.open();
    QHash<QString, TABfld> out;
    // Keys come from TO_CHAR 'YYYY-MM-DD', the same form as DayText, so callers can look up with
    // DayText(day).
    for (d.first(); !d.eof(); d.next())
        out.insert(d.asStr(QStringLiteral("DTE")),
                   TABfld{d.asInt(QStringLiteral("ACNT")), d.asInt(QStringLiteral("BCNT")),
                          d.asInt(QStringLiteral("CCNT"))});
    return out;
}

int ReadCkbDsp(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 320"));
    q.open();
    // No row or a NULL NUM1 both read as 0.
    return q.isEmpty() || q.isNull(QStringLiteral("NUM1")) ? 0 : q.asInt(QStringLiteral("NUM1"));
}

QString GetWardName(db::Query &q, int BYOCD)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = :BYOCD"));
    q.setInt(QStringLiteral("BYOCD"), BYOCD);
    q.open();
    return q.isEmpty() ? QString() : q.asStr(QStringLiteral("BYONM"));
}

QHash<int, QString> LoadWardNames(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\""));
    db::Dataset &d = q.open();
    QHash<int, QString> out;
    for (d.first(); !d.eof(); d.next())
        out.insert(d.asInt(QStringLiteral("BYOCD")), d.asStr(QStringLiteral("BYONM")));
    return out;
}

// ------------------------------------------------------------ period check

TMasterPeriod MasterPeriodOn(db::Query &q, TPeriodMaster master, int BKSYU, const QDate &day)
{
    q.clear();
    // Only the first row in the ORDER BY is read; any master other than ItemsOfKind queries
    // M_TAISAKI, which ignores BKSYU.
    if (master == TPeriodMaster::ItemsOfKind) {
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HYOFLD\""));
        q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
        q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')"));
        q.add(QStringLiteral(" ORDER BY \"AB\", \"HYNO\", \"POS\", \"YDTESTR\""));
        q.setInt(QStringLiteral("BKSYU"), BKSYU);
    } else {
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_TAISAKI\""));
        q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')"));
        q.add(QStringLiteral(" ORDER BY \"TSCD\", \"YDTESTR\""));
    }
    q.setStr(QStringLiteral("DTE"), DayText(day), 10);
    q.open();
    TMasterPeriod p;
    if (!q.isEmpty()) {
        p.found = true;
        p.from = q.asDateTime(QStringLiteral("YDTESTR")).date();
        p.to = q.asDateTime(QStringLiteral("YDTEEND")).date();
    }
    return p;
}

namespace {
QString slashDate(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
}  // namespace

// Checks in order: start after end, no master to check, a period at the start day, a period at the
// end day, and the two periods being the same.
bool CheckReportPeriod(db::Query &q, const QDate &from, const QDate &to, TPeriodMaster master, int BKSYU,
                       const QString &caption, const QString &orderMessage,
                       const std::function<void()> &focusStart, QWidget *parent, QDate *periodStart)
{
    if (from > to) {
        Ui::warn(orderMessage.isEmpty() ? QStringLiteral("抽出開始日が抽出終了日より大きくなっています。") : orderMessage,
                 caption, parent);
        if (focusStart)
            focusStart();
        return false;
    }
    if (master == TPeriodMaster::None)
        return true;
    const TMasterPeriod a = MasterPeriodOn(q, master, BKSYU, from);
    if (!a.found) {
        Ui::warn(QStringLiteral("評価有効期間エラーが発生しました。"), caption, parent);
        return false;
    }
    const TMasterPeriod b = MasterPeriodOn(q, master, BKSYU, to);
    if (!b.found) {
        Ui::warn(QStringLiteral("評価有効期間エラーが発生しました。"), caption, parent);
        return false;
    }
    // Both ends must fall in the same validity period; when they fall in different ones, the
    // warning lists both so the user can pick a range inside one of them.
    if (a.from != b.from || a.to != b.to) {
        const QString crlf = QStringLiteral("\r\n");
        Ui::warn(QStringLiteral("指定された抽出期間内で評価項目の変更があります。") + crlf +
                     QStringLiteral("評価項目が変更された期間をまたいでの指定はできません。") + crlf +
                     slashDate(a.from) + QStringLiteral("～") + slashDate(a.to) + crlf + QStringLiteral("または") +
                     crlf + slashDate(b.from) + QStringLiteral("～") + slashDate(b.to) + crlf +
                     QStringLiteral("の期間内で指定をお願いします。"),
                 caption, parent);
        return false;
    }
    // Written only after every check has passed.
    if (periodStart)
        *periodStart = a.from;
    return true;
}

bool InSomeItemPeriod(db::Query &q, const QDate &day)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HYOFLD\""));
    q.add(QStringLiteral(" WHERE :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\",'YYYY-MM-DD')"));
    // One row is enough to prove that some kind's item period covers the day.
    q.add(QStringLiteral(" LIMIT 1"));
    q.setStr(QStringLiteral("DTE"), DayText(day), 10);
    q.open();
    return !q.isEmpty();
}

// ------------------------------------------------------------ CSV output

TCsvLine &TCsvLine::text(const QString &s)
{
    // Wraps the text in double quotes without changing it; escaped first passes it through
    // EscapeCsvField.
    m_cells << QLatin1Char('"') + s + QLatin1Char('"');
    return *this;
}

TCsvLine &TCsvLine::escaped(const QString &s) { return text(EscapeCsvField(s)); }

TCsvLine &TCsvLine::bare(const QString &s)
{
    m_cells << s;
    return *this;
}

QStringList ListConditionLines(int BKSYU, const QString &wardText, const QString &deptText, bool jogai)
{
    QStringList lines;
    lines << TCsvLine().text(QStringLiteral("【評価種別】：")).text(KindNameFull(BKSYU)).str();
    lines << TCsvLine().text(QStringLiteral("【病棟】：")).escaped(wardText).str();
    // Added as a raw line, so it is not quoted like the other condition lines.
    if (jogai)
        lines << QStringLiteral("【評価集計除外患者チェック対象期間は除く】");
    lines << TCsvLine().text(QStringLiteral("【診療科】：")).escaped(deptText).str();
    lines << QString();
    return lines;
}

// Example: counts A 2, B 0, C 1 give "A1","A2","A計","C1","C計"; with alwaysA and no A items only
// "A計" starts the row.
void AppendItemCaptions(TCsvLine &h, const TABfld &ab, bool alwaysA)
{
    const int n[3] = {ab.Acnt, ab.Bcnt, ab.Ccnt};
    const char *g[3] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        if (n[k] <= 0 && !(k == 0 && alwaysA))
            continue;
        for (int i = 1; i <= n[k]; ++i)
            h.text(QStringLiteral("%1%2").arg(QLatin1String(g[k])).arg(i));
        h.text(QStringLiteral("%1計").arg(QLatin1String(g[k])));
    }
}

void AppendItemValues(TCsvLine &o, const TABfld &ab, std::span<const int> A, std::span<const int> B,
                      std::span<const int> C, int Asum, int Bsum, int Csum, bool alwaysA)
{
    const int n[3] = {ab.Acnt, ab.Bcnt, ab.Ccnt};
    const std::span<const int> v[3] = {A, B, C};
    const int sums[3] = {Asum, Bsum, Csum};
    for (int k = 0; k < 3; ++k) {
        if (n[k] <= 0 && !(k == 0 && alwaysA))
            continue;
        // Writes as many values as both the count and the span allow, then always the group's sum.
        for (int i = 0; i < n[k] && i < int(v[k].size()); ++i)
            o.num(v[k][i]);
        o.num(sums[k]);
    }
}

// error is written on failure without a null check, so it must point to a string. The lines are
// encoded before the file is touched, so a bad character leaves the file unwritten.
bool SaveCsvLines(const QString &fileName, const QStringList &lines, QString *error)
{
    const codec::EncodeResult enc = codec::linesToCp932(lines);
    if (!enc.ok) {
        *error = QStringLiteral("CSVファイルに出力できない文字が含まれています：") + enc.badChars;
        return false;
    }
    if (!textfile::writeWhole(fileName, enc.bytes)) {
        *error = QStringLiteral("CSVファイルを出力できませんでした。\n") + fileName;
        return false;
    }
    return true;
}

TCsvResult WriteCsvFile(QWidget *parent, const QString &proposedName, const QString &filter,
                        const QStringList &lines, const QString &caption)
{
    // "説明 (*.csv)|*.csv" → "説明 (*.csv)"
    const QString qtFilter = filter.section(QLatin1Char('|'), 0, 0);
    // An empty name means the dialog was cancelled, and Cancelled is returned without any message.
    const QString fn = Ui::saveFileName(parent, Ui::FileKind::Csv, QString(), proposedName, qtFilter);
    if (fn.isEmpty())
        return TCsvResult::Cancelled;
    QString err;
    if (!SaveCsvLines(fn, lines, &err)) {
        Ui::warn(err, caption, parent);
        return TCsvResult::Failed;
    }
    Ui::info(QStringLiteral("正常に出力しました。"), caption, parent);
    return TCsvResult::Written;
}

// ------------------------------------------------------------ printing

void FillSilver(TplPrev &prev, int x1, int x2, int y1, int y2)
{
    // The brush is set back to white after the fill so later cells are not drawn silver.
    prev.BrushStyle(bsSolid);
    prev.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    prev.FillRect(x1, x2, y1, y2);
    prev.BrushColor(Qt::white);
}

void SilverBand(TplPrev &prev, int x1, int x2, int y1, int y2, int frameWidth)
{
    FillSilver(prev, x1, x2, y1, y2);
    // The frame is drawn at frameWidth, then the line width goes back to 0.
    prev.LineWidth(frameWidth);
    prev.RectLine(x1, x2, y1, y2);
    prev.LineWidth(0);
}

// Steps down one point at a time and stops at minimum even if the text is still too wide; prev
// keeps the returned size. A start below minimum is returned unchanged.
double FitFontSize(TplPrev &prev, const QString &text, int width, double start, double minimum)
{
    double size = start;
    prev.FontSize(size);
    while (size > minimum && prev.TextWidth(text) > width) {
        size -= 1;
        prev.FontSize(size);
    }
    return size;
}

void PrintDocument(TplPrev &prev, const std::function<void()> &draw) { evalform::printDocument(prev, draw); }

bool RunWithHourglass(QWidget *parent, const QString &caption, const std::function<void()> &run,
                      const QString &failMessage)
{
    // The wait object lives inside the try block, so it goes out of scope before any message is
    // shown.
    try {
        evalform::WaitCursor wait;
        run();
        return true;
    } catch (const db::DbError &e) {
        if (!failMessage.isEmpty())
            Ui::warn(FailureMessage(failMessage, e), caption, parent);
        else
            Ui::error(e.text(), caption, parent);
    } catch (const std::exception &e) {
        if (!failMessage.isEmpty())
            Ui::warn(failMessage, caption, parent);
        else
            Ui::error(QString::fromUtf8(e.what()), caption, parent);
    }
    return false;
}

QStringList DaysOf(const QDate &from, const QDate &to)
{
    QStringList out;
    // Both ends are included; a from after to gives an empty list.
    for (QDate d = from; d <= to; d = d.addDays(1))
        out << DayText(d);
    return out;
}

}  // namespace rpt

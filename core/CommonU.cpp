/*
 * Defines the session globals and the common routines. GetServerNow and IsFixedDate run on the
 * shared query gadoqCommon, which CreateCommonQueries must have built on dmMAIN's connection
 * first; without it they throw DbError 08003, and they close the query on every way out. The width
 * and kana mapping for MapString all works from one table of half-width katakana and its voiced
 * forms. Decimal truncation works on a printed 15-digit form of the double.
 */
#include "CommonU.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

QString gstrDBSource;
QString gstrDBPass;
QString gstrUserID;
QString gstrUserNm;
int gintUserRank = 0;
int gintUserShoCD = 0;
bool gblnOpt1 = false;
bool gblnOpt2 = false;
bool gblnOpt3 = false;
int gintCustKbn = 0;
bool gblnInpC = false;
db::Query *gadoqCommon = nullptr;
db::Query *gadoqCommon2 = nullptr;

void CreateCommonQueries()
{
    // Freeing first keeps a second call from leaking the earlier pair.
    FreeCommonQueries();
    gadoqCommon = new db::Query(dmMAIN->ADOCPOST);
    gadoqCommon2 = new db::Query(dmMAIN->ADOCPOST);
}

void FreeCommonQueries()
{
    delete gadoqCommon;
    delete gadoqCommon2;
    // Resetting to null lets a repeated call, and the null check of the shared-query lookup, see
    // that the queries are gone.
    gadoqCommon = nullptr;
    gadoqCommon2 = nullptr;
}

namespace {

db::Query &commonQuery()
{
    if (!gadoqCommon)
        throw db::DbError(QStringLiteral("08003"), QStringLiteral("shared query not created"));
    return *gadoqCommon;
}

// Closes the shared query however the routine leaves.
struct CloseOnExit {
    db::Query &q;
    // Runs both on return and when open or a read throws.
    ~CloseOnExit() { q.close(); }
};

}  // namespace

QDateTime GetServerNow()
{
    db::Query &q = commonQuery();
    CloseOnExit closer{q};
    q.clear();
    q.add(QStringLiteral("SELECT NOW() AS SVRDTM"));
    q.open();
    if (q.eof())
        return QDateTime::currentDateTime();
    return q.asDateTime(QStringLiteral("SVRDTM"));
}

bool IsFixedDate(const QDateTime &dt)
{
    db::Query &q = commonQuery();
    CloseOnExit closer{q};
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\""));
    q.add(QStringLiteral(" WHERE \"CODE\" = 10"));
    // Dates compare as yyyy-MM-dd text, which sorts like the dates: with a closing date of
    // 2024-03-31, a day of 2024-03-31 finds no row and counts as fixed, while 2024-04-01 finds the
    // row and does not.
    q.add(QStringLiteral("   AND TO_CHAR(\"DTM1\",'YYYY-MM-DD') < :DTM"));
    q.setStr(QStringLiteral("DTM"), dt.date().toString(QStringLiteral("yyyy-MM-dd")), 10);
    q.open();
    return q.eof();
}

int CalcAge(const QDateTime &birth, const QDateTime &ref)
{
    // An invalid birth or reference date also gives -1.
    if (!birth.isValid() || !ref.isValid() || ref < birth)
        return -1;
    const QDate b = birth.date();
    const QDate r = ref.date();
    int age = r.year() - b.year();
    // Subtracts one until the birthday is reached: born 2000-05-10, on 2024-05-09 gives 23. A 29
    // February birthday is reached on 1 March in common years.
    if (r.month() < b.month() || (r.month() == b.month() && r.day() < b.day()))
        --age;
    return age;
}

bool IsNumber(const QString &s)
{
    int i = 0;
    const int n = s.size();
    // Only leading blanks are skipped; a trailing blank fails as a non-digit.
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    if (i >= n)
        return false;
    bool negative = false;
    if (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    // The sign comes before the prefix, so "-$FF" passes; "0x" is taken only when both characters
    // are present, so "0" alone is a decimal zero.
    if (i < n && (s[i] == QLatin1Char('$') || s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A lone sign or prefix is not a number.
    if (i >= n)
        return false;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        // Checking after every digit keeps the quint64 far from overflow: "-2147483648" and
        // "$FFFFFFFF" pass, "2147483648" fails.
        value = value * (hex ? 16 : 10) + d;
        // Hexadecimal is a 32-bit pattern; decimal must fit the signed range.
        if (value > (hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull)))
            return false;
    }
    return true;
}

namespace {

// Full-width forms of U+FF61 to U+FF9F, in code order.
const char16_t kHalfKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// Indexing kHalfKana by c minus this gives the full-width form; the two marks are the table's last
// entries.
constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfVoiced = 0xFF9E;
constexpr char16_t kHalfSemiVoiced = 0xFF9F;

// The voiced (semi = false) or semi-voiced form of a full-width katakana, 0 when none.
char16_t voicedOf(char16_t c, bool semi)
{
    if (semi)
        return (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0) ? char16_t(c + 2) : 0;
    // From カ to ヂ base and voiced form alternate; ツ, テ and ト are listed singly because the small ッ
    // breaks that alternation.
    if ((c >= u'カ' && c <= u'ヂ' && (c - u'カ') % 2 == 0) || c == u'ツ' || c == u'テ' || c == u'ト')
        return c + 1;
    if (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0)
        return c + 1;
    // These voiced forms do not sit next to their bases.
    switch (c) {
    case u'ウ': return u'ヴ';
    case u'ワ': return u'ヷ';
    case u'ヲ': return u'ヺ';
    default: return 0;
    }
}

QString toFull(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u' ') {
            // A blank becomes the ideographic space, and printable ASCII shifts into the
            // full-width block.
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c >= kHalfKanaFirst && c <= kHalfSemiVoiced) {
            const char16_t full = kHalfKana[c - kHalfKanaFirst];
            // A following mark is merged only when the base has that form: ｶﾞ gives ガ, while ｱﾞ
            // gives ア and then the mark on its own as ゛.
            if (i + 1 < s.size()) {
                const char16_t mark = s[i + 1].unicode();
                if (mark == kHalfVoiced || mark == kHalfSemiVoiced) {
                    if (const char16_t v = voicedOf(full, mark == kHalfSemiVoiced)) {
                        out += QChar(v);
                        ++i;
                        continue;
                    }
                }
            }
            out += QChar(full);
        } else {
            out += s[i];
        }
    }
    return out;
}

QString toHalf(const QString &s)
{
    QString out;
    out.reserve(s.size());
    // Leaves out the table's terminating zero.
    const std::u16string_view table(kHalfKana, std::size(kHalfKana) - 1);
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c == 0x3000) {
            out += QLatin1Char(' ');
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
            continue;
        }
        const size_t pos = table.find(c);
        if (pos != std::u16string_view::npos) {
            out += QChar(char16_t(kHalfKanaFirst + pos));
            continue;
        }
        // A voiced katakana splits into its base and the separate mark.
        bool done = false;
        // Tries every table base in both voicings, e.g. ガ gives ｶﾞ and パ gives ﾊﾟ; characters with
        // no half-width form, such as kanji or hiragana, pass through unchanged.
        for (size_t b = 0; b < table.size() && !done; ++b)
            for (const bool semi : {false, true})
                if (voicedOf(table[b], semi) == c) {
                    out += QChar(char16_t(kHalfKanaFirst + b));
                    out += QChar(semi ? kHalfSemiVoiced : kHalfVoiced);
                    done = true;
                    break;
                }
        if (!done)
            out += qc;
    }
    return out;
}

QString shiftKana(const QString &s, bool toHiragana)
{
    QString out = s;
    for (QChar &qc : out) {
        const char16_t c = qc.unicode();
        if (toHiragana) {
            // Katakana ァ to ヶ and the iteration marks move 0x60 down to hiragana; ー and ・ have no
            // hiragana form and stay.
            if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)
                qc = QChar(char16_t(c - 0x60));
        } else if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) {
            qc = QChar(char16_t(c + 0x60));
        }
    }
    return out;
}

}  // namespace

QString MapString(const QString &s, unsigned flags)
{
    const unsigned known = mapFullWidth | mapHalfWidth | mapHiragana | mapKatakana;
    const bool full = flags & mapFullWidth, half = flags & mapHalfWidth;
    const bool hira = flags & mapHiragana, kata = flags & mapKatakana;
    // Unknown bits, or both directions of width or of kana, leave the text as it is.
    if (flags == 0 || (flags & ~known) || (full && half) || (hira && kata))
        return s;
    QString out = s;
    // Width first when widening, kana first when narrowing, so that half-width
    // katakana can become hiragana and hiragana half-width katakana.
    if (half && (hira || kata))
        out = shiftKana(out, hira);
    // E.g. full width with hiragana turns ｶﾞ into ガ and then が.
    if (full)
        out = toFull(out);
    if (half)
        out = toHalf(out);
    // Without a width flag only the kana shift is done.
    if (!half && (hira || kata))
        out = shiftKana(out, hira);
    return out;
}

QString ToFullWidth(const QString &s)
{
    return MapString(s, mapFullWidth);
}

double TruncToDigits(double value, int digits)
{
    // Zero, including negative zero, gives +0.0; NaN and infinities come back unchanged.
    if (!std::isfinite(value) || value == 0.0)
        return std::isfinite(value) ? 0.0 : value;
    // Fifteen significant digits are what a double holds exactly; rounding
    // there first drops artefacts such as 0.29 * 100 = 28.999999999999996.
    char buf[64];
    // One digit before the point and 14 after make 15 significant digits, e.g. 28.999999999999996
    // prints as 2.90000000000000e+01.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string mantissa;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // mantissa[i] stands for 10^(exponent - i); keep the places >= 10^-digits.
    const long long keep = static_cast<long long>(exponent) + digits + 1;
    // The value lies below the last kept place, e.g. 0.004 with 2 decimals has keep 0 and gives 0.
    if (keep <= 0)
        return 0.0;
    if (keep >= static_cast<long long>(mantissa.size()))
        return value;  // nothing to cut
    mantissa.resize(static_cast<size_t>(keep));
    const std::string text = (negative ? "-" : "") + mantissa.substr(0, 1) + "." + mantissa.substr(1) + "e" +
                             std::to_string(exponent);
    const double result = std::strtod(text.c_str(), nullptr);
    return result == 0.0 ? 0.0 : result;
}

QString EscapeCsvField(const QString &s)
{
    QString out = s;
    // Only CR LF pairs are replaced; a lone CR or LF stays.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return out;
}

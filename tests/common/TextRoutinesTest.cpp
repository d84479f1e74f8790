// Age, integer test, width mapping, decimal cut and CSV escaping.

#include "CommonU.h"

#include <gtest/gtest.h>

namespace {

QDateTime dt(const char *text)
{
    // Parses "yyyy-MM-dd HH:mm"; a text that does not match gives an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

// Counts the birthdays completed by the reference date. A 29 February birth reaches its next age
// on 1 March in a non-leap year (2001-02-28 gives 0, 2001-03-01 gives 1). Any reference before the
// birth, even one minute earlier on the same day, gives -1.
TEST(CalcAge, WholeYearsOnTheReferenceDate)
{
    struct Case {
        const char *birth;
        const char *ref;
        int age;
    };
    const Case cases[] = {
        {"2000-03-15 00:00", "2010-03-14 00:00", 9},
        {"2000-03-15 00:00", "2010-03-15 00:00", 10},
        {"2000-03-15 00:00", "2010-04-01 00:00", 10},
        {"2000-03-15 00:00", "2011-02-20 00:00", 10},
        {"2000-02-29 00:00", "2001-02-28 00:00", 0},
        {"2000-02-29 00:00", "2001-03-01 00:00", 1},
        {"2000-02-29 00:00", "2004-02-29 00:00", 4},
        {"2000-03-15 00:00", "2000-03-15 00:00", 0},
        {"1950-12-31 00:00", "2024-12-30 00:00", 73},
        // Before the birth, comparing the full time: -1.
        {"2000-03-15 10:00", "2000-03-15 09:59", -1},
        {"2000-03-15 00:00", "1999-12-31 00:00", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcAge(dt(c.birth), dt(c.ref)), c.age) << c.birth << " / " << c.ref;
}

// Accepts leading blanks (but not a tab or trailing blanks), an optional sign, and decimal or hex
// with a $, x, X, 0x or 0X prefix. Decimal must fit in 32 signed bits, while hex is accepted up to
// $FFFFFFFF; $100000000 and full-width digits are rejected.
TEST(IsNumber, ThirtyTwoBitIntegerSyntax)
{
    struct Case {
        const char16_t *text;
        bool ok;
    };
    const Case cases[] = {
        {u"12", true},           {u" 12", true},         {u"12 ", false},        {u"-5", true},
        {u"+7", true},           {u"$1F", true},         {u"x1f", true},         {u"X1F", true},
        {u"0x1F", true},         {u"0X1f", true},        {u"-$1F", true},        {u"$FFFFFFFF", true},
        {u"$100000000", false},  {u"", false},           {u"   ", false},        {u"2147483647", true},
        {u"2147483648", false},  {u"-2147483648", true}, {u"-2147483649", false}, {u"1.5", false},
        {u"0", true},            {u"000000000000012", true}, {u"$", false},      {u"0x", false},
        {u"+", false},           {u"- 5", false},        {u"12a", false},        {u"$G", false},
        {u"1e3", false},         {u"\t12", false},       {u"１２", false},        {u"99999999999999999999", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNumber(QString::fromUtf16(c.text)), c.ok) << QString::fromUtf16(c.text).toStdString();
}

// Cuts toward zero at the given decimal digit; negative digits cut left of the point (1234.5 to -2
// gives 1200). Binary noise such as 28.999999999999996 counts as 29, while 57/200 (0.285) gives
// 0.28. EXPECT_EQ compares doubles exactly.
TEST(TruncToDigits, CutsTheDecimalFormTowardZero)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {12.3456, 2, 12.34},
        {-1.25, 1, -1.2},
        {0.29, 2, 0.29},
        {29.0 / 100.0, 2, 0.29},
        {29.0 / 100.0 * 100.0, 1, 29.0},  // 28.999999999999996 in binary
        {4.35 * 100.0, 0, 435.0},         // 434.99999999999994 in binary
        {57.0 / 200.0, 2, 0.28},          // 0.285
        {1.0 / 3.0, 3, 0.333},
        {2.0 / 3.0, 2, 0.66},
        {-2.0 / 3.0, 2, -0.66},
        {0.1 + 0.2, 1, 0.3},
        {99.999, 2, 99.99},
        {5.0, 2, 5.0},
        {0.004, 2, 0.0},
        {-0.004, 2, 0.0},
        {1e-20, 2, 0.0},
        {1234.5, -2, 1200.0},
        {-1234.5, -1, -1230.0},
        {123456789.987654321, 3, 123456789.987},
        {0.0, 2, 0.0},
        // Nothing beyond what a double holds is cut: the value stays.
        {0.123456789012345678, 20, 0.123456789012345678},
        {123456789012345678.0, 0, 123456789012345678.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TruncToDigits(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

// Only a CR LF pair becomes one blank; a lone CR or LF stays as it is. Each double quote is
// doubled, commas are kept, and no enclosing quotes are added.
TEST(EscapeCsvField, LineBreaksBecomeBlanksAndQuotesDouble)
{
    struct Case {
        const char16_t *in;
        const char16_t *out;
    };
    const Case cases[] = {
        {u"a\r\nb", u"a b"},
        {u"say \"hi\"", u"say \"\"hi\"\""},
        {u"\"", u"\"\""},
        {u"a\rb", u"a\rb"},
        {u"a\nb", u"a\nb"},
        {u"\r\n\r\n", u"  "},
        {u"\"\r\n\"", u"\"\" \"\""},
        {u"看護,要約", u"看護,要約"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeCsvField(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

// Printable ASCII and half-width katakana become full width. A voicing mark joins the preceding
// kana when a combined full-width letter exists; otherwise it becomes a separate full-width mark.
// Other text stays unchanged.
TEST(ToFullWidth, AsciiBlankAndHalfWidthKatakana)
{
    struct Case {
        const char16_t *in;
        const char16_t *out;
    };
    const Case cases[] = {
        {u"ABC xyz 123", u"ＡＢＣ　ｘｙｚ　１２３"},
        {u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", u"！＂＃＄％＆＇（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～"},
        {u"ｶﾞｷﾞｸﾞｹﾞｺﾞ", u"ガギグゲゴ"},
        {u"ｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", u"ザジズゼゾダヂヅデド"},
        {u"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", u"バビブベボ"},
        {u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", u"パピプペポ"},
        {u"ｳﾞﾜﾞｦﾞ", u"ヴヷヺ"},
        {u"ｱﾞｶﾟﾞ", u"ア゛カ゜゛"},  // marks that cannot combine stay separate
        {u"｡｢｣､･ｰ", u"。「」、・ー"},
        {u"ｦｧｨｩｪｫｬｭｮｯ", u"ヲァィゥェォャュョッ"},
        {u"ｱｲｳｴｵﾅﾆﾇﾈﾉﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ", u"アイウエオナニヌネノマミムメモヤユヨラリルレロワン"},
        {u"ﾔﾏﾀﾞ ﾀﾛｳ", u"ヤマダ　タロウ"},
        {u"漢字ひらがなＡ", u"漢字ひらがなＡ"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToFullWidth(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();

    // No length limit.
    const QString longText(3000, QLatin1Char('a'));
    // U+FF41 is full-width 'a', so both the length and every character are checked.
    EXPECT_EQ(ToFullWidth(longText), QString(3000, QChar(0xFF41)));
}

// Width and kana flags combine when they do not contradict each other. Contradicting pairs, an
// unknown bit such as 0x100, or 0 return the text unchanged. ヵ has no half-width form, so it
// stays.
TEST(MapString, FlagsAndTheirCombinations)
{
    struct Case {
        unsigned flags;
        const char16_t *in;
        const char16_t *out;
    };
    const Case cases[] = {
        {mapFullWidth, u"ｶﾅ 1", u"カナ　１"},
        {mapHalfWidth, u"ＡＢ　ガパ。ヴ", u"AB ｶﾞﾊﾟ｡ｳﾞ"},
        {mapHalfWidth, u"ひらがなヵ", u"ひらがなヵ"},
        {mapHiragana, u"カタカナヽヾ", u"かたかなゝゞ"},
        {mapKatakana, u"ひらがなゝ", u"ヒラガナヽ"},
        {mapFullWidth | mapHiragana, u"ｶﾀｶﾞﾅ", u"かたがな"},
        {mapHalfWidth | mapKatakana, u"ひらがな", u"ﾋﾗｶﾞﾅ"},
        // Flags that contradict each other or are unknown leave the text alone.
        {mapFullWidth | mapHalfWidth, u"ｶﾅ", u"ｶﾅ"},
        {mapHiragana | mapKatakana, u"カナ", u"カナ"},
        {0x100, u"ｶﾅ", u"ｶﾅ"},
        {0, u"ｶﾅ", u"ｶﾅ"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapString(QString::fromUtf16(c.in), c.flags), QString::fromUtf16(c.out))
            << c.flags << " " << QString::fromUtf16(c.in).toStdString();

    // Every printable ASCII character and half-width katakana goes there and back.
    QString all;
    // Builds printable ASCII, U+FF61 to U+FF9F and three voiced pairs. None of these code points
    // may survive mapFullWidth, and mapHalfWidth must restore the exact original, so the two
    // mappings undo each other over this set.
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        all += QChar(c);
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        all += QChar(c);
    all += QStringLiteral("ｶﾞﾊﾟｳﾞ");
    const QString full = MapString(all, mapFullWidth);
    for (const QChar ch : full)
        EXPECT_FALSE((ch.unicode() >= 0x20 && ch.unicode() <= 0x7E) || (ch.unicode() >= 0xFF61 && ch.unicode() <= 0xFF9F));
    EXPECT_EQ(MapString(full, mapHalfWidth), all);
}

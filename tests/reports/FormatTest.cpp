// The exact formatter of the reports: ratios and averages from whole counts,
// rounded half up or cut on the exact quotient, never through binary floats.

#include "ReportKitU.h"

#include <gtest/gtest.h>

namespace {

using rpt::TRounding;

// One case: k out of n shown as a percentage with the given pattern and rounding. Example: 1 of 3
// gives 33.333…, which "#.##" shows as 33.33.
struct RatioCase {
    const char *name;
    qint64 k, n;
    const char *pattern;
    TRounding r;
    const char *expected;
};

// 2 of 3 is 66.666…. HalfUp gives 66.67 and Cut gives 66.66. "#.##" drops trailing zeros and the
// leading zero: 1 of 200 gives .5, and 29 of 100 gives 29. "#0.0" keeps one decimal place and a
// zero before the point. A zero count still prints a single 0. "#" rounds to a whole number: 1 of
// 8 is 12.5, which becomes 13.
const RatioCase kRatios[] = {
    {"third_csv_round", 1, 3, "#.##", TRounding::HalfUp, "33.33"},
    {"third_csv_cut", 1, 3, "#.##", TRounding::Cut, "33.33"},
    {"third_print_round", 1, 3, "#0.0", TRounding::HalfUp, "33.3"},
    {"third_print_cut", 1, 3, "#0.0", TRounding::Cut, "33.3"},
    {"two_thirds_csv_round", 2, 3, "#.##", TRounding::HalfUp, "66.67"},
    {"two_thirds_print_round", 2, 3, "#0.0", TRounding::HalfUp, "66.7"},
    {"two_thirds_csv_cut", 2, 3, "#.##", TRounding::Cut, "66.66"},
    {"two_thirds_print_cut", 2, 3, "#0.0", TRounding::Cut, "66.6"},
    {"half_percent_csv", 1, 200, "#.##", TRounding::HalfUp, ".5"},
    {"half_percent_print", 1, 200, "#0.0", TRounding::HalfUp, "0.5"},
    // 23/40 = 57.5 exactly; a double product cuts it to 57.4.
    {"23_of_40_cut_print", 23, 40, "#0.0", TRounding::Cut, "57.5"},
    {"23_of_40_cut_csv", 23, 40, "#.##", TRounding::Cut, "57.5"},
    {"29_of_100_cut", 29, 100, "#.##", TRounding::Cut, "29"},
    {"29_of_100_print", 29, 100, "#0.0", TRounding::Cut, "29.0"},
    {"zero_print", 0, 7, "#0.0", TRounding::HalfUp, "0.0"},
    {"zero_hash", 0, 7, "#.##", TRounding::HalfUp, "0"},
    {"zero_whole", 0, 7, "#", TRounding::HalfUp, "0"},
    {"whole_round_up", 1, 3, "##0.0", TRounding::HalfUp, "33.3"},
    {"whole_hash", 2, 3, "#", TRounding::HalfUp, "67"},
    {"whole_hash_half", 1, 8, "#", TRounding::HalfUp, "13"},
    {"hundred", 5, 5, "#.##", TRounding::Cut, "100"},
    {"fixed_two", 1, 3, "#.00", TRounding::HalfUp, "33.33"},
    {"fixed_two_whole", 1, 2, "##0.00", TRounding::HalfUp, "50.00"},
};

TEST(FormatTest, RatiosTable)
{
    // The case name is streamed with each check, so a failure names its row.
    for (const RatioCase &c : kRatios)
        EXPECT_EQ(rpt::FormatRatio(c.k, c.n, QString::fromLatin1(c.pattern), c.r).toStdString(), c.expected)
            << c.name;
}

// A plain quotient num/den with no percentage scaling. Example: 7 over 3 with "0.00" gives 2.33.
struct QuotientCase {
    const char *name;
    qint64 num, den;
    const char *pattern;
    const char *expected;
};

// 1 over 8 is 0.125, which shows as 0.13, so halves round up. "#.00" drops the leading zero (1/4
// gives .25). "#,0" groups thousands: 1234567 over 100 gives 12,345.67.
const QuotientCase kQuotients[] = {
    {"average_two_places", 7, 3, "0.00", "2.33"},
    {"average_below_one", 1, 3, "0.00", "0.33"},
    {"average_zero", 0, 9, "0.00", "0.00"},
    {"average_half_up", 1, 8, "0.00", "0.13"},
    {"dot_zero_zero_below_one", 1, 4, "#.00", ".25"},
    {"thousands", 1234567, 1, "#,0", "1,234,567"},
    {"thousands_small", 12, 1, "#,0", "12"},
    {"thousands_zero", 0, 1, "#,0", "0"},
    {"thousands_two_places", 1234567, 100, "#,0.00", "12,345.67"},
};

TEST(FormatTest, QuotientsTable)
{
    for (const QuotientCase &c : kQuotients)
        EXPECT_EQ(rpt::FormatQuotient(c.num, c.den, QString::fromLatin1(c.pattern)).toStdString(), c.expected)
            << c.name;
}

// At most 15 significant digits, with trailing zeros and a bare point dropped. 2/3 rounds its last
// digit up to 7. 20/3 spends one digit before the point and keeps 14 after it. For 1/30 the
// leading zeros do not count, leaving 15 threes. 6/3 prints as 2.
TEST(FormatTest, GeneralFormHasFifteenSignificantDigits)
{
    EXPECT_EQ(rpt::FormatGeneral(1, 3), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(rpt::FormatGeneral(2, 3), QStringLiteral("0.666666666666667"));
    EXPECT_EQ(rpt::FormatGeneral(3, 2), QStringLiteral("1.5"));
    EXPECT_EQ(rpt::FormatGeneral(20, 3), QStringLiteral("6.66666666666667"));
    EXPECT_EQ(rpt::FormatGeneral(6, 3), QStringLiteral("2"));
    EXPECT_EQ(rpt::FormatGeneral(0, 3), QStringLiteral("0"));
    EXPECT_EQ(rpt::FormatGeneral(1, 30), QStringLiteral("0.0333333333333333"));
    EXPECT_EQ(rpt::FormatGeneral(29, 100), QStringLiteral("0.29"));
}

TEST(FormatTest, FullWidthLettersAndTitles)
{
    // A full-width space goes between the characters. JapaneseDate writes month and day without
    // zero padding.
    EXPECT_EQ(rpt::SpacedTitle(QStringLiteral("病棟別")), QStringLiteral("病　棟　別"));
    EXPECT_EQ(rpt::KindNameFull(1), QStringLiteral("ＨＣＵ"));
    EXPECT_EQ(rpt::EvalFormTitle(1, 0), QStringLiteral("重症度・看護必要度に係る評価"));
    EXPECT_EQ(rpt::EvalFormTitle(0, 6), QStringLiteral("一般病棟用の重症度、医療・看護必要度に係る評価"));
    EXPECT_EQ(rpt::JapaneseDate(QDate(2024, 11, 1)), QStringLiteral("2024年11月1日"));
}

}  // namespace

// The list format: splitting a line, line breaks of the help texts, the
// reading of lines and fields, and the fitting of validity periods.

#include "InstallerFixture.h"
#include "MasterListU.h"

#include <gtest/gtest.h>

using namespace masterlist;

namespace {

// Parses yyyy-MM-dd. Any other text gives an invalid QDate.
QDate d(const char *s) { return QDate::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd")); }

}  // namespace

TEST(MasterList, SplitCsvLine)
{
    struct Case {
        const char *line;
        QStringList fields;
    };
    // The control-character case splits its literal after \x01, because otherwise "a" would be
    // read as part of the hex escape.
    const Case cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"\"a,b\",c", {"a,b", "c"}},                          // quoted comma
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},       // doubled quote
        {" a , b ", {" a ", " b "}},                           // blanks kept
        {"\"ab\"cd,e", {"ab", "cd", "e"}},                     // text after a closing quote
        {"a,", {"a"}},                                         // trailing comma: no empty field
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"\t\x01" "a,\tb", {"a", "b"}},                        // control characters skipped
        {"\"unclosed", {"unclosed"}},
        {"\"\",x", {"", "x"}},
        {"", {}},
        {"\"2020/3/31\",2024/06/01,999", {"2020/3/31", "2024/06/01", "999"}},
    };
    for (const Case &c : cases) {
        // The list starts with "stale" to show that SplitCsvLine replaces the list's content
        // instead of appending to it.
        QStringList list{QStringLiteral("stale")};
        TFrmFstMain::SplitCsvLine(list, QString::fromUtf8(c.line));
        EXPECT_EQ(list, c.fields) << c.line;
    }
    // A full-width blank is not a blank to the list.
    QStringList list;
    // Like ASCII blanks, U+3000 blanks are kept around the field and are not skipped as control
    // characters.
    TFrmFstMain::SplitCsvLine(list, QStringLiteral("　全角　,x"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("　全角　"), QStringLiteral("x")}));
}

TEST(MasterList, DecodeLineBreaksAndFields)
{
    // The two-character mark "/\" becomes CRLF. A '/' or '\' standing alone stays as it is.
    EXPECT_EQ(TFrmFstMain::DecodeLineBreaks(QStringLiteral("なし/\\あり/\\")), QStringLiteral("なし\r\nあり\r\n"));
    EXPECT_EQ(TFrmFstMain::DecodeLineBreaks(QStringLiteral("a/b\\c")), QStringLiteral("a/b\\c"));

    // A final CRLF adds no empty line, a leading BOM is dropped, a null string gives no lines, a
    // bare LF also ends a line, and an empty line in the middle is kept.
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\r\n")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitLines(QStringLiteral("\xFEFF" "a\r\nb")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitLines(QString()), QStringList());
    EXPECT_EQ(SplitLines(QStringLiteral("a\n\nb\r\n")), (QStringList{"a", "", "b"}));

    const QStringList f{QStringLiteral(" 12 "), QStringLiteral("1x"), QStringLiteral("2020/3/31"),
                        QStringLiteral("2020-03-31"), QStringLiteral("\t 　名前　\r"), QStringLiteral(""),
                        QStringLiteral("1.5"), QStringLiteral("-3")};
    // IntField trims ASCII blanks and accepts a sign, so " 12 " gives 12 and "-3" gives -3. It
    // throws FieldError for "1x", for an empty field and for index 8, which is past the eight
    // fields.
    EXPECT_EQ(IntField(f, 0), 12);
    EXPECT_THROW(IntField(f, 1), FieldError);
    EXPECT_THROW(IntField(f, 5), FieldError);
    EXPECT_EQ(IntField(f, 7), -3);
    EXPECT_THROW(IntField(f, 8), FieldError);  // missing field
    EXPECT_DOUBLE_EQ(RealField(f, 6), 1.5);
    EXPECT_THROW(RealField(f, 1), FieldError);
    // DateField accepts yyyy/M/d without leading zeros. It rejects the dashed form and a plain
    // number.
    EXPECT_EQ(DateField(f, 2), QDate(2020, 3, 31));
    EXPECT_THROW(DateField(f, 3), FieldError);
    EXPECT_THROW(DateField(f, 0), FieldError);
    // Tab, blank and CR are trimmed at both ends, but the U+3000 blanks stay.
    EXPECT_EQ(Field(f, 4), QStringLiteral("　名前　"));
    // An empty field becomes a null QString, not merely an empty one.
    EXPECT_TRUE(TextOrNull(Field(f, 5)).isNull());
    EXPECT_EQ(DateTextOrEmptyDay(QString()), QStringLiteral("1899-12-30"));
}

TEST(MasterList, DateFittingRules)
{
    const RevisionDates def = RevisionDates::defaults();
    // A hospital that started the 2018 revision on 1 April and 2022 on 1 June.
    RevisionDates own = def;
    own.r2018 = QDate(2018, 4, 1);
    own.r2022 = QDate(2022, 6, 1);

    struct Case {
        FitRule rule;
        const char *s, *e;
        const RevisionDates *rd;
        FitOutcome outcome;
        const char *start, *end;
    };
    // Skipped means the line is left out, while Unfittable means its period matches no rule.
    const FitOutcome F = FitOutcome::Fitted, S = FitOutcome::Skipped, X = FitOutcome::Unfittable;
    // Under rule I, a start moves to the revision start of its year and an end to the day before
    // the next one. For example, 2014-04-01..2016-03-31 becomes 2014-10-01..2016-09-30 with the
    // defaults. The IV and V cases keep 2023-10-01 and 2023-09-30 as given. VI fits the reversed
    // 2022/2020 pair that V rejects, fitting the start and the end separately, so the result keeps
    // its end before its start.
    const Case cases[] = {
        // I: thresholds
        {FitRule::I, "1899-12-31", "2014-03-31", &def, F, "1899-12-31", "2014-09-30"},
        {FitRule::I, "2014-04-01", "2016-03-31", &def, F, "2014-10-01", "2016-09-30"},
        {FitRule::I, "2016-04-01", "2018-03-31", &own, F, "2016-10-01", "2018-03-31"},
        {FitRule::I, "2018-04-01", "2020-03-31", &own, F, "2018-04-01", "2020-09-30"},
        {FitRule::I, "2020-04-01", "2022-03-31", &own, F, "2020-10-01", "2022-05-31"},
        {FitRule::I, "2022-04-01", "2024-05-31", &def, F, "2022-10-01", "2024-09-30"},
        {FitRule::I, "2024-06-01", "2999-12-31", &def, F, "2024-10-01", "2999-12-31"},
        {FitRule::I, "1899-12-30", "2014-03-31", &def, X, "", ""},   // only exactly 1899-12-31 for thresholds
        {FitRule::I, "2019-04-01", "2020-03-31", &def, X, "", ""},   // no revision in 2019
        // I for items: on or before 1899-12-31 counts as since ever
        {FitRule::IItems, "1899-12-30", "2014-09-30", &def, F, "1899-12-30", "2014-09-30"},
        {FitRule::IItems, "2024-06-01", "2300-12-31", &def, F, "2024-10-01", "2300-12-31"},
        // II: breakdowns
        {FitRule::II, "2016-04-01", "2018-03-31", &def, F, "2016-10-01", "2018-09-30"},
        {FitRule::II, "2024-06-01", "2300-12-31", &own, F, "2024-10-01", "2300-12-31"},
        {FitRule::II, "2014-10-01", "2016-03-31", &def, S, "", ""},
        {FitRule::II, "1899-12-31", "2016-03-31", &def, S, "", ""},
        {FitRule::II, "2017-04-01", "2018-03-31", &def, S, "", ""},
        // III: destinations
        {FitRule::III, "1899-12-31", "2018-09-30", &own, F, "1899-12-31", "2018-03-31"},
        {FitRule::III, "2018-10-01", "2300-12-31", &own, F, "2018-04-01", "2300-12-31"},
        {FitRule::III, "2022-04-01", "2024-03-31", &own, F, "2022-06-01", "2024-09-30"},
        {FitRule::III, "2023-10-01", "2300-12-31", &def, X, "", ""},
        {FitRule::III, "2018-10-01", "2019-03-31", &def, X, "", ""},
        // IV: EF conversion, the October 2023 change keeps its own days
        {FitRule::IV, "1899-12-31", "2020-03-31", &def, F, "1899-12-31", "2020-09-30"},
        {FitRule::IV, "2022-04-01", "2023-09-30", &own, F, "2022-06-01", "2023-09-30"},
        {FitRule::IV, "2023-10-01", "2024-09-30", &own, F, "2023-10-01", "2024-09-30"},
        {FitRule::IV, "2024-10-01", "2999-12-31", &def, F, "2024-10-01", "2999-12-31"},
        {FitRule::IV, "2016-04-01", "2018-03-31", &def, X, "", ""},
        // V: general drug list, 2022 to 2024 only
        {FitRule::V, "2022-04-01", "2023-09-30", &own, F, "2022-06-01", "2023-09-30"},
        {FitRule::V, "2023-10-01", "2024-09-30", &def, F, "2023-10-01", "2024-09-30"},
        {FitRule::V, "2020-04-01", "2022-03-31", &def, X, "", ""},
        {FitRule::V, "2022-04-01", "2020-03-31", &def, X, "", ""},
        // VI: HCU list, start as V, end as IV
        {FitRule::VI, "2024-10-01", "2999-12-31", &def, F, "2024-10-01", "2999-12-31"},
        {FitRule::VI, "2022-04-01", "2020-03-31", &def, F, "2022-10-01", "2020-09-30"},
        {FitRule::VI, "2018-04-01", "2020-03-31", &def, X, "", ""},
    };
    // Cases are numbered from 1 so that a failure names its entry. Dates are compared only for
    // Fitted outcomes, because the other outcomes have no dates.
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        const Fit f = FitValidity(c.rule, d(c.s), d(c.e), *c.rd);
        EXPECT_EQ(f.outcome, c.outcome) << "case " << n;
        if (c.outcome == FitOutcome::Fitted) {
            // The dates are compared as yyyy-MM-dd text, matching the expected strings.
            EXPECT_EQ(DayText(f.start), QString::fromLatin1(c.start)) << "case " << n;
            EXPECT_EQ(DayText(f.end), QString::fromLatin1(c.end)) << "case " << n;
        }
    }
}

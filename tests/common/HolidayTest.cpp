// The holiday calendar against the dates the law actually gave.

#include "HolidayU.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Label that daysOff gives to an unnamed non-Sunday day off; it is spelled exactly as in the
// expected table, so the two maps compare by plain string equality.
const QString kSubstitute = QStringLiteral("振替休日");

// Every day off of a year other than a plain Sunday, with its name
// ("振替休日" for a substitute holiday).
QMap<QDate, QString> daysOff(int year)
{
    // Keeps each day IsHoliday accepts, except an unnamed Sunday, which is an ordinary weekly day
    // off. A named holiday on a Sunday stays (2018-12-23 天皇誕生日), and its unnamed Monday is filed
    // as kSubstitute.
    QMap<QDate, QString> out;
    // The loop ends once addDays crosses into the next year, so a leap year gets its 366th day
    // without any day count.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (!IsHoliday(d))
            continue;
        const QString name = GetHolidayName(d);
        // The Sunday test applies only to unnamed days; a named Sunday holiday must still be
        // listed.
        if (name.isEmpty() && d.dayOfWeek() == Qt::Sunday)
            continue;
        // An unnamed Saturday would also land here as a substitute;
        // SundaysAlwaysOffSaturdaysOnlyWhenNamed checks that this never happens in these years.
        out.insert(d, name.isEmpty() ? kSubstitute : name);
    }
    return out;
}

// Parses "yyyy-MM-dd"; a text that does not match gives an invalid QDate, which callers pass on
// without checking.
QDate date(const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

}  // namespace

// Compares both ways: each expected date must come back with the same name, and each day daysOff
// reports must be in the table. One direction alone would miss either a lost holiday or an extra
// one.
TEST(Holiday, EveryDayOffFrom2018To2026)
{
    // The holidays as published for each year, substitute holidays included.
    const char *const expected[] = {
        "2018-01-01 元旦", "2018-01-08 成人の日", "2018-02-11 建国記念の日", "2018-02-12 振替休日",
        "2018-03-21 春分の日", "2018-04-29 昭和の日", "2018-04-30 振替休日", "2018-05-03 憲法記念日",
        "2018-05-04 みどり日", "2018-05-05 こどもの日", "2018-07-16 海の日", "2018-08-11 山の日",
        "2018-09-17 敬老の日", "2018-09-23 秋分の日", "2018-09-24 振替休日", "2018-10-08 体育の日",
        "2018-11-03 文化の日", "2018-11-23 勤労感謝の日", "2018-12-23 天皇誕生日", "2018-12-24 振替休日",

        "2019-01-01 元旦", "2019-01-14 成人の日", "2019-02-11 建国記念の日", "2019-03-21 春分の日",
        "2019-04-29 昭和の日", "2019-04-30 国民の休日", "2019-05-01 天皇の即位の日", "2019-05-02 国民の休日",
        "2019-05-03 憲法記念日", "2019-05-04 みどり日", "2019-05-05 こどもの日", "2019-05-06 振替休日",
        "2019-07-15 海の日", "2019-08-11 山の日", "2019-08-12 振替休日", "2019-09-16 敬老の日",
        "2019-09-23 秋分の日", "2019-10-14 体育の日", "2019-10-22 即位礼正殿の儀の行われる日",
        "2019-11-03 文化の日", "2019-11-04 振替休日", "2019-11-23 勤労感謝の日",

        "2020-01-01 元旦", "2020-01-13 成人の日", "2020-02-11 建国記念の日", "2020-02-23 天皇誕生日",
        "2020-02-24 振替休日", "2020-03-20 春分の日", "2020-04-29 昭和の日", "2020-05-03 憲法記念日",
        "2020-05-04 みどり日", "2020-05-05 こどもの日", "2020-05-06 振替休日", "2020-07-23 海の日",
        "2020-07-24 スポーツの日", "2020-08-10 山の日", "2020-09-21 敬老の日", "2020-09-22 秋分の日",
        "2020-11-03 文化の日", "2020-11-23 勤労感謝の日",

        "2021-01-01 元旦", "2021-01-11 成人の日", "2021-02-11 建国記念の日", "2021-02-23 天皇誕生日",
        "2021-03-20 春分の日", "2021-04-29 昭和の日", "2021-05-03 憲法記念日", "2021-05-04 みどり日",
        "2021-05-05 こどもの日", "2021-07-22 海の日", "2021-07-23 スポーツの日", "2021-08-08 山の日",
        "2021-08-09 振替休日", "2021-09-20 敬老の日", "2021-09-23 秋分の日", "2021-11-03 文化の日",
        "2021-11-23 勤労感謝の日",

        "2022-01-01 元旦", "2022-01-10 成人の日", "2022-02-11 建国記念の日", "2022-02-23 天皇誕生日",
        "2022-03-21 春分の日", "2022-04-29 昭和の日", "2022-05-03 憲法記念日", "2022-05-04 みどり日",
        "2022-05-05 こどもの日", "2022-07-18 海の日", "2022-08-11 山の日", "2022-09-19 敬老の日",
        "2022-09-23 秋分の日", "2022-10-10 スポーツの日", "2022-11-03 文化の日", "2022-11-23 勤労感謝の日",

        "2023-01-01 元旦", "2023-01-02 振替休日", "2023-01-09 成人の日", "2023-02-11 建国記念の日",
        "2023-02-23 天皇誕生日", "2023-03-21 春分の日", "2023-04-29 昭和の日", "2023-05-03 憲法記念日",
        "2023-05-04 みどり日", "2023-05-05 こどもの日", "2023-07-17 海の日", "2023-08-11 山の日",
        "2023-09-18 敬老の日", "2023-09-23 秋分の日", "2023-10-09 スポーツの日", "2023-11-03 文化の日",
        "2023-11-23 勤労感謝の日",

        "2024-01-01 元旦", "2024-01-08 成人の日", "2024-02-11 建国記念の日", "2024-02-12 振替休日",
        "2024-02-23 天皇誕生日", "2024-03-20 春分の日", "2024-04-29 昭和の日", "2024-05-03 憲法記念日",
        "2024-05-04 みどり日", "2024-05-05 こどもの日", "2024-05-06 振替休日", "2024-07-15 海の日",
        "2024-08-11 山の日", "2024-08-12 振替休日", "2024-09-16 敬老の日", "2024-09-22 秋分の日",
        "2024-09-23 振替休日", "2024-10-14 スポーツの日", "2024-11-03 文化の日", "2024-11-04 振替休日",
        "2024-11-23 勤労感謝の日",

        "2025-01-01 元旦", "2025-01-13 成人の日", "2025-02-11 建国記念の日", "2025-02-23 天皇誕生日",
        "2025-02-24 振替休日", "2025-03-20 春分の日", "2025-04-29 昭和の日", "2025-05-03 憲法記念日",
        "2025-05-04 みどり日", "2025-05-05 こどもの日", "2025-05-06 振替休日", "2025-07-21 海の日",
        "2025-08-11 山の日", "2025-09-15 敬老の日", "2025-09-23 秋分の日", "2025-10-13 スポーツの日",
        "2025-11-03 文化の日", "2025-11-23 勤労感謝の日", "2025-11-24 振替休日",

        "2026-01-01 元旦", "2026-01-12 成人の日", "2026-02-11 建国記念の日", "2026-02-23 天皇誕生日",
        "2026-03-20 春分の日", "2026-04-29 昭和の日", "2026-05-03 憲法記念日", "2026-05-04 みどり日",
        "2026-05-05 こどもの日", "2026-05-06 振替休日", "2026-07-20 海の日", "2026-08-11 山の日",
        "2026-09-21 敬老の日", "2026-09-22 国民の休日", "2026-09-23 秋分の日", "2026-10-12 スポーツの日",
        "2026-11-03 文化の日", "2026-11-23 勤労感謝の日",
    };
    // Groups the expected entries by year, so each year's map can be set against daysOff(year) on
    // its own.
    QMap<int, QMap<QDate, QString>> byYear;
    for (const char *e : expected) {
        const QString line = QString::fromUtf8(e);
        // Each entry is a 10-character ISO date, one blank, then the name; left(10) and mid(11)
        // depend on that fixed layout.
        const QDate d = QDate::fromString(line.left(10), Qt::ISODate);
        // Stops at a malformed entry, because an invalid date would be filed under a year the loop
        // below never visits, and its check would silently vanish.
        ASSERT_TRUE(d.isValid()) << e;
        byYear[d.year()].insert(d, line.mid(11));
    }
    for (int year = 2018; year <= 2026; ++year) {
        const QMap<QDate, QString> actual = daysOff(year);
        // operator[] yields an empty map for a year without entries; every computed day off of
        // that year would then be reported as unexpected.
        const QMap<QDate, QString> &want = byYear[year];
        // A date the calendar misses shows as "(not a holiday)" beside the expected name.
        // Converting to std::string lets gtest print both values in the failure message.
        for (auto it = want.begin(); it != want.end(); ++it)
            EXPECT_EQ(actual.value(it.key(), QStringLiteral("(not a holiday)")).toStdString(), it.value().toStdString())
                << it.key().toString(Qt::ISODate).toStdString();
        // The reverse pass reports a day the calendar gives but the table lacks, with its date and
        // computed name.
        for (auto it = actual.begin(); it != actual.end(); ++it)
            EXPECT_TRUE(want.contains(it.key()))
                << "unexpected " << it.key().toString(Qt::ISODate).toStdString() << " " << it.value().toStdString();
    }
}

// Over nine years, each Sunday must be off whatever its name. A Saturday must be off exactly when
// it has a name, so no substitute or other unnamed day may fall on a Saturday. Other weekdays are
// not checked here.
TEST(Holiday, SundaysAlwaysOffSaturdaysOnlyWhenNamed)
{
    // The loop ends when d moves into 2027.
    for (QDate d(2018, 1, 1); d.year() <= 2026; d = d.addDays(1)) {
        if (d.dayOfWeek() == Qt::Sunday) {
            EXPECT_TRUE(IsHoliday(d)) << d.toString(Qt::ISODate).toStdString();
        } else if (d.dayOfWeek() == Qt::Saturday) {
            // Comparing the two bools catches both a named Saturday that IsHoliday misses and an
            // unnamed Saturday that it accepts.
            EXPECT_EQ(IsHoliday(d), !GetHolidayName(d).isEmpty()) << d.toString(Qt::ISODate).toStdString();
        }
    }
}

// Each case pins both results for one date, including dates before 2018 and on either side of a
// rule change, e.g. 1998-05-04 off but 1998-05-06 not, while 2009-05-06 is off.
TEST(Holiday, SingleDates)
{
    // An off day with an empty name is either a substitute or a plain Sunday: 2024-06-16 (a
    // Sunday) is off and unnamed, while 2024-06-15 (a Saturday) is not off.
    struct Case {
        const char *date;
        bool off;
        const char *name;  // "" when unnamed
    };
    const Case cases[] = {
        {"2024-02-11", true, "建国記念の日"},
        {"2024-02-12", true, ""},  // substitute
        {"2024-02-13", false, ""},
        {"2020-05-06", true, ""},  // after Sunday 3 May, Monday 4 and Tuesday 5
        {"2015-09-22", true, "国民の休日"},
        {"2009-09-22", true, "国民の休日"},
        {"2018-12-23", true, "天皇誕生日"},
        {"2019-02-23", false, ""},  // no emperor's birthday in 2019
        {"2019-12-23", false, ""},
        {"2020-07-23", true, "海の日"},
        {"2020-07-24", true, "スポーツの日"},
        {"2020-07-20", false, ""},
        {"2020-08-10", true, "山の日"},
        {"2020-08-11", false, ""},
        {"2020-10-12", false, ""},
        {"2021-07-19", false, ""},
        {"2021-10-11", false, ""},
        {"2021-08-09", true, ""},
        {"2009-05-06", true, ""},  // substitute moved past two holidays (law of 2007)
        {"1998-05-04", true, ""},  // before 2007 only the next day ...
        {"1998-05-06", false, ""},  // ... so no substitute after 5 May
        {"1988-05-04", true, "国民の休日"},
        {"1999-03-21", true, "春分の日"},
        {"1999-07-20", true, "海の日"},
        {"1995-07-20", false, ""},
        {"2002-09-16", true, ""},  // the day after a Sunday holiday, old rule
        {"2002-09-15", true, "敬老の日"},
        {"1999-10-11", true, ""},
        {"1999-10-10", true, "体育の日"},
        {"2006-04-29", true, "みどり日"},
        {"1988-04-29", true, "天皇誕生日"},
        {"1989-02-24", true, "昭和天皇の大喪の礼"},
        {"1990-11-12", true, "即位礼正殿の儀"},
        {"1993-06-09", true, "皇太子徳仁親王の結婚の儀"},
        {"1973-04-30", true, ""},  // the first substitute holiday
        {"1973-02-12", false, ""},  // none before the rule existed
        {"2024-06-15", false, ""},
        {"2024-06-16", true, ""},
    };
    // Each date is checked three ways: IsHoliday on the QDate, GetHolidayName, and IsHoliday on a
    // QDateTime one second before midnight. The last one needs IsHoliday to accept a QDateTime as
    // well.
    for (const Case &c : cases) {
        const QDate d = date(c.date);
        EXPECT_EQ(IsHoliday(d), c.off) << c.date;
        EXPECT_EQ(GetHolidayName(d), QString::fromUtf8(c.name)) << c.date;
        // The time of day plays no part.
        EXPECT_EQ(IsHoliday(QDateTime(d, QTime(23, 59, 59))), c.off) << c.date;
    }
}

// CalcEquinoxDay returns only the day of the month, in March for spring and in September for
// autumn. It matches the table above, e.g. 2024 spring 20 is 2024-03-20 and 2024 autumn 22 is
// 2024-09-22. The cases reach back to 1980.
TEST(Holiday, EquinoxDays)
{
    struct Case {
        int year;
        bool spring;
        int day;
    };
    const Case cases[] = {
        {2024, true, 20},  {2025, true, 20},  {2024, false, 22}, {2025, false, 23}, {2018, true, 21},
        {2019, true, 21},  {2020, true, 20},  {2023, true, 21},  {2018, false, 23}, {2020, false, 22},
        {2012, false, 22}, {2000, true, 20},  {1999, true, 21},  {1980, true, 20},  {2026, false, 23},
    };
    // The failure message names the year and the season.
    for (const Case &c : cases)
        EXPECT_EQ(CalcEquinoxDay(c.year, c.spring), c.day) << c.year << (c.spring ? " spring" : " autumn");
}

TEST(Holiday, WeekOfMonth)
{
    // Index 0 is filler, so the table is indexed by day of month. Each value equals (day - 1) / 7
    // + 1, e.g. day 15 gives 14 / 7 + 1 = 3. January 2024 starts on a Monday, which rules out
    // weeks that start on Sunday (that count would begin week 2 on the 7th).
    const int expected[32] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3,
                              3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5};
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(WeekOfMonth(QDate(2024, 1, day)), expected[day]) << day;
}

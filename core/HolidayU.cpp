/*
 * Decides Japanese holidays from fixed rules coded by month and year, with the dates of law
 * changes as constants. namedHoliday gives the holidays named for one date. GetHolidayName adds a
 * day that lies between two named holidays, and IsHoliday adds Sundays and substitute days by
 * walking back from the date. Each step calls the one before it on neighbouring dates, so a change
 * to namedHoliday moves the results of all three.
 */
#include "HolidayU.h"

namespace {

const QDate kLawStart(1948, 7, 20);        // national holiday law in force
const QDate kSubstituteStart(1973, 4, 12); // substitute holidays introduced
const QDate kSandwichStart(1985, 12, 27);  // a day between two holidays is off
const QDate kNewSubstitute(2007, 1, 1);    // substitute moves past a run of holidays

bool isMonday(const QDate &d) { return d.dayOfWeek() == Qt::Monday; }
bool isSunday(const QDate &d) { return d.dayOfWeek() == Qt::Sunday; }
// For example, a Monday on the 8th has WeekOfMonth 2, so it is the second Monday.
bool nthMonday(const QDate &d, int n) { return isMonday(d) && WeekOfMonth(d) == n; }

// The holidays the law names, without the days that lie between two of them.
QString namedHoliday(const QDate &d)
{
    // Invalid dates and dates before the law started have no name, so there IsHoliday counts only
    // Sundays.
    if (!d.isValid() || d < kLawStart)
        return QString();
    const int y = d.year();
    const int day = d.day();
    switch (d.month()) {
    case 1:
        if (day == 1)
            return QStringLiteral("元旦");
        // From 2000 it is the second Monday; before that, the 15th.
        if (y >= 2000 ? nthMonday(d, 2) : day == 15)
            return QStringLiteral("成人の日");
        break;
    case 2:
        if (day == 11 && y >= 1967)
            return QStringLiteral("建国記念の日");
        if (day == 23 && y >= 2020)
            return QStringLiteral("天皇誕生日");
        if (d == QDate(1989, 2, 24))
            return QStringLiteral("昭和天皇の大喪の礼");
        break;
    case 3:
        // The equinox day is computed for each year by CalcEquinoxDay.
        if (day == CalcEquinoxDay(y, true))
            return QStringLiteral("春分の日");
        break;
    case 4:
        if (day == 29) {
            // April 29 has three names by period: up to 1988, up to 2006, and from 2007.
            if (y <= 1988)
                return QStringLiteral("天皇誕生日");
            return y <= 2006 ? QStringLiteral("みどり日") : QStringLiteral("昭和の日");
        }
        if (d == QDate(1959, 4, 10))
            return QStringLiteral("皇太子明仁親王の結婚の儀");
        break;
    case 5:
        if (day == 3)
            return QStringLiteral("憲法記念日");
        if (day == 4 && y >= 2007)
            return QStringLiteral("みどり日");
        if (day == 5)
            return QStringLiteral("こどもの日");
        if (d == QDate(2019, 5, 1))
            return QStringLiteral("天皇の即位の日");
        break;
    case 6:
        if (d == QDate(1993, 6, 9))
            return QStringLiteral("皇太子徳仁親王の結婚の儀");
        break;
    case 7:
        // 2020 and 2021 moved the holidays round the Olympic Games.
        if (y == 2020 ? day == 23 : y == 2021 ? day == 22 : y >= 2003 ? nthMonday(d, 3) : (y >= 1996 && day == 20))
            return QStringLiteral("海の日");
        if ((y == 2020 && day == 24) || (y == 2021 && day == 23))
            return QStringLiteral("スポーツの日");
        break;
    case 8:
        // In 2020 the 10th, in 2021 the 8th, from 2016 the 11th, and nothing earlier.
        if (y == 2020 ? day == 10 : y == 2021 ? day == 8 : (y >= 2016 && day == 11))
            return QStringLiteral("山の日");
        break;
    case 9:
        // From 2003 the third Monday, from 1966 to 2002 the 15th.
        if (y >= 2003 ? nthMonday(d, 3) : (y >= 1966 && day == 15))
            return QStringLiteral("敬老の日");
        if (day == CalcEquinoxDay(y, false))
            return QStringLiteral("秋分の日");
        break;
    case 10:
        // There is no October entry for 2020 and 2021; those years' holiday is in July.
        if (y >= 1966 && y <= 1999 && day == 10)
            return QStringLiteral("体育の日");
        if (y >= 2000 && y <= 2019 && nthMonday(d, 2))
            return QStringLiteral("体育の日");
        if (y >= 2022 && nthMonday(d, 2))
            return QStringLiteral("スポーツの日");
        if (d == QDate(2019, 10, 22))
            return QStringLiteral("即位礼正殿の儀の行われる日");
        break;
    case 11:
        if (day == 3)
            return QStringLiteral("文化の日");
        if (day == 23)
            return QStringLiteral("勤労感謝の日");
        if (d == QDate(1990, 11, 12))
            return QStringLiteral("即位礼正殿の儀");
        break;
    case 12:
        if (day == 23 && y >= 1989 && y <= 2018)
            return QStringLiteral("天皇誕生日");
        break;
    default:
        break;
    }
    return QString();
}

}  // namespace

int WeekOfMonth(const QDate &d)
{
    const int day = d.day();
    // Rounds day / 7 up: day 7 gives 1, day 8 gives 1 + 1 = 2, day 14 gives 2, and day 15 gives 3.
    return day / 7 + (day % 7 != 0 ? 1 : 0);
}

int CalcEquinoxDay(int year, bool spring)
{
    // For example, spring 2024: x = 24, q = 6, so 24 × 0.2421904 + 20.69115 − 6 ≈ 20.50, which
    // truncates to day 20.
    if (year >= 2000) {
        const long double x = year - 2000;
        const long double c = spring ? 20.69115L : 23.09L;
        // q counts whole four-year steps; the cast truncates the quotient.
        const long double q = static_cast<long long>(x / 4);
        return static_cast<int>(x * 0.2421904L + c - q);
    }
    // Before 2000 the same orbit, counted from 1980 (from 1983 before 1980).
    const long double x = year - 1980;
    long double c;
    long double q;
    if (year >= 1980) {
        c = spring ? 20.8431L : 23.2488L;
        q = static_cast<long long>(x / 4);
    } else {
        c = spring ? 20.8357L : 23.2588L;
        // Before 1980, q counts from 1983, and the cast truncates toward zero: 1979 gives −4 / 4 =
        // −1.
        q = static_cast<long long>((year - 1983) / 4.0L);
    }
    return static_cast<int>(c + 0.242194L * x - q);
}

QString GetHolidayName(const QDate &d)
{
    const QString name = namedHoliday(d);
    // Named holidays, invalid dates, dates before the sandwich rule and Sundays are returned as
    // they are, so a Sunday is never a day between two holidays.
    if (!name.isEmpty() || !d.isValid() || d < kSandwichStart || isSunday(d))
        return name;
    const QDate before = d.addDays(-1);
    // Both neighbours must be named holidays; since namedHoliday is used, a neighbour that is only
    // a Sunday or itself a day between holidays does not count. For example, a Tuesday between a
    // Monday holiday and a Wednesday holiday qualifies.
    if (namedHoliday(before).isEmpty() || namedHoliday(d.addDays(1)).isEmpty())
        return QString();
    // Until 2006 the day after a Sunday holiday was its substitute instead.
    if (d < kNewSubstitute && isSunday(before))
        return QString();
    return QStringLiteral("国民の休日");
}

bool IsHoliday(const QDate &d)
{
    if (!d.isValid())
        return false;
    // Sundays and any named day, including a day between two holidays, count as holidays.
    if (isSunday(d) || !GetHolidayName(d).isEmpty())
        return true;
    // Substitute holiday: the first day off after a Sunday holiday; since 2007
    // it moves past any holidays that follow the Sunday.
    for (QDate p = d.addDays(-1); p.isValid() && d.daysTo(p) > -30; p = p.addDays(-1)) {
        const bool named = !GetHolidayName(p).isEmpty();
        // The first named Sunday found decides. It counts only from the substitute start, and
        // before 2007 only when it is the day just before d. For example, a holiday on Sunday the
        // 3rd with named days on the 4th and 5th makes Wednesday the 6th a substitute day from
        // 2007 on, but not before.
        if (isSunday(p) && named)
            return p >= kSubstituteStart && (p >= kNewSubstitute || p == d.addDays(-1));
        // A plain working day ends the run with no substitute; named weekdays and unnamed Sundays
        // let the walk go on.
        if (!named && !isSunday(p))
            return false;
    }
    // Reached when 29 days pass without a decision.
    return false;
}

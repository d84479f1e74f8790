#include "MasterListU.h"

#include <QRegularExpression>
#include <initializer_list>

namespace masterlist {

namespace {

// Boundary markers: a start on or before kSinceEver and an end on or after kOpenEnd pass through
// fitStart and fitEnd unchanged.
const QDate kSinceEver(1899, 12, 31);
const QDate kOpenEnd(2300, 12, 31);

bool contains(std::initializer_list<int> years, int y)
{
    for (int v : years)
        if (v == y)
            return true;
    return false;
}

// Start of a period under rules III to VI; invalid when the year has no rule.
QDate fitStart(const QDate &s, std::initializer_list<int> years, bool with2023, const RevisionDates &rd)
{
    if (s <= kSinceEver)
        return s;
    // When with2023 is set, a 2023 start becomes 2023-10-01 whatever the revision dates are, and
    // fitEnd turns a 2023 end into 2023-09-30.
    if (with2023 && s.year() == 2023)
        return QDate(2023, 10, 1);
    if (contains(years, s.year()))
        return rd.forYear(s.year());
    // Any other year yields an invalid date, which fitted turns into Unfittable.
    return QDate();
}

QDate fitEnd(const QDate &e, std::initializer_list<int> years, bool with2023, const RevisionDates &rd)
{
    if (e >= kOpenEnd)
        return e;
    if (with2023 && e.year() == 2023)
        return QDate(2023, 9, 30);
    // An end in a revision year closes on the day before that revision starts: with the defaults,
    // an end in 2020 becomes 2020-09-30.
    if (contains(years, e.year()))
        return rd.forYear(e.year()).addDays(-1);
    return QDate();
}

Fit fitted(const QDate &s, const QDate &e)
{
    if (!s.isValid() || !e.isValid())
        return Fit{FitOutcome::Unfittable, QDate(), QDate()};
    return Fit{FitOutcome::Fitted, s, e};
}

// The period runs from the start year's revision to the day before the next one, so e is used only
// for 2024. With the defaults, a 2018 start gives 2018-10-01 to 2020-09-30. Years without a
// revision return Fit{}, which is Unfittable.
Fit byRevisionYear(const QDate &s, const QDate &e, const RevisionDates &rd)
{
    switch (s.year()) {
    case 2014: return fitted(rd.r2014, rd.r2016.addDays(-1));
    case 2016: return fitted(rd.r2016, rd.r2018.addDays(-1));
    case 2018: return fitted(rd.r2018, rd.r2020.addDays(-1));
    case 2020: return fitted(rd.r2020, rd.r2022.addDays(-1));
    case 2022: return fitted(rd.r2022, rd.r2024.addDays(-1));
    case 2024: return fitted(rd.r2024, e);
    default: return Fit{};
    }
}

}  // namespace

QDate RevisionDates::forYear(int year) const
{
    switch (year) {
    case 2014: return r2014;
    case 2016: return r2016;
    case 2018: return r2018;
    case 2020: return r2020;
    case 2022: return r2022;
    case 2024: return r2024;
    default: return QDate();
    }
}

RevisionDates RevisionDates::defaults()
{
    // Every default revision starts on 1 October of its year.
    return RevisionDates{QDate(2014, 10, 1), QDate(2016, 10, 1), QDate(2018, 10, 1),
                         QDate(2020, 10, 1), QDate(2022, 10, 1), QDate(2024, 10, 1)};
}

Fit FitValidity(FitRule rule, const QDate &s, const QDate &e, const RevisionDates &rd)
{
    switch (rule) {
    case FitRule::I:
    case FitRule::IItems: {
        const bool sinceEver = rule == FitRule::I ? s == kSinceEver : s <= kSinceEver;
        if (sinceEver)
            return fitted(s, rd.r2014.addDays(-1));
        // A start year without a revision has no period to fit to: such a
        // line stops the load like the other rules do.
        return byRevisionYear(s, e, rd);
    }
    case FitRule::II:
        // A start in 2014 or on or before 1899-12-31 is Skipped rather than Unfittable, and so is
        // any other year missing from the list.
        if (s <= kSinceEver || !contains({2016, 2018, 2020, 2022, 2024}, s.year()))
            return Fit{FitOutcome::Skipped, QDate(), QDate()};
        return byRevisionYear(s, e, rd);
    case FitRule::III:
        // Start and end are fitted independently, so either side alone can make the line
        // Unfittable; under this rule a 2023 date has no fit.
        return fitted(fitStart(s, {2018, 2020, 2022, 2024}, false, rd),
                      fitEnd(e, {2018, 2020, 2022, 2024}, false, rd));
    case FitRule::IV:
        // Example: a start of 2023-05-01 becomes 2023-10-01, and an end of 2020-03-15 becomes
        // 2020-09-30 with the defaults.
        return fitted(fitStart(s, {2018, 2020, 2022, 2024}, true, rd),
                      fitEnd(e, {2018, 2020, 2022, 2024}, true, rd));
    case FitRule::V:
        return fitted(fitStart(s, {2022, 2024}, true, rd), fitEnd(e, {2022, 2024}, true, rd));
    case FitRule::VI:
        // Start years are limited to 2022 and 2024, while the end may fall in any revision year
        // from 2018.
        return fitted(fitStart(s, {2022, 2024}, true, rd), fitEnd(e, {2018, 2020, 2022, 2024}, true, rd));
    }
    // Reached only for a value outside the enumerators; Fit{} is Unfittable.
    return Fit{};
}

QStringList SplitLines(const QString &text)
{
    QString t = text;
    // A leading U+FEFF is dropped before splitting so it does not stick to the first field.
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    QStringList lines;
    int start = 0;
    const int n = t.size();
    int i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << t.mid(start, i - start);
            // CR LF is consumed as one line end, and a lone CR or LF also ends a line, so
            // "a\r\nb\n" gives two lines and "a\n\nb" keeps the empty middle line.
            if (c == QLatin1Char('\r') && i + 1 < n && t.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last line end becomes the last line. A trailing line end adds no empty line,
    // and empty text yields an empty list.
    if (start < n)
        lines << t.mid(start);
    return lines;
}

QString TrimControls(const QString &s)
{
    int b = 0;
    int e = s.size();
    // Every code up to 32 counts, tabs and other control characters included; an all-blank string
    // comes back empty.
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString RawField(const QStringList &fields, int i)
{
    // An index past the end throws instead of reading as empty, so a short line fails the read.
    if (i < 0 || i >= fields.size())
        throw FieldError(QStringLiteral("missing field %1").arg(i));
    return fields.at(i);
}

QString Field(const QStringList &fields, int i)
{
    return TrimControls(RawField(fields, i));
}

int IntField(const QStringList &fields, int i)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    const QString s = Field(fields, i);
    bool ok = false;
    const int v = s.toInt(&ok);
    // The pattern admits only a sign and digits, and ok refuses values beyond the int range, so
    // both checks must pass.
    if (!re.match(s).hasMatch() || !ok)
        throw FieldError(QStringLiteral("not an integer: ") + s);
    return v;
}

double RealField(const QStringList &fields, int i)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString s = Field(fields, i);
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!re.match(s).hasMatch() || !ok)
        throw FieldError(QStringLiteral("not a number: ") + s);
    return v;
}

QDate DateField(const QStringList &fields, int i)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})/([0-9]{1,2})/([0-9]{1,2})$"));
    const QString s = Field(fields, i);
    const QRegularExpressionMatch m = re.match(s);
    // QDate checks the calendar, so a matched but impossible day such as 2023/2/30 is invalid and
    // throws.
    const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!d.isValid())
        throw FieldError(QStringLiteral("not a date: ") + s);
    return d;
}

QVariant TextOrNull(const QString &s)
{
    // Only an exactly empty string becomes a null QVariant typed as QString; this function does no
    // trimming itself.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QString DateTextOrEmptyDay(const QString &s)
{
    // An empty value is replaced by the day text 1899-12-30, and anything else is passed through
    // unchecked.
    return s.isEmpty() ? QStringLiteral("1899-12-30") : s;
}

QString DayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace masterlist

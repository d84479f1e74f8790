#pragma once
// Reading the shipped master lists: lines, field conversions and the fitting
// of a line's validity period to the hospital's own revision start dates.
// Everything here is free of the database so it can be checked on its own.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace masterlist {

// A field that cannot be converted (or is missing): the whole table fails.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// A period that no revision rule can fit: the load stops with its own message.
class UnfittableDate : public std::runtime_error {
public:
    UnfittableDate() : std::runtime_error("unfittable validity date") {}
};

// Start dates of the revisions 2014, 2016, 2018, 2020, 2022 and 2024.
struct RevisionDates {
    QDate r2014, r2016, r2018, r2020, r2022, r2024;
    // The start date of the revision of `year`; invalid for other years.
    QDate forYear(int year) const;
    static RevisionDates defaults();
};

enum class FitRule {
    I,       // thresholds: only exactly 1899-12-31 counts as "since ever"
    IItems,  // item names and options: on or before 1899-12-31
    II,      // breakdowns: lines before 2016 are skipped
    III,     // discharge destinations
    IV,      // EF conversion
    V,       // excluded drugs, general list
    VI,      // excluded drugs, HCU list
};

enum class FitOutcome { Fitted, Skipped, Unfittable };

struct Fit {
    FitOutcome outcome = FitOutcome::Unfittable;
    QDate start;
    QDate end;
};

Fit FitValidity(FitRule rule, const QDate &s, const QDate &e, const RevisionDates &rd);

// Lines of a list: CR LF (or a lone LF or CR) ends a line; the final line end
// starts no empty line; a leading byte-order mark is dropped.
QStringList SplitLines(const QString &text);

// Field i trimmed of blanks and control characters (code <= 32) at both ends.
QString Field(const QStringList &fields, int i);
// Field i untrimmed.
QString RawField(const QStringList &fields, int i);
// Strict integer: optional sign and decimal digits only.
int IntField(const QStringList &fields, int i);
double RealField(const QStringList &fields, int i);
// Year/month/day with slashes, leading zeros optional.
QDate DateField(const QStringList &fields, int i);
// Text that is empty after trimming travels as NULL.
QVariant TextOrNull(const QString &s);
// An empty date handed straight to the database becomes 1899-12-30.
QString DateTextOrEmptyDay(const QString &s);
QString TrimControls(const QString &s);
// 'yyyy-MM-dd' as handed to TO_TIMESTAMP(..., 'YYYY-MM-DD').
QString DayText(const QDate &d);

}  // namespace masterlist

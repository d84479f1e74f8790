/*
 * Times benchmark paths and reports them. TimePath calls a figures callback, and optionally a
 * limit callback, once untimed and then repeatedly, recording median and worst milliseconds and
 * the first line where the two figure lists differ. TTimedPath::ok judges each row against
 * whichever of ratio, median target and worst target are set. TBenchTable collects the rows and
 * renders them as aligned text or as CSV.
 */
#include "BenchTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace bench {

namespace {

// A row with no timed limit gets ratio 0; median 30 ms against limit 20 ms gives 1.5.
double ratioOf(const TTimedPath &p) { return p.limitMs > 0 ? p.medianMs / p.limitMs : 0; }

// Under 10 ms two decimals are kept, otherwise one: 3.14159 gives "3.14", 12.345 gives "12.3".
QString ms(double v) { return QString::number(v, 'f', v < 10 ? 2 : 1); }

// Only criteria above zero are listed, so a row with none yields an empty string.
QString targetText(const TTimedPath &p)
{
    QStringList t;
    if (p.maxRatio > 0)
        t << QStringLiteral("ratio<=%1").arg(p.maxRatio);
    if (p.targetMs > 0)
        t << QStringLiteral("<%1ms").arg(p.targetMs);
    if (p.worstTargetMs > 0)
        t << QStringLiteral("worst<%1ms").arg(p.worstTargetMs);
    return t.join(QLatin1Char(' '));
}

}  // namespace

// Differing figures fail the row whatever the timings; a criterion of zero or less is not checked.
bool TTimedPath::ok() const
{
    if (!mismatch.isEmpty())
        return false;
    if (maxRatio > 0 && limitMs > 0 && ratioOf(*this) > maxRatio)
        return false;
    if (worstTargetMs > 0 && worstMs >= worstTargetMs)
        return false;
    return targetMs <= 0 || medianMs < targetMs;
}

QString TTimedPath::verdict() const
{
    if (!mismatch.isEmpty())
        return QStringLiteral("FIGURES DIFFER: ") + mismatch;
    return ok() ? QStringLiteral("ok") : QStringLiteral("MISSED");
}

// An unset or non-numeric variable gives the fallback, while "0" parses and gives 0.
int BenchEnvInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

QString BenchEnvStr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// The vector is taken by value, so sorting leaves the caller's copy alone; an even count averages
// the middle two, so {4,1,3,2} gives 2.5.
double Median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The shorter list is padded with "(none)", and the reported line is 1-based; equal lists give an
// empty string.
QString FirstDifference(const QStringList &run, const QStringList &limit)
{
    for (int i = 0; i < qMax(run.size(), limit.size()); ++i) {
        const QString a = run.value(i, QStringLiteral("(none)"));
        const QString b = limit.value(i, QStringLiteral("(none)"));
        if (a != b)
            return QStringLiteral("line %1: %2 ≠ %3").arg(i + 1).arg(a, b);
    }
    return QString();
}

TTimedPath TimePath(const QString &path, const QString &size, int reps, const TFigures &run, const TFigures &limit)
{
    TTimedPath p;
    p.path = path;
    p.size = size;
    auto timeOf = [](const TFigures &f, QStringList &figures) {
        QElapsedTimer t;
        t.start();
        figures = f();
        return double(t.nsecsElapsed()) / 1e6;
    };
    QStringList a, b;
    // These first calls are left out of the timings.
    timeOf(run, a);
    if (limit)
        timeOf(limit, b);
    QVector<double> ta, tb;
    // At least one timed round runs even when reps is zero or less, so the max_element below never
    // sees an empty vector.
    for (int i = 0; i < qMax(1, reps); ++i) {
        ta << timeOf(run, a);
        if (limit)
            tb << timeOf(limit, b);
    }
    p.medianMs = Median(ta);
    p.worstMs = *std::max_element(ta.begin(), ta.end());
    if (limit) {
        p.limitMs = Median(tb);
        // Only the figures from the last round are compared.
        p.mismatch = FirstDifference(a, b);
    }
    return p;
}

void TBenchTable::add(const TTimedPath &p) { m_rows << p; }

bool TBenchTable::allOk() const
{
    return std::all_of(m_rows.begin(), m_rows.end(), [](const TTimedPath &p) { return p.ok(); });
}

QString TBenchTable::text() const
{
    QString s;
    QTextStream o(&s);
    // A negative field width left-aligns the column and a positive one right-aligns it.
    o << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
             .arg(QStringLiteral("path"), -44)
             .arg(QStringLiteral("size"), -26)
             .arg(QStringLiteral("median ms"), 10)
             .arg(QStringLiteral("limit ms"), 10)
             .arg(QStringLiteral("ratio"), 7)
             .arg(QStringLiteral("target"), -20)
             .arg(QStringLiteral("verdict"));
    for (const TTimedPath &p : m_rows)
        o << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                 .arg(p.path, -44)
                 .arg(p.size, -26)
                 .arg(ms(p.medianMs), 10)
                 .arg(p.limitMs > 0 ? ms(p.limitMs) : QStringLiteral("-"), 10)
                 .arg(p.limitMs > 0 ? QString::number(ratioOf(p), 'f', 2) : QStringLiteral("-"), 7)
                 .arg(targetText(p), -20)
                 .arg(p.verdict());
    for (const QString &n : m_notes)
        o << n << '\n';
    return s;
}

bool TBenchTable::writeCsv(const QString &file) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream o(&f);
    o << "path,size,median ms,worst ms,limit ms,ratio,target,verdict\n";
    // Each text field is quoted, with any inner quote doubled.
    auto q = [](QString v) { return QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    for (const TTimedPath &p : m_rows)
        o << q(p.path) << ',' << q(p.size) << ',' << ms(p.medianMs) << ',' << ms(p.worstMs) << ','
          << (p.limitMs > 0 ? ms(p.limitMs) : QString()) << ','
          << (p.limitMs > 0 ? QString::number(ratioOf(p), 'f', 2) : QString()) << ',' << q(targetText(p)) << ','
          << q(p.verdict()) << '\n';
    return true;
}

}  // namespace bench

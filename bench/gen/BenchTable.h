#pragma once
// The timing table of scripts/bench: each heavy path run through the
// system's own code and, in the same run, a hand-written set-based SQL limit
// over the same data; both give their figures as text lines, and a path
// whose figures differ from its limit's fails. Several repetitions after one
// warm-up, median. Printed as one table and written as CSV.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace bench {

// Figures of one run, one line each (compared in order).
using TFigures = std::function<QStringList()>;

struct TTimedPath {
    QString path;
    QString size;
    double medianMs = 0;
    double worstMs = 0;
    double limitMs = 0;   // 0: no limit query for this path
    double targetMs = 0;  // absolute target; 0: none
    double maxRatio = 0;  // ratio target; 0: none
    double worstTargetMs = 0;  // target of the worst run; 0: none
    QString mismatch;     // first differing figure; empty when equal
    bool ok() const;
    QString verdict() const;
};

// Options of a run from the environment (scripts/bench sets them).
int BenchEnvInt(const char *name, int fallback);
QString BenchEnvStr(const char *name, const QString &fallback);

double Median(QVector<double> v);

// Runs `run` and `limit` (when given) once to warm up, then `reps` times
// each, and compares the figures of their last runs.
TTimedPath TimePath(const QString &path, const QString &size, int reps, const TFigures &run, const TFigures &limit);

// The first line where two lists of figures differ, as "run ≠ limit";
// empty when equal.
QString FirstDifference(const QStringList &run, const QStringList &limit);

class TBenchTable {
public:
    void add(const TTimedPath &p);
    // A free line under the table (growth factors, notes).
    void note(const QString &line) { m_notes << line; }
    const QVector<TTimedPath> &rows() const { return m_rows; }
    QString text() const;
    // CSV "path,size,median ms,worst ms,limit ms,ratio,target,verdict".
    bool writeCsv(const QString &file) const;
    bool allOk() const;

private:
    QVector<TTimedPath> m_rows;
    QStringList m_notes;
};

}  // namespace bench

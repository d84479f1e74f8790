#pragma once
// Reading the E and F files of the DPC data set: text (CP932 unless a
// byte-order mark says otherwise), one record per line, fields separated by
// tabs. Both files are checked whole before anything is written: the first
// bad line ends the import with a message naming file, line and field.

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <stdexcept>

class TEfProgress;

// A bad line of an EF file.
class EEfLineError : public std::runtime_error {
public:
    explicit EEfLineError(const QString &text);
    QString text;
};

// A kept E line (data category 13 to 92).
struct TEfERow {
    int line = 0;  // 1-based line of the file
    int ID = 0;    // patient number
    QString TAIDTE, NYUDTE;
    int DTKBN = 0;
    int SEQNO = 0;
    int RDCD = 0;     // 0 when not a number
    QString JDTE;     // execution day 'yyyymmdd'
};

// An F line.
struct TEfFRow {
    int line = 0;
    int ID = 0;
    QString TAIDTE, NYUDTE;
    int DTKBN = 0;
    int SEQNO = 0;
    int RDCD = 0;
};

struct TEfFiles {
    QVector<TEfERow> E;
    QVector<TEfFRow> F;
    // First and last execution day of the kept E lines ('yyyyMMdd'; empty
    // when none).
    QString EFirst, ELast;
    // An F detail belongs to the E act of its key (patient, discharge and
    // admission dates, category, sequence) and takes that act's day. Details
    // whose act the E file does not hold, and the first and last day the
    // others take ('yyyyMMdd'; empty when none takes one).
    int FUnpaired = 0;
    QString FFirst, FLast;
};

// The execution date of the E file's first line; invalid when the file has
// no line. Raises EEfLineError when that line cannot give one.
struct TEfFirstLine {
    QDate day;
};
TEfFirstLine ReadEFFirstLine(const QString &pathE);

// How data identification numbers become patient numbers.
struct TEfIdMap {
    int intCust = 0;        // 2: through M_IDTOSNO
    qint64 addValue = 0;    // otherwise: data id − addValue
    QHash<qint64, qint64> idToSno;
};
// Patient number of a data identification number (0 when the table has none);
// 64-bit, the caller checks the range.
qint64 MapDataIdToPatientId(const TEfIdMap &map, qint64 dataId);

// Reads and checks both files. Raises EEfLineError on the first bad line.
TEfFiles ReadEFFiles(const QString &pathE, const QString &pathF, const TEfIdMap &map, TEfProgress *p);

// Lines of a text file decoded by its byte-order mark, else as CP932.
// Raises EEfLineError (naming `label` and the line) on an undecodable line
// or a file that cannot be read.
QStringList ReadEFLines(const QString &path, const QString &label);

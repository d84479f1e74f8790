#pragma once
// Golden files of the report tests: CSV bytes as written and printed pages as
// a text dump of their operations. A missing or differing golden file leaves
// the actual output beside it as <name>.actual for a person to read.

#include "print/Document.h"

#include <QByteArray>
#include <QString>

namespace reports {

// The golden file `name` in the folder `dir`.
QByteArray readGoldenIn(const QString &dir, const QString &name);
// True when `actual` equals the golden file `name` in `dir`.
bool matchesGoldenIn(const QString &dir, const QString &name, const QByteArray &actual);

#ifdef TEST_DATA_DIR
// The golden files of the test binary's own folder.
inline QByteArray readGolden(const QString &name)
{
    return readGoldenIn(QStringLiteral(TEST_DATA_DIR "/golden/"), name);
}
inline bool matchesGolden(const QString &name, const QByteArray &actual)
{
    return matchesGoldenIn(QStringLiteral(TEST_DATA_DIR "/golden/"), name, actual);
}
#endif
// One line per operation: page, call, coordinates, line width, font, text.
QByteArray dumpDocument(const print::Document &doc);

}  // namespace reports

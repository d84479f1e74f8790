#pragma once
// Golden files of the report tests: CSV bytes as written and printed pages as
// a text dump of their operations. A missing or differing golden file leaves
// the actual output beside it as <name>.actual for a person to read.

#include "print/Document.h"

#include <QByteArray>
#include <QString>

namespace reports {

QByteArray readGolden(const QString &name);
// True when `actual` equals the golden file `name`.
bool matchesGolden(const QString &name, const QByteArray &actual);
// One line per operation: page, call, coordinates, line width, font, text.
QByteArray dumpDocument(const print::Document &doc);

}  // namespace reports

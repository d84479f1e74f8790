#pragma once
// The text of a PDF file as pdftotext -layout reads it (empty on failure).

#include <QString>

namespace testsupport {
QString pdfText(const QString &pdfPath);
}

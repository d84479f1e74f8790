#pragma once
// The text of a PDF file as pdftotext -layout reads it (empty on failure);
// with firstPage / lastPage (from 1) only those pages.

#include <QString>

namespace testsupport {
QString pdfText(const QString &pdfPath, int firstPage = 0, int lastPage = 0);
}

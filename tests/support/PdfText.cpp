/*
 * Runs pdftotext with -layout and "-" as the output so the text comes back on standard output,
 * decoded as UTF-8; a page bound of 0 or less adds no -f or -l option.
 */
#include "PdfText.h"

#include <QProcess>

namespace testsupport {

QString pdfText(const QString &pdfPath, int firstPage, int lastPage)
{
    QStringList args{QStringLiteral("-layout")};
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    args << pdfPath << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // A run that has not finished within 60 seconds gives an empty string, the same as a failed
    // run that printed nothing.
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testsupport

/*
 * Compares report output with golden files byte for byte and turns a printed document into
 * comparable text. Both file helpers join `dir` and `name` with no separator, so `dir` must end in
 * one.
 */
#include "Golden.h"

#include <QDir>
#include <QFile>

namespace reports {

QByteArray readGoldenIn(const QString &dir, const QString &name)
{
    QFile f(dir + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool matchesGoldenIn(const QString &dir, const QString &name, const QByteArray &actual)
{
    QFile f(dir + name);
    // A golden file that cannot be opened counts as a difference, so its .actual is written as
    // well.
    const bool same = f.open(QIODevice::ReadOnly) && f.readAll() == actual;
    if (!same) {
        QFile out(dir + name + QStringLiteral(".actual"));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    return same;
}

QByteArray dumpDocument(const print::Document &doc)
{
    QStringList lines;
    lines << QStringLiteral("title %1 paper %2 %3x%4").arg(doc.title).arg(doc.paperNumber).arg(doc.width).arg(doc.height);
    for (int p = 0; p < doc.pages.size(); ++p) {
        for (const print::Op &op : doc.pages[p].ops) {
            // Coordinates are listed as x1,x2,y1,y2, not as two points; the page number counts
            // from 1.
            QString l = QStringLiteral("%1 %2 %3,%4,%5,%6 w%7").arg(p + 1).arg(op.call).arg(op.x1).arg(op.x2).arg(op.y1).arg(op.y2).arg(op.lineWidth);
            if (op.kind == print::Op::Fill)
                l += QStringLiteral(" fill %1").arg(op.brushColor.name());
            if (op.kind == print::Op::Text)
                l += QStringLiteral(" %1 %2%3 [%4]")
                         .arg(op.font.name)
                         .arg(op.font.size)
                         .arg(op.font.style & print::fsBold ? QStringLiteral("b") : QString())
                         .arg(op.text);
            // The horizontal scale is printed with three decimals, and only when it is not 1.
            if (op.kind == print::Op::Text && op.hScale != 1)
                l += QStringLiteral(" x%1").arg(op.hScale, 0, 'f', 3);
            lines << l;
        }
    }
    // Every line, the last included, ends in a single LF, and the bytes are UTF-8, so a golden
    // file must match that exactly.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

}  // namespace reports

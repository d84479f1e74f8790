#include "print/Render.h"

#include "TextFile.h"
#include "print/PrintFonts.h"
#include "ui/Ui.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace print {

namespace {

constexpr double kUnitsPerInch = 254.0;

QPen penFor(const Op &op)
{
    // 0 is the thinnest line; widths are in 0.1 mm.
    const double w = op.lineWidth <= 0 ? 0.5 : op.lineWidth;
    QPen pen(Qt::black, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (op.lineStyle == PenStyle::Dot) {
        // Dots of 0.3 mm whatever the width (Qt's pattern is in pen widths).
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({3.0 / w, 3.0 / w});
    }
    return pen;
}

QPageSize pageSizeFor(const Document &doc)
{
    switch (doc.paperNumber) {
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 12:
        return QPageSize(QPageSize::B4);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

QPageLayout::Orientation orientationFor(const Document &doc)
{
    return doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Paints every page on a device already set to the document's paper.
void paintAll(QPainter &painter, QPagedPaintDevice &device, const Document &doc, double dpi)
{
    const double k = dpi / kUnitsPerInch;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(k, k);
        renderPage(painter, doc.pages.at(i));
        painter.restore();
    }
}

// Qt's CUPS engine (native, drawing PDF) hands the finished job to the
// spooler as the painter ends but drops the answer, so a refused job
// (printer deleted or not accepting jobs, scheduler gone) leaves the printer
// Idle. libcups keeps the status of its last request per thread: right after
// end() in this thread it is the submission's, as that engine submits every
// job of a named printer that has no output file.
bool spoolerRefused(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty()
        || printer.printerName().isEmpty())
        return false;
    if (!printer.paintEngine() || printer.paintEngine()->type() != QPaintEngine::Pdf)
        return false;
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

}  // namespace

void renderPage(QPainter &painter, const Page &page)
{
    painter.save();
    for (const Op &op : page.ops) {
        const QRectF box(QPointF(qMin(op.x1, op.x2), qMin(op.y1, op.y2)),
                         QPointF(qMax(op.x1, op.x2), qMax(op.y1, op.y2)));
        switch (op.kind) {
        case Op::Line:
            painter.setPen(penFor(op));
            painter.drawLine(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2));
            break;
        case Op::Rect:
            painter.setPen(penFor(op));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            break;
        case Op::Ellipse:
            painter.setPen(penFor(op));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box);
            break;
        case Op::Fill:
            if (op.brushStyle == FillStyle::Solid)
                painter.fillRect(box, op.brushColor);
            break;
        case Op::Text: {
            if (op.text.isEmpty())
                break;
            const double s = emUnits(op.font) / kLayoutEm;
            painter.save();
            if (op.clip)
                painter.setClipRect(box, Qt::IntersectClip);
            painter.translate(op.left, op.baseline);
            painter.scale(s * op.hScale, s);
            painter.setFont(layoutFont(op.font));
            painter.setPen(Qt::black);
            painter.drawText(QPointF(0, 0), op.text);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

void renderPage(QPainter &painter, const Document &doc, int index, const QRectF &target)
{
    painter.save();
    painter.fillRect(target, Qt::white);
    if (index >= 0 && index < doc.pages.size() && doc.width > 0 && doc.height > 0) {
        painter.translate(target.topLeft());
        painter.scale(target.width() / doc.width, target.height() / doc.height);
        painter.setClipRect(QRectF(0, 0, doc.width, doc.height));
        renderPage(painter, doc.pages.at(index));
    }
    painter.restore();
}

bool writePdf(const Document &doc, const QString &path, QString *error)
{
    ensureFontSubstitutions();
    const QString shown = QFileInfo(path).absoluteFilePath();
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral("\r\n") + shown;
        return false;
    };
    // Drawn in memory, then written aside and renamed when whole: the PDF
    // writer does not check its writes, and a full disk or a crash midway
    // must leave an older file as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const int dpi = 1200;
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(dpi);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("RIV2"));
        writer.setPageLayout(QPageLayout(pageSizeFor(doc), orientationFor(doc), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("PDFファイルを作成できませんでした。"));
        paintAll(painter, writer, doc, dpi);
        if (!painter.end())
            return fail(QStringLiteral("PDFファイルの書き込みに失敗しました。"));
    }
    if (!QFileInfo(shown).absoluteDir().exists())
        return fail(QStringLiteral("PDFファイルを作成できませんでした。"));
    if (!textfile::writeWhole(path, pdf.data()))
        return fail(QStringLiteral("PDFファイルの書き込みに失敗しました。"));
    return true;
}

bool printDocument(const Document &doc, QWidget *parent)
{
    ensureFontSubstitutions();
    QPrinterInfo info;
    if (!doc.printerName.isEmpty())
        info = QPrinterInfo::printerInfo(doc.printerName);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    if (info.isNull()) {
        Ui::warn(QStringLiteral("使用できるプリンタがありません。\r\nプリンタの設定を確認してください。"),
                 QStringLiteral("RIV2"), parent);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return printOn(printer, doc, parent);
}

bool printOn(QPrinter &printer, const Document &doc, QWidget *parent)
{
    ensureFontSubstitutions();
    printer.setDocName(doc.title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSizeFor(doc), orientationFor(doc), QMarginsF(0, 0, 0, 0)));
    auto refused = [&](const QString &what) {
        Ui::warn(QStringLiteral("プリンタ「%1」で印刷を%2できませんでした。\r\nプリンタの設定を確認してください。")
                     .arg(printer.printerName(), what),
                 QStringLiteral("RIV2"), parent);
        return false;
    };
    QPainter painter;
    if (!painter.begin(&printer))
        return refused(QStringLiteral("開始"));
    paintAll(painter, printer, doc, printer.resolution());
    // The job goes to the spooler as it ends; a refusal there is a failed
    // print as much as one at the start.
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted ||
        spoolerRefused(printer))
        return refused(QStringLiteral("完了"));
    return true;
}

}  // namespace print

#pragma once
// Rendering of recorded pages with QPainter: on screen (the preview), on a
// printer and into a PDF file. Every device gets the same 0.1 mm geometry.

#include "print/Document.h"

#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace print {

// Draws `page` with the painter's coordinates in 0.1 mm.
void renderPage(QPainter &painter, const Page &page);
// Draws page `index` of `doc` white-backed into `target` (device coordinates),
// scaled to fill it.
void renderPage(QPainter &painter, const Document &doc, int index, const QRectF &target);

// Writes every page to a PDF file of the document's paper and orientation.
// False with a Japanese reason in *error when the file cannot be written.
bool writePdf(const Document &doc, const QString &path, QString *error = nullptr);

// Prints every page on the document's printer (the default printer when it
// names none or one that no longer exists). A missing printer or a job refused
// at its start or at its end is told through Ui::warn and gives false.
bool printDocument(const Document &doc, QWidget *parent = nullptr);
// Prints every page on `printer` as it is set up; a job refused at its start
// or its end is told, naming the printer, and gives false.
bool printOn(QPrinter &printer, const Document &doc, QWidget *parent = nullptr);

}  // namespace print

#pragma once
// The print preview window TplPrevForm: one recorded page at a time, whole
// page zoom at start, paging, zoom, printing, PDF output and close.

#include "print/Document.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace print {
// Shows the preview window for `doc` modally (paging, zoom, print, close).
void showPreviewWindow(std::shared_ptr<const Document> doc);
}  // namespace print

class TplPrevPageView;

class TplPrevForm : public QDialog {
    Q_OBJECT
public:
    // Zoom choices of cmbZoom, in its order.
    enum ZoomMode { zmWholePage, zmPageWidth, zm50, zm75, zm100, zm150, zm200 };

    explicit TplPrevForm(std::shared_ptr<const print::Document> doc, QWidget *parent = nullptr);

    QPushButton *bbtnPrint;
    QPushButton *bbtnPdf;
    QPushButton *bbtnFirst;
    QPushButton *bbtnPrior;
    QPushButton *bbtnNext;
    QPushButton *bbtnLast;
    QComboBox *cmbZoom;
    QLabel *lblPage;
    QPushButton *bbtnClose;

    // 0-based page shown.
    int CurrentPage() const { return m_page; }
    void GotoPage(int index);
    void SetZoomMode(ZoomMode mode);
    ZoomMode Zoom() const { return m_zoom; }
    // Screen pixels per 0.1 mm at the current zoom.
    double Scale() const;

    void bbtnFirstClick() { GotoPage(0); }
    void bbtnPriorClick() { GotoPage(m_page - 1); }
    void bbtnNextClick() { GotoPage(m_page + 1); }
    void bbtnLastClick() { GotoPage(pageCount() - 1); }
    // Prints every page on the document's printer.
    void bbtnPrintClick();
    // Asks for a file name and writes every page as PDF.
    void bbtnPdfClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int pageCount() const { return m_doc ? int(m_doc->pages.size()) : 0; }
    void refresh();

    std::shared_ptr<const print::Document> m_doc;
    QScrollArea *m_scroll;
    TplPrevPageView *m_view;
    int m_page = 0;
    ZoomMode m_zoom = zmWholePage;
};

/*
 * A modal dialog shows one page of a recorded print::Document at a time. TplPrevPageView paints
 * that page scaled inside a scroll area. Every change of page, zoom or window size goes through
 * refresh(). refresh() recomputes the scale, resizes the view and updates the page label and the
 * button states. Printing and PDF output hand the whole shared document to Render.
 */
#include "print/PreviewWindow.h"

#include "print/Render.h"
#include "ui/Ui.h"
#include "widgets/FillScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 12;  // grey border around the page, pixels
}

// The page itself, painted at the form's scale.
class TplPrevPageView : public QWidget {
public:
    // Opaque painting is promised, so paintEvent must cover every pixel, which its first fillRect
    // does.
    TplPrevPageView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    std::shared_ptr<const print::Document> doc;
    int page = 0;
    double scale = 0.3;

    QSize pageSize() const
    {
        if (!doc)
            return QSize(1, 1);
        // For example, A4 at scale 0.3 gives 630×891 pixels; qMax keeps at least one pixel for
        // tiny scales.
        return QSize(qMax(1, qRound(doc->width * scale)), qMax(1, qRound(doc->height * scale)));
    }
    // A fixed size makes the scroll area's scroll bars follow the page size plus the grey border.
    void relayout() { setFixedSize(pageSize() + QSize(2 * kMargin, 2 * kMargin)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!doc)
            return;
        const QRectF target(kMargin, kMargin, pageSize().width(), pageSize().height());
        // Shadow offset 3 pixels down and right, painted before the page covers all but its edges.
        p.fillRect(target.translated(3, 3), QColor(64, 64, 64));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        print::renderPage(p, *doc, page, target);
    }
};

TplPrevForm::TplPrevForm(std::shared_ptr<const print::Document> doc, QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("TplPrevForm"));
    setWindowTitle(m_doc && !m_doc->title.isEmpty() ? m_doc->title : QStringLiteral("印刷プレビュー"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    // autoDefault off keeps Enter from clicking a button, and TabFocus keeps clicks from taking
    // focus away from the dialog's key handling.
    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    bbtnPrint = button("bbtnPrint", QStringLiteral("印刷"), QStringLiteral("プリンタに印刷します。"));
    bbtnPdf = button("bbtnPdf", QStringLiteral("PDF保存"), QStringLiteral("PDFファイルに出力します。"));
    bbtnFirst = button("bbtnFirst", QStringLiteral("|◀ 先頭"), QStringLiteral("最初の頁を表示します。"));
    bbtnPrior = button("bbtnPrior", QStringLiteral("◀ 前頁"), QStringLiteral("前の頁を表示します。"));
    bbtnNext = button("bbtnNext", QStringLiteral("次頁 ▶"), QStringLiteral("次の頁を表示します。"));
    bbtnLast = button("bbtnLast", QStringLiteral("最終 ▶|"), QStringLiteral("最後の頁を表示します。"));
    bbtnClose = button("bbtnClose", QStringLiteral("閉じる"), QStringLiteral("プレビューを閉じます。"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems({QStringLiteral("ページ全体"), QStringLiteral("ページ幅"), QStringLiteral("50%"),
                       QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%")});
    cmbZoom->setToolTip(QStringLiteral("表示倍率を選択します。"));
    cmbZoom->setFocusPolicy(Qt::TabFocus);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setMinimumWidth(110);
    lblPage->setAlignment(Qt::AlignCenter);

    auto *bar = new QHBoxLayout;
    bar->addWidget(bbtnPrint);
    bar->addWidget(bbtnPdf);
    bar->addSpacing(16);
    bar->addWidget(bbtnFirst);
    bar->addWidget(bbtnPrior);
    bar->addWidget(lblPage);
    bar->addWidget(bbtnNext);
    bar->addWidget(bbtnLast);
    bar->addSpacing(16);
    bar->addWidget(cmbZoom);
    bar->addStretch(1);
    bar->addWidget(bbtnClose);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scbPage"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_view = new TplPrevPageView(m_scroll);
    m_view->doc = m_doc;
    m_scroll->setWidget(m_view);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);

    connect(bbtnFirst, &QPushButton::clicked, this, [this] { bbtnFirstClick(); });
    connect(bbtnPrior, &QPushButton::clicked, this, [this] { bbtnPriorClick(); });
    connect(bbtnNext, &QPushButton::clicked, this, [this] { bbtnNextClick(); });
    connect(bbtnLast, &QPushButton::clicked, this, [this] { bbtnLastClick(); });
    connect(bbtnPrint, &QPushButton::clicked, this, [this] { bbtnPrintClick(); });
    connect(bbtnPdf, &QPushButton::clicked, this, [this] { bbtnPdfClick(); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // qBound clamps the index, so -1 from a cleared combo box selects the whole-page zoom.
    connect(cmbZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetZoomMode(static_cast<ZoomMode>(qBound(0, i, int(zm200)))); });

    resize(900, 1000);
    widgets::fillScreen(this);
    // Sets the label, button states and initial scale before the dialog is shown.
    refresh();
}

double TplPrevForm::Scale() const
{
    // An empty or degenerate document gets the view's default scale.
    if (!m_doc || m_doc->width <= 0 || m_doc->height <= 0)
        return 0.3;
    // Pixels per 0.1 mm at 100 %: the screen's own resolution.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // For example, 96 dpi gives 96 / 254 ≈ 0.378 pixels per 0.1 mm at 100 %.
    const double actual = dpi / 254.0;
    // Room for the grey border on both sides plus 4 pixels of slack so that fitting does not
    // trigger scroll bars.
    const QSize area = m_scroll->maximumViewportSize() - QSize(2 * kMargin + 4, 2 * kMargin + 4);
    switch (m_zoom) {
    case zmWholePage:
        // For example, an 800×900 area and A4 (2100×2970) give min(0.381, 0.303) = 0.303, so the
        // height decides; 0.02 is the floor.
        return qMax(0.02, qMin(double(area.width()) / m_doc->width, double(area.height()) / m_doc->height));
    case zmPageWidth:
        // The vertical scroll bar's width is set aside because a page fitted to the width is
        // usually taller than the viewport.
        return qMax(0.02, double(area.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / m_doc->width);
    case zm50:
        return actual * 0.5;
    case zm75:
        return actual * 0.75;
    case zm100:
        return actual;
    case zm150:
        return actual * 1.5;
    case zm200:
        return actual * 2.0;
    }
    return actual;
}

void TplPrevForm::GotoPage(int index)
{
    // For example, with 5 pages, index 7 gives 4 and -1 gives 0; with no pages the result is
    // always 0.
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    refresh();
    // Reset after refresh so that the new page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void TplPrevForm::SetZoomMode(ZoomMode mode)
{
    m_zoom = mode;
    if (cmbZoom->currentIndex() != int(mode)) {
        // Blocking signals keeps currentIndexChanged from calling SetZoomMode again.
        const QSignalBlocker block(cmbZoom);
        cmbZoom->setCurrentIndex(int(mode));
    }
    refresh();
}

void TplPrevForm::refresh()
{
    const int n = pageCount();
    // An empty document shows "0 / 0 頁".
    lblPage->setText(QStringLiteral("%1 / %2 頁").arg(n ? m_page + 1 : 0).arg(n));
    bbtnFirst->setEnabled(m_page > 0);
    bbtnPrior->setEnabled(m_page > 0);
    // With no pages, m_page is 0 and n - 1 is -1, so Next and Last stay disabled.
    bbtnNext->setEnabled(m_page < n - 1);
    bbtnLast->setEnabled(m_page < n - 1);
    bbtnPrint->setEnabled(n > 0);
    bbtnPdf->setEnabled(n > 0);
    m_view->page = m_page;
    m_view->scale = Scale();
    m_view->relayout();
    m_view->update();
}

void TplPrevForm::bbtnPrintClick()
{
    if (!m_doc)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // printDocument reports failures with its own warnings, so the result is not needed here.
    const bool ok = print::printDocument(*m_doc, this);
    QApplication::restoreOverrideCursor();
    Q_UNUSED(ok);
}

void TplPrevForm::bbtnPdfClick()
{
    if (!m_doc)
        return;
    QString name = m_doc->title.isEmpty() ? QStringLiteral("印刷") : m_doc->title;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    const QString path = Ui::saveFileName(this, Ui::FileKind::Pdf, QStringLiteral("PDF保存"), name + QStringLiteral(".pdf"),
                                          QStringLiteral("PDFファイル (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = print::writePdf(*m_doc, path, &error);
    QApplication::restoreOverrideCursor();
    // writePdf fills error with the message and the file path when it fails.
    if (ok)
        Ui::info(QStringLiteral("正常に出力しました。"), QStringLiteral("RIV2"), this);
    else
        Ui::warn(error, QStringLiteral("RIV2"), this);
}

void TplPrevForm::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown:
        bbtnNextClick();
        return;
    case Qt::Key_PageUp:
        bbtnPriorClick();
        return;
    case Qt::Key_Home:
        bbtnFirstClick();
        return;
    case Qt::Key_End:
        bbtnLastClick();
        return;
    default:
        break;
    }
    // Other keys go to QDialog, so Escape still closes the dialog.
    QDialog::keyPressEvent(e);
}

void TplPrevForm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Only the fitting zooms depend on the viewport size; fixed percentages keep their scale.
    if (m_zoom == zmWholePage || m_zoom == zmPageWidth)
        refresh();
}

namespace print {
void showPreviewWindow(std::shared_ptr<const Document> doc)
{
    // exec() blocks until the dialog closes; the shared pointer keeps the document alive
    // meanwhile.
    TplPrevForm form(std::move(doc), QApplication::activeWindow());
    form.exec();
}
}  // namespace print

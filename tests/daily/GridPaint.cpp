/*
 * Captures the texts a widget paints, with their place and colour. A QPainter on RecordingDevice
 * hands each text item to RecordingEngine, which maps the text's box through the current transform
 * and keeps the last pen colour set. Shapes and pixmaps are dropped. paint() renders the widget
 * with its children and returns the recorded list; paintCells and paintHeader only choose which
 * viewport is rendered.
 */
#include "GridPaint.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QTableView>
#include <QTextItem>

namespace daily {
namespace {

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // QPainter reports only what changed, so the transform and colour are kept across calls and
    // each text uses the latest ones.
    void updateState(const QPaintEngineState &s) override
    {
        if (s.state() & QPaintEngine::DirtyTransform)
            m_transform = s.transform();
        if (s.state() & QPaintEngine::DirtyPen)
            m_color = s.pen().color();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QFontMetricsF fm(ti.font());
        // The box starts at the baseline point raised by the ascent, is as wide as the text's
        // advance and as tall as the font, and is then mapped into device coordinates.
        const QRectF local(p.x(), p.y() - fm.ascent(), fm.horizontalAdvance(ti.text()), fm.height());
        texts.append({ti.text(), m_transform.mapRect(local), m_color});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedText> texts;

private:
    QTransform m_transform;
    QColor m_color;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QSize &size) : m_size(size) {}
    ~RecordingDevice() override = default;
    // The engine is mutable because paintEngine() is const, yet QPainter draws through it.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<PaintedText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dpi: 960 pixels give 254 mm, which is ten inches.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

QList<PaintedText> paint(QWidget *w)
{
    RecordingDevice dev(w->size());
    {
        // The painter lives in its own scope so painting ends before the texts are copied out.
        QPainter p(&dev);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return dev.texts();
}

}  // namespace

QList<PaintedText> paintCells(QTableView *view)
{
    return paint(view->viewport());
}

QList<PaintedText> paintHeader(QTableView *view)
{
    return paint(view->horizontalHeader()->viewport());
}

}  // namespace daily

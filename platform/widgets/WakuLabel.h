#pragma once
#include <QColor>
#include <QLabel>

// Framed label: text on a filled background inside a thin outline.
class TWakuLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWakuLabel(const QString &caption = QString(), QWidget *parent = nullptr);
    void setFrameColor(const QColor &c);
    void setFillColor(const QColor &c);
    QColor frameColor() const { return m_frame; }
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_frame{Qt::gray};
    QColor m_fill{Qt::white};
};

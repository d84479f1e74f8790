#pragma once
#include <QColor>
#include <QLabel>

// Title strip: caption on a vertical two-colour gradient.
class TShadowLabel : public QLabel {
    Q_OBJECT
public:
    explicit TShadowLabel(const QString &caption = QString(), QWidget *parent = nullptr);
    void setGradient(const QColor &top, const QColor &bottom);
    // A single background colour (no gradient).
    void setSolid(const QColor &c) { setGradient(c, c); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_top{0, 0, 255};
    QColor m_bottom{0, 0, 128};
};

#pragma once
#include <QColor>
#include <QToolButton>

// Aqua, the face of a chosen option: saturated, it is told apart from the
// pale cyan a focused edit takes.
inline QColor chosenAqua() { return QColor(0, 255, 255); }

// The style sheet of option buttons matched by `selector`: `faces` gives
// every button's frame and face (empty: the style's own), a chosen one is
// aqua. A disabled button shows readable grey text on the normal face, the
// chosen one told by its dark frame: never grey on aqua.
QString optionButtonStyle(const QString &selector, const QString &faces = QString());

// Flat toggle button. Buttons of one parent sharing a GroupIndex above 0
// act as a group: pressing one releases the others; with AllowAllUp a
// pressed button can be released again, otherwise one stays down.
class TShineSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TShineSpeedButton(const QString &caption = QString(), QWidget *parent = nullptr);

    int groupIndex() const { return m_group; }
    void setGroupIndex(int g);
    bool allowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool b) { m_allowAllUp = b; }
    // Down state of a grouped button; setting it releases the group's others.
    bool isDown() const { return isChecked(); }
    void setDown(bool down);

protected:
    void nextCheckState() override;

private:
    void releaseOthers();
    int m_group = 0;
    bool m_allowAllUp = false;
};

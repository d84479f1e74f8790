/*
 * Builds style sheets for option buttons and provides a tool button that acts as a grouped radio
 * button when its group index is above zero. Checking it unchecks the checked siblings with the
 * same index under the same parent, and m_allowAllUp decides whether clicking a checked button
 * releases it.
 */
#include "widgets/ShineSpeedButton.h"

#include "widgets/DisabledText.h"

QString optionButtonStyle(const QString &selector, const QString &faces)
{
    QString s;
    if (!faces.isEmpty())
        s += QStringLiteral("%1 { %2 }").arg(selector, faces);
    s += QStringLiteral("%1:checked { background: %2; }").arg(selector, chosenAqua().name());
    s += QStringLiteral("%1:disabled { color: %2; }").arg(selector, widgets::disabledGrey().name());
    s += QStringLiteral("%1:checked:disabled { background: palette(button); border: 2px solid #404040; }").arg(selector);
    return s;
}

TShineSpeedButton::TShineSpeedButton(const QString &caption, QWidget *parent) : QToolButton(parent)
{
    setText(caption);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
}

void TShineSpeedButton::setGroupIndex(int g)
{
    m_group = g;
    setCheckable(g > 0);
}

void TShineSpeedButton::setDown(bool down)
{
    if (!isCheckable())
        return;
    setChecked(down);
    if (down)
        releaseOthers();
}

// Replaces the click toggle, so clicking a checked button leaves it down unless m_allowAllUp is
// set.
void TShineSpeedButton::nextCheckState()
{
    if (!isCheckable())
        return;
    if (isChecked()) {
        if (m_allowAllUp)
            setChecked(false);
        return;
    }
    setChecked(true);
    releaseOthers();
}

void TShineSpeedButton::releaseOthers()
{
    if (m_group <= 0 || !parentWidget())
        return;
    // Only direct children of the same parent are searched, so a group never spans two containers.
    const auto siblings = parentWidget()->findChildren<TShineSpeedButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (TShineSpeedButton *b : siblings)
        if (b != this && b->m_group == m_group && b->isChecked())
            b->setChecked(false);
}

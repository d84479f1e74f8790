#include "widgets/ShineSpeedButton.h"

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
    const auto siblings = parentWidget()->findChildren<TShineSpeedButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (TShineSpeedButton *b : siblings)
        if (b != this && b->m_group == m_group && b->isChecked())
            b->setChecked(false);
}

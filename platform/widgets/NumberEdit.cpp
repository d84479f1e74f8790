#include "widgets/NumberEdit.h"

#include <QIntValidator>

TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    updateValidator();
    connect(this, &QLineEdit::textChanged, this, [this] { Q_EMIT valueChanged(value()); });
}

int TNumberEdit::value() const
{
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TNumberEdit::setValue(int v)
{
    v = qBound(m_min, v, m_max);
    setText(v == 0 ? QString() : QString::number(v));
}

void TNumberEdit::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    updateValidator();
}

void TNumberEdit::updateValidator()
{
    setValidator(new QIntValidator(m_min, m_max, this));
}

/*
 * Line edit for whole numbers in two modes. One mode uses an int range checked by QIntValidator.
 * The other (m_wide) uses a 64-bit range checked only by a digit pattern, and its reads are
 * clamped into the range. setRange and setRange64 switch the mode, rebuild the validator and rerun
 * the width fit, because longestText depends on the range.
 */
#include "widgets/NumberEdit.h"

#include "widgets/FieldExit.h"
#include "widgets/FitText.h"

#include <QFocusEvent>
#include <QIntValidator>
#include <climits>
#include <QRegularExpressionValidator>

TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    updateValidator();
    connect(this, &QLineEdit::textChanged, this, [this] { Q_EMIT valueChanged(value()); });
    fit::minWidth(this);
}

void TNumberEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (widgets::changesField(e))
        Q_EMIT exited();
}

QString TNumberEdit::longestText() const
{
    // Example: with the range -500..999 and a maximum length of 3, the candidates are "999" and
    // "-50", and the one wider in this font is returned.
    const QString hi = QString::number(m_wide ? m_max64 : qint64(m_max));
    const QString lo = QString::number(m_wide ? m_min64 : qint64(m_min));
    // Typing stops at the maximum length.
    return fit::widest(fontMetrics(), {hi.left(maxLength()), lo.left(maxLength())});
}

int TNumberEdit::value() const
{
    // The stored number is clamped to int here, so 5000000000 reads as INT_MAX.
    if (m_wide)
        return int(qBound(qint64(INT_MIN), value64(), qint64(INT_MAX)));
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TNumberEdit::setValue(int v)
{
    v = qBound(m_min, v, m_max);
    setText(v == 0 ? QString() : QString::number(v));
}

void TNumberEdit::setRange64(qint64 minimum, qint64 maximum)
{
    m_wide = true;
    m_min64 = minimum;
    m_max64 = maximum;
    updateValidator();
    fit::refresh(this);
}

qint64 TNumberEdit::value64() const
{
    if (!m_wide)
        return value();
    bool ok = false;
    const qint64 v = text().trimmed().toLongLong(&ok);
    return ok ? qBound(m_min64, v, m_max64) : 0;
}

void TNumberEdit::setValue64(qint64 v)
{
    if (!m_wide) {
        setValue(int(qBound(qint64(INT_MIN), v, qint64(INT_MAX))));
        return;
    }
    v = qBound(m_min64, v, m_max64);
    setText(v == 0 ? QString() : QString::number(v));
}

void TNumberEdit::setRange(int minimum, int maximum)
{
    m_wide = false;
    m_min = minimum;
    m_max = maximum;
    updateValidator();
    fit::refresh(this);
}

void TNumberEdit::updateValidator()
{
    if (m_wide) {
        // Digits only (19 at most), a minus where the range allows one.
        const QString sign = m_min64 < 0 ? QStringLiteral("-?") : QString();
        // The range bounds are not applied while typing in this mode; value64 applies them when
        // reading.
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^%1\\d{0,19}$").arg(sign)), this));
        return;
    }
    setValidator(new QIntValidator(m_min, m_max, this));
}

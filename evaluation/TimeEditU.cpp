/*
 * A line edit holding a QTime. Typed text is read on editingFinished and through the entry guard;
 * the guard calls commitText and shows refusal's warning when the text cannot be read. setTime
 * stores the value, redraws the text as HH:mm and emits timeChanged only when the value really
 * changes.
 */
#include "TimeEditU.h"

#include "widgets/EntryGuard.h"
#include "widgets/FieldExit.h"
#include "widgets/FitText.h"

#include <QFocusEvent>

TTimeEdit::TTimeEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(5);
    // Digits are equally wide in the screen fonts.
    fit::reserve(this, QStringLiteral("00:00"));
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    widgets::guardEntry(this, [this] { return commitText(); }, [this] { return refusal(); });
}

TTimeEdit::~TTimeEdit() { widgets::unguardEntry(this); }

void TTimeEdit::focusOutEvent(QFocusEvent *e)
{
    // The base handler runs first, so editingFinished has committed the text before exited is
    // emitted.
    QLineEdit::focusOutEvent(e);  // reads the entry (editing finished)
    // An entry refused stays unread: nothing acts on it.
    if (widgets::changesField(e) && refusal().isEmpty())
        Q_EMIT exited();
}

void TTimeEdit::setTime(const QTime &t)
{
    const bool changed = t != m_time;
    m_time = t;
    showTime();
    if (changed)
        Q_EMIT timeChanged(m_time);
}

QString TTimeEdit::shownText() const
{
    return m_time.isNull() ? QString() : m_time.toString(QStringLiteral("HH:mm"));
}

void TTimeEdit::showTime()
{
    setText(shownText());
}

QTime TTimeEdit::parse(const QString &text, bool *ok)
{
    QString s;
    for (QChar c : text.trimmed()) {
        // Full-width digits and colon as typed through the input method.
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(c.unicode() - 0xFF10 + '0');
        else if (c.unicode() == 0xFF1A)
            c = QLatin1Char(':');
        s += c;
    }
    *ok = true;
    if (s.isEmpty())
        return QTime();
    int h = -1, m = -1;
    bool okH = false, okM = false;
    if (s.contains(QLatin1Char(':'))) {
        const QStringList parts = s.split(QLatin1Char(':'));
        // Only one colon, a non-empty hour and exactly two minute digits are read, so "9:5" is
        // refused.
        if (parts.size() == 2 && !parts[0].isEmpty() && parts[1].size() == 2) {
            h = parts[0].toInt(&okH);
            m = parts[1].toInt(&okM);
        }
    } else if (s.size() == 3 || s.size() == 4) {
        h = s.left(s.size() - 2).toInt(&okH);
        m = s.right(2).toInt(&okM);
    }
    // Any part not read leaves its ok flag false, so "12345" is refused, as is the out-of-range
    // "24:00".
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59) {
        *ok = false;
        return QTime();
    }
    return QTime(h, m, 0);
}

QString TTimeEdit::refusal() const
{
    // Text left exactly as shown is never refused, so a held time whose seconds are hidden by
    // HH:mm keeps them.
    if (text() == shownText())
        return QString();
    bool ok = false;
    parse(text(), &ok);
    return ok ? QString() : QStringLiteral("時刻が正しくありません。");
}

bool TTimeEdit::commitText()
{
    // Same check: unchanged text leaves m_time and its seconds as they are.
    if (text() == shownText())
        return true;
    bool ok = false;
    const QTime t = parse(text(), &ok);
    if (!ok)
        return false;
    setTime(t);
    return true;
}

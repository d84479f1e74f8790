/*
 * Keeps a month as the first day of that month and shows it in era format in a line edit. Typed
 * text goes through parseMonth, which reuses jpera::parse by completing a month into a whole date.
 * commitText and refusal follow the date edit's rules, except that the value can never be emptied.
 * Up and Down commit the text first, then step the stored month.
 */
#include "widgets/plYearMonthEdit.h"

#include "widgets/EntryGuard.h"
#include "widgets/FieldExit.h"
#include "widgets/FitText.h"
#include "widgets/plDateEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

TplYearMonthEdit::TplYearMonthEdit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Starts on the current month, so the value is a valid first day from the outset.
    m_date = QDate::currentDate();
    m_date = QDate(m_date.year(), m_date.month(), 1);
    showDate();
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    widgets::guardEntry(this, [this] { return commitText(); }, [this] { return refusal(); });
    fit::minWidth(this);
}

TplYearMonthEdit::~TplYearMonthEdit() { widgets::unguardEntry(this); }

QDate TplYearMonthEdit::parseMonth(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    // A month alone is read as its first day; a whole date gives its month.
    const QString tries[] = {t, t + QStringLiteral("1日"), t + QStringLiteral("/1"), t + QStringLiteral("01")};
    for (const QString &c : tries) {
        const QDate d = jpera::parse(c);
        if (d.isValid())
            return QDate(d.year(), d.month(), 1);
    }
    return QDate();
}

void TplYearMonthEdit::setDate(const QDate &d)
{
    // Ignoring a null or invalid date keeps m_date always a valid first day.
    if (!d.isValid())
        return;
    const QDate nd(d.year(), d.month(), 1);
    const bool changed = nd != m_date;
    m_date = nd;
    showDate();
    if (changed)
        Q_EMIT dateChanged(m_date);
}

void TplYearMonthEdit::setDisplayFormat(const QString &fmt)
{
    m_format = fmt;
    showDate();
    fit::refresh(this);
}

QString TplYearMonthEdit::longestText() const
{
    return jpera::longestText(m_format, fontMetrics());
}

QString TplYearMonthEdit::refusal() const
{
    const QString t = text().trimmed();
    if (t == jpera::format(m_date, m_format))
        return QString();
    if (t.isEmpty())
        return QStringLiteral("年月を入力してください。");
    return parseMonth(t).isValid() ? QString() : QStringLiteral("年月が正しくありません。");
}

bool TplYearMonthEdit::commitText()
{
    const QString t = text().trimmed();
    if (t == jpera::format(m_date, m_format))
        return true;
    if (!refusal().isEmpty()) {
        Q_EMIT entryRefused(t);
        return false;
    }
    setDate(parseMonth(t));
    return true;
}

void TplYearMonthEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);  // reads the entry (editing finished)
    // An entry refused stays unread: nothing acts on it.
    if (widgets::changesField(e) && refusal().isEmpty())
        Q_EMIT exited();
}

void TplYearMonthEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        e->accept();
        // A month that cannot be read is not stepped from another.
        if (!commitText())
            return;
        // addMonths keeps day 1, so stepping up from 2024-12-01 gives 2025-01-01.
        setDate(m_date.addMonths(e->key() == Qt::Key_Up ? 1 : -1));
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TplYearMonthEdit::showDate()
{
    const QString t = jpera::format(m_date, m_format);
    if (text() != t)
        setText(t);
}

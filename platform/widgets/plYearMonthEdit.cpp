#include "widgets/plYearMonthEdit.h"

#include "widgets/FieldExit.h"
#include "widgets/FitText.h"
#include "widgets/plDateEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

TplYearMonthEdit::TplYearMonthEdit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_date = QDate::currentDate();
    m_date = QDate(m_date.year(), m_date.month(), 1);
    showDate();
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    fit::minWidth(this);
}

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

bool TplYearMonthEdit::commitText()
{
    const QString t = text().trimmed();
    if (t == jpera::format(m_date, m_format))
        return true;
    const QDate d = parseMonth(t);
    if (!d.isValid()) {
        Q_EMIT entryRefused(t);
        showDate();
        return false;
    }
    setDate(d);
    return true;
}

void TplYearMonthEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);  // reads the entry (editing finished)
    if (widgets::changesField(e))
        Q_EMIT exited();
}

void TplYearMonthEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        commitText();
        setDate(m_date.addMonths(e->key() == Qt::Key_Up ? 1 : -1));
        e->accept();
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

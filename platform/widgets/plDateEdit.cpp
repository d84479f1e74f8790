/*
 * Converts dates to and from Japanese era text, and uses that to back a line edit that holds one
 * date. Every conversion walks the eras() table: eraOf finds a date's era, format expands tokens
 * with it, parse reads typed text back, and longestText formats sample dates for sizing. The edit
 * keeps m_date as its value and its text as the display. commitText parses the text into m_date
 * when editing finishes, and refusal gives the warning for text that cannot be read.
 */
#include "widgets/plDateEdit.h"

#include "widgets/EntryGuard.h"
#include "widgets/FieldExit.h"
#include "widgets/FitText.h"

#include <QFocusEvent>
#include <QFontMetrics>

#include <QRegularExpression>

#include <algorithm>

namespace jpera {

const QList<Era> &eras()
{
    static const QList<Era> list{
        {QStringLiteral("明治"), QLatin1Char('M'), QDate(1868, 1, 1)},
        {QStringLiteral("大正"), QLatin1Char('T'), QDate(1912, 7, 30)},
        {QStringLiteral("昭和"), QLatin1Char('S'), QDate(1926, 12, 25)},
        {QStringLiteral("平成"), QLatin1Char('H'), QDate(1989, 1, 8)},
        {QStringLiteral("令和"), QLatin1Char('R'), QDate(2019, 5, 1)},
    };
    return list;
}

bool eraOf(const QDate &d, int *eraIndex, int *eraYear)
{
    if (!d.isValid())
        return false;
    const QList<Era> &l = eras();
    // Walks from the newest era back, so the first start not after d wins. For example, 1989-01-07
    // misses Heisei's 1989-01-08 start and gets Showa, year 1989 - 1926 + 1 = 64.
    for (int i = l.size() - 1; i >= 0; --i) {
        if (d >= l[i].start) {
            if (eraIndex)
                *eraIndex = i;
            if (eraYear)
                *eraYear = d.year() - l[i].start.year() + 1;
            return true;
        }
    }
    return false;
}

QString format(const QDate &d, const QString &fmt)
{
    if (!d.isValid())
        return QString();
    int era = -1, ey = 0;
    const bool hasEra = eraOf(d, &era, &ey);
    QString out;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Tokens are tried longest first at each position, so gg is not read as two g tokens; other
    // characters are copied. The default ggee年mm月dd日 on 2024-10-01 gives 令和06年10月01日. Before
    // Meiji, era names are empty and era years fall back to the western year.
    for (int i = 0; i < fmt.size();) {
        auto at = [&](const char *tok) { return fmt.mid(i, int(qstrlen(tok))) == QLatin1String(tok); };
        if (at("gg")) {
            out += hasEra ? eras()[era].name : QString();
            i += 2;
        } else if (at("g")) {
            out += hasEra ? QString(eras()[era].letter) : QString();
            i += 1;
        } else if (at("ee")) {
            out += hasEra ? two(ey) : QString::number(d.year());
            i += 2;
        } else if (at("e")) {
            out += hasEra ? QString::number(ey) : QString::number(d.year());
            i += 1;
        } else if (at("yyyy")) {
            out += QString::number(d.year());
            i += 4;
        } else if (at("mm")) {
            out += two(d.month());
            i += 2;
        } else if (at("m")) {
            out += QString::number(d.month());
            i += 1;
        } else if (at("dd")) {
            out += two(d.day());
            i += 2;
        } else if (at("d")) {
            out += QString::number(d.day());
            i += 1;
        } else {
            out += fmt[i];
            ++i;
        }
    }
    return out;
}

QString longestText(const QString &fmt, const QFontMetrics &fm)
{
    // Two-digit era years (the tenth year, or the last of a shorter era),
    // the twelfth month and two-digit days; the era names differ in width.
    QStringList texts;
    const QList<Era> &l = eras();
    for (int i = 0; i < l.size(); ++i) {
        // The last year an era can carry is its successor's start year, or 98 past its start for
        // the newest era. The tenth year is taken when it fits: Taisho gives min(1921, 1926) =
        // 1921. Days 10 and 28 of December always exist.
        const int lastYear = i + 1 < l.size() ? l[i + 1].start.year() : l[i].start.year() + 98;
        const int year = std::min(l[i].start.year() + 9, lastYear);
        for (int day : {10, 28})
            texts << format(QDate(year, 12, day), fmt);
    }
    return fit::widest(fm, texts);
}

namespace {

// Full-width digits, letters, separators and blanks to ASCII.
QString halfWidth(const QString &text)
{
    QString s;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Full-width forms U+FF01 to U+FF5E lie 0xFEE0 above their ASCII characters, so full-width
        // 1 (U+FF11) becomes U+0031; the ideographic space becomes a plain space.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(u - 0xFEE0);
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        s += c;
    }
    return s;
}

// As halfWidth(), blanks dropped.
QString normalise(const QString &text)
{
    QString s = halfWidth(text);
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

QDate build(int y, int m, int d)
{
    const QDate r(y, m, d);
    return r.isValid() ? r : QDate();
}

}  // namespace

QDate parse(const QString &text)
{
    const QString s = normalise(text);
    if (s.isEmpty())
        return QDate();
    // Separators may be /, ., - or the kanji year and month marks, with an optional trailing 日.
    // The compact form takes exactly eight digits, so 20241001 captures 2024, 10 and 01.
    static const QRegularExpression western(
        QStringLiteral("^(\\d{4})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = western.match(s);
    if (!m.hasMatch())
        m = compact.match(s);
    if (m.hasMatch())
        return build(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());

    static const QRegularExpression era(
        QStringLiteral("^(明治|大正|昭和|平成|令和|[MTSHRmtshr])(\\d{1,2}|元)[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
    m = era.match(s);
    if (!m.hasMatch())
        return QDate();
    const QString e = m.captured(1);
    int idx = -1;
    for (int i = 0; i < eras().size(); ++i)
        if (eras()[i].name == e || QString(eras()[i].letter).compare(e, Qt::CaseInsensitive) == 0)
            idx = i;
    if (idx < 0)
        return QDate();
    const int ey = m.captured(2) == QStringLiteral("元") ? 1 : m.captured(2).toInt();
    if (ey < 1)
        return QDate();
    // Era year ey maps to the start year plus ey - 1. R1.4.30 builds 2019-04-30, which falls
    // before Reiwa's 2019-05-01 start and is refused below.
    const QDate r = build(eras()[idx].start.year() + ey - 1, m.captured(3).toInt(), m.captured(4).toInt());
    // A day before the era began cannot be written in it.
    if (!r.isValid() || r < eras()[idx].start)
        return QDate();
    return r;
}

QDateTime parseDateTime(const QString &text, const QTime &otherwise)
{
    // The date part must end in a non-blank, and the time follows blanks as H:MM or HH:MM; QTime
    // rejects values such as 25:00.
    static const QRegularExpression withTime(QStringLiteral("^(.*\\S)\\s+(\\d{1,2}):(\\d{2})$"));
    const QString s = halfWidth(text).trimmed();
    const QRegularExpressionMatch m = withTime.match(s);
    if (!m.hasMatch()) {
        const QDate d = parse(s);
        return d.isValid() && otherwise.isValid() ? QDateTime(d, otherwise) : QDateTime();
    }
    const QDate d = parse(m.captured(1));
    const QTime t(m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

}  // namespace jpera

TplDateEdit::TplDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::editingFinished, this, [this] { commitText(); });
    widgets::guardEntry(this, [this] { return commitText(); }, [this] { return refusal(); });
    fit::minWidth(this);
}

TplDateEdit::~TplDateEdit() { widgets::unguardEntry(this); }

void TplDateEdit::setDate(const QDate &d)
{
    // An invalid date is stored as null, which empties the text and makes isEmpty() true. The text
    // is rewritten on every call, replacing any refused typing, while dateChanged fires only when
    // the value differs.
    const QDate nd = d.isValid() ? d : QDate();
    const bool changed = nd != m_date;
    m_date = nd;
    showDate();
    if (changed)
        Q_EMIT dateChanged(m_date);
}

void TplDateEdit::setDisplayFormat(const QString &fmt)
{
    m_format = fmt;
    showDate();
    fit::refresh(this);
}

QString TplDateEdit::longestText() const
{
    return jpera::longestText(m_format, fontMetrics());
}

QString TplDateEdit::refusal() const
{
    const QString t = text().trimmed();
    // What it shows of its value, also left empty by the program, is no entry.
    if (t == jpera::format(m_date, m_format))
        return QString();
    if (t.isEmpty())
        return m_allowEmpty ? QString() : QStringLiteral("日付を入力してください。");
    // Any text that parse() accepts passes, even one not in the display format; once stored,
    // showDate rewrites it in that format.
    return jpera::parse(t).isValid() ? QString() : QStringLiteral("日付が正しくありません。");
}

bool TplDateEdit::commitText()
{
    const QString t = text().trimmed();
    if (t == jpera::format(m_date, m_format))
        return true;
    if (!refusal().isEmpty()) {
        Q_EMIT entryRefused(t);
        return false;
    }
    // An empty text reaches here only when refusal allowed it, and it clears the date. For
    // example, 2024/10/1 is stored and shown as 令和06年10月01日.
    setDate(t.isEmpty() ? QDate() : jpera::parse(t));
    return true;
}

void TplDateEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);  // reads the entry (editing finished)
    // An entry refused stays unread: nothing acts on it.
    if (widgets::changesField(e) && refusal().isEmpty())
        Q_EMIT exited();
}

void TplDateEdit::showDate()
{
    const QString t = jpera::format(m_date, m_format);
    // Skipping an identical setText keeps the edit's cursor and undo history.
    if (text() != t)
        setText(t);
}

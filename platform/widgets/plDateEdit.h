#pragma once
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QList>

class QFontMetrics;

// Japanese eras for display and entry of dates.
namespace jpera {

struct Era {
    QString name;   // 令和
    QChar letter;   // R
    QDate start;    // first day
};

// Meiji to Reiwa, oldest first.
const QList<Era> &eras();
// The era of `d` and the year within it; false before the first era.
bool eraOf(const QDate &d, int *eraIndex, int *eraYear);

// Formats `d` with the tokens gg (era name), g (era letter), ee / e (era
// year, two digits / plain), yyyy, mm / m, dd / d; other text is copied.
QString format(const QDate &d, const QString &fmt);

// The widest text a date takes in `fmt` with the metrics `fm`: two-digit
// era years, months and days in every era.
QString longestText(const QString &fmt, const QFontMetrics &fm);

// Reads a typed date: an era name or letter with year, month and day
// ("令和6年10月1日", "R6.10.1", "h31/4/30", "令和元年5月1日") or a western
// date ("2024/10/01", "2024-10-1", "20241001", "2024年10月1日"). Full-width
// digits and letters are accepted. Returns a null date when the text is not
// a valid date.
QDate parse(const QString &text);

// Reads a typed date as parse() does, followed by a time after a blank
// ("2027/03/31 9:30", "R9.3.31　09:30"); without a time the date takes
// `otherwise`. Returns a null value when the text is not a valid date and time.
QDateTime parseDateTime(const QString &text, const QTime &otherwise);

}  // namespace jpera

// Date edit that shows and accepts Japanese era dates and may be empty.
// The text is read when editing finishes: a valid date is kept and shown in
// the display format, an empty text empties the field (when allowed), and
// anything else stays as typed and is refused (widgets/EntryGuard.h): the
// date stays the last valid one, and nothing of the window acts on it.
class TplDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TplDateEdit(QWidget *parent = nullptr);
    ~TplDateEdit() override;

    QDate date() const { return m_date; }
    void setDate(const QDate &d);
    bool isEmpty() const { return m_date.isNull(); }
    void clearDate() { setDate(QDate()); }

    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &fmt);
    bool allowEmpty() const { return m_allowEmpty; }
    void setAllowEmpty(bool b) { m_allowEmpty = b; }

    // Reads the current text as the user left it; false when it was refused.
    bool commitText();
    // The warning for the current text; empty when it can be read.
    QString refusal() const;

    // The widest date of the display format in the edit's font; the edit is
    // never narrower than it needs.
    QString longestText() const;

Q_SIGNALS:
    void dateChanged(const QDate &d);
    void entryRefused(const QString &text);
    // The focus left the field (see widgets::changesField), after the entry was read.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showDate();
    QDate m_date;
    QString m_format = QStringLiteral("ggee年mm月dd日");
    bool m_allowEmpty = true;
};

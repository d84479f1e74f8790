#pragma once
// Year-month picker with Japanese era display and entry ("令和06年10月"):
// its value is always the first day of a month. Up and Down step a month.

#include <QDate>
#include <QLineEdit>

class TplYearMonthEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TplYearMonthEdit(QWidget *parent = nullptr);
    ~TplYearMonthEdit() override;

    // First day of the month shown.
    QDate date() const { return m_date; }
    // Shows the month of `d` (a null date is refused).
    void setDate(const QDate &d);
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }

    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &fmt);

    // The widest month of the display format in the edit's font; the edit
    // is never narrower than it needs.
    QString longestText() const;

    // Reads the current text as the user left it; false when it was refused
    // (it stays as typed, the month the last valid one: widgets/EntryGuard.h).
    bool commitText();
    // The warning for the current text; empty when it can be read.
    QString refusal() const;

    // The month that a typed text names, or a null date: an era or western
    // year with a month ("令和6年10月", "R6.10", "2024/10", "202410"), or a
    // whole date (its month).
    static QDate parseMonth(const QString &text);

Q_SIGNALS:
    void dateChanged(const QDate &firstDay);
    void entryRefused(const QString &text);
    // The focus left the field (see widgets::changesField), after the entry was read.
    void exited();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showDate();
    QDate m_date;
    QString m_format = QStringLiteral("ggee年mm月");
};

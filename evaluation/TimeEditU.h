#pragma once
// Time-of-day edit of the evaluation form: hours and minutes, may be empty.
// The held value keeps its seconds until the user types a new time.

#include <QLineEdit>
#include <QTime>

class TTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTimeEdit(QWidget *parent = nullptr);
    ~TTimeEdit() override;

    // Null when empty.
    QTime time() const { return m_time; }
    void setTime(const QTime &t);
    bool isEmpty() const { return m_time.isNull(); }

    // Reads the text as the user left it ("9:05", "0905", "905", "９：０５");
    // an empty text empties the field. Anything else is left in the field as
    // typed, keeps the last value and gives false: the box is refused
    // (widgets/EntryGuard.h) instead of going on with a time the user did
    // not enter.
    bool commitText();
    // The warning for the current text; empty when it can be read.
    QString refusal() const;
    static QTime parse(const QString &text, bool *ok);

Q_SIGNALS:
    void timeChanged(const QTime &t);
    // The focus left the field (see widgets::changesField), after the entry was read.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showTime();
    // How the value is shown: "HH:mm", empty when there is none.
    QString shownText() const;
    QTime m_time;
};

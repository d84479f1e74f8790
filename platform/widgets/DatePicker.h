#pragma once
#include <QDateEdit>

// Date edit with sections, arrow keys and a Japanese calendar pop-up that
// also takes a date typed whole, in the forms TplDateEdit reads
// ("2027/03/31", "20270331", "R9.3.31", "令和9年3月31日", full-width digits).
// A key that types or deletes starts a free entry, read when it ends (Enter,
// Tab, an arrow up or down, the calendar, leaving the field): a date within
// the range is kept and shown in the display format; any other text stays as
// typed and is refused (widgets/EntryGuard.h), the date the last one. A date
// set by the program or picked from the calendar replaces the entry.
// Entering by Tab selects the whole date, so typing replaces it.
class TDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);
    TDatePicker(const QDate &date, QWidget *parent = nullptr);
    ~TDatePicker() override;

Q_SIGNALS:
    void entryRefused(const QString &text);
    // The focus left the field (see widgets::changesField), after the entry was read.
    void exited();
};

// The same for a date and time ("yyyy/MM/dd HH:mm"): the time follows the
// date after a blank ("2027/03/31 9:30"); a date alone keeps the time shown.
class TDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);
    ~TDateTimePicker() override;

Q_SIGNALS:
    void entryRefused(const QString &text);
    // The focus left the field (see widgets::changesField), after the entry was read.
    void exited();
};

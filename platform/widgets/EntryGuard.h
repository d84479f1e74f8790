#pragma once
// Boxes whose typed entry is read when it is done: the date, month, time and
// date-and-time boxes. While one of them shows an entry that cannot be read,
// its window does nothing else: leaving the box (Tab, Enter, a click into
// another control), a key that acts on the window (F5, the arrows, a
// shortcut) or a click anywhere else in it is refused with one warning that
// says what is expected, and the box has the focus with the typed text kept
// and selected. Closing the window (a button named bbtnClose or bbtnCancel,
// Esc, the window's close box) is never refused. An entry is what the user
// typed: a box left empty by the program is its screen's to check.

#include <QString>
#include <functional>
#include <initializer_list>

class QWidget;

namespace widgets {

// Makes `box` such a box. `read` reads what it shows, as leaving it does,
// and is false when that cannot be read (the text stays as typed);
// `refusal` gives the warning for what it shows now, empty when it can be
// read. Before anything else of the window acts, a typed entry is read, so
// a key or button that does not take the focus acts on what the box shows.
// A box calls unguardEntry() as it is destroyed.
void guardEntry(QWidget *box, std::function<bool()> read, std::function<QString()> refusal);
void unguardEntry(QWidget *box);

// The screen's own wording of the warning for `box`.
void setEntryMessage(QWidget *box, const QString &message);

// The warning for what `box` shows now; empty when it can be read.
QString entryRefusal(const QWidget *box);

// For a handler that reads boxes: reads each, true when all could be read;
// else the warning of the first that could not, with the focus in it.
bool entriesRead(std::initializer_list<QWidget *> boxes);

// Installed once on the application (prepareApplication).
void installEntryGuard();

}  // namespace widgets

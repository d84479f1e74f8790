#pragma once
// What the two nursing-summary lists share on screen: the patient number
// with its search button, the grid in the state colours, the current line,
// and the hand-over of a line to the entry screen and to the print.

#include <QString>
#include <QVariant>
#include <functional>

class QHBoxLayout;
class QObject;
class QToolButton;
class QWidget;
class TDBGridEx;
class TNumberEdit;

namespace summlist {

// Every cell of a line in its state colour, the selected line's text blue.
void StyleStateGrid(TDBGridEx *grid);

// `nedtID` and `sbSrc` side by side in the row returned.
QHBoxLayout *PatientRow(QWidget *parent, TNumberEdit *&id, QToolButton *&search);
// `dbgMei`: the stays in their state colours, no title sort.
TDBGridEx *StateGrid(QWidget *parent, const QString &hint);

// The list's own answers to its patient number, search button and grid.
struct TListHandlers {
    std::function<void()> idExit;  // the number left, once the screen is shown
    std::function<void()> search;
    std::function<void()> enter;  // the double click
    std::function<void()> moved;  // another line became current
};
// `shown` is read at each leaving of the number: before the first showing
// the field's own focus changes read nothing.
void ConnectList(QObject *owner, TNumberEdit *id, QToolButton *search, TDBGridEx *grid, const bool &shown,
                 const TListHandlers &h);

bool HasLine(const TDBGridEx *grid);
QVariant LineValue(const TDBGridEx *grid, const QString &field);
// Selects the line of the stay `NTKNO`; false when it is not listed.
bool SelectStay(TDBGridEx *grid, int NTKNO);

bool CanEnter();
bool CanPrint(const TDBGridEx *grid);

// Opens the entry screen for the current line. Without a line: the warning
// and the focus to `focusOnEmpty`. After OK `reread` runs and the same stay
// is selected again.
void EnterSummary(QWidget *owner, TDBGridEx *grid, QWidget *focusOnEmpty, const std::function<void()> &reread);
// Prints the current line's summary.
void PrintSummary(QWidget *owner, TDBGridEx *grid);

}  // namespace summlist

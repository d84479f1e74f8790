#pragma once
// What the two nursing-summary lists share on screen: the state colours of
// their grid, the current line, and the hand-over of a line to the entry
// screen and to the print.

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class TDBGridEx;

namespace summlist {

// Every cell of a line in its state colour, the selected line's text blue.
void StyleStateGrid(TDBGridEx *grid);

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

#pragma once
// Pieces the two screens that move old evaluations share.

#include "PastDataStore.h"

#include <QString>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TFrmOBase;

namespace pastdataform {

// A day picker "yyyy/MM/dd" with a calendar.
QDateEdit *dayPicker(QWidget *parent, const char *name);
// The help button sbHelp.
QToolButton *helpButton(QWidget *parent);
// The help pop-up TFrmMsg with its top-left corner at the mouse pointer,
// shown modally and released.
void showHelp(QWidget *owner, const QString &title, const QString &text);
// Under the dates: what the move does (`what`) and the two warnings, then
// the step label lblStep; the button 実行 bbtnExec left of the close button.
void notesAndExec(TFrmOBase *form, QVBoxLayout *root, const QString &what, QLabel *&lblStep, QPushButton *&bbtnExec);
// Shows the step of a running move at once.
void showStep(QLabel *label, int step, int steps, const QString &what);

// 前日 / 翌日: the picker a day back or on; 本日: the server's today, a
// database failure shown.
void stepDay(QDateEdit *picker, int days);
void setToday(QWidget *owner, QDateEdit *picker);

// Runs `move` in one transaction under the hourglass, its steps shown on
// `lblStep` (cleared after); false when it failed and was rolled back.
bool runMove(QLabel *lblStep, const std::function<void(db::Connection &, const pastdata::TStepReport &)> &move);
// 実行: `check` (a database failure is shown and nothing runs), then `run`
// with the button disabled; after a move `doneText` and the form closes
// Accepted, after a failure `failText`.
void execMove(TFrmOBase *form, QPushButton *bbtnExec, const QString &caption, const std::function<bool()> &check,
              const std::function<bool()> &run, const QString &doneText, const QString &failText);

}  // namespace pastdataform

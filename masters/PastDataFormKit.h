#pragma once
// Pieces the two screens that move old evaluations share.

#include <QString>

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

}  // namespace pastdataform

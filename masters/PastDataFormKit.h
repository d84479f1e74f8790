#pragma once
// Pieces the two screens that move old evaluations share.

#include <QString>

class QDateEdit;
class QLabel;
class QToolButton;
class QWidget;

namespace pastdataform {

// A day picker "yyyy/MM/dd" with a calendar.
QDateEdit *dayPicker(QWidget *parent, const char *name);
// The help button sbHelp.
QToolButton *helpButton(QWidget *parent);
// The help pop-up TFrmMsg with its top-left corner at the mouse pointer,
// shown modally and released.
void showHelp(QWidget *owner, const QString &title, const QString &text);
// Shows the step of a running move at once.
void showStep(QLabel *label, int step, int steps, const QString &what);

}  // namespace pastdataform

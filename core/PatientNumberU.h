#pragma once
// The patient number field and its search button, as every screen that
// picks a patient shows them.

class QToolButton;
class QWidget;
class TNumberEdit;

// The patient number edit nedtID (nine digits at most), `width` pixels wide
// (0: as wide as its layout makes it).
TNumberEdit *PatientNumberEdit(QWidget *parent, int width = 0);
// The tool button 患者検索 named `name` that opens the patient search.
QToolButton *PatientSearchButton(QWidget *parent, const char *name);

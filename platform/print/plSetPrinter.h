#pragma once
// Printer set-up: printer name, paper and orientation that a report chooses
// before drawing (stand-in for the plSetPrinter component).

#include "print/Document.h"

#include <QString>

enum TPrinterOrientation { poPortrait, poLandscape };

class TplSetPrinter {
public:
    // Name of the system's default printer; empty when there is none.
    static QString DefaultPrinterName();

    QString PrinterName;

    // Loads the settings of PrinterName (the default printer when empty).
    // The flag is accepted for the callers' sake; nothing is asked.
    void GetPrinterInfo(bool ask = false);
    // Windows paper number (9 = A4).
    void SetPaperNumber(int number) { m_pendingPaper = number; }
    void SetOrientation(TPrinterOrientation o) { m_pendingOrientation = o; }
    // Applies paper and orientation.
    void CallSetting();

    int PaperNumber() const { return m_paper; }
    TPrinterOrientation Orientation() const { return m_orientation; }
    // Paper as oriented, 0.1 mm.
    int PageWidth() const;
    int PageHeight() const;

private:
    int m_pendingPaper = 9;
    TPrinterOrientation m_pendingOrientation = poPortrait;
    int m_paper = 9;
    TPrinterOrientation m_orientation = poPortrait;
};

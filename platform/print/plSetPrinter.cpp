/*
 * Keeps paper and orientation in two stages: the setters change only pending values, and
 * CallSetting applies them. GetPrinterInfo resets the pending values to the applied ones, so
 * setters called before it are lost.
 */
#include "print/plSetPrinter.h"

#include <QPrinterInfo>

QString TplSetPrinter::DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

void TplSetPrinter::GetPrinterInfo(bool)
{
    if (PrinterName.isEmpty())
        PrinterName = DefaultPrinterName();
    m_pendingPaper = m_paper;
    m_pendingOrientation = m_orientation;
}

void TplSetPrinter::CallSetting()
{
    m_paper = m_pendingPaper;
    m_orientation = m_pendingOrientation;
}

int TplSetPrinter::PageWidth() const
{
    int w = 0, h = 0;
    print::paperSize(m_paper, &w, &h);
    return m_orientation == poLandscape ? h : w;
}

int TplSetPrinter::PageHeight() const
{
    int w = 0, h = 0;
    print::paperSize(m_paper, &w, &h);
    return m_orientation == poLandscape ? w : h;
}

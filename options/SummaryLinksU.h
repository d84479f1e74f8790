#pragma once
// What the nursing-summary lists open: the entry screen and the print.
// Each registers itself from its own source; a list action without one
// stays disabled.

#include <functional>

class QWidget;

struct TSummaryLinks {
    // Entry screen (TFrmInpSumm) of a stay, shown modally: true when it
    // ended with OK (a summary was saved or deleted).
    std::function<bool(QWidget *owner, int FintNTKNO)> InpSumm;
    // Loads the stay's summary and prints it (preview / PDF).
    std::function<void(QWidget *owner, int FintNTKNO)> PrintSumm;
};
TSummaryLinks &SummaryLinks();

#pragma once
// The foot of a report page: the print time 'yyyy/mm/dd hh:nn:ss' at the left
// and the page number followed by "頁" at the right. Reports read the print
// time once from the server clock and give it here on every page.

#include <QDateTime>
#include <QString>

class TplPrev;

// 'yyyy/mm/dd hh:nn:ss'.
QString FormatPrintTime(const QDateTime &t);

struct TPageFooterLayout {
    int xLeft = 100;      // left end of the print time
    int xRight = 0;       // right end of the page number; 0: page width - 100
    int y = 0;            // line of both texts; 0: page height - 100
    bool yIsTop = false;  // y is the texts' top (else their bottom)
    double fontSize = 9;
};

// Draws the footer of the current page; the font size is restored afterwards.
// An empty printTime leaves the time out.
void PrintPageFooter(TplPrev &prev, const QString &printTime, int pageNo,
                     const TPageFooterLayout &layout = TPageFooterLayout());

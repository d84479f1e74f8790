/*
 * Draws a page footer with the print time at the left and "N頁" at the right on the current page of
 * a TplPrev. It switches to the layout's font size only for these two texts. A zero or negative
 * coordinate in the layout falls back to 100 units from the page's right or bottom edge.
 */
#include "print/PageFooter.h"

#include "print/plPrev.h"

QString FormatPrintTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void PrintPageFooter(TplPrev &prev, const QString &printTime, int pageNo, const TPageFooterLayout &layout)
{
    // Saved first so that texts drawn after the footer keep the caller's size.
    const double size = prev.FontSize();
    prev.FontSize(layout.fontSize);
    const int right = layout.xRight > 0 ? layout.xRight : prev.PageWidth() - 100;
    const int y = layout.y > 0 ? layout.y : prev.PageHeight() - 100;
    // For example, pageNo 3 gives "3頁".
    const QString page = QString::number(pageNo) + QStringLiteral("頁");
    // The same y serves both texts, so the time and the page number share one line, anchored by
    // top or by bottom.
    if (layout.yIsTop) {
        if (!printTime.isEmpty())
            prev.TextOutLT(layout.xLeft, y, printTime);
        prev.TextOutRT(right, y, page);
    } else {
        if (!printTime.isEmpty())
            prev.TextOutLB(layout.xLeft, y, printTime);
        prev.TextOutRB(right, y, page);
    }
    prev.FontSize(size);
}

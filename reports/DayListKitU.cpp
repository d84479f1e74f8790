/*
 * Draws the parts that the daily patient lists share onto a TplPrev page: the heading band with
 * its title and captions and, for each row spanning y..bot, the frame lines, the ward and room
 * names and the patient's cells. The page area runs from x 100 to 2860 throughout. These functions
 * set the font or line width they need, and leave it set, so a caller has to reset these before
 * its own drawing.
 */
#include "DayListKitU.h"

#include "ReportKitU.h"
#include "print/plPrev.h"

namespace daylist {

void DrawHeadBand(TplPrev &prev, const QString &title, std::span<const int> lines, int y, const QString &note)
{
    prev.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    prev.FontStyle(fsNone);
    prev.FontSize(11);
    // The title sits 5 units above the band's top edge, so it stands just over the band rather
    // than inside it.
    prev.TextOutLB(100, y - 5, title);
    if (!note.isEmpty()) {
        prev.FontSize(8);
        prev.TextOutRB(2860, y - 5, note);
    }
    // The band is drawn after the texts, and the column lines go over it so that they stay
    // visible.
    rpt::SilverBand(prev, 100, 2860, y, y + 50, 2);
    for (int x : lines)
        prev.Line(x, x, y, y + 50);
}

void DrawCaptions(TplPrev &prev, std::span<const TCaption> caps, int y)
{
    for (const TCaption &cp : caps) {
        prev.FontSize(cp.size);
        prev.TextRectFitCC(cp.x1 + print::kCellPad, cp.x2 - print::kCellPad, y, y + 50, QString::fromUtf16(cp.text));
    }
}

void DrawRowFrame(TplPrev &prev, std::span<const int> lines, const QList<TDayItemCol> &cols, int y, int bot)
{
    // Only the two outer sides are bold; the width goes back to 0 so that the inner lines and
    // every later line are thin.
    prev.LineWidth(2);
    prev.Line(100, 100, y, bot);
    prev.Line(2860, 2860, y, bot);
    prev.LineWidth(0);
    for (int x : lines)
        prev.Line(x, x, y, bot);
    // An item column with no width (x2 not above x1) gets no line, so a group without columns
    // leaves no stray rule.
    for (const TDayItemCol &ic : cols)
        if (ic.x2 > ic.x1)
            prev.Line(ic.x2, ic.x2, y, bot);
}

void DrawWardRoom(TplPrev &prev, const TDayStretch &s, const TDayStretch *above, bool pageTop, int roomRight, int y,
                  int bot)
{
    if (pageTop || !above || above->BYOCD != s.BYOCD) {
        rpt::FitFontSize(prev, s.BYONM, 270 - print::kCellPad - 105);
        prev.TextRectFitLC(105, 270 - print::kCellPad, y, bot, s.BYONM);
    }
    // The room test compares the ward as well, so the same room number in a new ward is still
    // printed.
    if (pageTop || !above || above->ROOMNO != s.ROOMNO || above->BYOCD != s.BYOCD) {
        rpt::FitFontSize(prev, s.ROOMNM, roomRight - print::kCellPad - 275);
        prev.TextRectFitLC(275, roomRight - print::kCellPad, y, bot, s.ROOMNM);
    }
}

void DrawPatient(TplPrev &prev, const TDayStretch &s, int nameLeft, int nameRight, int y, int bot)
{
    prev.FontSize(10);
    prev.TextRectFitCC(510 + print::kCellPad, 570 - print::kCellPad, y, bot, s.KANM);
    // The number is right-aligned to end 5 units before the name cell, so it never touches the
    // name.
    prev.TextRectFitRC(570 + print::kCellPad, nameLeft - 5, y, bot, QString::number(s.ID));
    rpt::FitFontSize(prev, s.NAME, nameRight - print::kCellPad - nameLeft - 5);
    prev.TextRectFitLC(nameLeft + 5, nameRight - print::kCellPad, y, bot, s.NAME);
}

}  // namespace daylist

#pragma once
// What the patient-day lists draw alike: the heading band under the kind's
// form title, and on each row its frame, the ward and room names where they
// change and the patient's cells.

#include "DayKanStore.h"

#include <span>

class TplPrev;

namespace daylist {

// The form title above y at the left (and `note`, if any, in 8 points at the
// right), the silver band y..y+50 framed in bold across 100..2860 and its thin
// column lines at `lines`.
void DrawHeadBand(TplPrev &prev, const QString &title, std::span<const int> lines, int y,
                  const QString &note = QString());
// A heading caption centred in x1..x2 of the band, in `size` points.
struct TCaption {
    int x1, x2;
    const char16_t *text;
    int size = 9;
};
void DrawCaptions(TplPrev &prev, std::span<const TCaption> caps, int y);
// A row's bold sides, thin column lines at `lines` and the item columns' lines.
void DrawRowFrame(TplPrev &prev, std::span<const int> lines, const QList<TDayItemCol> &cols, int y, int bot);
// The ward name (105..270) when the ward changes, the room name (275..roomRight)
// when the room changes, both at the top of a page; each fitted to its cell.
void DrawWardRoom(TplPrev &prev, const TDayStretch &s, const TDayStretch *above, bool pageTop, int roomRight, int y,
                  int bot);
// Department 510..570, patient number right-aligned up to nameLeft - 5 and the
// name fitted in nameLeft + 5..nameRight, in 10 points; each fitted to its cell.
void DrawPatient(TplPrev &prev, const TDayStretch &s, int nameLeft, int nameRight, int y, int bot);

}  // namespace daylist

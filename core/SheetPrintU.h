#pragma once
// Blank evaluation sheets: the title block of one patient and day, and the
// item table of the patient's kind as valid on that day (fixed bodies before
// the 2016 revision, built from the item masters from then on). A4 portrait,
// 0.1 mm; the caller has begun the document, set the font "ＭＳ Ｐ明朝", and
// starts a new page for every further sheet.

#include "print/plPrev.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One item of a master-built table.
struct TrecRow {
    int HYNO = 0;
    QString FldNm;                 // item name (M_HYONM.HYNM)
    std::array<QString, 3> ColNm;  // option names of positions 0, 1, 2; empty: no option
    int USU = 0;                   // number of sub-items
    QStringList UNM;               // sub-item names in order of POS, UNO (USU entries)
};

// Title block. `Offset` (0.1 mm) is subtracted from every y.
void PrintSheetHeader(TplPrev &Prev, int BKSYU, int Offset, const QDateTime &Date, const QString &ByoNm,
                      const QString &RoomNm, const QString &ID, const QString &KanjaNm, const QString &KanaNm);

// Fixed bodies of the revisions before 2016.
void PrintSheetGeneralEra0(TplPrev &Prev);
void PrintSheetHcuEra0(TplPrev &Prev);
void PrintSheetIcuEra0(TplPrev &Prev);
void PrintSheetGeneralEra1(TplPrev &Prev);
void PrintSheetHcuEra1(TplPrev &Prev);
void PrintSheetIcuEra1(TplPrev &Prev);
void PrintSheetCommunityCare(TplPrev &Prev);
void PrintSheetRehab(TplPrev &Prev);

// Item table built from M_HYONM, M_HYOFLD and M_UCHIFLD valid on `Date`
// (through gadoqCommon; gadoqCommon2 for the revision index). Database errors
// reach the caller.
void PrintSheetFromMasters(int BKSYU, TplPrev &Prev, const QDateTime &Date);
// The same table from rows read beforehand (groups A, B, C), for a run of
// many sheets that reads the masters once per kind and day.
void PrintSheetFromRows(int BKSYU, TplPrev &Prev, const QDateTime &Date, const std::array<QList<TrecRow>, 3> &groups);
// The rows of one group (AB 0 A, 1 B, 2 C) as PrintSheetFromMasters reads them.
QList<TrecRow> LoadSheetRows(int BKSYU, int AB, const QDateTime &Date);

// Which body a sheet gets by revision index and kind.
enum class TSheetBody {
    None,  // kinds without a body of that time (5, 6 before 2016)
    GeneralEra0,
    HcuEra0,
    IcuEra0,
    GeneralEra1,
    HcuEra1,
    IcuEra1,
    CommunityCare,
    Rehab,
    FromMasters,
};
TSheetBody ChooseSheetBody(int Kptn, int BKSYU);
// Draws the body ChooseSheetBody(Kptn, BKSYU) gives; `Date` is the masters'
// date of a master-built body.
void PrintSheetBody(TplPrev &Prev, int Kptn, int BKSYU, const QDateTime &Date);

// Sets the font size to `Start` and lowers it by one point while `Text` is
// wider than `Width` and the size is above `Smallest`.
void FitSheetFont(TplPrev &Prev, const QString &Text, int Width, int Start, int Smallest);

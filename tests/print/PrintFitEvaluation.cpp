// The evaluation prints with their longest values: sheets of every kind and
// revision (bodies from the installed masters where the revision reads them),
// the C item check and correction lists and the monthly check list.

#include "CItemStore.h"
#include "OutChkLstStore.h"
#include "PrintFit.h"
#include "SheetBatchStore.h"

namespace printfit {

namespace {

// Builds two rows with ward codes 1 and 2, so the list crosses one change of ward. Ward 1 keeps a
// short ward name while ward 2 carries the first 25 characters of longWard(), so a short and a
// long name print side by side.
QVector<TrecOut> longestCItemRows()
{
    QVector<TrecOut> rows;
    for (int ward : {1, 2}) {
        TrecOut r;
        r.INPKNO = kLongId;
        r.BKSYU = 0;
        r.CKBN = 1;
        r.NDTM = lateMoment();
        // 65 CP932 bytes of event days.
        r.CDTE = QStringLiteral("12/01,12/02,12/03,12/04,12/05,12/06,12/07,12/08,12/09,12/10,12/11");
        r.ID = kLongId;
        r.NAME = longName().left(25);  // 50 bytes
        r.BYOCD = ward;
        r.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard().left(25);
        r.ROOMNO = ward;
        r.ROOMNM = longRoom().left(25);
        // The nine entries cycle through 1, 9 and -1, so each of the three values appears three
        // times in the row.
        r.C = {1, 9, -1, 1, 9, -1, 1, 9, -1};
        r.MC = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        // fill() sets every slot of C7U to 1, whatever its size, so the row needs no item count.
        r.C7U.fill(1);
        r.BIKO = longText(125);  // 250 bytes
        r.KPTN = 7;
        rows.append(r);
    }
    return rows;
}

// Like the C item rows, gives two rows across a ward change: one with a short ward name and one
// with 25 characters of longWard().
QVector<TPrn> longestCheckRows()
{
    QVector<TPrn> rows;
    for (int ward : {1, 2}) {
        TPrn p;
        // Both numbers take kLongId, so either column is at its widest.
        p.NTKNO = p.NNTKNO = kLongId;
        // Gives one status per day of a 31-day month, cycling through 0 to 4: day 0 gets 0, day 4
        // gets 4, day 5 gets 0 again.
        for (int d = 0; d < 31; ++d)
            p.STS[d] = d % 5;
        p.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard().left(25);
        p.ROOMNM = longRoom().left(25);
        p.KANM = QStringLiteral("呼吸");
        p.BKSYU = 3;
        p.ID = kLongId;
        p.KNAME = longName().left(25);
        p.KANA = longKana().left(25);
        rows.append(p);
    }
    return rows;
}

}  // namespace

// Builds one sheet case per listed year, then the C item list with and without correction, then
// one monthly check list.
std::vector<PrintCase> evaluationPrints()
{
    std::vector<PrintCase> cases;
    // A day of each revision index (the default starts, 1 October).
    const int years[] = {2014, 2015, 2017, 2019, 2021, 2023, 2025, 2026};
    // The lambda copies `year` by value, so each case still holds its own year when it is drawn
    // after the loop has finished.
    for (int year : years)
        cases.push_back({QStringLiteral("評価票 %1").arg(year), false, [=](TplPrev &prev, db::Connection &) {
                             QVector<TSheetRec> sheets;
                             // Gives seven sheets, kinds 0 to 6, with names, ward and room at
                             // their full length rather than cut to 25 characters.
                             for (int kind = 0; kind <= 6; ++kind) {
                                 TSheetRec s;
                                 s.NTKNO = kLongId;
                                 s.ID = kLongId;
                                 s.BKSYU = kind;
                                 // 31 December comes after the 1 October start in every listed
                                 // year, so each sheet falls inside that year's revision.
                                 s.DTE = QDate(year, 12, 31);
                                 s.KANA = longKana();
                                 s.NAME = longName();
                                 s.BYONM = longWard();
                                 s.ROOMNM = longRoom();
                                 sheets.append(s);
                             }
                             DrawSheets(prev, sheets);
                         }});
    // Adds one case per correction flag; the title carries the flag so the two cases can be told
    // apart.
    for (bool correction : {false, true})
        cases.push_back({QStringLiteral("Ｃ項目評価一覧 correction %1").arg(correction), true,
                         [=](TplPrev &prev, db::Connection &) {
                             TCItemListHead h;
                             h.correction = correction;
                             // The period covers the whole of 2026, the widest range the header
                             // shows.
                             h.s = QDate(2026, 1, 1);
                             h.e = QDate(2026, 12, 31);
                             h.printTime = printTime();
                             DrawCItemList(prev, longestCItemRows(), h);
                         }});
    cases.push_back({QStringLiteral("評価入力チェックリスト"), true, [](TplPrev &prev, db::Connection &) {
                         TCheckListHead h;
                         // December has 31 days, matching the 31 STS entries of each check row, so
                         // every day column is filled.
                         h.month = QDate(2026, 12, 1);
                         h.kinds = QStringList{QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                                               QStringLiteral("地域包括ケア"), QStringLiteral("回復期リハ")};
                         h.ward = longWard();
                         h.dept = longDept();
                         h.order = QStringLiteral("病棟・病室順");
                         h.printTime = printTime();
                         DrawCheckList(prev, longestCheckRows(), h);
                     }});
    return cases;
}

}  // namespace printfit

// The ward forms' prints with their longest values.

#include "ChkKaiStore.h"
#include "Form49Store.h"
#include "Form49_23Store.h"
#include "Form50NStore.h"
#include "Form50TStore.h"
#include "PrintFit.h"
#include "UnitsPerDayStore.h"

namespace printfit {

namespace {

// A condition covering the whole of 2026, with excluded patients counted and the longest ward
// name. The ward cases below share it, so each form's heading prints its longest period and ward
// text.
wards::TSheetCond yearSheet()
{
    wards::TSheetCond c;
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    c.BYOCD = 2;
    c.withExcluded = true;
    c.wardText = longWard();
    return c;
}

// Every count of a year of the whole hospital, each category all of it (100 %).
wards::TForm49_23Counts longestForm49_23(bool newer)
{
    // Counts for both prints of the 2・3 sheet. newer is stored with them, so the same counts feed
    // the older print (false) and the H30 one (true), as wardsPrints does.
    wards::TForm49_23Counts n;
    n.newer = newer;
    n.ATEN = 99;
    n.BTEN = 99;
    n.Kptn = 7;
    // The count arrays are filled from index 1 up, so element 0 of each keeps its default.
    for (int i = 1; i <= 4; ++i)
        n.FaryTSaki[i] = kHospitalYear;
    // Twelve rows, each holding its number, the long facility label cut to at most 64 characters,
    // a flag alternating 1, 0 by odd and even row, and the full year count.
    for (int i = 1; i <= 12; ++i)
        n.FaryTSakiH30.append(
            {i, QStringLiteral("介護老人保健施設（在宅強化型）・介護医療院・有床診療所・特別養護老人ホーム").left(64),
             i % 2, kHospitalYear});
    n.FintOV10 = n.FintKAI3 = n.FintKAI4 = kHospitalYear;
    n.FintNYUSU = n.FintNOV10 = n.FintNOVA1 = kHospitalYear;
    return n;
}

wards::TForm50TCounts longestForm50T(bool newer)
{
    wards::TForm50TCounts n;
    n.newer = newer;
    // FTAISU is filled at 1..9 and FTENSU at 1..3; element 0 of each stays at its default.
    for (int i = 1; i <= 9; ++i)
        n.FTAISU[i] = kHospitalYear;
    for (int i = 1; i <= 3; ++i)
        n.FTENSU[i] = kHospitalYear;
    return n;
}

QList<wards::TrecPrn> longestCheckList()
{
    QList<wards::TrecPrn> recs;
    // Two records alike except for NOFLG, false then true, so the list prints one row for each
    // value of that flag.
    for (bool none : {false, true}) {
        wards::TrecPrn r;
        r.NNTKNO = kLongId;
        r.ID = kLongId;
        r.KNJ_NAME = longName();
        r.ANK_NAME = longKana();
        r.BYONM = longWard();
        r.ROOMNM = longRoom();
        r.NYUDTM = QDateTime(QDate(2026, 12, 28), QTime(23, 59));
        // NHDTM repeats NYUDTM, so both of these date columns carry the same late date and time.
        r.NHDTM = r.NYUDTM;
        r.NATEN = r.NBTEN = r.TATEN = r.TBTEN = 99;
        r.TAIDTM = lateMoment();
        r.THDTM = lateMoment();
        r.NOFLG = none;
        recs.append(r);
    }
    return recs;
}

}  // namespace

// Each case names its report, says whether the form is landscape and draws it from hand-filled
// counts. The connection argument is ignored, so no database rows are needed.
std::vector<PrintCase> wardsPrints()
{
    std::vector<PrintCase> cases;
    cases.push_back({QStringLiteral("入院患者構成期間集計（様式49）"), false, [](TplPrev &prev, db::Connection &) {
                         wards::TForm49Counts n;
                         n.FintDAY = 366;
                         n.FintNSU = kHospitalYear;
                         for (int i = 1; i <= 6; ++i)
                             n.FaryNSU[i] = kHospitalYear;
                         wards::DrawForm49(prev, n, yearSheet());
                     }});
    cases.push_back({QStringLiteral("様式49の2・3"), false, [](TplPrev &prev, db::Connection &) {
                         wards::PrintForm49_23(prev, longestForm49_23(false), yearSheet());
                     }});
    cases.push_back({QStringLiteral("様式49の2・3（平成30年）"), false, [](TplPrev &prev, db::Connection &) {
                         wards::PrintForm49_23H30(prev, longestForm49_23(true), yearSheet());
                     }});
    // Each variant value gets its own case with the value in its name, so a fault message names
    // the variant. The lambda captures by value because it runs after this loop has ended.
    for (int b : {0, 1})
        cases.push_back({QStringLiteral("地域包括ケア入院患者構成期間集計 B row %1").arg(b), false,
                         [=](TplPrev &prev, db::Connection &) {
                             wards::TForm50NCond c;
                             // Assigning through the base reference copies only the TSheetCond
                             // members of the year sheet, leaving FCKBDSP and the other
                             // TForm50NCond members to be set here.
                             static_cast<wards::TSheetCond &>(c) = yearSheet();
                             c.FCKBDSP = b;
                             wards::TForm50NCounts n;
                             n.FintNYUSU = n.FintOVSU = n.FintBSU = kHospitalYear;
                             wards::DrawForm50Admissions(prev, n, c);
                         }});
    for (bool newer : {false, true})
        cases.push_back({QStringLiteral("地域包括ケア退院患者構成期間集計 newer %1").arg(newer), false,
                         [=](TplPrev &prev, db::Connection &) {
                             wards::PrintForm50Discharges(prev, longestForm50T(newer), yearSheet());
                         }});
    for (int kbn : {1, 0})
        cases.push_back({QStringLiteral("１日当たりリハビリテーション提供単位数 %1").arg(kbn), false,
                         [=](TplPrev &prev, db::Connection &) {
                             wards::TUnitsCond c;
                             c.from = QDate(2026, 1, 1);
                             c.to = QDate(2026, 12, 31);
                             c.withExcluded = true;
                             c.FCKKBN = kbn;
                             wards::TUnitsCounts n;
                             n.Fary1 = {kHospitalYear, kHospitalYear};
                             for (auto &slots : n.Fary2)
                                 slots.fill(qint64(kHospitalYear) * 9);
                             n.Fary4 = {366, 366};
                             n.FKANSU = kHospitalYear;
                             wards::DrawUnitsPerDay(prev, n, c);
                         }});
    for (int kptn : {5, 7})
        cases.push_back({QStringLiteral("患者評価チェックリスト Kptn %1").arg(kptn), true,
                         [=](TplPrev &prev, db::Connection &) {
                             wards::TChkKaiCond c;
                             c.moment = lateMoment();
                             wards::DrawCheckList(prev, longestCheckList(), c, kptn);
                         }});
    return cases;
}

}  // namespace printfit

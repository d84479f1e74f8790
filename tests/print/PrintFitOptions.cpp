// The option prints with their longest values.

#include "IntakePrintU.h"
#include "IntakeStore.h"
#include "PrintFit.h"
#include "RoomUseStore.h"
#include "SummaryPrintU.h"
#include "VacancyStore.h"
#include "WardBedStore.h"

namespace printfit {

namespace {

// A summary as its loader reads the longest stored values: free texts at
// their column lengths, each pick list at its longest item.
summprint::TPrnRec longestSummary()
{
    // Every text field is set to the length its comment gives, and every flag or code to a single
    // fixed value.
    summprint::TPrnRec r;
    r.TITLE = QStringLiteral("退院時看護要約（看護サマリー）");
    r.TFSIZE = 16;
    r.TFBOLD = true;
    r.TLAYOUT = 1;
    r.ID = kLongId;
    r.SEX = 1;
    r.KANM = longDept();
    r.NDTE = QDateTime(QDate(2026, 12, 28), QTime(23, 59));
    r.TDTE = lateMoment();
    r.KNJANK = longKana();
    r.KNJKNJ = longName();
    r.BIRTH = QDateTime(QDate(1900, 12, 31), QTime(0, 0));
    r.TEL = QStringLiteral("(0123)456-7890-12345").left(20);
    r.ADR = longText(120);
    r.IHOKEN = longText(36);
    r.KHOKEN = QStringLiteral("認定済（要介護１）");
    r.SIENJMEI = longText(48);
    // Puts 48 characters between a 3-character opening and a closing bracket, 52 characters in
    // all.
    r.SINTE = QStringLiteral("１級（") + longText(48) + QStringLiteral("）");
    r.TOKUKYU = QStringLiteral("なし");
    r.DR = r.NS = longText(48);
    // The four long free texts share one 600-character text.
    r.BYOMEI = r.KIOUREKI = r.OPENM = r.KAZOKU = longText(600);
    r.BLOOD = QStringLiteral("ＡＢ");
    r.RH = QStringLiteral("RH(不明)");
    r.YUKETU = QStringLiteral("不明");
    r.YUKETUETC = longText(48);
    r.MRSA = QStringLiteral("MRSA(不明)");
    r.WASI = QStringLiteral("ワ氏(不明)");
    r.HCV = QStringLiteral("HCV(不明)");
    r.HBS1 = QStringLiteral("HBs抗原(不明)");
    r.HBS2 = QStringLiteral("HBs抗体(不明)");
    r.KANETC = longText(48);
    r.ALLERF = r.KEYP1 = r.KEYP2 = r.SEIKETU = r.IHCOMM = r.IHNAIHU = longText(64);
    r.ALLERD = longText(128);
    r.R1NAME = r.R2NAME = longText(48);
    r.R1ZOKU = r.R2ZOKU = longText(16);
    r.R1ADR = r.R2ADR = longText(128);
    // The 20-character number repeated twice is 40 characters; left(24) keeps the whole number
    // followed by its first four characters again.
    r.R1TEL = r.R2TEL = QStringLiteral("(0123)456-7890-12345").repeated(2).left(24);
    r.NELBL = QStringLiteral("Ａ１");
    r.MAHILBL = QStringLiteral("重");
    // Loops over pointers to twelve fields so that each gets the same 48-character text without
    // twelve separate lines.
    for (QString *t : {&r.MAHI, &r.IDOU, &r.HOKOU, &r.SHOSI, &r.SHOCHI, &r.NINCHI, &r.ISIDEN, &r.HAISE1, &r.HAISE2,
                       &r.SHOKU1, &r.SHOKU2, &r.KOUI})
        *t = longText(48);
    r.GLASS = longText(24);
    r.HAIDTE = r.SEIDTE = r.SDTE = lateMoment();
    // Every entry of IH is set to true, so each checkbox in that group prints as checked.
    r.IH.fill(true);
    r.KAIGOJOHO = r.NKEIKA = r.KMONDAI = r.SETURIKA = r.TAISHO = r.TOKKI = longText(600);
    r.BYOTONM = longWard();
    r.SHONM = longName();
    r.COMM1 = r.COMM2 = longText(200);
    r.KFLG = 0;
    return r;
}

// Gives 2 wards times 2 IDs, four lines in one room per ward: one line with the largest patient
// number and one with 0.
QList<beds::TRoomUseLine> longestRoomUse()
{
    QList<beds::TRoomUseLine> lines;
    for (int ward : {1, 2})
        for (int id : {kLongId, 0}) {
            beds::TRoomUseLine l;
            l.BYOCD = ward;
            l.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard();
            l.ROOMNO = 1;
            l.ROOMNM = longRoom();
            l.BKSYU = 4;
            // NINZU and AKI at 99 fill two figures each.
            l.NINZU = 99;
            l.AKI = 99;
            l.PVFLG = 1;
            l.SEXTYP = 2;
            l.KACD = 1;
            l.KANM = longDept();
            l.ID = id;
            l.KNJNM = longName();
            l.SEX = 1;
            // NDTM and TDTM are stored as text here, already in their printed form.
            l.NDTM = QStringLiteral("2026/12/28 23:59");
            l.TDTM = QStringLiteral("2026/12/31 23:59");
            lines.append(l);
        }
    return lines;
}

// Returns three rows: ward 1, ward 2, and ward code 0 carrying the total's name.
QList<beds::TWardBedRow> longestWardBeds()
{
    QList<beds::TWardBedRow> rows;
    for (int ward : {1, 2, 0}) {
        beds::TWardBedRow r;
        r.BYOCD = ward;
        r.BYONM = ward == 0 ? QStringLiteral("病棟合計") : ward == 1 ? QStringLiteral("3階東病棟") : longWard();
        // The total row takes kHospitalDay, 1200; each ward takes kWardBeds * 10 = 600.
        const int n = ward == 0 ? kHospitalDay : kWardBeds * 10;
        // The three sums and every per-entry array take the same count, so each column holds its
        // widest figure.
        r.TEISUM = r.KANSUM = r.TAISUM = n;
        r.TEIIN.fill(n);
        r.TEIKO.fill(n);
        r.NINZU.fill(n);
        r.NINKO.fill(n);
        rows.append(r);
    }
    return rows;
}

// Ward codes 1, 2, 2, each with a 128-character comment.
QList<beds::TVacancyRow> longestVacancies()
{
    QList<beds::TVacancyRow> rows;
    for (int ward : {1, 2, 2}) {
        beds::TVacancyRow r;
        r.BYOCD = ward;
        r.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard();
        r.ROOMNO = ward;
        r.ROOMNM = longRoom();
        r.BKSYU = QStringLiteral("地域包括ケア");
        r.RSEX = QStringLiteral("女性部屋");
        r.PVROOM = 1;
        // A capacity of 99 with 0 patients.
        r.TEIIN = 99;
        r.NINZU = 0;
        r.COMM = longText(128);
        rows.append(r);
    }
    return rows;
}

// Gives one row per category 0, 3 and 8, each with 200-character disease and note texts.
QVector<ksk::TIntakeRow> longestIntakeCases()
{
    QVector<ksk::TIntakeRow> rows;
    for (int category : {0, 3, 8}) {
        ksk::TIntakeRow r;
        r.KNO = kLongId;
        r.ID = kLongId;
        r.KANA = longKana();
        r.NAME = longName();
        r.SEX = 1;
        r.DTE = r.IDTE = r.SDTE = r.DDTE = r.KDTE = QDate(2026, 12, 31);
        // A three-figure age.
        r.AGE = 126;
        r.SKBN = r.JKBN = r.KUMU = 1;
        r.category = category;
        r.BYOMEI = longText(200);
        r.BIKO = longText(200);
        rows.append(r);
    }
    return rows;
}

}  // namespace

// Builds two nursing summary cases, one per contacts flag, then one case each for room use, ward
// beds, vacancies, the intake case list and the intake recovery rate.
std::vector<PrintCase> optionsPrints()
{
    std::vector<PrintCase> cases;
    for (bool full : {true, false})
        cases.push_back({QStringLiteral("看護サマリー contacts %1").arg(full), false, [=](TplPrev &prev, db::Connection &) {
                             summprint::TSummPrintGroups g;
                             g.FblnZokuOut = full;
                             // Puts the ids 0 to 17 into the groups, 18 in all.
                             for (int id = 0; id <= 17; ++id)
                                 g.ids << id;
                             summprint::DrawNursingSummary(prev, longestSummary(), g, lateMoment());
                         }});
    cases.push_back({QStringLiteral("病室利用状況"), true, [](TplPrev &prev, db::Connection &) {
                         beds::TRoomUseCond c;
                         c.moment = lateMoment();
                         c.wardText = longWard();
                         beds::DrawRoomUse(prev, longestRoomUse(), c, printTime());
                     }});
    cases.push_back({QStringLiteral("病棟別病床情報一覧"), true, [](TplPrev &prev, db::Connection &) {
                         beds::TWardBedCond c;
                         c.moment = lateMoment();
                         c.BKSYU = 4;
                         c.kindText = QStringLiteral("地域包括ケア");
                         beds::DrawWardBedList(prev, longestWardBeds(), c, printTime());
                     }});
    cases.push_back({QStringLiteral("空床一覧"), false, [](TplPrev &prev, db::Connection &) {
                         beds::TVacancyCond c;
                         c.moment = lateMoment();
                         // Sets both privateOnly and withFull, so the header shows both
                         // conditions.
                         c.privateOnly = c.withFull = true;
                         c.wardText = longWard();
                         c.kindText = QStringLiteral("地域包括ケア");
                         c.sexText = QStringLiteral("女性部屋");
                         beds::DrawVacancyList(prev, longestVacancies(), c, printTime());
                     }});
    cases.push_back({QStringLiteral("経口摂取回復率の算出に係る症例一覧"), false, [](TplPrev &prev, db::Connection &) {
                         ksk::PrintIntakeCaseList(prev, longestIntakeCases());
                     }});
    cases.push_back({QStringLiteral("経口摂取回復率"), false, [](TplPrev &prev, db::Connection &) {
                         ksk::TIntakeCounts c;
                         // Cases of a year: five figures.
                         c.referred = c.own = 99999;
                         // Each entry gets 99999 / 7 = 14285 by integer division, so a row sum
                         // stays at or below the 99999 totals.
                         for (int &b : c.b)
                             b = 99999 / 7;
                         ksk::PrintIntakeRecoveryRate(prev, c, printTime());
                     }});
    return cases;
}

}  // namespace printfit

// The master and people lists with their longest values, printed through
// their screens (the preview is captured).

#include "FrmOutKanjaU.h"
#include "FrmOutShoHaiU.h"
#include "FrmOutShokuU.h"
#include "FrmOutUserU.h"
#include "PrintFit.h"
#include "WardRoomListStore.h"
#include "ui/Ui.h"

namespace printfit {

namespace {

// Prints through `print` with the preview captured; its last document.
std::shared_ptr<const print::Document> captured(const std::function<void()> &print)
{
    // The UiScript must exist before print() runs so that the previews opened during printing are
    // collected in ui.previews.
    UiScript ui;
    print();
    // Returns only the last preview if printing opened several, and nullptr if it opened none.
    return ui.previews.isEmpty() ? nullptr : ui.previews.last();
}

// Makes three identical rows, each field at its longest value, so the list shows several
// full-width lines in a row.
QList<people::TPeopleOutRow> longestPeople()
{
    QList<people::TPeopleOutRow> rows;
    for (int i = 0; i < 3; ++i) {
        people::TPeopleOutRow r;
        r.code = QString::number(kLongId);
        r.name = longName();
        r.kana = longKana();
        r.sex = QStringLiteral("女性");
        r.sexKbn = 1;
        // The birth text and birthDate describe the same day, 31 December 1900.
        r.birth = QStringLiteral("1900(明33).12.31生");
        r.birthDate = QDate(1900, 12, 31);
        r.post = QStringLiteral("100-0005-99");
        r.adr1 = r.adr2 = longText(60);
        // Phone, mobile and fax share one text of at most 20 characters.
        r.tel = r.keitai = r.fax = QStringLiteral("(0123)456-7890-12345").left(20);
        // left(50) keeps the address to 50 characters.
        r.mail = QStringLiteral("hasegawa.saemonnosuke.john.smith@example.hospital.jp").left(50);
        r.biko = longText(128);
        rows.append(r);
    }
    return rows;
}

}  // namespace

// The four screen cases leave draw empty and set screen, which fills the form's rows and returns
// the captured document. The ward and room list draws directly instead.
std::vector<PrintCase> mastersPrints()
{
    std::vector<PrintCase> cases;
    cases.push_back({QStringLiteral("ユーザ情報一覧"), false, {}, [] {
                         TFrmOutUser f;
                         // Three user rows with the same long name and reading.
                         for (int i = 0; i < 3; ++i)
                             f.aryPrn.append({QStringLiteral("nurse.station.3east.0001"), longName(), longKana(),
                                              QStringLiteral("一般ユーザ")});
                         f.sdate = lateMoment();
                         // The inner lambda holds `f` by reference; this is sound because
                         // captured() calls it before `f` goes out of scope.
                         return captured([&] { f.PrintList(); });
                     }});
    cases.push_back({QStringLiteral("職員配属一覧"), false, {}, [] {
                         TFrmOutShoHai f;
                         // Ward codes 1, 2, 2 give one change of ward, followed by two rows of the
                         // same ward.
                         for (int ward : {1, 2, 2}) {
                             assignstore::TAssignOutRow r;
                             r.BYOCD = ward;
                             r.BYONM = ward == 1 ? QStringLiteral("3階東病棟") : longWard();
                             r.SHOCD = kLongId;
                             r.SHOKNM = longKana();
                             r.SHONM = longName();
                             // Each assignment runs from 28 December 2026 to lateMoment(), the
                             // last minute of the year.
                             r.HDTESTR = QDateTime(QDate(2026, 12, 28), QTime(0, 0));
                             r.HDTEEND = lateMoment();
                             f.aryOut.append(r);
                         }
                         return captured([&] { f.PrintList(); });
                     }});
    cases.push_back({QStringLiteral("患者情報一覧"), true, {}, [] {
                         TFrmOutKanja f;
                         f.aryPrn = longestPeople();
                         f.sdate = lateMoment();
                         return captured([&] { f.PrintList(); });
                     }});
    cases.push_back({QStringLiteral("職員情報一覧"), true, {}, [] {
                         TFrmOutShoku f;
                         f.aryPrn = longestPeople();
                         f.sdate = lateMoment();
                         return captured([&] { f.PrintList(); });
                     }});
    // Adds one case per displayedOnly flag; `[=]` copies the flag into the case.
    for (bool displayedOnly : {true, false})
        cases.push_back({QStringLiteral("病棟・病室一覧 displayed only %1").arg(displayedOnly), false,
                         [=](TplPrev &prev, db::Connection &) {
                             QList<recPrn> rows;
                             // Ward codes 1, 2, 2 again: a short first ward, then two rows under
                             // longWard().
                             for (int ward : {1, 2, 2})
                                 rows.append({QString::number(kLongId), ward == 1 ? QStringLiteral("3階東病棟") : longWard(),
                                              QString::number(kLongId), longRoom(), QStringLiteral("地域包括ケア"),
                                              QStringLiteral("非表示"), QStringLiteral("無菌室")});
                             // The ward text in the header is longWard() too, so the header also
                             // shows its longest value.
                             wardroom::PrintRows(prev, rows, longWard(), displayedOnly, lateMoment());
                         }});
    return cases;
}

}  // namespace printfit

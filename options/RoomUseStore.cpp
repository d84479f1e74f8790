/*
 * Gathers the occupancy of each shown room at one moment into printable lines and draws them as a
 * paged table. CollectRoomUse reads one row per room and stay, ordered by ward, room and
 * admission, and groups consecutive rows of the same ward and room. Each room is padded with free
 * lines up to its bed count, and every line carries the room's free-bed count. DrawRoomUse expects
 * lines in that grouped order, since it prints ward and room cells only where they differ from the
 * line before.
 */
#include "RoomUseStore.h"

#include "BedStore.h"
#include "CommonU.h"
#include "ReportKitU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"

namespace beds {

namespace {
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

QString kindLabel(int k)
{
    static const char *labels[] = {"一般", "HCU", "ICU", "地域", "回復", "療養", "療届"};
    // Kinds outside 0..6 print as an empty cell.
    return k >= 0 && k <= 6 ? QString::fromUtf8(labels[k]) : QString();
}
QString sexRuleLabel(int s)
{
    return s == 1 ? QStringLiteral("男性部屋") : s == 2 ? QStringLiteral("女性部屋") : QStringLiteral("指定無");
}
QString minuteText(const QVariant &v)
{
    // A null timestamp gives empty text.
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
}
constexpr int kPad = print::kCellPad;

// Calls rpt::FitFontSize for the cell width with 10 and 8 as its other arguments; DrawRoomUse sets
// size 10 again after each fitted cell.
void fit(TplPrev &prev, const QString &text, int width) { rpt::FitFontSize(prev, text, width, 10, 8); }
}  // namespace

QList<TRoomUseLine> CollectRoomUse(db::Connection &c, const TRoomUseCond &cond)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT S.\"BYOCD\", B.\"BYONM\", S.\"ROOMNO\", R.\"ROOMNM\", R.\"BKSYU\", S.\"NINZU\", S.\"PVFLG\","
                         " S.\"SEXTYP\", N.\"KACD\", K.\"KANM\", N.\"ID\", Z.\"NAME\", Z.\"SEX\", N.\"NYUDTM\", N.\"TAIDTM\","
                         " N.\"TAIKBN\""));
    q.add(RoomScopeFrom());
    // The occupancy subquery is left joined, so a room with nobody in it still yields one row with
    // a null ID, which becomes a free line.
    q.add(QStringLiteral(" LEFT JOIN (SELECT * FROM \"RIV2\".\"D_NTDATA\""));
    q.add(OccupancyWhere());
    q.add(QStringLiteral(" ) N ON S.\"BYOCD\" = N.\"BYOCD\" AND S.\"ROOMNO\" = N.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\"  Z ON N.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\"     K ON N.\"KACD\" = K.\"KACD\""));
    q.add(ShownRoomsWhere(true));
    // A BYOCD of 0 lists every ward.
    if (cond.BYOCD != 0) {
        q.add(QStringLiteral(" AND S.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), cond.BYOCD);
    }
    q.add(QStringLiteral(" ORDER BY S.\"BYOCD\", S.\"ROOMNO\", N.\"NYUDTM\", N.\"NTKNO\""));
    BindMoment(q, cond.moment.date(), cond.moment);
    const db::Dataset &d = q.open();

    QList<TRoomUseLine> out;
    int roomStart = 0, occupants = 0;
    // Finishes the room that starts at roomStart: every line gets AKI = NINZU − occupants, then
    // free lines are appended until the room has NINZU lines. A 4-bed room with one occupant ends
    // as 4 lines with AKI 3; with more occupants than beds, AKI goes negative and nothing is
    // added.
    const auto closeRoom = [&] {
        // Nothing to finish before the first room.
        if (roomStart >= out.size())
            return;
        const TRoomUseLine room = out[roomStart];
        for (int i = roomStart; i < out.size(); ++i)
            out[i].AKI = room.NINZU - occupants;
        // Free lines up to the beds, at least one line a room.
        while (out.size() - roomStart < room.NINZU) {
            TRoomUseLine free;
            free.BYOCD = room.BYOCD;
            free.BYONM = room.BYONM;
            free.ROOMNO = room.ROOMNO;
            free.ROOMNM = room.ROOMNM;
            free.BKSYU = room.BKSYU;
            free.NINZU = room.NINZU;
            free.AKI = room.NINZU - occupants;
            free.PVFLG = room.PVFLG;
            free.SEXTYP = room.SEXTYP;
            out << free;
        }
    };
    for (int r = 0; r < d.recordCount(); ++r) {
        const int byo = d.value(r, QStringLiteral("BYOCD")).toInt();
        const int no = d.value(r, QStringLiteral("ROOMNO")).toInt();
        // The current room is identified by its first line, so rows must arrive sorted by ward and
        // room, as the ORDER BY gives them.
        const bool newRoom = out.isEmpty() || out[roomStart].BYOCD != byo || out[roomStart].ROOMNO != no;
        if (newRoom) {
            closeRoom();
            roomStart = out.size();
            occupants = 0;
        }
        TRoomUseLine l;
        l.BYOCD = byo;
        l.BYONM = d.value(r, QStringLiteral("BYONM")).toString();
        l.ROOMNO = no;
        l.ROOMNM = d.value(r, QStringLiteral("ROOMNM")).toString();
        l.BKSYU = d.value(r, QStringLiteral("BKSYU")).toInt();
        l.NINZU = d.value(r, QStringLiteral("NINZU")).toInt();
        // Starts at the full capacity; closeRoom overwrites it once the room's occupants are
        // counted.
        l.AKI = l.NINZU;
        l.PVFLG = d.value(r, QStringLiteral("PVFLG")).toInt();
        l.SEXTYP = d.value(r, QStringLiteral("SEXTYP")).toInt();
        const int id = d.value(r, QStringLiteral("ID")).toInt();
        // An ID of 0, including a null ID from the join, marks a line without a patient.
        if (id != 0) {
            l.KACD = d.value(r, QStringLiteral("KACD")).toInt();
            l.KANM = d.value(r, QStringLiteral("KANM")).toString();
            l.ID = id;
            l.KNJNM = d.value(r, QStringLiteral("NAME")).toString();
            l.SEX = d.value(r, QStringLiteral("SEX")).toInt();
            l.NDTM = minuteText(d.value(r, QStringLiteral("NYUDTM")));
            // The leaving time is shown only when TAIKBN is nonzero.
            if (d.value(r, QStringLiteral("TAIKBN")).toInt() != 0)
                l.TDTM = minuteText(d.value(r, QStringLiteral("TAIDTM")));
            ++occupants;
        }
        out << l;
    }
    // The last room is finished after the loop.
    closeRoom();
    return out;
}

namespace {
// Draws the title, the moment and ward text, the grey heading band from y 250 to 295 and the page
// footer. xs holds the 14 borders of the 13 columns, with column i running from xs[i] to xs[i+1].
void PrintRoomUseHeader(TplPrev &prev, const TRoomUseCond &cond, int pageNo, const QString &printTime)
{
    prev.FontName(kMincho);
    prev.FontStyle(fsNone);
    prev.FontSize(12);
    prev.TextOutLT(150, 150, QStringLiteral("病室使用情報詳細"));
    prev.FontSize(11);
    const QDateTime &t = cond.moment;
    // Year, month and day are written without leading zeros and the time as hh:mm, and the whole
    // text is then made full width.
    const QString moment = QStringLiteral("%1年%2月%3日 %4")
                               .arg(t.date().year())
                               .arg(t.date().month())
                               .arg(t.date().day())
                               .arg(t.time().toString(QStringLiteral("hh:mm")));
    prev.TextRectFitLB(150, 2850, 245, 245,
                       ToFullWidth(moment) + QStringLiteral("　病 棟 【 ") + cond.wardText + QStringLiteral(" 】"));
    prev.BrushStyle(bsSolid);
    prev.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    prev.FillRect(150, 2850, 250, 295);
    prev.BrushColor(Qt::white);
    prev.LineWidth(2);
    prev.Line(150, 2850, 250, 250);
    prev.Line(150, 150, 250, 295);
    prev.Line(2850, 2850, 250, 295);
    prev.LineWidth(0);
    prev.Line(150, 2850, 295, 295);
    const int xs[] = {150, 420, 690, 800, 890, 980, 1070, 1250, 1440, 1660, 2120, 2220, 2535, 2850};
    const char *titles[] = {"病棟", "病室", "種別", "定員", "空き", "個室", "性別指定", "診療科", "患者番号", "患者氏名", "性別", "入室", "退室"};
    prev.FontSize(10);
    for (int i = 0; i < 13; ++i) {
        if (i > 0)
            prev.Line(xs[i], xs[i], 250, 295);
        prev.TextRectFitCC(xs[i] + kPad, xs[i + 1] - kPad, 250, 295, QString::fromUtf8(titles[i]));
    }
    PrintPageFooter(prev, printTime, pageNo, TPageFooterLayout{110, 2860, 1960, true, 9});
}
}  // namespace

void DrawRoomUse(TplPrev &prev, const QList<TRoomUseLine> &lines, const TRoomUseCond &cond, const QString &printTime)
{
    PrintRoomUseHeader(prev, cond, prev.PageNumber(), printTime);
    int y = 295;
    bool pageTop = true;
    for (int i = 0; i < lines.size(); ++i) {
        const TRoomUseLine &l = lines[i];
        // Rows are 45 high from y = 295, so a page holds 36 rows: after them y = 1915 passes 1900,
        // and the next row first closes the table with a line at y and opens a new page.
        if (y > 1900) {
            prev.LineWidth(0);
            prev.Line(150, 2850, y, y);
            prev.NewPage();
            PrintRoomUseHeader(prev, cond, prev.PageNumber(), printTime);
            y = 295;
            pageTop = true;
        }
        const int bot = y + 45;
        const TRoomUseLine *before = i > 0 ? &lines[i - 1] : nullptr;
        // pageTop forces the ward and room cells again on a new page, so a room split across pages
        // is labelled on both.
        const bool newWard = pageTop || !before || before->BYOCD != l.BYOCD;
        const bool newRoom = newWard || before->ROOMNO != l.ROOMNO;
        prev.LineWidth(0);
        // At a page top the heading band's bottom line already closes the row above, so no top
        // line is drawn.
        if (!pageTop)
            prev.Line(1250, 2850, y, y);
        if (newWard) {
            if (!pageTop)
                prev.Line(150, 420, y, y);
            fit(prev, l.BYONM, 420 - kPad - 155);
            prev.TextRectFitLC(155, 420 - kPad, y, bot, l.BYONM);
        }
        if (newRoom) {
            // Lines across the ward and room columns are drawn only where the ward or room
            // changes, so a room's lines read as one merged cell there.
            if (!pageTop)
                prev.Line(420, 1250, y, y);
            // The borders of the kind to sex-rule columns are drawn only on a room's first line.
            for (int x : {690, 800, 890, 980, 1070})
                prev.Line(x, x, y, bot);
            fit(prev, l.ROOMNM, 690 - kPad - 425);
            prev.TextRectFitLC(425, 690 - kPad, y, bot, l.ROOMNM);
            prev.FontSize(10);
            prev.TextRectFitCC(690 + kPad, 800 - kPad, y, bot, kindLabel(l.BKSYU));
            prev.TextRectFitRC(800 + kPad, 885, y, bot, QString::number(l.NINZU));
            prev.TextRectFitRC(890 + kPad, 975, y, bot, QString::number(l.AKI));
            if (l.PVFLG == 1)
                prev.TextRectFitCC(980 + kPad, 1070 - kPad, y, bot, QStringLiteral("○"));
            prev.TextRectFitCC(1070 + kPad, 1250 - kPad, y, bot, sexRuleLabel(l.SEXTYP));
            const TRoomUseLine *after = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
            // When the room continues on the next line, a line under its first row closes the kind
            // to sex-rule cells, which the room's later lines leave empty.
            if (after && after->BYOCD == l.BYOCD && after->ROOMNO == l.ROOMNO)
                prev.Line(690, 1250, bot, bot);
        }
        prev.FontSize(10);
        if (l.ID != 0) {
            fit(prev, l.KANM, 1440 - kPad - 1255);
            prev.TextRectFitLC(1255, 1440 - kPad, y, bot, l.KANM);
            prev.FontSize(10);
            prev.TextRectFitRC(1440 + kPad, 1655, y, bot, QString::number(l.ID));
            fit(prev, l.KNJNM, 2120 - kPad - 1665);
            prev.TextRectFitLC(1665, 2120 - kPad, y, bot, l.KNJNM);
            prev.FontSize(10);
            prev.TextRectFitCC(2120 + kPad, 2220 - kPad, y, bot, l.SEX != 0 ? QStringLiteral("女性") : QStringLiteral("男性"));
            prev.TextRectFitCC(2220 + kPad, 2535 - kPad, y, bot, l.NDTM);
            prev.TextRectFitCC(2535 + kPad, 2850 - kPad, y, bot, l.TDTM);
            for (int x : {1440, 1660, 2120, 2220, 2535})
                prev.Line(x, x, y, bot);
        } else {
            // A free line writes 空き across the whole occupant area, without column borders.
            prev.TextRectCC(1250, 2850, y, bot, QStringLiteral("空き"));
        }
        // The borders at 420 and 1250 and the thick outer frame are drawn on every line.
        prev.Line(420, 420, y, bot);
        prev.Line(1250, 1250, y, bot);
        prev.LineWidth(2);
        prev.Line(150, 150, y, bot);
        prev.Line(2850, 2850, y, bot);
        prev.LineWidth(0);
        y = bot;
        pageTop = false;
    }
    // A thick line closes the table after the last row.
    prev.LineWidth(2);
    prev.Line(150, 2850, y, y);
    prev.LineWidth(0);
}

}  // namespace beds

#pragma once
// Form 50, discharges (地域包括ケア退院患者構成期間集計): community-care ward
// exits by destination line and by transfer, and the share that went home.
// Before the 2018 revision the older layout (ten lines, transfers by the
// next stretch's kind), from it on the newer one (five lines).

#include "WardSheetKit.h"
#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

class TplPrev;

namespace wards {

using TForm50TCond = TSheetCond;

struct TForm50TCounts {
    bool newer = false;
    std::array<int, 10> FTAISU{};  // 1..9
    std::array<int, 4> FTENSU{};   // 1..3
    int badID = 0;                 // a transfer without a following stretch (older layout)
};

// FTAISU counter of a destination code: older layout 0 for none.
int DestinationCounter(int ZAIKBN, bool newer);
// 1 kind 5, 2 kind 6, 3 any other, 0 no stretch begun one second after the exit.
int GetNextStayKind(db::Query &q, int ID, const QDateTime &exit);

// False with badID set when a transfer has no following stretch.
bool CountDischargesByDestination(db::Query &q, const TForm50TCond &c, TForm50TCounts &n);
void CountDischargesByDestinationH30(db::Query &q, const TForm50TCond &c, TForm50TCounts &n);

struct TForm50TLine {
    QString label;
    int count = 0;
    bool indent = false;   // "内、" / "うち、" lines
    bool small = false;    // line (5): 11 pt
    bool top = false;      // ① and ② lines
};
// The discharge block's and the transfer block's lines, and the ratio text
// ("#0.00"; empty when ① + ② is 0).
QList<TForm50TLine> DischargeLines(const TForm50TCounts &n);
QList<TForm50TLine> TransferLines(const TForm50TCounts &n);
QString RatioLabel(bool newer);
QString HomeRatio(const TForm50TCounts &n);

void PrintForm50Discharges(TplPrev &p, const TForm50TCounts &n, const TForm50TCond &c);

}  // namespace wards

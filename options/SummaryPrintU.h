#pragma once
// The nursing-summary print: the current summary of one stay read into the
// print record (every choice already turned into its printed text), then
// drawn on A4 portrait pages in the system's layout (title, in-progress
// mark, the printed section groups in their order) and previewed.
// Widget-free; the lists reach it through SummaryLinks().PrintSumm.

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

class QWidget;
class TplPrev;
class TplSetPrinter;

namespace summprint {

// Everything one print shows, as printed texts; dates invalid when empty.
struct TPrnRec {
    QString TITLE;
    int TFSIZE = 12;
    bool TFBOLD = false;
    int TLAYOUT = 0;  // 0 left, 1 centre, 2 right
    int ID = 0;
    int SEX = 0;  // 0 male, otherwise female
    QString KANM;
    QDateTime NDTE;  // admission
    QDateTime TDTE;  // discharge; invalid while the stay is open
    QString KNJANK, KNJKNJ;
    QDateTime BIRTH;
    QString TEL, ADR;
    QString IHOKEN, KHOKEN, SIENJMEI, SINTE, TOKUKYU;
    QString DR, NS;
    QString BYOMEI, KIOUREKI, OPENM;
    QString BLOOD, RH, YUKETU, YUKETUETC;
    QString MRSA, WASI, HCV, HBS1, HBS2;
    QString KANETC, ALLERF, ALLERD, KAZOKU, KEYP1, KEYP2;
    QString R1NAME, R1ZOKU, R1ADR, R1TEL, R2NAME, R2ZOKU, R2ADR, R2TEL;
    QString NELBL, MAHI, MAHILBL;
    QString IDOU, HOKOU, SHOSI, SHOCHI, NINCHI, ISIDEN, GLASS, HAISE1, HAISE2;
    QDateTime HAIDTE;
    QString SHOKU1, SHOKU2, SEIKETU;
    QDateTime SEIDTE;
    QString KOUI;
    std::array<bool, 21> IH{};  // IH[1] .. IH[20]
    QString IHCOMM, IHNAIHU, KAIGOJOHO, NKEIKA, KMONDAI, SETURIKA, TAISHO, TOKKI;
    QDateTime SDTE;
    QString BYOTONM, SHONM;
    QString COMM1, COMM2;
    int KFLG = 0;  // 0 in progress, 1 completed
};

// Reads the print record of the stay whose admission row is NTKNO: layout
// texts, stay and patient, the current summary. What is missing prints empty.
TPrnRec LoadSummaryPrintRecord(db::Query &q, int NTKNO);

// Which groups one print draws, read afresh for every print.
struct TSummPrintGroups {
    bool FblnZokuOut = true;  // contacts in full, not by name only
    QList<int> ids;           // printed group ids in print order
};
TSummPrintGroups LoadSummaryPrintGroups(db::Query &q);

// Draws the record on the begun document of `prev` (no database access);
// `now` is the server's clock, for the age on an open stay.
void DrawNursingSummary(TplPrev &prev, const TPrnRec &rec, const TSummPrintGroups &groups, const QDateTime &now);

// Sets up A4 portrait, draws and previews; without a printed group it warns
// and draws nothing (false). `now` is the server's clock.
bool PrintNursingSummary(QWidget *owner, TplPrev &prev, TplSetPrinter &setPrinter, const TPrnRec &rec,
                         const TSummPrintGroups &groups, const QDateTime &now);

// What the lists' print button runs: record, groups and clock read under the
// hourglass (a database failure is shown and nothing drawn), then the print.
void PrintSummaryOfStay(QWidget *owner, int NTKNO);

}  // namespace summprint

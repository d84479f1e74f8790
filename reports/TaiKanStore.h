#pragma once
// The discharged-patient list and the discharge-destination summary without
// widgets: the discharges of a period (one query), the home-return figures of
// general wards, the per-destination counts, their CSV lines and pages.
//
// A discharge row is the stay's last stretch, so its kind, ward, room and
// department are those at discharge.

#include "DestinationU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TplPrev;

struct TTaiCond {
    QDate from, to;
    int kindItem = 1;  // cmbBKSYU: 0 全て, n the kind n - 1
    int BYOCD = 0;
    int KACD = 0;
    bool jogai = true;  // cbJogai: leave excluded stays out
    int sort = 0;       // rgSort: 0 退院日, 1 かな, 2 診療科, 3 病棟
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
    bool general() const { return kindItem == 1; }
};

// Kind texts of the condition lines by cmbBKSYU item; `longRehab` writes
// "回復期" (the list) rather than "回復" (the summary).
QString DischargeKindText(int kindItem, bool longRehab);

struct TTaiRow : rpt::TListPerson {
    QDateTime TAIDTM;
    QString TAIDTE;  // 'yyyy-MM-dd'
    int AGE = 0;
    QDateTime NYUDTM;  // admission of the stay
    int NSU = 0;       // days in hospital, both ends counted
    int JOGAI = 0;
    int DKBN = 0;
    int ZAIKBN = 0;
    rpt::recKbn kbn;  // destination label and class at the discharge day
};

struct TTaiKanResult {
    QList<TTaiRow> rows;
    QStringList legend;  // names of the destinations valid at the start
    int total = 0;       // 退院患者数
    int deathLike = 0;   // 死亡等患者数: codes above 989
    int home = 0;        // 自宅等復帰数: a valid destination of class 0
};

// The discharges of the period under the conditions, in the chosen order,
// with their destinations and the figures. Two queries (discharges, master).
TTaiKanResult LoadDischarges(db::Query &q, const TTaiCond &c);
// 自宅等復帰率 of the CSV ("#.00") and of the page ("##0.00" + "%").
QString HomeReturnRateCsv(const TTaiKanResult &r);
QString HomeReturnRatePrint(const TTaiKanResult &r);
QStringList DischargeCsvLines(const TTaiKanResult &r, const TTaiCond &c);
void DrawDischargeList(TplPrev &prev, const TTaiKanResult &r, const TTaiCond &c, const QString &printTime);

// ------------------------------------------------------------ summary

struct TTaiSyukeiRow {
    int ZAIKBN = 0;  // destination code; 999 the death row
    QString FLDNM;
    int NINZU = 0;
    int ZAIFLG = 0;  // home-return class; 1 for the death row
};

struct TTaiSyukeiResult {
    QList<TTaiSyukeiRow> rows;
    int total() const;  // 退院患者数(※1※2は除く): rows below 990
    int home() const;   // rows of class 0
};

// The summary's default period: the six calendar months that end with the
// month before `today`.
void DestinationDefaultPeriod(const QDate &today, QDate &from, QDate &to);

enum class TTaiSyukeiLoad { Loaded, NoDestinations, UnknownCode };
// Counts the discharges of the period per destination of the version that
// starts on `versionStart` ('yyyy-MM-dd'), deaths in the death row 999. One
// query for the counts.
TTaiSyukeiLoad LoadDestinationCounts(db::Query &q, const TTaiCond &c, const QString &versionStart,
                                     TTaiSyukeiResult &out);
// 自宅等に退院するものの割合: "#.00" in the file ("-" without discharges),
// "#,0.00" on paper (empty without discharges).
QString DestinationRatioCsv(const TTaiSyukeiResult &r);
QString DestinationRatioPrint(const TTaiSyukeiResult &r);
QStringList DestinationCsvLines(const TTaiSyukeiResult &r, const TTaiCond &c);
void DrawDestinationSummary(TplPrev &prev, const TTaiSyukeiResult &r, const TTaiCond &c, const QString &printTime);

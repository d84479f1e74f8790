#pragma once
// Daily patient evaluation list without widgets: every stretch present on a
// day with its evaluations of one kind (or a "未評価" line), the day's
// patient-days and criterion counts, its CSV lines and printed pages.

#include "EvalRulesU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

class TplPrev;

struct TDayKanCond {
    QDate day;
    int BKSYU = 0;
    int BYOCD = 0;
    int KACD = 0;
    bool yuko = false;   // cbYuko: only stretches of the kind
    bool jogai = false;  // cbJogai: leave excluded stretches out
    bool tai = false;    // cbTAI: a discharge day counts
    bool ntai = true;    // cbNTai: a discharge on the admission day counts
    int FCKBDSP = 0;
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
};

// The stretch of a listed line.
struct TDayStretch {
    int NTKNO = 0;
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    int KACD = 0;
    QString KANM;  // the department's one-letter name
    int ID = 0;
    QString KANA, NAME;
    int JOGAI = 0;
    int BKSYU = 0;
    int TAIKBN = 0;
    int NYUKBN = 0;
    rpt::TStretchDays days;
};

struct TDayKanLine {
    TDayStretch s;
    int KIJUN = 0, KIJO1 = 0, KIJO2 = 0;
    int ACTKBN = 0;
    QDateTime NDTM;
    int INPKBN = 9;  // 0 evaluation, 1 overnight leave, 9 not evaluated
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    std::array<int, 13> U{};
    int Asum = 0, Bsum = 0, Csum = 0;
    int NOB = 0;  // the line's day counts as a patient-day of the kind
    int TAI = 0;  // the day is the stretch's leaving day
    QString BIKO; // movement note (customised list)
};

struct TDayKanResult {
    int Kptn = 0;
    TKijun kijun;
    rpt::TABfld ab;
    int FNOBE = 0, FKIJO = 0, FKIJO1 = 0, FKIJO2 = 0, FGAI = 0;
    QList<TDayKanLine> lines;
};

// Stretches present on the day (first to leaving day) in list order, with
// the evaluations of the kind on that day, each stretch's in time order.
// Two queries; raises db::DbError.
struct TDayEvaluation {
    int INPKNO = 0;
    int ACTKBN = 0;
    int GAI = 0;
    QDateTime NDTM;
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    std::array<int, 13> U{};
    int SAMEDAY = 0;  // the patient's latest stretch begun that day (placeholders)
    QString NDTE;     // its day, 'yyyy-MM-dd'
    int ASUM = 0, BSUM = 0, CSUM = 0;  // the score expressions asked for, if any
};
struct TDayStretchEvals {
    TDayStretch s;
    QList<TDayEvaluation> evals;
};
QList<TDayStretchEvals> LoadDayStretches(db::Query &q, const TDayKanCond &c, bool withSubItems);
// SQL expressions over the evaluation D (and the sub-item row U when read)
// read as ASUM, BSUM, CSUM; an empty one is not read.
struct TScoreSql {
    QString A, B, C;
};
// The same over the period c.day..to: stretches present on some day of it,
// with their evaluations of the kind dated in it (two queries).
QList<TDayStretchEvals> LoadPeriodStretches(db::Query &q, const TDayKanCond &c, const QDate &to, bool withSubItems,
                                            const TScoreSql &scores = {});

// Fills `out` (lines and totals).
void LoadDayEvaluations(db::Query &q, const TDayKanCond &c, TDayKanResult &out);

QStringList DayListCsvLines(const TDayKanResult &r, const TDayKanCond &c);
// Draws the pages between BeginDoc and EndDoc.
void DrawDayList(TplPrev &prev, const TDayKanResult &r, const TDayKanCond &c, const QString &printTime);

// The column layout of the item area x 1320..2860 shared by the daily lists.
struct TDayItemCol {
    int x1 = 0, x2 = 0;
    int group = 0;  // 0 A, 1 B, 2 C
    int n = 0;      // 0: the group total
};
QList<TDayItemCol> DayItemColumns(const rpt::TABfld &ab, bool alwaysATotal);
// The caption cells of the item columns from y to bot, at the size at which
// "A15" fits the A total's width (9 pt down to 6).
void DrawItemCaptions(TplPrev &prev, const QList<TDayItemCol> &cols, int y, int bot);
// A row's item values (items within the counts) and each group's sum in bold.
void DrawItemValues(TplPrev &prev, const QList<TDayItemCol> &cols, const rpt::TABfld &ab, std::span<const int> A,
                    std::span<const int> B, std::span<const int> C, int Asum, int Bsum, int Csum, int y, int bot);
// The line under a list row: bold across when the next row is of another
// ward (or there is none), else thin from xRoom when the next row has the
// same room, from xWard when only the ward is the same.
void DrawRowBottom(TplPrev &prev, bool wardEnds, bool sameRoom, int xWard, int xRoom, int bot);

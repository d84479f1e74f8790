#pragma once
// The in-patient list (the stretches present on a day, or the admissions of
// that day) and the excluded-patient list (the excluded stretches that
// overlap a period) without widgets: one query each, their CSV lines and
// pages. Both share one row layout and one page layout.

#include "DestinationU.h"
#include "ReportKitU.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TplPrev;

struct TNyuKanCond {
    QDate day;             // the in-patient list's day
    QDate from, to;        // the excluded-patient list's period
    int BYOCD = 0;
    int KACD = 0;
    bool jogai = false;      // cbJogai: leave excluded stretches out
    bool jogaiOnly = false;  // cbJogaiOnly: only excluded stretches
    bool nyu = false;        // cbNyu: only admissions begun on the day
    QString wardText = QStringLiteral("全て");
    QString deptText = QStringLiteral("全て");
};

// One listed stretch.
struct TNyuKanRow : rpt::TListPerson {
    int NTKNO = 0;
    QDateTime NYDTM;  // admission of the stay
    QDateTime NRDTM;  // start of the stretch
    QDateTime TRDTM;  // end of the stretch; null while open
    QDateTime TADTM;  // discharge of the stay; null when not discharged
    int AGE = 0;
    int JOGAI = 0;
    QString BIKO;
    int DKBN = 0;    // the stretch's own death mark (its discharge only)
    int ZAIKBN = 0;  // destination of the stay's discharge
    int JRIYU = 0;
    QString DEST;  // printed destination label ("(1)", "(10", "(99)"); empty without a discharge
};

// Stretches present on c.day (first to leaving day, an open one to the end of
// time), or with c.nyu the admissions begun that day; every kind. One query.
QList<TNyuKanRow> LoadInpatients(db::Query &q, const TNyuKanCond &c);
// Excluded stretches that began on or before c.to and had not ended before
// c.from; the age at each stretch's start. One query.
QList<TNyuKanRow> LoadExcludedPatients(db::Query &q, const TNyuKanCond &c);

// The in-patient list's destination label: 990 gives "(99)", another code the
// first three characters of the name valid on `day`; empty when none.
QString InpatientDestinationName(const rpt::TDestinationMaster &m, int ZAIKBN, const QString &day);

QStringList InpatientCsvLines(const QList<TNyuKanRow> &rows, const TNyuKanCond &c);
QStringList ExcludedCsvLines(const QList<TNyuKanRow> &rows, const TNyuKanCond &c);
// Draw the pages between BeginDoc and EndDoc (22 rows a page, landscape).
void DrawInpatientList(TplPrev &prev, const QList<TNyuKanRow> &rows, const TNyuKanCond &c, const QString &printTime);
void DrawExcludedList(TplPrev &prev, const QList<TNyuKanRow> &rows, const TNyuKanCond &c, const QString &printTime);

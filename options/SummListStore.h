#pragma once
// The nursing-summary lists without widgets: one patient's stays and the
// stays admitted in a period, each with its summary state, the state colours
// and which actions a line offers.

#include "db/Db.h"

#include <QColor>
#include <QDate>
#include <QString>

namespace summlist {

// State number of a stay: no current summary 9 (未作成), KFLG 0 (作成中),
// KFLG 1 (作成済), any other KFLG as stored.
constexpr int kNotWritten = 9;

// Admission rows of the patient `ID`, newest stay first, with their
// discharge date and summary state (NTKNO, NYUDTE, TAIDTE, NDTE, TDTE,
// KKBN, JOTAI). Reads inside whatever transaction the connection holds.
db::Dataset &OpenPatientAdmissions(db::Query &q, int ID);

// Filters of the conditional list.
struct TSummListFilter {
    QDate from;      // admission dates from..to, both included
    QDate to;
    int BYOCD = 0;   // ward of the admission row; 0: any
    int state = 0;   // 0 全て, 1 未作成, 2 作成中, 3 作成済
    int ID = 0;      // 0: any patient
};
// Admission rows of every patient in the period with ward, patient, summary
// date, author and state, newest stay first. One statement, whatever the
// number of stays.
db::Dataset &OpenSummaryList(db::Query &q, const TSummListFilter &f);

// Background of a line by its KKBN: light yellow in progress, light blue
// completed, white otherwise.
QColor SummaryStateColour(int KKBN);

// 印刷 is offered for a line with a summary of any state.
bool CanPrintSummary(bool hasLine, const QString &JOTAI);

}  // namespace summlist

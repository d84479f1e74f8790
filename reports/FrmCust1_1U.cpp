/*
 * Connects the customised daily-list dialog to CustStore: load fills aryOut, and the line count,
 * the CSV lines and the pages are all taken from that result, so load has to run first.
 */
#include "FrmCust1_1U.h"

// Failures of the customised list show under the plain "RIV2".
TFrmCust1_1::TFrmCust1_1(QWidget *owner) : TFrmDayListDlg(owner, "FrmCust1_1", 4, QStringLiteral("RIV2")) {}

void TFrmCust1_1::load(db::Query &q, const TDayKanCond &c) { LoadCustDayList(q, c, aryOut); }

qsizetype TFrmCust1_1::lineCount() const { return aryOut.lines.size(); }

QStringList TFrmCust1_1::csvLines(const TDayKanCond &c) const { return CustDayListCsvLines(aryOut, c); }

void TFrmCust1_1::draw(TplPrev &prev, const TDayKanCond &c, const QString &printTime) const
{
    DrawCustDayList(prev, aryOut, c, printTime);
}

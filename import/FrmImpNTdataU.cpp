/*
 * Registers the admission-event CSV screen as a modal dialog on the bbtn02 menu entry and supplies
 * the TImpSpec the shared base builds it from. The base calls clearRecords, then testLine once per
 * CSV line, then writeRecords with its connection. The three query wrappers read through
 * dmMAIN->ADOCPOST, not the run's connection or the lookup snapshot.
 */
#include "FrmImpNTdataU.h"

#include "CommonU.h"
#include "CsvMenuLinks.h"

RIV2_CSV_MENU_SCREEN(bbtn02, CsvMenuModal<TFrmImpNTdata>());

TImpSpec TFrmImpNTdata::Spec()
{
    TImpSpec s;
    s.objectName = QStringLiteral("FrmImpNTdata");
    s.title = QStringLiteral("患者入院情報CSV取込処理");
    s.section = QStringLiteral("IMPNTDATA");
    s.fileKey = QStringLiteral("NTDATAFILE");
    s.filter = QStringLiteral("入院情報取込用ＣＳＶ (*.csv)");
    s.dialogTitle = QStringLiteral("入院情報インポート用ＣＳＶ指定");
    s.wardCheck = true;
    s.items = impnt::Items();
    s.notes = impnt::DestinationNotes();
    return s;
}

TFrmImpNTdata::TFrmImpNTdata(QWidget *owner) : TFrmImpBase(Spec(), owner) {}

// Asks the database, not the lookup, so rows written earlier in this run are seen.
impnt::TOpenStay TFrmImpNTdata::FindOpenStay(int ID, const QDateTime &t) const
{
    return impnt::FindOpenStay(dmMAIN->ADOCPOST, ID, t);
}

bool TFrmImpNTdata::CheckClosedStayConflict(int ID, const QDateTime &t) const
{
    return impnt::CheckClosedStayConflict(dmMAIN->ADOCPOST, ID, t);
}

bool TFrmImpNTdata::OpenStayDiffers(const impnt::Trec &rec) const
{
    return impnt::OpenStayDiffers(dmMAIN->ADOCPOST, rec);
}

void TFrmImpNTdata::clearRecords()
{
    records.clear();
}

void TFrmImpNTdata::testLine(int N, const QStringList &values)
{
    impnt::Trec rec;
    // A rejected line is logged by TestLine and simply not kept, so later lines still get tested.
    if (impnt::TestLine(lookup(), N, values, mappedItems(), rec, FstrlLog))
        records << rec;
}

void TFrmImpNTdata::writeRecords(db::Connection &c)
{
    // Records are written strictly in file order, because WriteRecord decides admission, transfer
    // or discharge from the rows the earlier records left behind.
    for (int i = 0; i < records.size(); ++i) {
        progress(i, int(records.size()));
        impnt::WriteRecord(c, records[i], FstrlLog);
    }
}

/*
 * Registers the staff ward-assignment CSV screen on menu entry bbtn04 and fills the spec,
 * including the captions for the clear and overwrite check boxes. Lines are tested against the
 * lookup, and passing ones are kept in records. writeRecords can first empty the assignments and
 * then writes each record with the overwrite flag, logging to FstrlLog.
 */
#include "FrmImpShokinU.h"

#include "CommonU.h"
#include "CsvMenuLinks.h"

#include <QCheckBox>

RIV2_CSV_MENU_SCREEN(bbtn04, CsvMenuModal<TFrmImpShokin>());

TImpSpec TFrmImpShokin::Spec()
{
    TImpSpec s;
    s.objectName = QStringLiteral("FrmImpShokin");
    s.title = QStringLiteral("職員配属CSV取込処理");
    s.section = QStringLiteral("IMPSHOKIN");
    s.fileKey = QStringLiteral("SHOKINFILE");
    s.filter = QStringLiteral("職員配属取込用ＣＳＶ (*.csv)");
    s.dialogTitle = QStringLiteral("職員配属インポート用ＣＳＶ指定");
    s.wardCheck = true;
    s.items = impshokin::Items();
    // The only note shown for this screen: an assignment still running is entered with a blank end
    // date or the maximum date.
    s.notes = {QStringLiteral("※配属中は配属終了日を空白、又は9999/12/31としてください")};
    s.clearCaption = QStringLiteral("取込前に配属情報を全て初期化する場合チェックしてください");
    s.clearHint = QStringLiteral("取込前に配属情報を全てクリアする場合チェックしてください。");
    s.updCaption = QStringLiteral("職員番号・病棟コード・配属開始日が同一は上書きする場合チェックしてください");
    s.updHint = QStringLiteral("同一情報は上書きするならチェックしてください。");
    return s;
}

TFrmImpShokin::TFrmImpShokin(QWidget *owner) : TFrmImpBase(Spec(), owner) {}

bool TFrmImpShokin::AssignmentPeriodFree(const impshokin::Trec &rec) const
{
    return impshokin::AssignmentPeriodFree(dmMAIN->ADOCPOST, rec);
}

bool TFrmImpShokin::AssignmentExists(const impshokin::Trec &rec, QString &end) const
{
    return impshokin::AssignmentExists(dmMAIN->ADOCPOST, rec, end);
}

void TFrmImpShokin::testLine(int N, const QStringList &values)
{
    impshokin::Trec rec;
    // Unlike the other imports, this TestLine gets no mapped-column flags, so every column is
    // treated the same whether or not it is mapped.
    if (impshokin::TestLine(lookup(), N, values, rec, FstrlLog))
        records << rec;
}

void TFrmImpShokin::writeRecords(db::Connection &c)
{
    // The clearing runs on the same connection as the writes that follow, and it happens before
    // the first record, so rows from this file are never removed by it.
    if (cbClear->isChecked())
        impshokin::ClearAssignments(c);
    for (int i = 0; i < records.size(); ++i) {
        progress(i, int(records.size()));
        // Each record reads cbUpd again and may also log, e.g. when an assignment already exists
        // and overwriting is off.
        impshokin::WriteRecord(c, records[i], cbUpd->isChecked(), FstrlLog);
    }
}

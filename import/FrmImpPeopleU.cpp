/*
 * Holds one import class that serves both the patient and the staff CSV imports, with a twin
 * subclass registered on each menu entry. The kind given to the constructor picks every caption
 * and key in Spec, and it is passed again to each TestLine and WriteRecord. The *Exists and
 * *Differs helpers query dmMAIN->ADOCPOST directly rather than the per-run lookup.
 */
#include "FrmImpPeopleU.h"

#include "CommonU.h"
#include "CsvMenuLinks.h"

#include <QCheckBox>

RIV2_CSV_MENU_SCREEN(bbtn01, CsvMenuModal<TFrmImpKanja>());
RIV2_CSV_MENU_SCREEN(bbtn03, CsvMenuModal<TFrmImpShoku>());

using imppeople::TKind;

TImpSpec TFrmImpPeople::Spec(TKind kind)
{
    // Every field below branches on this one flag, so a third kind would fall into the staff
    // captions.
    const bool p = kind == TKind::Patient;
    TImpSpec s;
    s.objectName = p ? QStringLiteral("FrmImpKanja") : QStringLiteral("FrmImpShoku");
    s.title = p ? QStringLiteral("患者CSV取込処理") : QStringLiteral("職員CSV取込処理");
    s.section = p ? QStringLiteral("IMPKANJA") : QStringLiteral("IMPSHOKU");
    s.fileKey = p ? QStringLiteral("KANJAFILE") : QStringLiteral("SHOKUFILE");
    s.filter = p ? QStringLiteral("患者取込用ＣＳＶ (*.csv)") : QStringLiteral("職員取込用ＣＳＶ (*.csv)");
    s.dialogTitle = p ? QStringLiteral("患者インポート用ＣＳＶ指定") : QStringLiteral("職員インポート用ＣＳＶ指定");
    // Only the staff import asks the base for its ward check.
    s.wardCheck = !p;
    s.items = imppeople::Items(kind);
    s.updCaption = p ? QStringLiteral("同一患者は上書きする場合チェックしてください")
                     : QStringLiteral("同一職員は上書きする場合チェックしてください");
    // Staff gets an empty hint, while the caption above is set for both kinds.
    s.updHint = p ? QStringLiteral("同一患者は上書きするならチェックしてください。") : QString();
    return s;
}

TFrmImpPeople::TFrmImpPeople(TKind kind, QWidget *owner) : TFrmImpBase(Spec(kind), owner), m_kind(kind) {}

void TFrmImpPeople::testLine(int N, const QStringList &values)
{
    imppeople::Trec rec;
    if (imppeople::TestLine(m_kind, N, values, mappedItems(), rec, FstrlLog))
        records << rec;
}

void TFrmImpPeople::writeRecords(db::Connection &c)
{
    for (int i = 0; i < records.size(); ++i) {
        progress(i, int(records.size()));
        // cbUpd is read again for each record, and WriteRecord gets it together with m_kind, so
        // patient and staff rows go to their own tables.
        imppeople::WriteRecord(c, m_kind, records[i], cbUpd->isChecked());
    }
}

// These check the live tables, so they also see versions written earlier in the same run.
bool TFrmImpKanja::PatientExists(int ID) const { return imppeople::PersonExists(dmMAIN->ADOCPOST, TKind::Patient, ID); }

bool TFrmImpKanja::PatientDiffers(const imppeople::Trec &rec) const
{
    return imppeople::PersonDiffers(dmMAIN->ADOCPOST, TKind::Patient, rec);
}

bool TFrmImpShoku::StaffExists(int SHOCD) const { return imppeople::PersonExists(dmMAIN->ADOCPOST, TKind::Staff, SHOCD); }

bool TFrmImpShoku::StaffDiffers(const imppeople::Trec &rec) const
{
    return imppeople::PersonDiffers(dmMAIN->ADOCPOST, TKind::Staff, rec);
}

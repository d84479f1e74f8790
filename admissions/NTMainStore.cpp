/*
 * Keeps the admission list's settings in the NTMAIN section of the INI file and builds the list
 * query from a filter. It also answers the questions the list asks about a chosen row: which
 * actions apply, the row's colour, its transfer source row, and whether any room is shown.
 */
#include "NTMainStore.h"

#include "IniFile.h"
#include "StayPicksU.h"

namespace {
const QString kSection = QStringLiteral("NTMAIN");

int readKey(const char *key)
{
    int v = 0;
    ReadIniInt(kSection, QString::fromLatin1(key), v);
    return v;
}
}  // namespace

TNTMainSettings ReadNTMainSettings()
{
    TNTMainSettings s;
    s.KA = readKey("KA");
    s.BYO = readKey("BYO");
    // The filter flags are true only for exactly 1, while any non-zero MOJI selects the large
    // font.
    s.nonly = readKey("NONLY") == 1;
    s.ttno = readKey("TTNO") == 1;
    s.jogai = readKey("JOGAI") == 1;
    s.largeFont = readKey("MOJI") != 0;
    return s;
}

void WriteNTMainSettings(const TNTMainSettings &s, bool filters)
{
    // With filters false only the font choice is written, and the stored filters keep their
    // values.
    if (filters) {
        WriteIniInt(kSection, QStringLiteral("KA"), s.KA);
        WriteIniInt(kSection, QStringLiteral("BYO"), s.BYO);
        WriteIniInt(kSection, QStringLiteral("NONLY"), s.nonly ? 1 : 0);
        WriteIniInt(kSection, QStringLiteral("TTNO"), s.ttno ? 1 : 0);
        WriteIniInt(kSection, QStringLiteral("JOGAI"), s.jogai ? 1 : 0);
    }
    WriteIniInt(kSection, QStringLiteral("MOJI"), s.largeFont ? 1 : 0);
}

db::Dataset &OpenAdmissionList(db::Query &q, const TAdmListFilter &f)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"RNO\", D.\"NYUKBN\", D.\"NYUDTM\", D.\"TAIKBN\", D.\"TAIDTM\""));
    q.add(QStringLiteral(", B.\"BYONM\", R.\"ROOMNM\", K.\"KANM\", D.\"ID\", Z.\"NAME\", Z.\"KANA\", Z.\"SEX\""));
    q.add(QStringLiteral(", D.\"JOGAI\", D.\"BIKO\", D.\"NNTKNO\", D.\"BKSYU\""));
    // BKSYU 0 to 6 get short labels, and any other code gives an empty BKNM.
    q.add(QStringLiteral(", CAST(CASE D.\"BKSYU\" WHEN 0 THEN '一般' WHEN 1 THEN 'HCU' WHEN 2 THEN 'ICU' WHEN 3 THEN 'ケア'"
                         " WHEN 4 THEN '回復' WHEN 5 THEN '療養' WHEN 6 THEN '療届' ELSE '' END AS character varying(3)) AS \"BKNM\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    // Left joins keep a stay whose ward, room, department or current patient version is missing,
    // and show NULL names for it.
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    if (f.nOnly) {
        // The stretch's first and last day, in the session's zone, enclose
        // the day: the same test as comparing the days as text.
        q.add(QStringLiteral("   AND D.\"NYUDTM\" < CAST(:DTE AS date) + 1"));
        // Example: a stretch from 23:00 the day before to 08:00 on the chosen day is listed, but
        // one that ended at 23:59 the day before is not.
        q.add(QStringLiteral("   AND (D.\"TAIDTM\" IS NULL OR D.\"TAIDTM\" >= CAST(:DTE AS date))"));
        q.setStr(QStringLiteral("DTE"), f.date.toString(QStringLiteral("yyyy-MM-dd")), 10);
    }
    if (f.ttno)
        q.add(QStringLiteral("   AND D.\"TAIDTM\" IS NULL"));
    // A NULL JOGAI also fails != 1, so those rows are left out as well.
    if (f.jogai)
        q.add(QStringLiteral("   AND D.\"JOGAI\" != 1"));
    AddStayPicks(q, f.KACD, f.BYOCD, f.ID);
    q.add(QStringLiteral(" ORDER BY D.\"NTKNO\", D.\"RNO\""));
    return q.open();
}

TAdmActions AdmissionActions(bool hasRow, int TAIKBN, int NYUKBN)
{
    TAdmActions a;
    if (!hasRow)
        return a;
    a.shosai = true;
    // For an open stretch (TAIKBN 0), inpTai and inpTen are set, plus backNyu for NYUKBN 1 or
    // backTen for NYUKBN 2. TAIKBN 1 gives backTai, and any other TAIKBN gives only shosai.
    if (TAIKBN == 0) {
        a.inpTai = true;
        a.inpTen = true;
        a.backNyu = NYUKBN == 1;
        a.backTen = NYUKBN == 2;
    } else if (TAIKBN == 1) {
        a.backTai = true;
    }
    return a;
}

QColor AdmissionRowColour(int TAIKBN)
{
    if (TAIKBN == 1)
        return QColor(191, 223, 255);
    if (TAIKBN == 2)
        return QColor(255, 255, 179);
    return QColor(Qt::white);
}

int FindTransferSource(db::Query &q, int NNTKNO, const QString &TAIDTM)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"NTKNO\" FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NNTKNO\" = :NNTKNO"));
    // TAIDTM must be text in the form yyyy-MM-dd HH:mm:ss and must match the end exactly to the
    // second. Of several matches the lowest NTKNO is returned, and 0 when there is none.
    q.add(QStringLiteral("   AND \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS')"));
    q.add(QStringLiteral("   AND \"TAIKBN\" = 2"));
    q.add(QStringLiteral("   AND \"NKBN\" = 1"));
    q.add(QStringLiteral(" ORDER BY \"NTKNO\""));
    q.setInt(QStringLiteral("NNTKNO"), NNTKNO);
    q.setStr(QStringLiteral("TAIDTM"), TAIDTM, 19);
    db::Dataset &d = q.open();
    const int n = d.isEmpty() ? 0 : d.asInt(QStringLiteral("NTKNO"));
    q.close();
    return n;
}

bool HasVisibleRoom(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"M_ROOM\" WHERE \"DSPKBN\" = 0 LIMIT 1"));
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

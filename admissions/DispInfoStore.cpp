/*
 * Supports the stay history display. It keeps two display flags in the DISPINFO ini section,
 * stored as 1 or 0. OpenStayHistory uses those flags to load one stay's or one patient's stay
 * rows, with patient, department, ward, room, user and destination names joined in. StayDetail and
 * StayHistoryRowColour then turn one row of that dataset, by index, into display texts, badges and
 * a background colour.
 */
#include "DispInfoStore.h"

#include "CommonU.h"
#include "IniFile.h"
#include "StayStore.h"
#include "widgets/plDateEdit.h"

namespace {

const QString kSection = QStringLiteral("DISPINFO");

bool readFlag(const QString &key)
{
    int v = 0;
    // A missing key, or any value other than 1, reads as false.
    return ReadIniInt(kSection, key, v) && v == 1;
}

QDateTime localTime(const QVariant &v)
{
    // NULL gives an invalid time, which timeText prints as empty text.
    return v.isNull() ? QDateTime() : v.toDateTime().toLocalTime();
}

QString timeText(const QVariant &v, const QString &fmt)
{
    const QDateTime t = localTime(v);
    return t.isValid() ? t.toString(fmt) : QString();
}

QString text(const db::Dataset &d, int row, const char *field)
{
    return d.value(row, QString::fromLatin1(field)).toString();
}

int num(const db::Dataset &d, int row, const char *field)
{
    return d.value(row, QString::fromLatin1(field)).toInt();
}

TBadge badge(const QString &t, const QColor &ground)
{
    TBadge b;
    b.visible = true;
    b.text = t;
    b.ground = ground;
    return b;
}

}  // namespace

TDispInfoSettings ReadDispInfoSettings()
{
    TDispInfoSettings s;
    s.rireki = readFlag(QStringLiteral("RIREKI"));
    s.ntonly = readFlag(QStringLiteral("NTONLY"));
    return s;
}

void WriteDispInfoSettings(const TDispInfoSettings &s)
{
    WriteIniInt(kSection, QStringLiteral("RIREKI"), s.rireki ? 1 : 0);
    WriteIniInt(kSection, QStringLiteral("NTONLY"), s.ntonly ? 1 : 0);
}

db::Dataset &OpenStayHistory(db::Query &q, int FintNNTKNO, int FintID, const TDispInfoSettings &s)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.*"));
    // NKNM and TKNM give the entry and exit kinds as text; any other value gives empty text.
    q.add(QStringLiteral(", CASE D.\"NYUKBN\" WHEN 1 THEN '入院' WHEN 2 THEN '転入' ELSE '' END AS \"NKNM\""));
    q.add(QStringLiteral(", CASE D.\"TAIKBN\" WHEN 1 THEN '退院' WHEN 2 THEN '転出' ELSE '' END AS \"TKNM\""));
    q.add(QStringLiteral(", Z.\"KANA\", Z.\"NAME\", Z.\"BIRTH\", Z.\"SEX\", K.\"KANM\", B.\"BYONM\", R.\"ROOMNM\""));
    q.add(QStringLiteral(", U1.\"USERNM\" AS \"INSUSERNM\", U2.\"USERNM\" AS \"UPDUSERNM\""));
    q.add(QStringLiteral(", T.\"TSNM\", T.\"ZKBN\", T.\"CZKBN\", T.\"KZKBN\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"));
    // Patients and users join only on their active, undeleted rows. A missing match leaves the
    // joined columns NULL and still keeps the stay row.
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\" K ON K.\"KACD\" = D.\"KACD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = D.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_USER\" U1 ON U1.\"USERID\" = D.\"INSUSERID\" AND U1.\"ACTKBN\" = 1 AND U1.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_USER\" U2 ON U2.\"USERID\" = D.\"UPDUSERID\" AND U2.\"ACTKBN\" = 1 AND U2.\"DELKBN\" = 0"));
    // One destination row per stretch even where validity periods overlap.
    q.add(QStringLiteral(" LEFT JOIN LATERAL (SELECT \"TSNM\", \"ZKBN\", \"CZKBN\", \"KZKBN\" FROM \"RIV2\".\"M_TAISAKI\""));
    q.add(QStringLiteral("   WHERE \"TSCD\" = D.\"ZAIKBN\""));
    // The destination must be valid on the exit day, compared as YYYYMMDD text. A NULL TAIDTM
    // matches no destination, so the T columns stay NULL.
    q.add(QStringLiteral("     AND TO_CHAR(D.\"TAIDTM\", 'YYYYMMDD') BETWEEN TO_CHAR(\"YDTESTR\", 'YYYYMMDD') AND TO_CHAR(\"YDTEEND\", 'YYYYMMDD')"));
    q.add(QStringLiteral("   ORDER BY \"YDTESTR\" DESC LIMIT 1) T ON TRUE"));
    // A non-zero stay number selects that stay; otherwise the patient's rows are selected.
    if (FintNNTKNO != 0)
        q.add(QStringLiteral(" WHERE D.\"NNTKNO\" = :NNTKNO"));
    else
        q.add(QStringLiteral(" WHERE D.\"ID\" = :ID"));
    // Without history, only current versions (NKBN 1) are shown.
    if (!s.rireki)
        q.add(QStringLiteral("   AND D.\"NKBN\" = 1"));
    // Keeps rows that are an admission or a discharge, and drops rows that are only transfers.
    if (s.ntonly)
        q.add(QStringLiteral("   AND (D.\"NYUKBN\" = 1 OR D.\"TAIKBN\" = 1)"));
    // With neither number given, the query returns no rows.
    if (FintNNTKNO == 0 && FintID == 0)
        q.add(QStringLiteral("   AND FALSE"));
    // Versions of the same row follow one another in RNO order.
    q.add(QStringLiteral(" ORDER BY D.\"NNTKNO\", D.\"NTKNO\", D.\"NYUDTM\", D.\"RNO\""));
    if (FintNNTKNO != 0)
        q.setInt(QStringLiteral("NNTKNO"), FintNNTKNO);
    else
        q.setInt(QStringLiteral("ID"), FintID);
    return q.open();
}

QString DestinationText(int ZAIKBN, const QString &TSNM)
{
    // 990 shows a fixed code; any other destination shows its name cut to three characters.
    if (ZAIKBN == 990)
        return QStringLiteral("(99)");
    return TSNM.left(3);
}

QVariant HomeReturnClass(int BKSYU, const QVariant &ZKBN, const QVariant &CZKBN, const QVariant &KZKBN)
{
    // Kinds 3 and 4 use their own class columns; every other kind uses ZKBN.
    if (BKSYU == 3)
        return CZKBN;
    if (BKSYU == 4)
        return KZKBN;
    return ZKBN;
}

TStayDetail StayDetail(const db::Dataset &d, int row)
{
    using namespace dispinfo;
    TStayDetail r;
    // An out-of-range row gives an empty detail with no badges.
    if (row < 0 || row >= d.recordCount())
        return r;
    r.NTKNO = text(d, row, "NTKNO");
    const int nkbn = num(d, row, "NKBN");
    if (nkbn == 2)
        r.upd = badge(QStringLiteral("修正情報"), kYellow);
    else if (nkbn == 3)
        r.upd = badge(QStringLiteral("削除情報"), kYellow);

    const int nyukbn = num(d, row, "NYUKBN");
    const int taikbn = num(d, row, "TAIKBN");
    const int bksyu = num(d, row, "BKSYU");
    if (nyukbn == 1)
        r.nsts = badge(QStringLiteral("入　　院"), kBlue);
    else if (nyukbn == 2)
        r.nsts = badge(QStringLiteral("転　　入"), kGreen);
    // Only admission rows of kind 4 show KAIKBN; values 1 to 6 map to marks ② to ⑦, so KAIKBN 3
    // shows ④. Other values show none.
    if (nyukbn == 1 && bksyu == 4) {
        static const QStringList marks{QStringLiteral("②"), QStringLiteral("③"), QStringLiteral("④"),
                                       QStringLiteral("⑤"), QStringLiteral("⑥"), QStringLiteral("⑦")};
        const int k = num(d, row, "KAIKBN");
        if (k >= 1 && k <= 6)
            r.kaikbn = badge(marks[k - 1], kMaroon);
    }
    if (taikbn == 1)
        r.tsts = badge(QStringLiteral("退　　院"), kBlue);
    else if (taikbn == 2)
        r.tsts = badge(QStringLiteral("転　　出"), kGreen);
    if (taikbn == 1) {
        const QVariant cls = HomeReturnClass(bksyu, d.value(row, QStringLiteral("ZKBN")),
                                             d.value(row, QStringLiteral("CZKBN")), d.value(row, QStringLiteral("KZKBN")));
        // Green only when the class is present and equals 0; a NULL class, as when no destination
        // matched, shows grey.
        const bool home = !cls.isNull() && cls.toInt() == 0;
        r.zaikbn = badge(DestinationText(num(d, row, "ZAIKBN"), text(d, row, "TSNM")), home ? kGreen : kGrey);
    }
    // A NULL kind leaves the label empty rather than labelling kind 0.
    r.BKSYU = d.value(row, QStringLiteral("BKSYU")).isNull() ? QString() : stay::KindLabel(bksyu);
    r.dkbn = num(d, row, "DKBN") != 0;
    r.jogai = num(d, row, "JOGAI") != 0;

    r.ID = text(d, row, "ID");
    const QVariant sex = d.value(row, QStringLiteral("SEX"));
    if (!sex.isNull())
        r.SEX = sex.toInt() != 0 ? QStringLiteral("女性") : QStringLiteral("男性");
    const QDateTime birth = localTime(d.value(row, QStringLiteral("BIRTH")));
    // Birth dates before 1900 count as absent. The age is taken at the admission time and shown
    // only when CalcAge returns zero or more.
    if (birth.isValid() && birth.date().year() >= 1900) {
        r.BIRTH = jpera::format(birth.date(), QStringLiteral("gge年m月d日"));
        const QDateTime nyu = localTime(d.value(row, QStringLiteral("NYUDTM")));
        const int age = nyu.isValid() ? CalcAge(birth, nyu) : -1;
        if (age >= 0)
            r.AGE = QString::number(age);
    }
    r.ANKNM = text(d, row, "KANA");
    r.KANNM = text(d, row, "NAME");
    r.KA = text(d, row, "KANM");
    const QString minute = QStringLiteral("yyyy/MM/dd HH:mm");
    const QString second = QStringLiteral("yyyy/MM/dd HH:mm:ss");
    r.NDTM = timeText(d.value(row, QStringLiteral("NYUDTM")), minute);
    // The exit time is shown only for rows that have an exit.
    if (taikbn != 0)
        r.TDTM = timeText(d.value(row, QStringLiteral("TAIDTM")), minute);
    r.BYO = text(d, row, "BYONM");
    r.ROOM = text(d, row, "ROOMNM");
    r.BIKO = text(d, row, "BIKO");
    r.INSUSERID = text(d, row, "INSUSERID");
    r.INSUSERNM = text(d, row, "INSUSERNM");
    r.INSDTM = timeText(d.value(row, QStringLiteral("INSDTM")), second);
    r.UPDUSERID = text(d, row, "UPDUSERID");
    r.UPDUSERNM = text(d, row, "UPDUSERNM");
    r.UPDDTM = timeText(d.value(row, QStringLiteral("UPDDTM")), second);
    return r;
}

QColor StayHistoryRowColour(const db::Dataset &d, int row)
{
    if (row < 0 || row >= d.recordCount())
        return QColor(Qt::white);
    // Non-current versions are grey whatever their exit; current rows are coloured by TAIKBN.
    if (num(d, row, "NKBN") != 1)
        return QColor(212, 212, 212);
    switch (num(d, row, "TAIKBN")) {
    case 1:
        return QColor(191, 223, 255);
    case 2:
        return QColor(255, 255, 179);
    default:
        return QColor(Qt::white);
    }
}

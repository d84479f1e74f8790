/*
 * Reads and writes the nursing-summary versions of a stay in the "RIV2"."D_SUMM" table, where
 * NTKNO names the stay, RNO numbers the version and NKBN 1 marks the current one, plus the header,
 * staff and code lists the summary screen shows. All content columns come from one list built
 * once. bindContent, readSummary, placeholder and the UPDATE and INSERT builders walk that list in
 * the same order, so a column added there is read, bound and written everywhere. Each statement
 * reuses one caller's db::Query, cleared by reset() first. WriteSummary and RemoveSummary run
 * their steps in one transaction and turn a db::DbError into the stage that failed, with
 * ChooseSaveWay picking between update, insert and supersede.
 */
#include "SummaryStore.h"

#include "CommonU.h"
#include "widgets/plDateEdit.h"

namespace summ {

namespace items {
// Choice texts for the summary's list fields. Lists that begin with an empty entry give index 0 no
// text.
const QStringList kBlood{QString(), QStringLiteral("Ａ"), QStringLiteral("Ｂ"), QStringLiteral("Ｏ"), QStringLiteral("ＡＢ"),
                         QStringLiteral("不明")};
const QStringList kRh{QString(), QStringLiteral("＋"), QStringLiteral("―"), QStringLiteral("不明")};
const QStringList kAriNashi{QString(), QStringLiteral("あり"), QStringLiteral("なし"), QStringLiteral("不明")};
// Shares the entries of kRh.
const QStringList kInfection = kRh;
const QStringList kIhoken{QString(),
                          QStringLiteral("健康保険"),
                          QStringLiteral("国民健康保険"),
                          QStringLiteral("後期高齢者"),
                          QStringLiteral("自賠責"),
                          QStringLiteral("生保"),
                          QStringLiteral("労災"),
                          QStringLiteral("原爆"),
                          QStringLiteral("不明"),
                          QStringLiteral("手入力")};
const QStringList kKhoken{QString(), QStringLiteral("未申請"), QStringLiteral("申請中"), QStringLiteral("認定済"),
                          QStringLiteral("不明")};
const QStringList kKaigodo{QString(),
                           QStringLiteral("要支援１"),
                           QStringLiteral("要支援２"),
                           QStringLiteral("要介護１"),
                           QStringLiteral("要介護２"),
                           QStringLiteral("要介護３"),
                           QStringLiteral("要介護４"),
                           QStringLiteral("要介護５"),
                           QStringLiteral("自立")};
const QStringList kSinteKyu{QString(),          QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"),
                            QStringLiteral("４"), QStringLiteral("５"), QStringLiteral("６")};
const QStringList kTokuKyu{QString(), QStringLiteral("なし"), QStringLiteral("あり"), QStringLiteral("不明")};
const QStringList kNetakiri{QString(),          QStringLiteral("Ｊ"),  QStringLiteral("Ａ１"), QStringLiteral("Ａ２"),
                            QStringLiteral("Ｂ１"), QStringLiteral("Ｂ２"), QStringLiteral("Ｃ１"), QStringLiteral("Ｃ２")};
const QStringList kMahiLevel{QString(), QStringLiteral("重"), QStringLiteral("中"), QStringLiteral("軽")};

// These lists have no empty first entry, so their index 0 is a real choice.
const QStringList kMahi{QStringLiteral("なし"),     QStringLiteral("左上肢"), QStringLiteral("右上肢"),
                        QStringLiteral("左/右上肢"), QStringLiteral("左下肢"), QStringLiteral("右下肢"),
                        QStringLiteral("左/右下肢")};
const QStringList kIdou{QStringLiteral("自立"), QStringLiteral("一部介助"), QStringLiteral("坐位"),
                        QStringLiteral("起居不能")};
const QStringList kHokou{QStringLiteral("自立"),
                         QStringLiteral("杖"),
                         QStringLiteral("歩行器"),
                         QStringLiteral("付き添い歩行"),
                         QStringLiteral("車椅子（自立）"),
                         QStringLiteral("車椅子（一部介助）"),
                         QStringLiteral("車椅子（全介助）"),
                         QStringLiteral("一部介助"),
                         QStringLiteral("全介助"),
                         QStringLiteral("ストレッチャー")};
const QStringList kGlass{QString(), QStringLiteral("眼鏡"), QStringLiteral("コンタクト"), QStringLiteral("なし")};
const QStringList kShochi{QStringLiteral("なし"), QStringLiteral("あり（補聴器使用有）"),
                          QStringLiteral("あり（補聴器使用無）")};
const QStringList kIsiden{QStringLiteral("できる"), QStringLiteral("時々できる"), QStringLiteral("ほとんどできない"),
                          QStringLiteral("できない")};
const QStringList kHaise1{QStringLiteral("自立"), QStringLiteral("見守り"), QStringLiteral("一部介助"),
                          QStringLiteral("全介助")};
const QStringList kHaise2{QStringLiteral("トイレ"), QStringLiteral("ポータブルトイレ"), QStringLiteral("オムツ"),
                          QStringLiteral("カテーテル")};
const QStringList kSeiketu{QStringLiteral("入浴"), QStringLiteral("シャワー"), QStringLiteral("清拭")};
const QStringList kKoui{QStringLiteral("自立"), QStringLiteral("一部介助"), QStringLiteral("全介助")};
const QStringList kShoku1 = kHaise1;
const QStringList kShoku2{QStringLiteral("常食"), QStringLiteral("全粥食"), QStringLiteral("経管栄養")};

// Holds 20 entries, as many as the IH1..IH20 columns built below.
const QStringList kProcedures{QStringLiteral("褥瘡"),         QStringLiteral("注射"),
                              QStringLiteral("点滴"),         QStringLiteral("経管栄養"),
                              QStringLiteral("ＩＶＨ"),       QStringLiteral("吸引"),
                              QStringLiteral("ＨＯＴ"),       QStringLiteral("気管カニューレ"),
                              QStringLiteral("人工呼吸器"),   QStringLiteral("膀胱留置カテーテル"),
                              QStringLiteral("腎瘻・尿管皮膚瘻"), QStringLiteral("ストーマケア"),
                              QStringLiteral("自己導尿"),     QStringLiteral("ＣＡＰＤ"),
                              QStringLiteral("疼痛管理"),     QStringLiteral("ターミナル"),
                              QStringLiteral("服薬"),         QStringLiteral("CVポート"),
                              QStringLiteral("PICC"),         QStringLiteral("インスリン")};
}  // namespace items

namespace {

// Quoted schema prefix put in front of table names. Some statements below spell the schema inline
// instead.
const QString S = QStringLiteral("\"RIV2\".");

// Needed before every statement on a reused query, because add() appends text. It closes any open
// result, drops the earlier SQL text and drops the earlier bound parameters, so nothing leaks into
// the next statement.
void reset(db::Query &q)
{
    q.close();
    q.clear();
    q.clearParams();
}

// Str sizes are the maximum lengths passed to the text parameters. Date entries carry the name of
// their separate null-flag parameter (HNULL, SNULL). After the fixed entries come IH1..IH20, then
// IHCOMM and IHNAIHU, then six memo columns, in that order.
QList<TSummColumn> buildColumns()
{
    using K = SummKind;
    QList<TSummColumn> c{
        {QStringLiteral("IHOKEN"), K::Int},        {QStringLiteral("IHOKENETC"), K::Str, 36},
        {QStringLiteral("KHOKEN"), K::Int},        {QStringLiteral("KHOKENLBL"), K::Int},
        {QStringLiteral("SIENJMEI"), K::Str, 48},  {QStringLiteral("SINTEKYU"), K::Int},
        {QStringLiteral("SINTEMEI"), K::Str, 48},  {QStringLiteral("TOKUKYU"), K::Int},
        {QStringLiteral("DR"), K::Str, 48},        {QStringLiteral("NS"), K::Str, 48},
        {QStringLiteral("BYOMEI"), K::Memo},       {QStringLiteral("KIOUREKI"), K::Memo},
        {QStringLiteral("OPENM"), K::Memo},        {QStringLiteral("BLOOD"), K::Int},
        {QStringLiteral("RH"), K::Int},            {QStringLiteral("YUKETU"), K::Int},
        {QStringLiteral("YUKETUETC"), K::Str, 48}, {QStringLiteral("MRSA"), K::Int},
        {QStringLiteral("WASI"), K::Int},          {QStringLiteral("HCV"), K::Int},
        {QStringLiteral("HBS1"), K::Int},          {QStringLiteral("HBS2"), K::Int},
        {QStringLiteral("KANETC"), K::Str, 48},    {QStringLiteral("ALLERF"), K::Str, 64},
        {QStringLiteral("ALLERD"), K::Str, 0},     {QStringLiteral("KAZOKU"), K::Memo},
        {QStringLiteral("KEYP1"), K::Str, 64},     {QStringLiteral("KEYP2"), K::Str, 64},
        {QStringLiteral("R1NAME"), K::Str, 48},    {QStringLiteral("R1ZOKU"), K::Str, 16},
        {QStringLiteral("R1ADR"), K::Str, 128},    {QStringLiteral("R1TEL"), K::Str, 24},
        {QStringLiteral("R2NAME"), K::Str, 48},    {QStringLiteral("R2ZOKU"), K::Str, 16},
        {QStringLiteral("R2ADR"), K::Str, 128},    {QStringLiteral("R2TEL"), K::Str, 24},
        {QStringLiteral("NELBL"), K::Int},         {QStringLiteral("MAHI"), K::Str, 48},
        {QStringLiteral("MAHILBL"), K::Int},       {QStringLiteral("IDOU"), K::Str, 48},
        {QStringLiteral("HOKOU"), K::Str, 48},     {QStringLiteral("SHOSI"), K::Str, 48},
        {QStringLiteral("SHOCHI"), K::Str, 48},    {QStringLiteral("NINCHI"), K::Str, 48},
        {QStringLiteral("ISIDEN"), K::Str, 48},    {QStringLiteral("GLASS"), K::Str, 24},
        {QStringLiteral("HAISE1"), K::Str, 48},    {QStringLiteral("HAISE2"), K::Str, 48},
        {QStringLiteral("HAISEDTE"), K::Date, 0, QStringLiteral("HNULL")},
        {QStringLiteral("SHOKU1"), K::Str, 48},    {QStringLiteral("SHOKU2"), K::Str, 48},
        {QStringLiteral("SEIKETU"), K::Str, 64},
        {QStringLiteral("SEIKEDTE"), K::Date, 0, QStringLiteral("SNULL")},
        {QStringLiteral("KOUI"), K::Str, 48},
    };
    for (int i = 1; i <= 20; ++i)
        c << TSummColumn{QStringLiteral("IH%1").arg(i), K::Int};
    c << TSummColumn{QStringLiteral("IHCOMM"), K::Str, 64} << TSummColumn{QStringLiteral("IHNAIHU"), K::Str, 64};
    for (const char *m : {"KAIGOJOHO", "NKEIKA", "KMONDAI", "SETURIKA", "TAISHO", "TOKKI"})
        c << TSummColumn{QString::fromLatin1(m), K::Memo};
    return c;
}

// The value of `col` as the screen binds it; the SQL placeholder it goes in.
QString placeholder(const TSummColumn &col)
{
    // For a Date, the bound flag decides: 1 stores NULL, anything else converts the yyyy-MM-dd
    // text. An unset date therefore never goes through TO_TIMESTAMP. For example, HAISEDTE becomes
    // a CASE on :HNULL and :HAISEDTE.
    if (col.kind == SummKind::Date)
        return QStringLiteral("(CASE CAST(:%1 AS INTEGER) WHEN 1 THEN NULL ELSE TO_TIMESTAMP(:%2,'YYYY-MM-DD') END)")
            .arg(col.nullFlag, col.name);
    return QLatin1Char(':') + col.name;
}

// Binds every content column by its kind, plus KACD, SDTE, BYOCD, SHOCD and KFLG. The caller binds
// the keys and the user. A null Str or Memo value is bound as a null variant, so the column stores
// NULL rather than an empty text.
void bindContent(db::Query &q, const TSummary &s)
{
    for (const TSummColumn &col : SummaryContentColumns()) {
        const QVariant v = s.value(col.name);
        switch (col.kind) {
        case SummKind::Int:
            q.setInt(col.name, v);
            break;
        case SummKind::Str:
            q.setParam(col.name, db::ParamType::Text, v.isNull() ? QVariant() : QVariant(v.toString()), col.size);
            break;
        case SummKind::Memo:
            q.setParam(col.name, db::ParamType::LongText, v.isNull() ? QVariant() : QVariant(v.toString()));
            break;
        // Binds two parameters per date: the null flag (1 when the date is invalid) and a
        // 10-character text that is empty when the date is invalid.
        case SummKind::Date: {
            const QDate d = v.toDate();
            q.setInt(col.nullFlag, d.isValid() ? 0 : 1);
            q.setStr(col.name, d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(), 10);
            break;
        }
        }
    }
    q.setInt(QStringLiteral("KACD"), s.KACD);
    q.setStr(QStringLiteral("SDTE"), s.SDTE.toString(QStringLiteral("yyyy-MM-dd")), 10);
    q.setInt(QStringLiteral("BYOCD"), s.BYOCD);
    q.setInt(QStringLiteral("SHOCD"), s.SHOCD);
    q.setInt(QStringLiteral("KFLG"), s.KFLG);
}

// Builds a summary from the current row of a dataset. Content values are typed by column kind:
// dates keep only the date part, Int becomes int and the rest become strings.
TSummary readSummary(const db::Dataset &d)
{
    TSummary s;
    s.NTKNO = d.asInt(QStringLiteral("NTKNO"));
    s.RNO = d.asInt(QStringLiteral("RNO"));
    s.NKBN = d.asInt(QStringLiteral("NKBN"));
    s.KFLG = d.asInt(QStringLiteral("KFLG"));
    s.KACD = d.asInt(QStringLiteral("KACD"));
    s.BYOCD = d.asInt(QStringLiteral("BYOCD"));
    s.SHOCD = d.asInt(QStringLiteral("SHOCD"));
    s.SDTE = d.asDateTime(QStringLiteral("SDTE")).date();
    // Only openCurrent joins the author's name. FindCopySource does not, so there SHONM stays
    // empty.
    if (d.hasField(QStringLiteral("SHONM")))
        s.SHONM = d.asStr(QStringLiteral("SHONM"));
    for (const TSummColumn &col : SummaryContentColumns()) {
        const QVariant v = d.value(col.name);
        // A NULL column is still inserted as a null variant, so values holds a key for every
        // content column.
        if (v.isNull())
            s.values.insert(col.name, QVariant());
        else if (col.kind == SummKind::Date)
            s.values.insert(col.name, d.asDateTime(col.name).date());
        else if (col.kind == SummKind::Int)
            s.values.insert(col.name, v.toInt());
        else
            s.values.insert(col.name, v.toString());
    }
    return s;
}

// The current version of a stay read with its author's name.
void openCurrent(db::Query &q, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("SELECT S.*, K.\"SHONM\" FROM ") + S + QStringLiteral("\"D_SUMM\" S"));
    q.add(QStringLiteral(" LEFT JOIN ") + S +
          QStringLiteral("\"M_SHOKU\" K ON S.\"SHOCD\" = K.\"SHOCD\" AND K.\"ACTKBN\" = 1"));
    q.add(QStringLiteral(" WHERE S.\"NTKNO\" = :NTKNO AND S.\"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    q.open();
}

// Collects the code and name of each row in result order. No rows gives an empty list.
QList<TCodeItem> codeItems(db::Query &q, const QString &sql, const QString &code, const QString &name)
{
    reset(q);
    q.add(sql);
    QList<TCodeItem> out;
    for (q.open(); !q.eof(); q.next())
        out << TCodeItem{q.asInt(code), q.asStr(name)};
    q.close();
    return out;
}

}  // namespace

// Built once, on the first call, into a function-local static. References and pointers into it
// stay valid for the rest of the program.
const QList<TSummColumn> &SummaryContentColumns()
{
    static const QList<TSummColumn> columns = buildColumns();
    return columns;
}

// Exact-name linear search. It returns nullptr for any name outside the content list, including
// the key columns KACD, SDTE, BYOCD, SHOCD and KFLG.
const TSummColumn *FindSummaryColumn(const QString &name)
{
    for (const TSummColumn &c : SummaryContentColumns())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Reads the admission row (NKBN 1, NYUKBN 1) and, through outer joins, the active undeleted
// patient row and the discharge row that points back through NNTKNO. When no admission row
// matches, it returns with found left unset.
TSummHeader LoadSummaryHeader(db::Query &q, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("SELECT N.\"ID\", N.\"NYUDTM\", N.\"BYOCD\" AS NBYOCD, N.\"KACD\" AS NKACD,"));
    q.add(QStringLiteral("       Z.\"NAME\", Z.\"KANA\", Z.\"SEX\", Z.\"BIRTH\", Z.\"ADR1\", Z.\"ADR2\", Z.\"TEL\", Z.\"BIKO\","));
    q.add(QStringLiteral("       T.\"TAIDTM\", T.\"BYOCD\" AS TBYOCD, T.\"KACD\" AS TKACD"));
    q.add(QStringLiteral("  FROM ") + S + QStringLiteral("\"D_NTDATA\" N"));
    q.add(QStringLiteral("  LEFT JOIN ") + S +
          QStringLiteral("\"M_KANJA\" Z ON N.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral("  LEFT JOIN ") + S +
          QStringLiteral("\"D_NTDATA\" T ON T.\"NNTKNO\" = N.\"NTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1"));
    q.add(QStringLiteral(" WHERE N.\"NTKNO\" = :NTKNO AND N.\"NKBN\" = 1 AND N.\"NYUKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    q.open();
    TSummHeader h;
    if (q.isEmpty())
        return h;
    h.found = true;
    h.ID = q.asInt(QStringLiteral("ID"));
    h.NAME = q.asStr(QStringLiteral("NAME"));
    h.KANA = q.asStr(QStringLiteral("KANA"));
    // A NULL sex becomes -1, which SexText turns into an empty text.
    h.SEX = q.isNull(QStringLiteral("SEX")) ? -1 : q.asInt(QStringLiteral("SEX"));
    h.BIRTH = q.asDateTime(QStringLiteral("BIRTH")).date();
    h.ADR1 = q.asStr(QStringLiteral("ADR1"));
    h.ADR2 = q.asStr(QStringLiteral("ADR2"));
    h.TEL = q.asStr(QStringLiteral("TEL"));
    h.BIKO = q.asStr(QStringLiteral("BIKO"));
    h.NYUDTM = q.asDateTime(QStringLiteral("NYUDTM"));
    h.TAIDTM = q.asDateTime(QStringLiteral("TAIDTM"));
    h.dischargeKACD = q.asInt(QStringLiteral("TKACD"));
    const int tByo = q.asInt(QStringLiteral("TBYOCD"));
    // The defaults prefer the discharge row's ward and department and fall back to the admission's
    // when the discharge code is 0. For example, TBYOCD 0 and NBYOCD 5 give 5.
    h.defaultBYOCD = tByo != 0 ? tByo : q.asInt(QStringLiteral("NBYOCD"));
    h.defaultKACD = h.dischargeKACD != 0 ? h.dischargeKACD : q.asInt(QStringLiteral("NKACD"));
    q.close();
    return h;
}

QString SexText(int sex)
{
    // Only 0 and 1 have a text. Any other value, including the -1 for an unknown sex, gives an
    // empty string.
    if (sex == 0)
        return QStringLiteral("男性");
    if (sex == 1)
        return QStringLiteral("女性");
    return QString();
}

QString BirthText(const QDate &birth)
{
    return jpera::format(birth, QStringLiteral("gge年(yyyy) m月d日"));
}

QString StayPeriodText(const QDateTime &nyu, const QDateTime &tai)
{
    // An open stay, whose discharge is invalid, prints the admission date followed by the tilde
    // and nothing after it.
    const QString fmt = QStringLiteral("gge(yyyy)年m月d日");
    QString t = jpera::format(nyu.date(), fmt) + QStringLiteral("～");
    if (tai.isValid())
        t += jpera::format(tai.date(), fmt);
    return t;
}

int SummaryAge(const TSummHeader &h, const QDate &today)
{
    // Gives -1 when the birth date is unknown. The age is taken at discharge only when a discharge
    // time exists and its department is nonzero. Otherwise it is taken on `today`.
    if (!h.BIRTH.isValid())
        return -1;
    const QDate on = h.TAIDTM.isValid() && h.dischargeKACD != 0 ? h.TAIDTM.date() : today;
    return CalcAge(h.BIRTH.startOfDay(), on.startOfDay());
}

// Gives nullopt when the stay has no NKBN 1 version.
std::optional<TSummary> LoadCurrentSummary(db::Query &q, int ntkno)
{
    openCurrent(q, ntkno);
    if (q.isEmpty())
        return std::nullopt;
    TSummary s = readSummary(q.data());
    q.close();
    return s;
}

// Gives nullopt when there is no current version. Callers that test it as a bool count a present
// version even when its KFLG is 0.
std::optional<int> ReadCurrentKflg(db::Query &q, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    const int k = q.asInt(QStringLiteral("KFLG"));
    q.close();
    return k;
}

// MAX runs over every version of the stay, retired ones included, so a new RNO follows all earlier
// numbers. For example, versions 1 (retired) and 2 give a next RNO of 3.
int GetMaxSummaryRno(db::Query &q, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("SELECT MAX(\"RNO\") AS MAXRNO FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = :NTKNO"));
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    q.open();
    const int n = q.isEmpty() ? 0 : q.asInt(QStringLiteral("MAXRNO"));
    q.close();
    return n;
}

// Returns the affected row count. WriteSummary treats anything other than 1 as a failure.
int UpdateCurrentSummary(db::Query &q, const TSummary &s, const QString &user)
{
    reset(q);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"KACD\" = :KACD"));
    for (const TSummColumn &col : SummaryContentColumns())
        q.add(QStringLiteral("  , \"%1\" = %2").arg(col.name, placeholder(col)));
    q.add(QStringLiteral("  , \"SDTE\" = TO_TIMESTAMP(:SDTE,'YYYY-MM-DD'), \"BYOCD\" = :BYOCD, \"SHOCD\" = :SHOCD, \"KFLG\" = :KFLG"));
    q.add(QStringLiteral("  , \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = :NKBN"));
    bindContent(q, s);
    q.setStr(QStringLiteral("UPDUSERID"), user, 24);
    q.setInt(QStringLiteral("NTKNO"), s.NTKNO);
    q.setInt(QStringLiteral("NKBN"), 1);
    return q.execSql();
}

int InsertSummaryVersion(db::Query &q, const TSummary &s, const QString &user)
{
    // Only one current version may exist per stay, so the insert is refused when any NKBN 1 row
    // exists, whatever its KFLG. The refusal is a DbError carrying the SQL state for a unique
    // violation.
    if (ReadCurrentKflg(q, s.NTKNO))
        throw db::DbError(QStringLiteral("23505"), QStringLiteral("the stay already has a current summary"));
    // Runs on the same query as the check above, so the statement is built only after both reads,
    // with reset() called again just before.
    const int rno = GetMaxSummaryRno(q, s.NTKNO) + 1;
    QStringList cols{QStringLiteral("\"NTKNO\""), QStringLiteral("\"RNO\""), QStringLiteral("\"NKBN\""),
                     QStringLiteral("\"KACD\"")};
    // NKBN is written as the literal 1, so the new row is always the current version.
    QStringList vals{QStringLiteral(":NTKNO"), QStringLiteral(":RNO"), QStringLiteral("1"), QStringLiteral(":KACD")};
    for (const TSummColumn &col : SummaryContentColumns()) {
        cols << QLatin1Char('"') + col.name + QLatin1Char('"');
        vals << placeholder(col);
    }
    cols << QStringLiteral("\"SDTE\"") << QStringLiteral("\"BYOCD\"") << QStringLiteral("\"SHOCD\"")
         << QStringLiteral("\"KFLG\"") << QStringLiteral("\"INSDTM\"") << QStringLiteral("\"INSUSERID\"");
    vals << QStringLiteral("TO_TIMESTAMP(:SDTE,'YYYY-MM-DD')") << QStringLiteral(":BYOCD") << QStringLiteral(":SHOCD")
         << QStringLiteral(":KFLG") << QStringLiteral("NOW()") << QStringLiteral(":INSUSERID");
    reset(q);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_SUMM\" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
    q.add(QStringLiteral("VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')'));
    bindContent(q, s);
    q.setInt(QStringLiteral("NTKNO"), s.NTKNO);
    q.setInt(QStringLiteral("RNO"), rno);
    q.setStr(QStringLiteral("INSUSERID"), user, 24);
    q.execSql();
    return rno;
}

// Keeps the row as history by moving it off NKBN 1 to `state`: 2 when superseded, 3 when removed.
// Afterwards the stay has no current version, which lets a following InsertSummaryVersion pass its
// check.
int RetireCurrentSummary(db::Query &q, int ntkno, int state, const QString &user)
{
    reset(q);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_SUMM\" SET \"NKBN\" = :STATE, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("STATE"), state);
    q.setStr(QStringLiteral("UPDUSERID"), user, 24);
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    return q.execSql();
}

// Deletes the current row outright, leaving no history.
int DeleteCurrentSummary(db::Query &q, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    return q.execSql();
}

bool MayChangeSummary(int kflg, int rank)
{
    // An in-progress version (kflg 0) may be changed by any rank. A completed one needs rank 2 or
    // more, so kflg 1 with rank 1 gives false.
    return kflg == 0 || rank >= 2;
}

// No current version gives Insert. Current KFLG 0 gives Update unless the screen held a completed
// one. Current KFLG 1, or a held completed version, gives Supersede.
SaveWay ChooseSaveWay(const std::optional<int> &currentKflg, bool heldCompleted)
{
    if (!currentKflg)
        return SaveWay::Insert;
    // A completed version never changes in place.
    return heldCompleted || *currentKflg == 1 ? SaveWay::Supersede : SaveWay::Update;
}

WriteResult WriteSummary(db::Connection &c, const TSummary &s, SaveWay way, const QString &user)
{
    // `stage` records which step a DbError came from. It is RetireFailed only while the retire
    // runs and goes back to WriteFailed before the insert.
    WriteResult stage = WriteResult::WriteFailed;
    try {
        db::TransactionGuard tx(c);
        db::Query q(c);
        // Retire and insert share one transaction, so the old version leaves NKBN 1 in the same
        // commit that adds the new one.
        if (way == SaveWay::Supersede) {
            stage = WriteResult::RetireFailed;
            RetireCurrentSummary(q, s.NTKNO, 2, user);
            stage = WriteResult::WriteFailed;
        }
        if (way == SaveWay::Update) {
            // A version removed meanwhile: nothing was saved, so say so.
            if (UpdateCurrentSummary(q, s, user) != 1)
                throw db::DbError(QString(), QStringLiteral("the current summary is gone"));
        } else {
            InsertSummaryVersion(q, s, user);
        }
        // Reached only when every step succeeded. A throw skips the commit. Only db::DbError is
        // caught here; other exceptions pass to the caller.
        tx.commit();
    } catch (const db::DbError &) {
        return stage;
    }
    return WriteResult::Done;
}

WriteResult RemoveSummary(db::Connection &c, int ntkno, bool completed, const QString &user)
{
    // A completed version is retired with state 3, and an in-progress one is deleted. The failure
    // result names the path that was taken.
    try {
        db::TransactionGuard tx(c);
        db::Query q(c);
        if (completed)
            RetireCurrentSummary(q, ntkno, 3, user);
        else
            DeleteCurrentSummary(q, ntkno);
        tx.commit();
    } catch (const db::DbError &) {
        return completed ? WriteResult::RetireFailed : WriteResult::WriteFailed;
    }
    return WriteResult::Done;
}

// Lists active, undeleted staff assigned to the ward on `day`, sorted by SORT and then code. The
// period check compares yyyy-MM-dd texts, which order like the dates, and a NULL end counts as
// '9999-12-31', so an open assignment never ends.
QList<TStaffItem> LoadWardStaff(db::Query &q, int byocd, const QDate &day)
{
    reset(q);
    q.add(QStringLiteral("SELECT K.\"SHOCD\", K.\"SHONM\" FROM ") + S + QStringLiteral("\"M_SHOKU\" K"));
    q.add(QStringLiteral("  JOIN ") + S + QStringLiteral("\"M_SHOKIN\" W ON W.\"SHOCD\" = K.\"SHOCD\""));
    q.add(QStringLiteral(" WHERE K.\"ACTKBN\" = 1 AND K.\"DELKBN\" = 0 AND W.\"BYOCD\" = :BYOCD"));
    q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(W.\"HDTESTR\", 'YYYY-MM-DD')"));
    q.add(QStringLiteral("       AND COALESCE(TO_CHAR(W.\"HDTEEND\", 'YYYY-MM-DD'), '9999-12-31')"));
    q.add(QStringLiteral(" ORDER BY K.\"SORT\", K.\"SHOCD\""));
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyy-MM-dd")), 10);
    QList<TStaffItem> out;
    for (q.open(); !q.eof(); q.next())
        out << TStaffItem{q.asInt(QStringLiteral("SHOCD")), q.asStr(QStringLiteral("SHONM"))};
    q.close();
    return out;
}

// Only rows with DSPKBN 0, ordered by code.
QList<TCodeItem> LoadDepartments(db::Query &q)
{
    return codeItems(q, QStringLiteral("SELECT * FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""),
                     QStringLiteral("KACD"), QStringLiteral("KANM"));
}

// Only rows with DSPKBN 0, ordered by code.
QList<TCodeItem> LoadWards(db::Query &q)
{
    return codeItems(q, QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""),
                     QStringLiteral("BYOCD"), QStringLiteral("BYONM"));
}

// Takes the current summary of the same patient's latest other admission. Admissions at the same
// time are ordered by the higher NTKNO, and the stay itself is excluded. No author name is joined.
std::optional<TSummary> FindCopySource(db::Query &q, int patientId, int ntkno)
{
    reset(q);
    q.add(QStringLiteral("SELECT S.* FROM ") + S + QStringLiteral("\"D_NTDATA\" N"));
    q.add(QStringLiteral("  JOIN ") + S + QStringLiteral("\"D_SUMM\" S ON S.\"NTKNO\" = N.\"NTKNO\" AND S.\"NKBN\" = 1"));
    q.add(QStringLiteral(" WHERE N.\"ID\" = :ID AND N.\"NKBN\" = 1 AND N.\"NYUKBN\" = 1 AND N.\"NTKNO\" <> :NTKNO"));
    q.add(QStringLiteral(" ORDER BY N.\"NYUDTM\" DESC, N.\"NTKNO\" DESC LIMIT 1"));
    q.setInt(QStringLiteral("ID"), patientId);
    q.setInt(QStringLiteral("NTKNO"), ntkno);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TSummary s = readSummary(q.data());
    q.close();
    return s;
}

// Returns the content column names that copy group `group` covers. The names match those in
// buildColumns.
const QStringList &CopyGroupColumns(int group)
{
    static const QList<QStringList> groups = [] {
        QStringList ih;
        for (int i = 1; i <= 20; ++i)
            ih << QStringLiteral("IH%1").arg(i);
        ih << QStringLiteral("IHNAIHU") << QStringLiteral("IHCOMM");
        // Entry 0 is empty so that group numbers 1..9 index the list directly.
        return QList<QStringList>{
            {},
            {QStringLiteral("KIOUREKI")},
            {QStringLiteral("BLOOD"), QStringLiteral("RH"), QStringLiteral("YUKETU"), QStringLiteral("YUKETUETC"),
             QStringLiteral("MRSA"), QStringLiteral("WASI"), QStringLiteral("HCV"), QStringLiteral("HBS1"),
             QStringLiteral("HBS2"), QStringLiteral("KANETC"), QStringLiteral("ALLERF"), QStringLiteral("ALLERD")},
            {QStringLiteral("IHOKEN"), QStringLiteral("IHOKENETC"), QStringLiteral("KHOKEN"), QStringLiteral("KHOKENLBL"),
             QStringLiteral("SIENJMEI"), QStringLiteral("SINTEKYU"), QStringLiteral("SINTEMEI"), QStringLiteral("TOKUKYU")},
            {QStringLiteral("KAZOKU"), QStringLiteral("KEYP1"), QStringLiteral("KEYP2"), QStringLiteral("R1NAME"),
             QStringLiteral("R1ZOKU"), QStringLiteral("R1ADR"), QStringLiteral("R1TEL"), QStringLiteral("R2NAME"),
             QStringLiteral("R2ZOKU"), QStringLiteral("R2ADR"), QStringLiteral("R2TEL")},
            {QStringLiteral("NELBL"), QStringLiteral("MAHI"), QStringLiteral("MAHILBL"), QStringLiteral("IDOU"),
             QStringLiteral("HOKOU"), QStringLiteral("SHOSI"), QStringLiteral("SHOCHI"), QStringLiteral("NINCHI"),
             QStringLiteral("ISIDEN"), QStringLiteral("GLASS")},
            {QStringLiteral("HAISE1"), QStringLiteral("HAISE2"), QStringLiteral("SHOKU1"), QStringLiteral("SHOKU2"),
             QStringLiteral("SEIKETU"), QStringLiteral("KOUI"), QStringLiteral("HAISEDTE"), QStringLiteral("SEIKEDTE")},
            ih,
            {QStringLiteral("KAIGOJOHO")},
            {QStringLiteral("TOKKI")},
        };
    }();
    static const QStringList none;
    // Group 0, negative numbers and anything above 9 return the shared empty list. The reference
    // stays valid because both lists are static.
    return group >= 1 && group < groups.size() ? groups[group] : none;
}

}  // namespace summ

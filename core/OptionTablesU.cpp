/*
 * Creates the optional modules' tables on the main connection when pg_stat_user_tables does not
 * list them. Each creation runs in one transaction together with the M_SYSTEM rows it seeds. The
 * DDL of each table is one fixed batch handed to execBatch, and the summary table also has an
 * upgrade batch, chosen by whether HAISEDTE exists. Every Ensure function catches std::exception
 * and answers false, so callers get a flag rather than an exception.
 */
#include "OptionTablesU.h"

#include "DmMainU.h"
#include "db/Db.h"

#include <exception>

namespace {

// Creates the room-detail table in one execBatch call. The key includes YDTESTR, so one ward and
// room may have several rows that differ only in their start date, each with an optional end in
// YDTEEND.
const char kRoomKinSql[] = R"SQL(CREATE TABLE "RIV2"."M_ROOMKIN"
(
  "BYOCD" integer NOT NULL,
  "ROOMNO" integer NOT NULL,
  "YDTESTR" date NOT NULL,
  "YDTEEND" date,
  "SEXTYP" integer,
  "PVFLG" integer,
  "NINZU" integer,
  "COMM" character varying(64),
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_ROOMKIN_pkey" PRIMARY KEY ("BYOCD", "ROOMNO", "YDTESTR")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_ROOMKIN"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_ROOMKIN" IS '病室詳細マスタ';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."BYOCD" IS '病棟コード';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."ROOMNO" IS '病室番号';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."YDTESTR" IS '有効開始日';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."YDTEEND" IS '有効終了日';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."SEXTYP" IS '性別指定';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."PVFLG" IS '個室フラグ';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."NINZU" IS '部屋人数';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."COMM" IS 'コメント';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."INSUSERID" IS '登録ユーザーID';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."M_ROOMKIN"."UPDUSERID" IS '更新ユーザーID';
)SQL";

// This is the full current summary layout and already holds HAISEDTE, SEIKEDTE and IH18-IH20. A
// table created from it therefore passes the column check in EnsureSummaryTable and is never
// upgraded. There is one row per NTKNO and RNO.
const char kSummSql[] = R"SQL(CREATE TABLE "RIV2"."D_SUMM"
(
  "NTKNO" integer NOT NULL,
  "RNO" integer NOT NULL,
  "NKBN" integer,
  "KACD" integer,
  "IHOKEN" integer,
  "IHOKENETC" character varying(36),
  "KHOKEN" integer,
  "KHOKENLBL" integer,
  "SIENJMEI" character varying(48),
  "SINTEKYU" integer,
  "SINTEMEI" character varying(48),
  "TOKUKYU" integer,
  "DR" character varying(48),
  "NS" character varying(48),
  "BYOMEI" text,
  "KIOUREKI" text,
  "OPENM" text,
  "BLOOD" integer,
  "RH" integer,
  "YUKETU" integer,
  "YUKETUETC" character varying(48),
  "MRSA" integer,
  "WASI" integer,
  "HCV" integer,
  "HBS1" integer,
  "HBS2" integer,
  "KANETC" character varying(48),
  "ALLERF" character varying(64),
  "ALLERD" character varying,
  "KAZOKU" text,
  "KEYP1" character varying(64),
  "KEYP2" character varying(64),
  "R1NAME" character varying(48),
  "R1ZOKU" character varying(16),
  "R1ADR" character varying(128),
  "R1TEL" character varying(24),
  "R2NAME" character varying(48),
  "R2ZOKU" character varying(16),
  "R2ADR" character varying(128),
  "R2TEL" character varying(24),
  "NELBL" integer,
  "MAHI" character varying(48),
  "MAHILBL" integer,
  "IDOU" character varying(48),
  "HOKOU" character varying(48),
  "SHOSI" character varying(48),
  "SHOCHI" character varying(48),
  "NINCHI" character varying(48),
  "ISIDEN" character varying(48),
  "GLASS" character varying(24),
  "HAISE1" character varying(48),
  "HAISE2" character varying(48),
  "HAISEDTE" timestamp with time zone,
  "SHOKU1" character varying(48),
  "SHOKU2" character varying(48),
  "SEIKETU" character varying(64),
  "SEIKEDTE" timestamp with time zone,
  "KOUI" character varying(48),
  "IH1" integer,
  "IH2" integer,
  "IH3" integer,
  "IH4" integer,
  "IH5" integer,
  "IH6" integer,
  "IH7" integer,
  "IH8" integer,
  "IH9" integer,
  "IH10" integer,
  "IH11" integer,
  "IH12" integer,
  "IH13" integer,
  "IH14" integer,
  "IH15" integer,
  "IH16" integer,
  "IH17" integer,
  "IH18" integer,
  "IH19" integer,
  "IH20" integer,
  "IHCOMM" character varying(64),
  "IHNAIHU" character varying(64),
  "KAIGOJOHO" text,
  "NKEIKA" text,
  "KMONDAI" text,
  "SETURIKA" text,
  "TAISHO" text,
  "TOKKI" text,
  "SDTE" timestamp with time zone,
  "BYOCD" integer,
  "SHOCD" integer,
  "KFLG" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "D_SUMM_pkey" PRIMARY KEY ("NTKNO", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_SUMM"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."D_SUMM" IS '看護要約';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NTKNO" IS '入院管理番号';
COMMENT ON COLUMN "RIV2"."D_SUMM"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NKBN" IS '入力区分';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KACD" IS '診療科コード';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IHOKEN" IS '医療保険';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IHOKENETC" IS '保険その他';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KHOKEN" IS '介護保険';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KHOKENLBL" IS '介護度';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SIENJMEI" IS '居宅支援事業者名';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SINTEKYU" IS '身障手帳級';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SINTEMEI" IS '身障障害名';
COMMENT ON COLUMN "RIV2"."D_SUMM"."TOKUKYU" IS '特定疾患医療給付';
COMMENT ON COLUMN "RIV2"."D_SUMM"."DR" IS '担当医';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NS" IS '担当看護師';
COMMENT ON COLUMN "RIV2"."D_SUMM"."BYOMEI" IS '病名';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KIOUREKI" IS '既往歴';
COMMENT ON COLUMN "RIV2"."D_SUMM"."OPENM" IS '術式';
COMMENT ON COLUMN "RIV2"."D_SUMM"."BLOOD" IS '血液型';
COMMENT ON COLUMN "RIV2"."D_SUMM"."RH" IS 'RH';
COMMENT ON COLUMN "RIV2"."D_SUMM"."YUKETU" IS '輸血歴';
COMMENT ON COLUMN "RIV2"."D_SUMM"."YUKETUETC" IS '輸血歴コメント';
COMMENT ON COLUMN "RIV2"."D_SUMM"."MRSA" IS 'MRSA';
COMMENT ON COLUMN "RIV2"."D_SUMM"."WASI" IS 'ワ氏';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HCV" IS 'HCV';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HBS1" IS 'ＨＢｓ抗原';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HBS2" IS 'ＨＢｓ抗体';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KANETC" IS '感染その他';
COMMENT ON COLUMN "RIV2"."D_SUMM"."ALLERF" IS 'アレルギー食物';
COMMENT ON COLUMN "RIV2"."D_SUMM"."ALLERD" IS 'アレルギー薬品';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KAZOKU" IS '家族構成';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KEYP1" IS 'キーパーソン１';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KEYP2" IS 'キーパーソン２';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R1NAME" IS '連絡先氏名';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R1ZOKU" IS '連絡先続柄';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R1ADR" IS '連絡先住所';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R1TEL" IS '連絡先電話番号';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R2NAME" IS '連絡先氏名';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R2ZOKU" IS '連絡先続柄';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R2ADR" IS '連絡先住所';
COMMENT ON COLUMN "RIV2"."D_SUMM"."R2TEL" IS '連絡先電話番号';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NELBL" IS '寝たきり度';
COMMENT ON COLUMN "RIV2"."D_SUMM"."MAHI" IS '麻痺';
COMMENT ON COLUMN "RIV2"."D_SUMM"."MAHILBL" IS '麻痺程度';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IDOU" IS '移動';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HOKOU" IS '歩行';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SHOSI" IS '視覚障害';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SHOCHI" IS '聴覚障害';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NINCHI" IS '認知症';
COMMENT ON COLUMN "RIV2"."D_SUMM"."ISIDEN" IS '意思の伝達';
COMMENT ON COLUMN "RIV2"."D_SUMM"."GLASS" IS '眼鏡';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HAISE1" IS '排泄';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HAISE2" IS '排泄';
COMMENT ON COLUMN "RIV2"."D_SUMM"."HAISEDTE" IS '最終排泄日';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SHOKU1" IS '食事';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SHOKU2" IS '食事';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SEIKETU" IS '清潔';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SEIKEDTE" IS '最終清潔日';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KOUI" IS '更衣';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH1" IS '褥瘡';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH2" IS '注射';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH3" IS '点滴';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH4" IS '経管栄養';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH5" IS 'IVH';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH6" IS '吸引';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH7" IS 'HOT';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH8" IS '気管カニューレ';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH9" IS '人工呼吸器';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH10" IS '膀胱留置カテーテル';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH11" IS '腎臓・尿管皮膚瘻';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH12" IS 'ストーマケア';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH13" IS '自己導尿';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH14" IS 'CAPD';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH15" IS '疼痛管理';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH16" IS 'ターミナル';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH17" IS '服薬';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH18" IS 'CVポート';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH19" IS 'ＰＩＣＣ';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IH20" IS 'インスリン';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IHCOMM" IS 'コメント';
COMMENT ON COLUMN "RIV2"."D_SUMM"."IHNAIHU" IS '主な内服薬';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KAIGOJOHO" IS '介護情報';
COMMENT ON COLUMN "RIV2"."D_SUMM"."NKEIKA" IS '入院中の経過';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KMONDAI" IS '看護問題点';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SETURIKA" IS '説明と理解';
COMMENT ON COLUMN "RIV2"."D_SUMM"."TAISHO" IS '退院時処方';
COMMENT ON COLUMN "RIV2"."D_SUMM"."TOKKI" IS '特記事項';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SDTE" IS '作成日付';
COMMENT ON COLUMN "RIV2"."D_SUMM"."BYOCD" IS '病棟コード';
COMMENT ON COLUMN "RIV2"."D_SUMM"."SHOCD" IS '職員コード';
COMMENT ON COLUMN "RIV2"."D_SUMM"."KFLG" IS '確定フラグ';
COMMENT ON COLUMN "RIV2"."D_SUMM"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."D_SUMM"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."D_SUMM"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."D_SUMM"."UPDUSERID" IS '更新ユーザID';
)SQL";

// ID is the only key column, so each ID maps to at most one SNO.
const char kIdToSnoSql[] = R"SQL(CREATE TABLE "RIV2"."M_IDTOSNO"
(
  "ID" integer NOT NULL,
  "SNO" integer NOT NULL,
  CONSTRAINT "M_IDTOSNO_pkey" PRIMARY KEY ("ID")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_IDTOSNO"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_IDTOSNO" IS '患者番号変換マスタ';
COMMENT ON COLUMN "RIV2"."M_IDTOSNO"."ID" IS 'データ識別番号';
COMMENT ON COLUMN "RIV2"."M_IDTOSNO"."SNO" IS '患者番号';
)SQL";

// The five columns that came with the later summary layout.
const char kSummUpgradeSql[] = R"SQL(ALTER TABLE "RIV2"."D_SUMM" ADD "HAISEDTE" timestamp with time zone;
ALTER TABLE "RIV2"."D_SUMM" ADD "SEIKEDTE" timestamp with time zone;
ALTER TABLE "RIV2"."D_SUMM" ADD "IH18" integer;
ALTER TABLE "RIV2"."D_SUMM" ADD "IH19" integer;
ALTER TABLE "RIV2"."D_SUMM" ADD "IH20" integer;
)SQL";

// Section groups of the printed summary: print order and name of group n.
struct SummGroup {
    // Print position, stored as NUM2 of the group's M_SYSTEM row.
    int order;
    // Section title, stored as STR1.
    const char *name;
};
// The index n, not the order, gives the row's CODE (2100 + n) and its NUM1. For example, index 5
// becomes CODE 2105, NUM1 5, NUM2 1. The orders 0 to 17 each appear once, so the print sequence is
// a permutation of the groups. The size 18 must match the loop bound in EnsureSummaryTable.
const SummGroup kSummGroups[18] = {
    {0, "患者基本情報"},
    {2, "担当情報"},
    {3, "病名・既往歴"},
    {5, "血液・感染・アレルギー"},
    {4, "術式"},
    {1, "保険情報"},
    {6, "家族構成"},
    {7, "身体情報"},
    {8, "生活支援の必要性"},
    {9, "医療処置の必要性"},
    {10, "社会的介護力情報"},
    {11, "入院中の経過"},
    {12, "看護問題点"},
    {13, "病名・症状に対する説明と理解"},
    {14, "退院時処方"},
    {15, "特記事項"},
    {16, "作成日・作成者"},
    {17, "コメント"},
};

// Shared list of the nine M_SYSTEM columns. Each caller appends a VALUES clause that fills them in
// this order, CODE first and DTM1, DTM2 last.
const QString kInsertSystem = QStringLiteral(
    "INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\",\"NUM1\",\"NUM2\",\"DBL1\",\"DBL2\",\"STR1\",\"STR2\",\"DTM1\",\"DTM2\")");
// Fixed timestamp written into DTM1 and DTM2 of every seeded row. The leading comma lets it follow
// the STR2 value, and callers add it twice, closing the parenthesis after the second.
const QString kNoDate = QStringLiteral(",TO_TIMESTAMP('1899-12-31 00:00:00','YYYY-MM-DD HH24:MI:SS')");

// Looks the table up by its exact relname under schema RIV2 among the database's user tables. The
// name goes into the SQL text itself, and the three callers pass fixed literals. eof right after
// open means no row matched.
bool tableExists(db::Query &q, const QString &table)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM pg_stat_user_tables"));
    q.add(QStringLiteral("WHERE schemaname = 'RIV2' AND relname = '") + table + QStringLiteral("'"));
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

// Row 1000 or 2000: the switch of an option, off at first.
void insertOptionSwitch(db::Query &q, int code, const QString &name)
{
    // NUM1 is written as 0, and ReadOptionSwitch reports an option as on only when NUM1 is 1, so a
    // new module starts switched off. Code 1000 is the switch read for bbtnOpt1, and 2000 is the
    // one for bbtnOpt2.
    q.clear();
    q.add(kInsertSystem);
    // code is an int formatted straight into the text; only the name goes in as a bound parameter.
    q.add(QStringLiteral(" VALUES (%1,0,0,0,0,:STR1,NULL").arg(code));
    q.add(kNoDate);
    q.add(kNoDate + QStringLiteral(")"));
    q.setStr(QStringLiteral("STR1"), name, 100);
    q.execSql();
}

}  // namespace

// Answers true at once when the table exists, without checking its columns or its switch row.
// Otherwise the DDL and the code 1000 row run in one transaction. An exception before commit()
// skips the commit, and the catch answers false.
bool EnsureRoomDetailTable()
{
    db::Connection &c = dmMAIN->ADOCPOST;
    try {
        db::Query q(c);
        if (tableExists(q, QStringLiteral("M_ROOMKIN")))
            return true;
        // The table without its switch row would never get it: both or none.
        db::TransactionGuard tx(c);
        // execBatch runs on the connection, and the insert below runs through q on that same
        // connection, so both fall inside tx.
        c.execBatch(QString::fromUtf8(kRoomKinSql));
        insertOptionSwitch(q, 1000, QStringLiteral("簡易病床管理"));
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Besides false, there are two outcomes. An existing D_SUMM that lacks HAISEDTE is upgraded in
// place, and a missing one is created with all its M_SYSTEM rows in one transaction.
bool EnsureSummaryTable()
{
    db::Connection &c = dmMAIN->ADOCPOST;
    try {
        db::Query q(c);
        if (tableExists(q, QStringLiteral("D_SUMM"))) {
            q.clear();
            q.add(QStringLiteral("SELECT att.attname"));
            q.add(QStringLiteral("FROM pg_attribute as att"));
            q.add(QStringLiteral("INNER JOIN pg_stat_user_tables stat ON att.attrelid = stat.relid"));
            // attnum > 0 keeps system columns out, so only user columns can match.
            q.add(QStringLiteral("WHERE att.attnum > 0"));
            q.add(QStringLiteral("AND stat.schemaname= 'RIV2'"));
            q.add(QStringLiteral("AND stat.relname= 'D_SUMM'"));
            q.add(QStringLiteral("AND att.attname = 'HAISEDTE'"));
            q.open();
            const bool current = !q.eof();
            q.close();
            // The five later columns came together: HAISEDTE stands for all.
            if (!current) {
                db::TransactionGuard tx(c);
                // The batch adds all five columns at once. If the database rejects any of them,
                // the exception reaches the catch and the function answers false.
                c.execBatch(QString::fromUtf8(kSummUpgradeSql));
                tx.commit();
            }
            return true;
        }

        db::TransactionGuard tx(c);
        c.execBatch(QString::fromUtf8(kSummSql));
        insertOptionSwitch(q, 2000, QStringLiteral("看護要約"));

        q.clear();
        q.add(kInsertSystem);
        // The statement text is built once. The loop rebinds CODE, NUM1, NUM2 and STR1 and
        // executes it once for each group.
        q.add(QStringLiteral(" VALUES (:CODE,:NUM1,:NUM2,0,0,:STR1,NULL"));
        q.add(kNoDate);
        q.add(kNoDate + QStringLiteral(")"));
        // Trace for n = 1: CODE 2101, NUM1 1, NUM2 2, and STR1 set to the second group's name.
        for (int n = 0; n < 18; ++n) {
            q.setInt(QStringLiteral("CODE"), 2100 + n);
            q.setInt(QStringLiteral("NUM1"), n);
            q.setInt(QStringLiteral("NUM2"), kSummGroups[n].order);
            q.setStr(QStringLiteral("STR1"), QString::fromUtf8(kSummGroups[n].name), 255);
            q.execSql();
        }

        q.clear();
        q.add(kInsertSystem);
        // Row 2200 gets zeros and NULL strings and needs no bound values.
        q.add(QStringLiteral(" VALUES (2200,0,0,0,0,NULL,NULL"));
        q.add(kNoDate);
        q.add(kNoDate + QStringLiteral(")"));
        q.execSql();
        // Commits only after the switch row, the 18 group rows and row 2200 have all been written.
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Unlike the other two functions, this one seeds no M_SYSTEM row, so the transaction holds only
// the DDL batch. An existing table answers true without any check.
bool EnsureIdToSnoTable()
{
    db::Connection &c = dmMAIN->ADOCPOST;
    try {
        db::Query q(c);
        if (tableExists(q, QStringLiteral("M_IDTOSNO")))
            return true;
        db::TransactionGuard tx(c);
        c.execBatch(QString::fromUtf8(kIdToSnoSql));
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

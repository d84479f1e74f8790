CREATE TABLE "RIV2"."M_TAISAKI"
(
  "TSCD" integer NOT NULL,
  "YDTESTR" timestamp with time zone NOT NULL,
  "YDTEEND" timestamp with time zone,
  "TSNM" character varying(64),
  "TSRNM" character varying(64),
  "ZKBN" integer NOT NULL,
  "CZKBN" integer NOT NULL,
  "KZKBN" integer NOT NULL,
  "GRPKBN" integer NOT NULL,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_TAISAKI_pkey" PRIMARY KEY ("TSCD", "YDTESTR")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_TAISAKI"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_TAISAKI" IS '退院先マスタ';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."TSCD" IS '退院先コード';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."YDTESTR" IS '有効開始日';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."YDTEEND" IS '有効終了日';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."TSNM" IS '退院先名称';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."TSRNM" IS '退院先略称';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."ZKBN" IS '在宅復帰区分';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."CZKBN" IS '地域在宅復帰区分';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."KZKBN" IS '回復在宅復帰区分';
COMMENT ON COLUMN "RIV2"."M_TAISAKI"."GRPKBN" IS 'グループ区分';

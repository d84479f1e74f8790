CREATE TABLE "RIV2"."M_HYOFLD"
(
  "BKSYU" integer NOT NULL,
  "AB" integer NOT NULL,
  "HYNO" integer NOT NULL,
  "YDTESTR" timestamp with time zone NOT NULL,
  "YDTEEND" timestamp with time zone,
  "POS" integer NOT NULL,
  "DSPKBN" integer,
  "FLDNM" character varying(30),
  "TEN" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_HYOFLD_pkey" PRIMARY KEY ("BKSYU", "AB", "HYNO", "YDTESTR", "POS")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_HYOFLD"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_HYOFLD" IS '評価項目マスタ';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."BKSYU" IS '評価種別';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."AB" IS '評価AB';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."HYNO" IS '評価番号';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."POS" IS '表示場所';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."DSPKBN" IS '表示区分';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."FLDNM" IS '項目名';
COMMENT ON COLUMN "RIV2"."M_HYOFLD"."TEN" IS '点数';

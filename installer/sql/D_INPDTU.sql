CREATE TABLE "RIV2"."D_INPDTU"
(
  "INPKNO" integer NOT NULL,
  "BKSYU" integer NOT NULL,
  "AB" integer NOT NULL,
  "HYNO" integer NOT NULL,
  "POS" integer NOT NULL,
  "RNO" integer NOT NULL,
  "NKBN" integer,
  "U01" integer,
  "U02" integer,
  "U03" integer,
  "U04" integer,
  "U05" integer,
  "U06" integer,
  "U07" integer,
  "U08" integer,
  "U09" integer,
  "U10" integer,
  "U11" integer,
  "U12" integer,
  "U13" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "D_INPDTU_pkey" PRIMARY KEY ("INPKNO", "BKSYU", "AB", "HYNO", "POS", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_INPDTU"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."D_INPDTU" IS '評価内訳';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."INPKNO" IS '管理番号';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."BKSYU" IS '評価種別';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."AB" IS '評価AB';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."HYNO" IS '評価番号';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."POS" IS '表示場所';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."NKBN" IS '入力区分';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."D_INPDTU"."UPDUSERID" IS '更新ユーザID';

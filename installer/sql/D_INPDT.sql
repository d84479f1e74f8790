CREATE TABLE "RIV2"."D_INPDT"
(
  "INPKNO" integer NOT NULL DEFAULT 0,
  "RNO" integer NOT NULL DEFAULT 0,
  "NTKNO" integer,
  "NKBN" integer,
  "BKSYU" integer,
  "ACTKBN" integer,
  "NDTM" timestamp with time zone,
  "SHOCD" integer,
  "GAI" integer,
  "A01" integer,
  "A02" integer,
  "A03" integer,
  "A04" integer,
  "A05" integer,
  "A06" integer,
  "A07" integer,
  "A08" integer,
  "A09" integer,
  "A10" integer,
  "A11" integer,
  "A12" integer,
  "A13" integer,
  "A14" integer,
  "A15" integer,
  "B01" integer,
  "B02" integer,
  "B03" integer,
  "B04" integer,
  "B05" integer,
  "B06" integer,
  "B07" integer,
  "B08" integer,
  "B09" integer,
  "B10" integer,
  "B11" integer,
  "B12" integer,
  "B13" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  "C01" integer,
  "C02" integer,
  "C03" integer,
  "C04" integer,
  "C05" integer,
  "C06" integer,
  "C07" integer,
  "EFKFLG" integer,
  "C08" integer DEFAULT 0,
  "C09" integer DEFAULT 0,
  CONSTRAINT "D_INPDT_pkey" PRIMARY KEY ("INPKNO", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_INPDT"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."D_INPDT" IS '評価入力データ';
COMMENT ON COLUMN "RIV2"."D_INPDT"."INPKNO" IS '管理番号';
COMMENT ON COLUMN "RIV2"."D_INPDT"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."D_INPDT"."NTKNO" IS '入院管理番号';
COMMENT ON COLUMN "RIV2"."D_INPDT"."NKBN" IS '入力区分　1:新規,2:修正,3:削除';
COMMENT ON COLUMN "RIV2"."D_INPDT"."BKSYU" IS '評価種別　0:一般,1:HCU,2:重症';
COMMENT ON COLUMN "RIV2"."D_INPDT"."ACTKBN" IS '有効区分　1:有効データ';
COMMENT ON COLUMN "RIV2"."D_INPDT"."NDTM" IS '評価日時';
COMMENT ON COLUMN "RIV2"."D_INPDT"."SHOCD" IS '職員番号';
COMMENT ON COLUMN "RIV2"."D_INPDT"."GAI" IS '外泊2日目以降　1:外泊2日目以降';
COMMENT ON COLUMN "RIV2"."D_INPDT"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."D_INPDT"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."D_INPDT"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."D_INPDT"."UPDUSERID" IS '更新ユーザID';

CREATE TABLE "RIV2"."B_INPDTK"
(
  "INPKNO" integer NOT NULL,
  "RNO" integer NOT NULL,
  "NTKNO" integer,
  "NKBN" integer,
  "B01" character varying(48),
  "B02" character varying(48),
  "B03" character varying(48),
  "B04" character varying(48),
  "B05" character varying(48),
  "B06" character varying(48),
  "B07" character varying(48),
  "B08" character varying(48),
  "B09" character varying(48),
  "B10" character varying(48),
  "B11" character varying(48),
  "B12" character varying(48),
  "B13" character varying(48),
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "B_INPDTK_pkey" PRIMARY KEY ("INPKNO", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."B_INPDTK"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."B_INPDTK" IS '過去診断の根拠';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."INPKNO" IS '管理番号';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."NTKNO" IS '入院管理番号';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."NKBN" IS '入力区分　1:新規,2:修正済,3:削除済';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."B_INPDTK"."UPDUSERID" IS '更新ユーザID';

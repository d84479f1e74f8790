CREATE TABLE "RIV2"."D_KSK"
(
  "KNO" integer NOT NULL,
  "ID" integer,
  "DTE" timestamp with time zone,
  "IDTE" timestamp with time zone,
  "SKBN" integer,
  "SDTE" timestamp with time zone,
  "JKBN" integer,
  "B3" integer,
  "B4" integer,
  "B5" integer,
  "B6" integer,
  "B7" integer,
  "B8" integer,
  "B9" integer,
  "DDTE" timestamp with time zone,
  "JSKBN" integer,
  "KUMU" integer,
  "KDTE" timestamp with time zone,
  "BYOMEI" character varying(128),
  "BIKO" character varying(128),
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "D_KSK_pkey" PRIMARY KEY ("KNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_KSK"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."D_KSK" IS '経口摂取回復率管理';
COMMENT ON COLUMN "RIV2"."D_KSK"."KNO" IS '管理番号';
COMMENT ON COLUMN "RIV2"."D_KSK"."ID" IS '患者ID';
COMMENT ON COLUMN "RIV2"."D_KSK"."DTE" IS '実績日付';
COMMENT ON COLUMN "RIV2"."D_KSK"."IDTE" IS '胃瘻造設日付';
COMMENT ON COLUMN "RIV2"."D_KSK"."SKBN" IS '紹介区分';
COMMENT ON COLUMN "RIV2"."D_KSK"."SDTE" IS '紹介日付';
COMMENT ON COLUMN "RIV2"."D_KSK"."JKBN" IS '自院摂食機能療法有無';
COMMENT ON COLUMN "RIV2"."D_KSK"."B3" IS 'B3';
COMMENT ON COLUMN "RIV2"."D_KSK"."B4" IS 'B4';
COMMENT ON COLUMN "RIV2"."D_KSK"."B5" IS 'B5';
COMMENT ON COLUMN "RIV2"."D_KSK"."B6" IS 'B6';
COMMENT ON COLUMN "RIV2"."D_KSK"."B7" IS 'B7';
COMMENT ON COLUMN "RIV2"."D_KSK"."B8" IS 'B8';
COMMENT ON COLUMN "RIV2"."D_KSK"."B9" IS 'B9';
COMMENT ON COLUMN "RIV2"."D_KSK"."DDTE" IS '死亡日付';
COMMENT ON COLUMN "RIV2"."D_KSK"."KUMU" IS '回復の有無';
COMMENT ON COLUMN "RIV2"."D_KSK"."KDTE" IS '回復日付';
COMMENT ON COLUMN "RIV2"."D_KSK"."BYOMEI" IS '病名';
COMMENT ON COLUMN "RIV2"."D_KSK"."BIKO" IS '備考';
COMMENT ON COLUMN "RIV2"."D_KSK"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."D_KSK"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."D_KSK"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."D_KSK"."UPDUSERID" IS '更新ユーザID';

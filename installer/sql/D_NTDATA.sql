CREATE TABLE "RIV2"."D_NTDATA"
(
  "NTKNO" integer NOT NULL,
  "RNO" integer NOT NULL,
  "NKBN" integer,
  "ID" integer,
  "NYUDTM" timestamp with time zone,
  "TAIDTM" timestamp with time zone,
  "KACD" integer,
  "JOGAI" integer,
  "BIKO" character varying(100),
  "NYUKBN" integer,
  "TAIKBN" integer,
  "DKBN" integer,
  "BYOCD" integer,
  "ROOMNO" integer,
  "BKSYU" integer,
  "NNTKNO" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "D_NTDATA_pkey" PRIMARY KEY ("NTKNO", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_NTDATA"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."D_NTDATA" IS '入退院データ';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."NTKNO" IS '入退院管理番号';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."NKBN" IS '入力区分　1:新規,2:修正,3:削除';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."ID" IS '患者ID';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."NYUDTM" IS '入院・転入日時';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."TAIDTM" IS '退院・転出日時';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."KACD" IS '診療科コード';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."JOGAI" IS '除外区分';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."BIKO" IS '備考';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."NYUKBN" IS '入・転入区分　1:入院,2:転入,3:同病棟転入,4:転科';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."TAIKBN" IS '退・転出区分　1:退院,2:転出,3:同病棟転出,4:転科';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."DKBN" IS '死亡フラグ';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."BYOCD" IS '病棟コード';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."ROOMNO" IS '病室番号';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."BKSYU" IS '評価種別　0:一般,1:HCU,2:重症';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."NNTKNO" IS '入院時管理番号';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."D_NTDATA"."UPDUSERID" IS '更新ユーザID';

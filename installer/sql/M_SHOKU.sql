CREATE TABLE "RIV2"."M_SHOKU"
(
  "SHOCD" integer NOT NULL,
  "RNO" integer NOT NULL,
  "ACTKBN" integer,
  "SHOKNM" character varying(50),
  "SHONM" character varying(50),
  "SEX" integer,
  "SORT" integer,
  "BIRTH" timestamp with time zone,
  "POSTCD" character varying(10),
  "ADR1" character varying(60),
  "ADR2" character varying(60),
  "TEL" character varying(20),
  "KEITAI" character varying(20),
  "FAX" character varying(20),
  "MAIL" character varying(50),
  "BIKO" character varying(128),
  "DELKBN" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_SHOKU_pkey" PRIMARY KEY ("SHOCD", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_SHOKU"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_SHOKU" IS '職員マスタ';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."SHOCD" IS '職員コード';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."ACTKBN" IS '最新区分　最新：1';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."SHOKNM" IS '職員カナ名';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."SHONM" IS '職員名';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."SEX" IS '性別　0:男　1:女';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."SORT" IS '並び順';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."BIRTH" IS '生年月日';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."POSTCD" IS '郵便番号';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."ADR1" IS '住所１';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."ADR2" IS '住所２';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."TEL" IS '電話番号';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."KEITAI" IS '携帯番号';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."FAX" IS 'FAX番号';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."MAIL" IS 'メールアドレス';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."BIKO" IS '備考';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."DELKBN" IS '削除区分　削除：1';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."INSDTM" IS '登録日時';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."INSUSERID" IS '登録ユーザID';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."UPDDTM" IS '更新日時';
COMMENT ON COLUMN "RIV2"."M_SHOKU"."UPDUSERID" IS '更新ユーザID';

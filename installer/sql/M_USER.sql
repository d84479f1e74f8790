CREATE TABLE "RIV2"."M_USER"
(
  "USERID" character varying(24) NOT NULL,
  "RNO" integer NOT NULL DEFAULT 0,
  "ACTKBN" integer,
  "PASSW" character varying(24) NOT NULL,
  "USERNM" character varying(50) NOT NULL,
  "USERKANA" character varying(50),
  "RANK" integer,
  "DELKBN" integer,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_USER_pkey" PRIMARY KEY ("USERID", "RNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_USER"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_USER" IS 'ユーザーマスタ';
COMMENT ON COLUMN "RIV2"."M_USER"."USERID" IS 'ユーザーID';
COMMENT ON COLUMN "RIV2"."M_USER"."RNO" IS '連番';
COMMENT ON COLUMN "RIV2"."M_USER"."ACTKBN" IS '最新区分';
COMMENT ON COLUMN "RIV2"."M_USER"."PASSW" IS 'パスワード';
COMMENT ON COLUMN "RIV2"."M_USER"."USERNM" IS 'ユーザー名';
COMMENT ON COLUMN "RIV2"."M_USER"."USERKANA" IS 'かな';
COMMENT ON COLUMN "RIV2"."M_USER"."RANK" IS '権限';

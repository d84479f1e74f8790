CREATE TABLE "RIV2"."M_KBN"
(
  "KBNGRP" integer NOT NULL DEFAULT 0,
  "KBNNO" integer NOT NULL DEFAULT 0,
  "KBNNM1" character varying(64),
  "KBNNM2" character varying(64),
  "KBNNUM1" integer,
  "KBNNUM2" integer,
  "KBNNUM3" integer,
  "KBNDBL1" double precision,
  "KBNDBL2" double precision,
  "KBNDTM1" timestamp with time zone,
  "KBNDTM2" timestamp with time zone,
  CONSTRAINT "M_KBN_pkey" PRIMARY KEY ("KBNGRP", "KBNNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_KBN"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_KBN" IS '区分マスタ';
COMMENT ON COLUMN "RIV2"."M_KBN"."KBNGRP" IS '区分グループ';
COMMENT ON COLUMN "RIV2"."M_KBN"."KBNNO" IS '区分番号';

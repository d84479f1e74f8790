CREATE TABLE "RIV2"."M_YJSH"
(
  "YJSCD" character varying(12),
  "SBNM" character varying(64),
  "KIKAK" character varying(128),
  "HINNM" character varying(128),
  CONSTRAINT "M_YJSH_pkey" PRIMARY KEY ("YJSCD")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_YJSH"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_YJSH" IS '薬価基準収載品目マスタ';
COMMENT ON COLUMN "RIV2"."M_YJSH"."YJSCD" IS '薬価基準収載医薬品コード';
COMMENT ON COLUMN "RIV2"."M_YJSH"."SBNM" IS '成分名';
COMMENT ON COLUMN "RIV2"."M_YJSH"."KIKAK" IS '規格';
COMMENT ON COLUMN "RIV2"."M_YJSH"."HINNM" IS '品名';

CREATE TABLE "RIV2"."M_SHOKIN"
(
  "SHOCD" integer NOT NULL,
  "BYOCD" integer NOT NULL,
  "HDTESTR" timestamp with time zone NOT NULL,
  "HDTEEND" timestamp with time zone,
  "INSDTM" timestamp with time zone,
  "INSUSERID" character varying(24),
  "UPDDTM" timestamp with time zone,
  "UPDUSERID" character varying(24),
  CONSTRAINT "M_SHOKIN_pkey" PRIMARY KEY ("SHOCD", "BYOCD", "HDTESTR")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_SHOKIN"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_SHOKIN" IS '職員配属勤務マスタ';

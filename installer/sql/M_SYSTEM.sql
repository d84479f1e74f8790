CREATE TABLE "RIV2"."M_SYSTEM"
(
  "CODE" integer NOT NULL,
  "NUM1" integer,
  "NUM2" integer,
  "DBL1" double precision,
  "DBL2" double precision,
  "STR1" character varying(255),
  "STR2" character varying(255),
  "DTM1" timestamp with time zone,
  "DTM2" timestamp with time zone,
  CONSTRAINT "M_SYSTEM_pkey" PRIMARY KEY ("CODE")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."M_SYSTEM"
  OWNER TO postgres;
COMMENT ON TABLE "RIV2"."M_SYSTEM" IS 'システムマスタ';
COMMENT ON COLUMN "RIV2"."M_SYSTEM"."CODE" IS 'コード';

CREATE TABLE "RIV2"."D_EFDATA"
(
  "ID" integer NOT NULL,
  "TAIDTE" character varying(8),
  "NYUDTE" character varying(8),
  "DTKBN" integer NOT NULL,
  "SEQNO" integer NOT NULL,
  "RDCD" integer NOT NULL,
  "JDTE" timestamp with time zone,
  "GAI" integer,
  CONSTRAINT "D_EFDATA_pkey" PRIMARY KEY ("ID", "TAIDTE", "NYUDTE", "DTKBN", "SEQNO", "RDCD")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_EFDATA"
  OWNER TO postgres;

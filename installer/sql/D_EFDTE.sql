CREATE TABLE "RIV2"."D_EFDTE"
(
  "ID" integer NOT NULL,
  "TAIDTE" character varying(8),
  "NYUDTE" character varying(8),
  "DTKBN" integer NOT NULL,
  "SEQNO" integer NOT NULL,
  "JDTE" timestamp with time zone,
  CONSTRAINT "D_EFDTE_pkey" PRIMARY KEY ("ID", "TAIDTE", "NYUDTE", "DTKBN", "SEQNO")
)
WITH (
  OIDS=FALSE
);
ALTER TABLE "RIV2"."D_EFDTE"
  OWNER TO postgres;

-- Tables of the suite's shared packages: organisation trees and their levels,
-- the installation's own captions, the signed-in user's rights per program,
-- the field-change log and the files attached to records. Same conventions as
-- schema.sql (collation ZN_CI, dates as ISO text).

-- The organisation trees of a company, per module: how many levels each has,
-- whether it is active ("S"), whether new records take it ("S" in CAP_FIJA)
-- and the level at which records are placed when the tree is not active.
CREATE TABLE IF NOT EXISTS GN_ARBOL (
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) COLLATE ZN_CI NOT NULL,
  NOM_ARBO VARCHAR(90) COLLATE ZN_CI,
  MOD_ARBO CHAR(2) COLLATE ZN_CI NOT NULL DEFAULT 'BI',
  NUM_NIVE SMALLINT NOT NULL,
  EST_ACTI CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'S',
  CAP_FIJA CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'N',
  NIV_CAPT SMALLINT NOT NULL DEFAULT 1,
  PRIMARY KEY (COD_EMPR, COD_ARBO, IDE_ARBO)
);

-- The units of each level of a tree (a level's code and its name).
CREATE TABLE IF NOT EXISTS GN_NIVEL (
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) COLLATE ZN_CI NOT NULL,
  NUM_NIVE SMALLINT NOT NULL,
  COD_NIVE SMALLINT NOT NULL,
  IDE_NIVE INTEGER NOT NULL DEFAULT 0,
  NOM_NIVE VARCHAR(90) COLLATE ZN_CI,
  PRIMARY KEY (COD_EMPR, COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE)
);

-- The nodes of a tree: each node is a unit of a level under its parent node
-- (RMT_ANTE; 0 for a node of level 1). RMT_ANIV identifies the node within
-- the company.
CREATE TABLE IF NOT EXISTS GN_ANIVE (
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) COLLATE ZN_CI NOT NULL,
  RMT_ANIV INTEGER NOT NULL,
  RMT_ANTE INTEGER NOT NULL DEFAULT 0,
  NUM_NIVE SMALLINT NOT NULL,
  COD_NIVE SMALLINT NOT NULL,
  IDE_NIVE INTEGER NOT NULL DEFAULT 0,
  EST_ACTI CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'S',
  PRIMARY KEY (COD_EMPR, RMT_ANIV)
);

-- The installation's own captions: the text a component of a form shows in
-- place of the one the program gives it.
CREATE TABLE IF NOT EXISTS GN_TRADU (
  NOM_FORM VARCHAR(60) COLLATE ZN_CI NOT NULL,
  NOM_COMP VARCHAR(60) COLLATE ZN_CI NOT NULL,
  TEX_TRAD VARCHAR(255) COLLATE ZN_CI NOT NULL,
  PRIMARY KEY (NOM_FORM, NOM_COMP)
);

-- What a user may do in a program: insert records, modify them, see the audit
-- columns. Only "S" grants; a user without a row here may do none of it.
CREATE TABLE IF NOT EXISTS GN_USPRO (
  COD_USUA CHAR(8) COLLATE ZN_CI NOT NULL,
  COD_PROG VARCHAR(20) COLLATE ZN_CI NOT NULL,
  PER_INSE CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'N',
  PER_MODI CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'N',
  USU_AUDI CHAR(1) COLLATE ZN_CI NOT NULL DEFAULT 'N',
  PRIMARY KEY (COD_USUA, COD_PROG)
);

-- The field-change log: one row per changed field of a record (TIP_OPER "M"),
-- and one per inserted ("A") or deleted ("E") record, with the record's key
-- as "NAME=value" pairs separated by ";", the user and the time.
CREATE TABLE IF NOT EXISTS GN_LOGCA (
  RMT_LOGC INTEGER PRIMARY KEY AUTOINCREMENT,
  COD_EMPR SMALLINT NOT NULL DEFAULT 0,
  COD_PROG VARCHAR(20) COLLATE ZN_CI NOT NULL,
  NOM_TABL VARCHAR(30) COLLATE ZN_CI NOT NULL,
  LLA_REGI VARCHAR(255) COLLATE ZN_CI NOT NULL,
  TIP_OPER CHAR(1) COLLATE ZN_CI NOT NULL,
  NOM_CAMP VARCHAR(30) COLLATE ZN_CI,
  VAL_ANTE VARCHAR(255) COLLATE ZN_CI,
  VAL_NUEV VARCHAR(255) COLLATE ZN_CI,
  COD_USUA CHAR(8) COLLATE ZN_CI NOT NULL,
  FEC_CAMB DATETIME NOT NULL
);
-- The change-log views read a program's table per company and record.
CREATE INDEX IF NOT EXISTS GN_LOGCA_REGISTRO ON GN_LOGCA (COD_PROG, NOM_TABL, COD_EMPR, LLA_REGI);

-- Files attached to a record of a program's table.
CREATE TABLE IF NOT EXISTS GN_ADJUN (
  RMT_ADJU INTEGER PRIMARY KEY AUTOINCREMENT,
  COD_PROG VARCHAR(20) COLLATE ZN_CI NOT NULL,
  NOM_TABL VARCHAR(30) COLLATE ZN_CI NOT NULL,
  LLA_REGI VARCHAR(255) COLLATE ZN_CI NOT NULL,
  NOM_ARCH VARCHAR(255) COLLATE ZN_CI NOT NULL,
  CON_ARCH BLOB,
  ACT_USUA CHAR(8) COLLATE ZN_CI NOT NULL,
  ACT_HORA DATETIME NOT NULL
);
-- The attachments of a record are read by program, table and record.
CREATE INDEX IF NOT EXISTS GN_ADJUN_REGISTRO ON GN_ADJUN (COD_PROG, NOM_TABL, LLA_REGI);

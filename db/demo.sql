-- A small demonstration database for trying the contracts window: two
-- companies (countries 1 and 2), a handful of employees with their contracts,
-- positions, cost centres, configuration variables and one user.
--
-- The user DEMO signs in with the demo password "Contratos.Demo1" (kept only
-- as a salted PBKDF2-HMAC-SHA256 hash in ZH_USUAR). Change it before showing
-- the database to anyone.
--
-- Run by "zhost --crear-base db/demo.sql" on a database just created from
-- schema.sql (scripts/run does this when the database is
-- missing). Dates are 'YYYY-MM-DD HH:MM:SS'. The tables are those of schema.sql,
-- except the host's own users table, created here.

-- The host's users: salt and hash in hex, PBKDF2-HMAC-SHA256 iterations.
CREATE TABLE IF NOT EXISTS ZH_USUAR (
  COD_USUA CHAR(8) COLLATE ZN_CI NOT NULL PRIMARY KEY,
  SAL_USUA VARCHAR(64) NOT NULL,
  ITE_USUA INTEGER NOT NULL,
  HAS_USUA VARCHAR(64) NOT NULL
);

INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR, GRU_EMPR) VALUES
  (1, 'Andina de Servicios S.A.', '900123456-1', 1, 'A'),
  (2, 'Costa Pacífico C.A.', '1790012345001', 2, 'A');

INSERT INTO NM_PARAM (COD_EMPR, TIP_PLAN) VALUES (1, 'S'), (2, 'N');
INSERT INTO NM_EPARC (COD_EMPR, CTR_VSCA, CTR_CCAO, VAL_CAAX) VALUES (1, 'N', 'N', 'N'), (2, 'N', 'N', 'N');
INSERT INTO GN_MODUL (INI_MODU, NOM_MODU, INS_MODU) VALUES
  ('CN', 'Distribución', 'N'),
  ('FA', 'Facturación', 'N');
INSERT INTO GN_PSEGU (ADI_CONT, PER_MOUS) VALUES ('N', 'N');
UPDATE GN_EMPRE SET TIP_ENTI = 'P' WHERE COD_EMPR = 1;
INSERT INTO NM_PADEF (COD_EMPR, GEN_PASA) VALUES (1, 'N'), (2, 'N');

-- The payroll concepts of each company and the fixed ones a contract carries
-- (company 1 uses two, company 2 one).
INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC, ABR_CONC) VALUES
  (1, 101, 'Auxilio de Transporte', 'Aux.Transp'),
  (1, 102, 'Bonificación Fija', 'Bonif.Fija'),
  (2, 201, 'Bono de Alimentación', 'Bono Alim.');
INSERT INTO NM_PARCO (COD_EMPR, COD_CON1, COD_CON2, COD_CON3) VALUES
  (1, '101', '102', NULL),
  (2, '201', NULL, NULL);

-- Configuration variables for every country and company group.
INSERT INTO GN_PELMF (COD_VARI, PAI_VARI, EMP_VARI, VAL_VARI, TIP_DATO, DES_VARI) VALUES
  ('Z0000017', 0, 0, 'S', 'C', 'Registrar los cambios de campos del contrato'),
  ('Z0000011', 0, 0, 'N', 'C', 'Planta por botón con tipo de planta G'),
  ('Z0000185', 1, 0, 'N', 'C', 'Opción Extralegales del sindicato'),
  ('Z0000230', 0, 0, 'S', 'C', 'Validar los datos requeridos del contrato'),
  ('Z0000292', 0, 0, 'S', 'C', 'Tiempo del contrato en meses y años');

INSERT INTO BI_CARGO (COD_EMPR, COD_CARG, NOM_CARG, IND_ACTI) VALUES
  (1, 'GER01', 'Gerente General', 'A'),
  (1, 'ANA02', 'Analista de Nómina', 'A'),
  (1, 'AUX03', 'Auxiliar Contable', 'A'),
  (2, 'JEF01', 'Jefe de Operaciones', 'A'),
  (2, 'OPE02', 'Operario', 'A');

INSERT INTO GN_CCOST (COD_EMPR, COD_CCOS, NOM_CCOS, IND_ACTI) VALUES
  (1, 10, 'Administración', 'A'),
  (1, 20, 'Recursos Humanos', 'A'),
  (2, 10, 'Planta', 'A'),
  (2, 30, 'Logística', 'A');

INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, COD_INTE, SEX_EMPL) VALUES
  (1, 1001, 'María', 'Gómez Ruiz', 'E1001', 'F'),
  (1, 1002, 'Andrés', 'Peña Torres', 'E1002', 'M'),
  (1, 1003, 'Lucía', 'Martínez Soto', 'E1003', 'F'),
  (2, 2001, 'Jorge', 'Andrade León', 'E2001', 'M'),
  (2, 2002, 'Carla', 'Villacís Mora', 'E2002', 'F');

INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, TIP_SALA, FEC_CONT, FEC_INGR,
                      FEC_VENC, FEC_DEJA, IND_SIND, COD_CARG, COD_CCOS, FOR_PAGO, IND_ACTI,
                      COD_TNOM, SUE_BASI, FEC_SUEL, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT) VALUES
  (1, 1001, '1', 'I', 'F', '2019-02-01 00:00:00', '2019-02-01 00:00:00', NULL,
   '2019-02-01 00:00:00', 'N', 'GER01', 10, 'G', 'A', 1, 12500000, '2024-01-01 00:00:00',
   'DEMO', '2024-01-02 08:00:00', 'A', 1),
  (1, 1002, '1', 'F', 'F', '2023-07-01 00:00:00', '2023-07-01 00:00:00', '2024-06-30 00:00:00',
   '2023-07-01 00:00:00', 'S', 'ANA02', 20, 'G', 'A', 1, 3800000, '2023-07-01 00:00:00',
   'DEMO', '2023-07-01 08:00:00', 'A', 2),
  (1, 1003, '1', 'I', 'F', '2021-03-15 00:00:00', '2021-03-15 00:00:00', NULL,
   '2021-03-15 00:00:00', 'C', 'AUX03', 10, 'C', 'A', 1, 2600000, '2024-01-01 00:00:00',
   'DEMO', '2024-01-02 08:00:00', 'A', 3),
  (2, 2001, '1', 'I', 'F', '2020-09-01 00:00:00', '2020-09-01 00:00:00', NULL,
   '2020-09-01 00:00:00', 'N', 'JEF01', 10, 'G', 'A', 1, 2100, '2024-01-01 00:00:00',
   'DEMO', '2024-01-02 08:00:00', 'A', 4),
  (2, 2002, '1', 'F', 'F', '2024-01-15 00:00:00', '2024-01-15 00:00:00', '2025-01-14 00:00:00',
   '2024-01-15 00:00:00', 'N', 'OPE02', 30, 'E', 'A', 1, 650, '2024-01-15 00:00:00',
   'DEMO', '2024-01-15 08:00:00', 'A', 5);

-- Field rules of the contract: payroll groups with their calendar kind (a
-- fixed-term contract with its days gets its expiry date from the group, an
-- indefinite one its trial end), payroll classes, work centres and the work
-- centre of each cost centre.
INSERT INTO NM_GPROT (COD_EMPR, COD_GPRO, NOM_GPRO, DIA_TOMA) VALUES
  (1, 1, 'Administrativos', 'C'),
  (1, 2, 'Operativos', 'C'),
  (2, 1, 'Personal de planta', 'C');
INSERT INTO NM_TNOMI (COD_EMPR, COD_TNOM, NOM_TNOM) VALUES
  (1, 1, 'Mensual'),
  (2, 1, 'Mensual');
INSERT INTO NM_CENTP (COD_EMPR, COD_CENP, NOM_CENP) VALUES
  (1, 1, 'Sede Principal'),
  (1, 2, 'Sede Norte'),
  (2, 1, 'Planta Guayaquil');
INSERT INTO NM_DCTCC (COD_EMPR, COD_CCOS, COD_CENP) VALUES
  (1, 10, 1),
  (1, 20, 2),
  (2, 10, 1);

-- The signed-in user: unrestricted, employee 1001 of company 1, with the
-- program's rights and the staffing-plan right.
INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, TIP_USUA, COD_EMPL) VALUES ('DEMO', 'Usuario de demostración', 'D', 1001);
INSERT INTO GN_USPRO (COD_USUA, COD_PROG, PER_INSE, PER_MODI, USU_AUDI) VALUES ('DEMO', 'ZNmContr', 'S', 'S', 'S');
-- The demonstration user holds every right of the contracts window.
INSERT INTO NM_PECTR (COD_USUA, PER_VIES, PER_VIE1, PER_VIE2, PER_VIE3, PER_VIFC, PER_VIFV,
                      PER_VIFA, PER_VSFV, PER_MDFV, PER_VIRC, PER_VIRS, VIS_ARNO, MOD_CENT,
                      PER_MODS, PER_MOD1, PER_MOD2, PER_MOD3, PER_MOFA, PER_MOFC, PER_MOFV,
                      PER_MORS, MOD_ACTI, MOD_ARNO, MOD_CCOS, MOD_FECO, MOD_FEIN, MOD_INAC,
                      MOD_NOMB, MOD_POSE, CAM_CARG, ACT_PLAN, PER_MORC, PER_VSPP, PER_CARE,
                      PER_ESFU, PER_FERE, PER_RESO)
  VALUES ('DEMO', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S',
         'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S',
         'S', 'S', 'S', 'S');
INSERT INTO ZH_USUAR (COD_USUA, SAL_USUA, ITE_USUA, HAS_USUA) VALUES
  ('DEMO', '5a1c9e37b2d04f8a6e13c7d9a24b80f1', 210000,
   'e512c47b0d6a1c071cf3841de5491eaa38bb4be5f096028c9b49b42362675099');

-- ---------------------------------------------------------------------------
-- Pension novelties, the leaders' group and the bosses
-- ---------------------------------------------------------------------------

-- Elena (1004) draws a retirement pension from company 1 (state "P", in
-- payroll): changing her pension data or her situation, or retiring her,
-- writes the novelty the pension module reports.
INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, COD_INTE, SEX_EMPL, TIP_DOCU,
                      FEC_NACI, PAI_NACI, DTO_NACI, MPI_NACI, PAI_RESI, DTO_RESI, MPI_RESI,
                      PAG_EXTE) VALUES
  (1, 1004, 'Elena', 'Castro Díaz', 'E1004', 'F', 'C', '1958-04-12 00:00:00', 169, 11, 1,
   169, 11, 1, 'N');
INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, TIP_SALA, FEC_CONT, FEC_INGR,
                      FEC_VENC, FEC_DEJA, IND_SIND, COD_CARG, COD_CCOS, FOR_PAGO, IND_ACTI,
                      COD_TNOM, SUE_BASI, FEC_SUEL, PEN_TIPO, COD_PENS, RES_DEJA, FEC_RESO,
                      PEN_COMP, MOD_PENS, CSR_PAMP, EST_PENS, ACT_USUA, ACT_HORA, ACT_ESTA,
                      CAS_CONT) VALUES
  (1, 1004, '1', 'I', 'F', '2018-05-01 00:00:00', '2018-05-01 00:00:00', NULL,
   '2018-05-01 00:00:00', 'N', 'AUX03', 10, 'G', 'P', 1, 1800000, '2024-01-01 00:00:00',
   1, 1, 'RES-0418', '2018-04-20 00:00:00', 'N', 1, 1, 'S', 'DEMO', '2024-01-02 08:00:00',
   'A', 6);
INSERT INTO PN_MAPEN (COD_EMPR, COD_EMPL, NRO_CONT, RMT_MAPE, IDE_RUAF, ACT_USUA, ACT_HORA,
                      ACT_ESTA) VALUES
  (1, 1004, '1', 1, 'RU1004', 'DEMO', '2024-01-02 08:00:00', 'A');

-- The personnel module is installed: the boss of a saved contract joins the
-- leaders' group of the company where he works. María (1001) leads Andrés and
-- Lucía, Jorge (2001) leads Carla; both are members already.
INSERT INTO GN_MODUL (INI_MODU, NOM_MODU, INS_MODU) VALUES ('PE', 'Personal', 'S');
INSERT INTO GN_WGRUP (COD_EMPR, COD_GUSW, TIP_GUSW, NOM_GUSW) VALUES
  (1, 1, 2, 'Líderes'),
  (2, 1, 2, 'Líderes');
UPDATE NM_CONTR SET COD_FREP = 1001 WHERE COD_EMPR = 1 AND COD_EMPL IN (1002, 1003);
UPDATE NM_CONTR SET COD_FREP = 2001 WHERE COD_EMPR = 2 AND COD_EMPL = 2002;
INSERT INTO GN_WUGRU (COD_EMPR, COD_GUSW, COD_USUA, TIP_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES
  (1, 1, '1001', 'E', 'DEMO', '2024-01-02 08:00:00', 'A'),
  (2, 1, '2001', 'E', 'DEMO', '2024-01-02 08:00:00', 'A');

-- What a save sets off: company 1 keeps fixed concept 4 with the salary
-- history, the positions carry their concept amounts, a voluntary retirement
-- writes the exit record, and a retirement or a salary change sends its mail
-- to human resources.
INSERT INTO NM_POCOF (COD_EMPR, CON_FIJ4) VALUES (1, 41);
INSERT INTO BI_ACARG (COD_EMPR, COD_CARG, CON_FIJ4, CON_FIJ5, SUE_BAS2) VALUES
  (1, 'GER01', 450000, 0, 12500000),
  (1, 'ANA02', 180000, 0, 3800000),
  (1, 'AUX03', 120000, 0, 2600000);
INSERT INTO NM_MDEJA (COD_EMPR, COD_MDEJ, NOM_MDEJ, TIP_MDEJ, ENT_RETI) VALUES
  (1, 'RV', 'Retiro voluntario', 'R', 'S'),
  (1, 'IN', 'Ingreso', 'I', 'N');
INSERT INTO GN_INFNO (COD_EMPR, COD_PROG, TIP_MAIL, ASU_NTOM, CUE_RPOM, IND_ACTI, COR_EMPL,
                      COR_JEIN, COR_JEES) VALUES
  (1, 'ZNmContr', 'RT', 'Retiro de <<nomempl>> <<apeempl>>',
   'El contrato <<nrocont>> de <<nomempl>> <<apeempl>> se retira.', 'S', 'N', 'S', 'N'),
  (1, 'ZNmContr', 'CS', 'Cambio de sueldo de <<nomempl>> <<apeempl>>',
   'El sueldo del contrato <<nrocont>> cambió.', 'S', 'N', 'N', 'N');
INSERT INTO GN_CORNO (COD_EMPR, COD_PROG, TIP_MAIL, COD_EMPL, DIR_MAIL) VALUES
  (1, 'ZNMCONTR', 'RT', 9001, 'rrhh@empresa-demo.co'),
  (1, 'ZNMCONTR', 'CS', 9001, 'rrhh@empresa-demo.co');

-- Filter description: the list report's summary describes the list's filter.
INSERT INTO GN_PELMF (COD_VARI, PAI_VARI, EMP_VARI, VAL_VARI, TIP_DATO, DES_VARI) VALUES
  ('Z0000241', 0, 0, 'S', 'C', 'Describir el filtro en el reporte de contratos');

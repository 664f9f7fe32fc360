/*
 * Describes the data sets of the contract rules in one constant table and works out the provider
 * name that goes with each. An entry ties a data set name to optional details: its kind, provider,
 * main table, SQL text, parameters, fields and flags. The longer statements stand above the table
 * as constants, and the shorter ones are written inside their entries. Callers take the table
 * through DataSetCatalogue and pass an entry to ProviderNameOf. Nothing here runs SQL or changes
 * state, so the two functions need no order of calls.
 */
#include "contracts/DataSetCatalogue.h"

#include "rt/Text.h"

namespace contracts {

namespace {

using enum TDataSetKind;

// Statements of the sets that send their own. The contract set's statement is
// built at creation (gStQuery); QryTemporal receives one from each rule.
constexpr std::string_view kPelmfStatement =
    "SELECT P.VAL_VARI, P.TIP_DATO\r\n"
    "  FROM GN_PELMF P\r\n"
    " WHERE P.COD_VARI = :PCODVARI\r\n"
    "   AND (P.PAI_VARI = :PCODPAIS OR P.PAI_VARI = 0)\r\n"
    "   AND (EXISTS (SELECT 1 FROM GN_EMPRE E\r\n"
    "                 WHERE E.COD_EMPR = :PCODEMPR AND E.COD_PEFL = P.EMP_VARI)\r\n"
    "        OR P.EMP_VARI = 0)\r\n"
    " ORDER BY CASE WHEN P.EMP_VARI = 0 THEN 1 ELSE 0 END,\r\n"
    "          CASE WHEN P.PAI_VARI = 0 THEN 1 ELSE 0 END\r\n";

// Matches the company directly on EMP_VARI, where kPelmfStatement first maps the company code
// through GN_EMPRE. A 0 in either column marks a shared row, so up to four levels of row can match
// one variable. The sort puts company before country: a row with EMP_VARI 5 and PAI_VARI 0 has
// keys (0, 1) and comes ahead of one with EMP_VARI 0 and PAI_VARI 7, whose keys are (1, 0). The
// most specific value is therefore the first row, and less specific ones follow it. Passing 0 for
// both parameters leaves just the fully shared rows.
constexpr std::string_view kPelmf2Statement =
    "SELECT P.COD_VARI, P.VAL_VARI, P.TIP_DATO\r\n"
    "  FROM GN_PELMF P\r\n"
    " WHERE (P.PAI_VARI = :P_PAI_VARI OR P.PAI_VARI = 0)\r\n"
    "   AND (P.EMP_VARI = :P_EMP_VARI OR P.EMP_VARI = 0)\r\n"
    "   AND P.COD_VARI = :P_COD_VARI\r\n"
    " ORDER BY CASE WHEN P.EMP_VARI = 0 THEN 1 ELSE 0 END,\r\n"
    "          CASE WHEN P.PAI_VARI = 0 THEN 1 ELSE 0 END\r\n";

// The unpaid-leave rule's absences. Concepts of the company's interruption
// protocol are the NM_PROTO rows of the protocol COM_EXRE of its NM_EPARC row;
// the day novelties live in the customer edition's own database.
constexpr std::string_view kProtocolAbsencesStatement =
    "SELECT A.FEC_DESD, A.FEC_HAST\r\n"
    "  FROM NM_AUSEN A\r\n"
    " WHERE A.COD_EMPR = :P_COD_EMPR\r\n"
    "   AND A.COD_EMPL = :P_COD_EMPL\r\n"
    "   AND A.NRO_CONT = :P_NRO_CONT\r\n"
    "   AND A.COD_CONC IN (SELECT P.COD_CONC FROM NM_PROTO P\r\n"
    "                       WHERE P.COD_EMPR = :P_COD_EMPR AND P.COD_PROT = :P_COD_PROT)\r\n"
    " ORDER BY A.FEC_DESD, A.FEC_HAST\r\n";

// Lists the employee's active contracts that have no protocol absence covering :PFECINGR. The
// subquery is tied to the outer row by company, employee and contract, so an absence on one
// contract doesn't hide another. Both ends of the range count: an absence from the 10th to the
// 20th hides the contract on the 20th but not on the 21st. An absence with a null FEC_HAST fails
// the comparison and hides nothing. If the company's COM_EXRE is null or its protocol has no
// concepts, the subquery finds nothing and every active contract of the employee is returned.
constexpr std::string_view kContractsWithoutAbsenceStatement =
    "SELECT H.NRO_CONT\r\n"
    "  FROM BI_HVINC H\r\n"
    " WHERE H.COD_EMPR = :PCODEMPR\r\n"
    "   AND H.COD_EMPL = :PCODEMPL\r\n"
    "   AND H.IND_ACTI = 'A'\r\n"
    "   AND NOT EXISTS (SELECT 1\r\n"
    "                     FROM ZUMBRAQDV.dbo.NM_DIASN D\r\n"
    "                     JOIN ZUMBRAQDV.dbo.NM_CONCE C\r\n"
    "                       ON C.COD_EMPR = D.COD_EMPR AND C.COD_CONC = D.COD_CONC\r\n"
    "                     JOIN NM_EPARC E ON E.COD_EMPR = D.COD_EMPR\r\n"
    "                     JOIN NM_PROTO P\r\n"
    "                       ON P.COD_EMPR = E.COD_EMPR AND P.COD_PROT = E.COM_EXRE\r\n"
    "                      AND P.COD_CONC = D.COD_CONC\r\n"
    "                    WHERE D.COD_EMPR = H.COD_EMPR\r\n"
    "                      AND D.COD_EMPL = H.COD_EMPL\r\n"
    "                      AND D.NRO_CONT = H.NRO_CONT\r\n"
    "                      AND D.FEC_DESD <= :PFECINGR AND D.FEC_HAST >= :PFECINGR)\r\n";

// The positive counterpart of kContractsWithoutAbsenceStatement: it returns the dates of the
// covering absences themselves. The joins that pick the protocol concepts are the same in both, so
// a change to what counts as an interrupting concept has to be made in both to keep their answers
// consistent. There is no filter on NRO_CONT or on active contracts, so absences from every
// contract of the employee are considered. The join to NM_CONCE supplies no column but still drops
// absences whose concept is not defined there. The three-part table names need that database on
// the same server instance as the connection.
constexpr std::string_view kInterruptingAbsenceStatement =
    "SELECT D.FEC_DESD, D.FEC_HAST\r\n"
    "  FROM ZUMBRAQDV.dbo.NM_DIASN D\r\n"
    "  JOIN ZUMBRAQDV.dbo.NM_CONCE C\r\n"
    "    ON C.COD_EMPR = D.COD_EMPR AND C.COD_CONC = D.COD_CONC\r\n"
    "  JOIN NM_EPARC E ON E.COD_EMPR = D.COD_EMPR\r\n"
    "  JOIN NM_PROTO P\r\n"
    "    ON P.COD_EMPR = E.COD_EMPR AND P.COD_PROT = E.COM_EXRE AND P.COD_CONC = D.COD_CONC\r\n"
    " WHERE D.COD_EMPR = :PCODEMPR\r\n"
    "   AND D.COD_EMPL = :PCODEMPL\r\n"
    "   AND D.FEC_DESD <= :PFECINGR AND D.FEC_HAST >= :PFECINGR\r\n"
    " ORDER BY D.FEC_DESD, D.FEC_HAST\r\n";

// Picks the row by the highest RMT_DIAS, not by date: with RMT_DIAS 4, 9 and 7 it returns row 9,
// even if row 7 has later dates. The subquery repeats the company, employee and contract filters
// because the maximum must come from the same group as the outer rows; a maximum over the whole
// table would usually match nothing for this contract. With no absences MAX gives null, the
// equality fails and the result is empty. Unlike the two statements above, it doesn't look at the
// protocol, so absences of every concept count.
constexpr std::string_view kLatestAbsenceStatement =
    "SELECT D.FEC_DESD fec_desd, D.FEC_HAST fec_hast\r\n"
    "  FROM ZUMBRAQDV.dbo.NM_DIASN D\r\n"
    " WHERE D.COD_EMPR = :PCODEMPR\r\n"
    "   AND D.COD_EMPL = :PCODEMPL\r\n"
    "   AND D.NRO_CONT = :PNROCONT\r\n"
    "   AND D.RMT_DIAS = (SELECT MAX(M.RMT_DIAS) FROM ZUMBRAQDV.dbo.NM_DIASN M\r\n"
    "                      WHERE M.COD_EMPR = :PCODEMPR AND M.COD_EMPL = :PCODEMPL\r\n"
    "                        AND M.NRO_CONT = :PNROCONT)\r\n";

// Designated initializers must follow the member order of TDataSetEntry, or the table won't
// compile; members left out take their defaults. Params and Fields are lists of name:code items
// separated by semicolons. Where an entry has a Statement, Params repeats its placeholders without
// the colon, and one used twice, such as PFECINGR, is listed once, so a rename must touch both.
// Statements with a condition like 1 = 0 return the columns but no rows. Name also feeds
// ProviderNameOf, so renaming an entry without a Provider changes its provider name too.
constexpr TDataSetEntry kCatalogue[] = {
    // 1. The contract record and its related rows.
    {.Name = "QryNmContr", .MainTable = "NM_CONTR"},
    {.Name = "QryNmDecon1",
     .MainTable = "NM_DECON",
     .Params = "PSMCOD_EMPR:h;PFLCOD_EMPL:f;PSTNRO_CONT:s",
     .Fields = "COD_EMPR:h!k;ACT_USUA:c8!;ACT_HORA:t!;ACT_ESTA:c1!;COD_EMPL:f!k;NRO_CONT:c12!k;"
               "COD_VARI:c8!k;VAL_VARI:c20!"},
    {.Name = "QryNmVaria", .Params = "P_COD_EMPR:h"},
    {.Name = "QryExpDcon",
     .Provider = "DtspExpDcon",
     .Fields = "COD_EMPR:h;ACT_USUA:s8;ACT_HORA:t;ACT_ESTA:s1;COD_EMPL:f;nom_empl:s40;"
               "ape_empl:s40;cod_inte:s;NRO_CONT:s12;COD_VARI:s8;VAL_VARI:s"},
    {.Name = "QryNmDisfa",
     .Statement = "SELECT *\r\n  FROM NM_DISFA\r\n WHERE COD_EMPR = :pCOD_EMPR\r\n"
                  "   AND COD_EMPL = :pCOD_EMPL\r\n   AND NRO_CONT = :pNRO_CONT\r\n"
                  " ORDER BY SEC_FACT\r\n",
     .Params = "pCOD_EMPR:h;pCOD_EMPL:f;pNRO_CONT:s"},
    {.Name = "QryFecRevi"},
    {.Name = "QryFecanti"},
    {.Name = "QryValContrFecAnti",
     .Statement = "SELECT FEC_INGR, FEC_DEJA, TIP_CONT, TIP_CNFJ\r\n"
                  "  FROM NM_CONTR\r\n"
                  " WHERE COD_EMPR = :P_COD_EMPR\r\n"
                  "   AND COD_EMPL = :P_COD_EMPL\r\n"
                  "   AND IND_ACTI = 'I'\r\n",
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f"},
    {.Name = "QryNmContrEmpl"},
    {.Name = "QryNmContrJefeI", .Params = "COD_EMPR:h;COD_EMPL:f;COD_FREP:f"},
    {.Name = "QryContrTemp"},
    {.Name = "QryNmContNoAusen",
     .Statement = kContractsWithoutAbsenceStatement,
     .Params = "PCODEMPR:h;PCODEMPL:f;PFECINGR:t"},
    {.Name = "qryDiasNConc",
     .Statement = kInterruptingAbsenceStatement,
     .Params = "PCODEMPR:h;PCODEMPL:f;PFECINGR:t"},
    {.Name = "QryFecLinc",
     .Statement = kLatestAbsenceStatement,
     .Params = "PCODEMPR:h;PCODEMPL:f;PNROCONT:s"},
    {.Name = "QryNmAusen",
     .Statement = kProtocolAbsencesStatement,
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s;P_COD_PROT:s"},
    {.Name = "QryNmContrRetPyZ",
     .Params = "PSM_COD_EMPR:h;PFL_COD_EMPL:f;PST_NRO_CONT:s;PST_IND_ACTI:s"},
    {.Name = "CdsTmpContrPyZAnt", .Kind = InMemory},

    // 2. Histories and dependent rows written after a save.
    {.Name = "QryNmHSuel",
     .MainTable = "NM_HSUEL",
     .Statement = "SELECT  * FROM NM_HSUEL \r\nWHERE  COD_EMPR = :PCODEMPR\r\n AND      1 = 0\r\n",
     .Params = "PCODEMPR:h",
     .Fields = "cod_empr:hk;rmt_hsue:ik;cod_empl:f;nro_cont:s12;sue_basi:f;con_fij1:f;con_fij2:f;"
               "con_fij3:f;fec_nove:t;fec_repo:t;obs_erva:s40;act_usua:s8;act_hora:t;act_esta:s1;"
               "FEC_FIJ1:t;FEC_FIJ2:t;FEC_FIJ3:t"},
    {.Name = "QryNmDisrf", .Params = "PCODEMPR:h"},
    {.Name = "QryUpHoja"},
    {.Name = "QryBiHvint",
     .MainTable = "BI_HVINT",
     .Statement = "SELECT *  FROM BI_HVINT \r\nWHERE COD_EMPR = :PCODEMPR\r\nAND 1 = 0\r\n",
     .Params = "PCODEMPR:h",
     .AutoApply = false},
    {.Name = "QryActHvint",
     .MainTable = "BI_HVINT",
     .Params = "PSMCOD_EMPR:h;PFLCOD_EMPL:f;PSTNRO_CONT:s",
     .Fields = "COD_EMPR:hk;ind_acti:c1;act_usua:s8;act_hora:t;act_esta:s1;rmt_hvin:ik"},
    {.Name = "QryConsHvint", .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s;P_RMT_HVIN:i"},
    {.Name = "QryNmHiCar",
     .MainTable = "NM_HICAR",
     .Statement = "SELECT * FROM NM_HICAR\r\n WHERE\r\n COD_EMPR = :PSMCODEMPR\r\nAND 0 = 1\r\n",
     .Params = "PSMCODEMPR:h",
     .AutoApply = false},
    {.Name = "QryNmConar", .MainTable = "NM_CONAR", .Params = "PCODEMPR:h", .AutoApply = false},
    {.Name = "QryInsHocof",
     .MainTable = "NM_HOCOF",
     .Statement = "SELECT * FROM NM_HOCOF \r\nWHERE 1 = 0\r\n"},
    {.Name = "QryNmHocof", .Params = "CODEMPR:h;CODEMPL:f;NROCONT:s;FECNOVE:t;NUMCONC:h"},
    {.Name = "QryUpdNmHocof",
     .MainTable = "NM_HOCOF",
     .Params = "PSM_COD_EMPR:h;PIN_RMT_HOCO:i;PFL_COD_EMPL:f;PST_NRO_CONT:s;PSM_NUM_CONC:h"},
    {.Name = "QryNmPocof",
     .Params = "CODEMPR:h",
     .Fields = "COD_EMPR:h;CON_FIJ4:h;CON_FIJ5:h;CON_FIJ6:h;CON_FIJ7:h;CON_FIJ8:h"},
    {.Name = "QryPnNorua"},
    {.Name = "QryPnMapen", .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s"},
    {.Name = "QryGnLogbo", .Statement = "select * from gn_logbo\r\nwhere 1 = 0\r\n"},
    {.Name = "QryNmFuela",
     .MainTable = "NM_FUELA",
     .Params = "PSM_COD_EMPR:h;PDO_COD_EMPL:f;PST_NRO_CONT:s;PDT_FEC_INFU:t;PDT_FEC_FIFU:t"},
    {.Name = "QryBpVenre", .MainTable = "BP_VENRE"},
    {.Name = "QryNmPazys", .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s"},
    {.Name = "QryNmDepaz"},
    {.Name = "QryNmSoltr"},
    {.Name = "QryNmRcnar", .Params = "P_COD_EMPR:h;P_COD_TNOM:h"},

    // 3. Posts and staffing plan.
    {.Name = "QryAcPlant",
     .MainTable = "AC_PLANT",
     .Fields = "RMT_PLAN:i!k;COD_EMPR:h!;COD_CARG:s6;COD_CCOS:h;COD_ARBO:h;RMT_NIVE:i;COD_NIV1:i;"
               "COD_NIV2:i;COD_NIV3:i;COD_NIV4:i;COD_NIV5:i;COD_NIV6:i;COD_NIV7:i;ACT_USUA:s8!;"
               "ACT_HORA:t!;COD_ESCA:s5;TIP_MANO:s1;ACT_ESTA:s1!;COD_EMPL:f"},
    {.Name = "QryAcplant1", .Params = "PCODEMPR:h;PCODEMPL:f"},
    {.Name = "QryAcplant1Reem", .Params = "PCODEMPR:h;PCODEMPL:f"},
    {.Name = "QryAcPlant2", .Params = "P_COD_EMPR:h;P_RMT_PLAN:i"},
    {.Name = "QryInsAcPlant", .MainTable = "AC_PLANT"},
    {.Name = "QryExisPlant",
     .Params = "PCODEMPR:h;PCODEMPL:f",
     .Fields = "COD_EMPL:f;RMT_NIVE:i;COD_CARG:s6;COD_CCOS:h;COD_ARBO:h;COD_ESCA:s5"},
    {.Name = "QryIdPlant", .Params = "PSMCOD_EMPR:h;PINRMT_PLAN:i"},
    {.Name = "QryAcTipca", .Params = "P_COD_EMPR:h;P_TIP_CARG:s"},
    {.Name = "QryAcHplan", .Params = "P_COD_EMPR:h;P_RMT_PLAN:i"},
    {.Name = "QryAcMreno", .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_RMT_PLAN:i"},
    {.Name = "QryBusCarg",
     .Params = "PSM_COD_EMPR:h;PST_COD_CARG:s",
     .Fields = "COD_EMPR:h;COD_CARG:s10;NOM_CARG:s60;SUE_BASI:f;GAS_REPR:f;PRI_TECN:f;PRI_ANTI:f;"
               "NUM_CARG:i;NUM_OCUP:i;COD_ESCA:c5;IND_ACTI:c1;SUE_MAXI:f"},
    {.Name = "QryBusACarg", .Params = "P_COD_EMPR:h;PST_COD_CARG:s"},
    {.Name = "QryBiAcarg",
     .Params = "CODEMPR:h;CODCARG:s",
     .Fields = "COD_CARG:s8;CON_FIJ4:f;CON_FIJ5:f;CON_FIJ6:f;CON_FIJ7:f;CON_FIJ8:f;SUE_BAS2:f;"
               "CON_FIA1:f;CON_FIA2:f;CON_FIA3:f;CON_FIA4:f;CON_FIA5:f;CON_FIA6:f;CON_FIA7:f;"
               "CON_FIA8:f"},
    {.Name = "QryBiCargo", .Params = "P_COD_EMPR:h;P_COD_CARG:s"},
    {.Name = "QryUpdBiCargo", .MainTable = "BI_CARGO", .Params = "P_COD_EMPR:h;P_COD_CARG:s"},
    {.Name = "QryEStCarg",
     .Params = "PSM_COD_EMPR:h;PST_COD_ESCA:s",
     .Fields = "COD_EMPR:h;COD_ESCA:s10;NOM_ESCA:s60"},
    {.Name = "QryContCarg"},
    {.Name = "QryNmDclca", .Params = "P_COD_EMPR:h;P_COD_CARG:s"},
    {.Name = "QryNmCarel", .Params = "P_COD_EMPR:h;P_COD_CARE:s"},
    {.Name = "QrySlParsl", .Params = "PSM_COD_EMPR:h"},
    {.Name = "QrySlArxcc", .Params = "P_COD_EMPR:h;P_COD_CARG:s;P_COD_CCOS:h"},
    {.Name = "CdsNmDcent", .Params = "PSMCOD_EMPR:h;PSTCOD_CARG:s"},
    {.Name = "QryNmDcpar",
     .Statement =
         "SELECT * FROM NM_DCPAR \r\nWHERE COD_EMPR =:PCODEMPR \r\n  AND RMT_NIVE =:PRMTNIVE "
         "\r\n  AND COD_ARBO =:PCODARBO \r\n  AND IDE_ARBO =:PIDEARBO \r\n  AND COD_CARG "
         "=:PCODCARG \r\n",
     .Params = "PCODEMPR:h;PRMTNIVE:i;PCODARBO:h;PIDEARBO:s;PCODCARG:s"},

    // 4. Look-ups for display and validation.
    {.Name = "QryNmTurno",
     .Params = "PCODEMPR:h;PSM_COD_TURN:h",
     .Fields = "COD_EMPR:h;COD_TURN:h;NOM_TURN:s60"},
    {.Name = "QryNmGrtur",
     .Params = "PSM_COD_EMPR:h;PSM_COD_GTUR:h",
     .Fields = "COD_EMPR:h;COD_GTUR:h;NOM_GTUR:s60"},
    {.Name = "QryNmMdeja",
     .Params = "PSM_COD_EMPR:h;PST_COD_MDEJ:s",
     .Fields = "COD_EMPR:h;COD_MDEJ:s10;NOM_MDEJ:s60;TIP_MDEJ:c1;ENT_RETI:c1"},
    {.Name = "QryNomConc",
     .Statement =
         "select cod_conc,nom_conc,abr_conc from nm_conce\r\nwhere cod_empr = :pcodempr\r\n",
     .Params = "pcodempr:h"},
    {.Name = "QryNmParco", .Params = "PCODEMPR:h"},
    {.Name = "QryCenCost",
     .Params = "PSM_COD_EMPR:h;PSM_COD_CCOS:h",
     .Fields = "COD_EMPR:h;COD_CCOS:h;NOM_CCOS:s60;IND_ACTI:c1"},
    {.Name = "QryNmCentp",
     .Params = "PSM_COD_EMPR:h;PSM_COD_CENP:h",
     .Fields = "COD_EMPR:h;COD_CENP:h;NOM_CENP:s60"},
    {.Name = "QryBusNomi",
     .Params = "PSM_COD_EMPR:h;PSM_COD_TNOM:h",
     .Fields = "COD_EMPR:h;COD_TNOM:h;NOM_TNOM:s60"},
    {.Name = "QryBusGrup",
     .Params = "PSM_COD_EMPR:h;PSM_COD_GPRO:h",
     .Fields = "COD_EMPR:h;COD_GPRO:h;NOM_GPRO:s60;CAL_NORM:h;INI_CALN:s5"},
    {.Name = "QryNmParGpro", .Params = "PSM_COD_EMPR:h;PSM_COD_GPRO:h"},
    {.Name = "QryNmSubcc",
     .Params = "P_COD_EMPR:h;P_COD_SUBC:s",
     .Fields = "COD_SUBC:s;NOM_SUBC:s"},
    {.Name = "QrySoAreas",
     .Params = "PSM_COD_EMPR:h;PIN_COD_AREA:i",
     .Fields = "COD_EMPR:h;COD_AREA:i;NOM_AREA:s60"},
    {.Name = "QryNiveles"},
    {.Name = "QryIcArbol",
     .Params = "PCODEMPR:h",
     .Fields = "TAR_CODI:h;ARB_CONT:i;ARB_CODI:s15;ARB_NOMB:s100"},
    {.Name = "QryGnAnive", .Params = "PSM_COD_EMPR:h;PSM_COD_ARBO:h;PST_IDE_ARBO:s;PIN_RMT_ANIV:i"},
    {.Name = "QryGnNivel",
     .Params = "PCODEMPR:h;PCODARBO:h;PNUMNIVE:h;PCODNIVE:h;PIDEARBO:s",
     .Fields = "NOM_NIVE:c90"},
    {.Name = "QryGnNomNivel"},
    {.Name = "QryGninfsc", .Params = "PCODEMPR:h;CODNIV1:i", .Fields = "NOM_SECC:s40"},
    {.Name = "QryBiEmple", .Params = "PSM_COD_EMPR:h;PFL_COD_EMPL:f"},
    {.Name = "QryBiEmpleAux", .Params = "P_COD_EMPL:f"},
    {.Name = "QryDatEmpl", .Params = "PSMCOD_EMPR:h;PFLCOE_EMPL:f"},
    {.Name = "QryBiDatad",
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f",
     .Fields = "TEL_OFIC:s20;EXT_OFIC:i;DIR_OFIC:s50"},
    {.Name = "QryBi_datad", .Params = "COD_EMPR:h;COD_EMPL:f", .Fields = "GRU_SANG:c3;FAC_SANG:c8"},
    {.Name = "QryNombres", .Params = "PCODEMPR:h;PCODESCA:s"},
    {.Name = "QryBihvext",
     .Statement = "SELECT TOP 1 FEC_ANTI, TIP_EMPR\r\n"
                  "  FROM BI_HVEXT\r\n"
                  " WHERE COD_EMPR = :PCODEMPR\r\n"
                  "   AND COD_EMPL = :PCODEMPL\r\n"
                  " ORDER BY FEC_INGR DESC\r\n",
     .Params = "PCODEMPR:h;PCODEMPL:f"},
    {.Name = "QryGnCalen",
     .Statement = "SELECT FEC_CALE, IND_LABO\r\n"
                  "  FROM GN_CALEN\r\n"
                  " WHERE COD_EMPR = :pcodempr\r\n"
                  "   AND COD_TIPC = :pcodtipc\r\n"
                  "   AND INI_TIPC = :pinitipc\r\n"
                  "   AND FEC_CALE > :pfeccale\r\n"
                  "   AND TIP_DIAS = 'H'\r\n"
                  "   AND IND_LABO = 'S'\r\n"
                  " ORDER BY FEC_CALE\r\n",
     .Params = "pcodempr:h;pcodtipc:h;pinitipc:s;pfeccale:t"},
    {.Name = "QryGnDivip"},
    {.Name = "QryGnDivipR", .Params = "COD_PAIS:h;COD_DPTO:h;COD_MPIO:h"},
    {.Name = "QryGnDivipN", .Params = "COD_PAIS:h;COD_DPTO:h;COD_MPIO:h"},
    {.Name = "CdsNomCado"},

    // 5. Configuration, company and user.
    {.Name = "QryGnPelmf",
     .Statement = kPelmfStatement,
     .Params = "PCODVARI:s;PCODPAIS:h;PCODEMPR:h",
     .Fields = "VAL_VARI:c20;TIP_DATO:c1"},
    {.Name = "QryGnPelmf2",
     .Statement = kPelmf2Statement,
     .Params = "P_PAI_VARI:i;P_EMP_VARI:i;P_COD_VARI:s",
     .Fields = "COD_VARI:c8;VAL_VARI:c20;TIP_DATO:c1"},
    {.Name = "QryGnEmpre", .Params = "PCODEMPR:h"},
    {.Name = "QryNmEparc",
     .Params = "CODEMPR:h",
     .Fields = "COD_EMPR:h;CTR_VSCA:c1;CTR_CCAO:c1;VAL_CAAX:c1"},
    {.Name = "QryNmEparc2",
     .Statement = "SELECT COM_EXRE\r\n  FROM NM_EPARC\r\n WHERE COD_EMPR = :P_COD_EMPR\r\n",
     .Params = "P_COD_EMPR:h"},
    {.Name = "QryNmParam", .Params = "PCODEMPR:h"},
    {.Name = "QryNmPadef", .Params = "P_COD_EMPR:h", .Fields = "GEN_PASA:s1"},
    {.Name = "QryGnPsegu"},
    {.Name = "QryGnModul",
     .Statement =
         "SELECT INI_MODU, INS_MODU\r\n  FROM GN_MODUL\r\n WHERE INI_MODU = :PSTINI_MODU\r\n",
     .Params = "PSTINI_MODU:s"},
    {.Name = "QryValGnModul", .Params = "PINIMODU:s"},
    {.Name = "QryGnUsuarEmpl", .Params = "P_COD_USUA:s"},
    {.Name = "QryNmPectr", .Params = "P_COD_USUA:s"},

    // 6. Deletion guards.
    {.Name = "QryExisAcumu", .Params = "PCODEMPR:h;PCODEMPL:f;PNROCONT:s", .Fields = "Cant:i"},
    {.Name = "QryExisPreno", .Params = "PCODEMPR:h;PCODEMPL:f;PNROCONT:s", .Fields = "Cant:i"},
    {.Name = "QryNmHsuelExis", .Params = "COD_EMPR:h;COD_EMPL:f;NRO_CONT:s"},
    {.Name = "QryNmDisevExis", .Params = "COD_EMPR:h;COD_EMPL:f;NRO_CONT:s"},
    {.Name = "QryNmHgproExis", .Params = "COD_EMPR:h;COD_EMPL:f;NRO_CONT:s"},
    {.Name = "QryNmAsniv", .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s", .Fields = "CANT:i"},

    // 7. Bosses and leaders.
    {.Name = "QryNmJefeCCosto"},
    {.Name = "QryEsJefe"},
    {.Name = "QryUpdateJefe", .MainTable = "NM_CONTR"},
    {.Name = "QryRevocaJefeCC", .MainTable = "NM_CONTR"},
    {.Name = "QryEstadoJefeCC",
     .MainTable = "NM_DJEFE",
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:i;P_IND_ACTI:s;P_COD_CCOS:h"},
    {.Name = "QryEmpleadosAct", .MainTable = "NM_CONTR"},
    {.Name = "QryCCosJefeRetirado"},
    {.Name = "QryEmplActCC", .MainTable = "NM_CONTR"},
    {.Name = "QryManejaJefeCCosto",
     .Statement = "SELECT J.COD_EMPR\r\nFROM NM_JEFEC J\r\nWHERE J.COD_EMPR= :P_COD_EMPR \r\n",
     .Params = "P_COD_EMPR:i"},
    {.Name = "QryEmpACargo",
     .Provider = "DtsEmpACargo",
     .Params = "PCODEMPR:h;PCODARBO:h;PIDEARBO:s;PRMTNIVE:i;PINDACTI:s",
     .AuditFields = true},
    {.Name = "QryGnAnive1",
     .Provider = "DtsGnAnive",
     .Params = "PCODEMPR:h;PRMTNIVE:i;PCODARBO:h;PIDEARBO:s",
     .AuditFields = true},
    {.Name = "QryEasig",
     .Provider = "DtsEasig",
     .Params = "PCODEMPR:h;PCODARBO:h;PIDEARBO:s;PRMTNIVE:i;PESTREGI:s",
     .AuditFields = true},
    {.Name = "QryPdjef",
     .Provider = "DtsPdjef",
     .Params = "PCODEMPR:h;PCODARBO:h;PIDEARBO:s;PRMTNIVE:i;PESTREGI:s",
     .AuditFields = true},
    {.Name = "QryEmpJefe",
     .Provider = "DtsEmpJefe",
     .Params = "PCODEMPR:h;PCODARBO:h;PIDEARBO:s;PRMTNIVE:i;PCODCARG:i;PINDACTI:s",
     .AuditFields = true},
    {.Name = "CdsEmpCarg", .Kind = InMemory, .Fields = "COD_EMPL:f;NRO_CONT:s12"},
    {.Name = "QryGnWugru", .Params = "PCODEMPR:h;PCODUSUA:s;PCODGUSW:f"},
    {.Name = "QryInsGnwugru",
     .Params = "PCODEMPR:h",
     .Fields = "ACT_USUA:s8;ACT_HORA:t;ACT_ESTA:s1;COD_EMPR:h;COD_GUSW:i;COD_USUA:s8;TIP_EMPL:s1"},
    {.Name = "QrExisteGrup", .Params = "PCODEMPR:h;PTIPGUSW:i", .Fields = "COD_GUSW:i"},

    // 8. Mail and workflow.
    {.Name = "QryGnInfno", .Params = "P_COD_EMPR:h;P_COD_PROG:s;P_TIP_MAIL:s"},
    {.Name = "QryGnCorno",
     .Params = "P_COD_EMPR:h;P_COD_PROG:s;P_TIP_MAIL:s",
     .Fields = "COD_EMPL:f;NOM_EMPL:c25;APE_EMPL:c40;DIR_MAIL:c50"},
    {.Name = "QryCorreo",
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f",
     .Fields = "BOX_MAIL:c50;EEE_MAIL:c50"},
    {.Name = "QryGnEfluj", .Params = "P_TIP_FLUJ:s", .Fields = "COD_FLUJ:h"},
    {.Name = "QryGnFlujo",
     .Params = "P_COD_EMPR:h;P_COD_FLUJ:h;P_COD_ESTA:h",
     .Fields = "AUT_NIVE:s"},
    {.Name = "QryGnAutni",
     .Params = "P_COD_EMPR:h;P_COD_EMPL:f;P_NRO_CONT:s;P_COD_FLUJ:h;P_COD_ESTA:h"},

    // 9. External systems.
    {.Name = "Cdshttse",
     .Provider = "DtsPHttse",
     .Statement = "select TIP_IDES, TIP_IDEO from GN_HTTSE\r\n"
                  "where COD_EMPR = :PSMCOD_EMPR and TIP_IDEK = :PSTTIP_IDEK\r\n",
     .Params = "PSMCOD_EMPR:h;PSTTIP_IDEK:s"},
    {.Name = "QryNmSapco", .Params = "P_COD_EMPR:h;P_COD_CCOS:h"},
    {.Name = "QryWNmCentp", .Params = "P_COD_EMPR:h;P_COD_CENP:h"},
    {.Name = "QryNmNcrco", .Params = "PSM_COD_EMPR:h;PSM_COD_CCOS:h"},

    // 10. Withholding choices.
    {.Name = "CdsTipRete", .Kind = InMemory, .Fields = "COD_TRET:s1;DES_TRET:s128"},

    // 11. Ad-hoc statements.
    {.Name = "QryTemporal", .AuditFields = true},

    // 12. Declared, opened by no rule.
    {.Name = "QryBusJefe",
     .Params = "P_COD_EMPR:h",
     .Fields = "cod_empl:f;ape_empl:s25;nom_empl:s25;cod_inte:s10"},
    {.Name = "QryGnCormt"},
    {.Name = "QryMaximo"},
    {.Name = "QryReusc", .Params = "PCODUSUA:s;PCODEMPR:h", .Fields = "COD_NIVE:i;NUM_NIVE:h"},
    {.Name = "SClientDataSet1",
     .Provider = "DtsPAcPlant2",
     .Params = "P_COD_EMPR:h;P_RMT_PLAN:i",
     .Fields = "TIP_CARG:s"},
};

}  // namespace

// Gives callers in other units their way to the table, which is local to this one. The span is a
// read-only view and copies nothing. The array has static storage, so the span and references to
// its entries stay valid until the program ends. Because the table is constexpr, it is ready even
// for code that runs while other static objects are being initialised. Entries come in the order
// written above, and the span takes its length from the array, so adding one needs no change here.
std::span<const TDataSetEntry> DataSetCatalogue() {
  return kCatalogue;
}

// Returns the entry's own Provider when it has one; otherwise it builds a name by dropping the
// type prefix from Name and putting DtsP in front. QryNmContr has no Provider, so it gives NmContr
// and then DtsPNmContr. The result depends on the entry alone, so repeated calls agree. Two
// entries whose names differ only in the prefix, such as Qry and Cds before the same text, would
// get the same provider name unless one of them sets Provider.
std::string ProviderNameOf(const TDataSetEntry& entry) {
  // An explicit Provider is returned unchanged, for names the rule below can't produce. QryPdjef
  // needs DtsPdjef, while the rule would give DtsPPdjef; Cdshttse needs DtsPHttse with a capital
  // H, while the rule would keep the lower-case h. Removing such a Provider from the table would
  // therefore silently change the name. An empty Provider counts as not given.
  if (!entry.Provider.empty()) return std::string(entry.Provider);
  // This is a view into the entry's text, so shortening it below moves only the local view and
  // leaves entry.Name whole.
  std::string_view base = entry.Name;
  // Qry has to be tried before Qr, since each name that starts with Qry also starts with Qr. With
  // Qr first, QryNmContr would lose two letters and become DtsPyNmContr. Qr is still needed for
  // QrExisteGrup, which fails the first two tests and ends as DtsPExisteGrup.
  for (std::string_view prefix : {"Qry", "Cds", "Qr"}) {
    // The prefix is the first argument and the name the second. Case handling matters for
    // qryDiasNConc, the one entry with a lower-case q: it gives DtsPDiasNConc if the comparison
    // ignores case and DtsPqryDiasNConc if it doesn't.
    if (rt::StartsText(prefix, base)) {
      // The match guarantees that base is at least as long as the prefix, which remove_prefix
      // requires. A name made of the prefix alone leaves an empty view, and the result is then
      // just DtsP.
      base.remove_prefix(prefix.size());
      // At most one prefix is removed. Without this exit the shortened name would be tested
      // against the remaining prefixes, and a name whose own text begins with Cds or Qr would lose
      // that too.
      break;
    }
  }
  // A name with no known prefix arrives here whole, so SClientDataSet1 would become
  // DtsPSClientDataSet1 if its entry didn't set a Provider. The view is turned into a string first
  // because C++20 has no operator+ for a literal and a string_view. The caller receives its own
  // string, independent of the entry.
  return "DtsP" + std::string(base);
}

}  // namespace contracts

/*
 * Parses statements from text and compares the result in one of three forms: the canonical dump of
 * ParseAndDump, the objects' getters, or the text written back after a setter. A refused statement
 * is dumped as a "raises" line with its class and message, so success and failure go through one
 * string comparison. The setter and prefix tests walk the statement's lists, whose First and Next
 * move a cursor kept in the list itself. The objects reached that way come from a local parser and
 * are used while it lives. The corpus test at the end stores its dumps as digests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "StatementDump.h"
#include "qpsql/SelectStatement.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

// Statements in, the canonical dump of the parsed statement out.
const GoldenCase kGolden[] = {
    {"SELECT A, B X, C AS Y, T.* FROM T",
     "select\n  field A\n  field B alias X\n  field C alias Y\n  field T.*\n  from T\n"
     "table T\nstatus 0\n"},
    {"SELECT DISTINCT A FROM T WHERE B = 1",
     "select distinct\n  field A\n  from T\n"
     "  where \"B = 1\" [eptFieldRef eptOperator eptConstant]\ntable T\nstatus 0\n"},
    {"SELECT COUNT(*) FROM T",
     "select\n  field expr \"COUNT(*)\" [eptFunction COUNT(eptFieldRef)]\n  from T\ntable "
     "T\nstatus 0\n"},
    // Expressions in select items keep their operands; LEFT( is a function.
    {"SELECT A + B AS S, LEFT(C, 2) L FROM T ORDER BY A DESC, 2 ASC, UPPER(B) NULLS LAST",
     "select\n  field expr \"A + B\" [eptFieldRef eptOperator eptFieldRef] alias S\n"
     "  field expr \"LEFT(C, 2)\" [eptFunction LEFT(eptFieldRef, eptConstant)] alias L\n  from T\n"
     "  order by A desc\n  order by \"2\" asc\n  order by \"UPPER(B)\" asc nulls last\n"
     "table T\nstatus 0\n"},
    {"SELECT A, SUM(B) FROM T GROUP BY A HAVING SUM(B) > 1 ORDER BY A",
     "select\n  field A\n  field expr \"SUM(B)\" [eptFunction SUM(eptFieldRef)]\n  from T\n"
     "  group by \"A\"\n"
     "  having \"SUM(B) > 1\" [eptFunction SUM(eptFieldRef) eptOperator eptConstant]\n"
     "  order by A asc\ntable T\nstatus 0\n"},
    {"SELECT A FROM T1 INNER JOIN T2 ON T1.ID = T2.ID LEFT OUTER JOIN T3 X ON X.ID = T1.ID",
     "select\n  field A\n  from T1\n  join jtInnerJoin T2\n"
     "    on \"T1.ID = T2.ID\" [eptFieldRef eptOperator eptFieldRef]\n"
     "  join jtLeftOuterJoin T3 alias X\n    on \"X.ID = T1.ID\" [eptFieldRef eptOperator "
     "eptFieldRef]\n"
     "table T1\ntable T2\ntable T3 X\nstatus 0\n"},
    // Every join kind; LEFT( inside an ON condition and a WHERE is a function.
    {"SELECT A FROM T1 JOIN T2 ON T2.A = T1.A RIGHT JOIN T3 ON T3.A = LEFT(T1.A, 2) "
     "FULL OUTER JOIN T4 ON 1 = 1 WHERE LEFT(A, 1) = 'x'",
     "select\n  field A\n  from T1\n  join jtInnerJoin T2\n"
     "    on \"T2.A = T1.A\" [eptFieldRef eptOperator eptFieldRef]\n  join jtRightOuterJoin T3\n"
     "    on \"T3.A = LEFT(T1.A, 2)\" [eptFieldRef eptOperator eptFunction LEFT(eptFieldRef, "
     "eptConstant)]\n  join jtFullOuterJoin T4\n    on \"1 = 1\" [eptConstant eptOperator "
     "eptConstant]\n"
     "  where \"LEFT(A, 1) = 'x'\" [eptFunction LEFT(eptFieldRef, eptConstant) eptOperator "
     "eptConstant]\ntable T1\ntable T2\ntable T3\ntable T4\nstatus 0\n"},
    // A derived table in a join.
    {"SELECT A FROM T1 JOIN (SELECT X FROM T2 WHERE Y = 1) D ON D.X = T1.A",
     "select\n  field A\n  from T1\n  join jtInnerJoin derived alias D\n    select\n      field X\n"
     "      from T2\n      where \"Y = 1\" [eptFieldRef eptOperator eptConstant]\n"
     "    on \"D.X = T1.A\" [eptFieldRef eptOperator eptFieldRef]\n"
     "table T1\ntable SELECT D\ntable T2\nstatus 0\n"},
    // Derived tables, procedure calls, prefixes and table hints in the FROM
    // list; the list getters read the first two symbols.
    {"SELECT T.A FROM DB.dbo.T1 T WITH (NOLOCK), (SELECT B, C FROM U) AS D, PROC1(1, 2) P "
     "WHERE T.A = D.B",
     "select\n  field T.A\n  from DB.dbo.T1 alias T\n  from  alias D\n  from  alias P\n"
     "  where \"T.A = D.B\" [eptFieldRef eptOperator eptFieldRef]\n"
     "table DB dbo\ntable SELECT D\ntable U\ntable PROC1 P\nstatus 0\n"},
    {"select * from t1 a, (select x from t2) b",
     "select\n  field *\n  from t1 alias a\n  from  alias b\ntable t1 a\ntable SELECT b\ntable t2\n"
     "status 0\n"},
    {"SELECT A FROM T WITH (NOLOCK) WHERE B = 1",
     "select\n  field A\n  from T\n  where \"B = 1\" [eptFieldRef eptOperator eptConstant]\n"
     "table T\nstatus 0\n"},
    // Sub-selects in a select item and in a condition; parameters.
    {"SELECT (SELECT MAX(B) FROM U) M, A FROM T WHERE X IN (SELECT B FROM U WHERE U.C = T.C) "
     "AND Y = :P",
     "select\n  field expr \"(SELECT MAX(B) FROM U)\" [eptSubSelect] alias M\n    select\n"
     "      field expr \"MAX(B)\" [eptFunction MAX(eptFieldRef)]\n      from U\n  field A\n"
     "  from T\n  where \"X IN (SELECT B FROM U WHERE U.C = T.C) AND Y = :P\" [eptFieldRef "
     "eptOperator eptSubSelect eptOperator eptFieldRef eptOperator eptConstant]\n    select\n"
     "      field B\n      from U\n      where \"U.C = T.C\" [eptFieldRef eptOperator "
     "eptFieldRef]\n"
     "table U\ntable T\ntable U\nstatus 0\n"},
    {"SELECT A FROM T UNION SELECT B FROM U",
     "select\n  field A\n  from T\nunion\nselect\n  field B\n  from U\ntable T\ntable U\nstatus "
     "0\n"},
    // Quoted names and comments before and between clauses.
    {"/* head */ SELECT \"Quoted Col\" qc FROM \"My Table\" mt -- trailing\n"
     "WHERE mt.x = 1 /* mid */ ORDER BY 1",
     "select\n  field \"Quoted Col\" alias qc\n  from \"My Table\" alias mt\n"
     "  where \"mt.x = 1 /* mid */\" [eptFieldRef eptOperator eptConstant]\n  order by \"1\" asc\n"
     "table mt\nstatus 0\n"},
    // Conditional text: skipped by a FROM item, read as unrecognized parts in
    // a condition.
    {"select fec_ingr from nm_contr {IF MSSQL} with (nolock) {FI} n where cod_empr=:CodEmpr "
     "{IF MSSQL} and convert(varchar, fec_ingr, 112) <> '' {FI} order by fec_ingr desc",
     "select\n  field fec_ingr\n  from nm_contr alias n\n  where \"cod_empr = :CodEmpr {IF MSSQL} "
     "AND convert(varchar, fec_ingr, 112) <> '' {FI}\" [eptFieldRef eptOperator eptConstant "
     "eptUnrecognized eptOperator eptFunction convert(eptFieldRef, eptFieldRef, eptConstant) "
     "eptOperator eptOperator eptConstant eptUnrecognized]\n  order by fec_ingr desc\n"
     "table nm_contr\nstatus 0\n"},
    {"MERGE INTO X USING Y", "TqpUnkownSQLStatement\nstatus 0\n"},
    // A UNION inside parentheses ends with its own parenthesis, not at the
    // first ")" of its second part.
    {"SELECT a FROM (SELECT a FROM t UNION ALL SELECT SUM(b) FROM u) x",
     "select\n  field a\n  from  alias x\ntable SELECT x\ntable t\ntable u\nstatus 0\n"},
    {"SELECT a FROM t WHERE a IN (SELECT a FROM t UNION SELECT b FROM u WHERE c IN (1, 2)) "
     "AND d = 1",
     "select\n  field a\n  from t\n  where \"a IN (SELECT a FROM t UNION SELECT b FROM u WHERE c "
     "IN (1, 2) ) AND d = 1\" [eptFieldRef eptOperator eptSubSelect eptOperator eptFieldRef "
     "eptOperator eptConstant]\n    select\n      field a\n      from t\n    union\n    select\n"
     "      field b\n      from u\n      where \"c IN (1, 2)\" [eptFieldRef eptOperator "
     "eptMultipart(eptConstant eptUnrecognized eptConstant)]\ntable t\ntable t\ntable u\nstatus "
     "0\n"},
    // A cross join is a join without a condition; a FROM item after a comma
    // behind a join condition joins the same way; table hints are read in
    // the join state too.
    {"SELECT a FROM t1 CROSS JOIN t2",
     "select\n  field a\n  from t1\n  join jtCrossJoin t2\ntable t1\ntable t2\nstatus 0\n"},
    {"SELECT a FROM t1 LEFT JOIN t2 ON t1.k = t2.k, t3",
     "select\n  field a\n  from t1\n  join jtLeftOuterJoin t2\n    on \"t1.k = t2.k\" [eptFieldRef "
     "eptOperator eptFieldRef]\n  join jtCrossJoin t3\ntable t1\ntable t2\ntable t3\nstatus 0\n"},
    {"SELECT a FROM t1 JOIN t2 ON f(t1.k, 2) = t2.k, t3 x JOIN t4 ON t4.k = x.k CROSS JOIN t5 y "
     "WHERE a = 1",
     "select\n  field a\n  from t1\n  join jtInnerJoin t2\n    on \"f(t1.k, 2) = t2.k\" "
     "[eptFunction f(eptFieldRef, eptConstant) eptOperator eptFieldRef]\n  join jtCrossJoin t3 "
     "alias x\n  join jtInnerJoin t4\n    on \"t4.k = x.k\" [eptFieldRef eptOperator "
     "eptFieldRef]\n  join jtCrossJoin t5 alias y\n  where \"a = 1\" [eptFieldRef eptOperator "
     "eptConstant]\ntable t1\ntable t2\ntable t3 x\ntable t4\ntable t5 y\nstatus 0\n"},
    {"SELECT a FROM t1 WITH (NOLOCK) JOIN t2 WITH (NOLOCK) ON t1.k = t2.k",
     "select\n  field a\n  from t1\n  join jtInnerJoin t2\n    on \"t1.k = t2.k\" [eptFieldRef "
     "eptOperator eptFieldRef]\ntable t1\ntable t2\nstatus 0\n"},
    // Names that begin like a clause keyword or a join word are names.
    {"SELECT SELECTED, FROMAGE, W, UNIONS, HAVINGS FROM T1 LEFTY, T2 FULLER WHERE GROUPS = 1 "
     "ORDER BY ORDERS",
     "select\n  field SELECTED\n  field FROMAGE\n  field W\n  field UNIONS\n  field HAVINGS\n"
     "  from T1 alias LEFTY\n  from T2 alias FULLER\n"
     "  where \"GROUPS = 1\" [eptFieldRef eptOperator eptConstant]\n  order by ORDERS asc\n"
     "table T1 LEFTY\ntable T2 FULLER\nstatus 0\n"},
};

// Reading the dump: a plain column reference is printed bare, while another expression is quoted
// and followed by the kinds of its parts in brackets, so B = 1 gives eptFieldRef eptOperator
// eptConstant. An ORDER BY item without a direction prints asc. A derived table in the FROM list
// prints an empty name, hence the two blanks in "from  alias D", and appears as "table SELECT D"
// in the table lines. Those lines cover the tables of sub-selects too. The whole string is
// compared, so a change in one part kind is enough to fail a case.
TEST(Grammar, GoldenStatements) {
  for (const GoldenCase& c : kGolden) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ParseAndDump(rt::Utf8ToUtf16(c.sql)), c.dump);
  }
}

// The class is held as the text of typeid().name(), which differs between compilers; both sides
// take it from the same call, so nothing has to be spelled out. It names one exact class: raising
// a base or derived class with the same message fails the case.
struct ErrorCase {
  const char* sql;
  const char* exceptionClass;
  const char* message;
};

// Statements that stop the parse, with the exception's class and text.
const ErrorCase kErrors[] = {
    {"SELECT 1", typeid(rt::Exception).name(), "Statement status code is 257"},
    {"SELECT A WHERE B = 1", typeid(rt::Exception).name(), "Statement status code is 257"},
    {"SELECT A FROM T HAVING A > 1", typeid(rt::Exception).name(), "Statement status code is 257"},
    {"SELECT A FROM T ORDER BY A WHERE B = 1", typeid(rt::Exception).name(),
     "Statement status code is 257"},
    {"SELECT A FROM T; SELECT B FROM U", typeid(rt::Exception).name(),
     "Statement status code is 257"},
    {"SELECT A FROM T ORDER BY A..B", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Field reference parsing: Waiting for symbol but . found"},
    {"SELECT A FROM T ORDER BY A + B", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Field reference parsing: Waiting for period but + found"},
    {"SELECT A FROM T ORDER BY A NULLS B", typeid(EqpSQLParserException).name(),
     "\"ORDERY BY ... NULLS [FIRST|LAST]\": \"NULLS\" not followed by \"FIRST\" or \"LAST\""},
    {"SELECT A FROM T GROUP A", typeid(EqpSQLParserException).name(),
     "\"GROUP BY\": \"GROUP\" not followed by \"BY\""},
    {"SELECT A FROM T ORDER A", typeid(EqpSQLParserException).name(),
     "\"ORDER BY\": \"ORDER\" not followed by \"BY\""},
    {"SELECT A FROM T1 JOIN T2 USING (A)", typeid(EqpSQLParserException).name(),
     "JOIN ON predicate must start with \"ON\" keyword"},
    // A wrong join word names itself.
    {"SELECT A FROM T1 LEFT INNER JOIN T2 ON 1 = 1", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Statement part parser \"TqpJoinClause\" does not accept token \"INNER\" in it's current "
     "state"},
    // Clauses the grammar has no words for are refused, not read as names.
    {"SELECT a FROM t x CROSS APPLY u y", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Statement part parser \"TqpJoinClause\" does not accept token \"APPLY\" in it's current "
     "state"},
    {"SELECT a INTO #tmp FROM t", typeid(EqpSQLInvalidParseState).name(),
     "Statement clause not read: waiting for FROM but INTO found"},
    {"SELECT * FROM t FOR XML PATH", typeid(EqpSQLInvalidParseState).name(),
     "Statement clause not read: waiting for the end but FOR found"},
    {"SELECT a FROM t WHERE b = 1 for json auto", typeid(EqpSQLInvalidParseState).name(),
     "Statement clause not read: waiting for the end but for found"},
    {"SELECT a FROM t1 CROSS JOIN t2 x y", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Statement part parser \"TqpJoinClause\" does not accept token \"y\" in it's current "
     "state"},
    // Joins in parentheses are input the grammar cannot read, not a fault of
    // the parser.
    {"SELECT a FROM ((t1 JOIN t2 ON t1.k = t2.k) JOIN t3 ON t3.k = t1.k)",
     typeid(EqpSQLInvalidTokenEncountered).name(),
     "Statement part parser \"TqpSQLSelectReference\" does not accept token \"(\" in it's "
     "current state"},
    {"SELECT A FROM T WHERE (A = 1)) AND B = 2", typeid(EqpSQLInvalidParseState).name(),
     "Cant \"ExecuteTokeAdded\": stament part inavlid, part parser class: "
     "\"TqpSQLWhereExpression\""},
    {"SELECT A FROM T1 X Y Z :P", typeid(EqpSQLInvalidTokenEncountered).name(),
     "Statement part parser \"TqpSQLTable\" does not accept token \":P\" in it's current state"},
};

TEST(Grammar, ErrorsStopTheParseWithTheirClassAndText) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.sql);
    // Rebuilds the line ParseAndDump returns for a refused statement. A statement that
    // unexpectedly parses returns its clause dump instead, which cannot equal this text and shows
    // in the failure what was read.
    EXPECT_EQ(ParseAndDump(rt::Utf8ToUtf16(c.sql)),
              std::string("raises ") + c.exceptionClass + ": " + c.message + "\n");
  }
}

// There is no FROM, so the parse stops at WHERE. The refused keyword itself is already in the
// token chain, but nothing behind it is, which is why the text ends at "WHERE" and has neither the
// condition nor the ORDER BY.
TEST(Grammar, AKeywordOutOfOrderLeavesItsStatusCodeOnTheStatement) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A WHERE B = 1 ORDER BY A");
  EXPECT_THROW(parser.ParseToEnd(), rt::Exception);
  // The statement stays readable after the exception. A caller can look up the status code here
  // instead of taking it out of the message "Statement status code is 257".
  EXPECT_EQ(parser.CurrentStatement()->StatusCode(), 257);
  // The tokens read so far are kept in both chains.
  EXPECT_EQ(rt::Utf16ToUtf8(parser.CurrentStatement()->OriginalSQL()->GetAsString()),
            "SELECT A\r\nWHERE");
}

// The first period of A..B is accepted and the second refused, because a name has to follow. The
// exception names the innermost part that was reading, the field reference, and not the ORDER BY
// list around it. The parser stands outside the try block, so it is still alive when the
// exception's pointers to the part and the token are followed.
TEST(Grammar, RefusedTokenNamesThePartAndTheToken) {
  TqpAdvancedSQLParser parser;
  try {
    parser.SetText(u"SELECT A FROM T ORDER BY A..B");
    parser.ParseToEnd();
    FAIL() << "no exception";
  } catch (const EqpSQLInvalidTokenEncountered& e) {
    EXPECT_STREQ(e.StatementPart()->ClassName(), "TqpSQLFieldReference");
    EXPECT_EQ(e.Token()->TokenType(), stPeriod);
  }
}

// The contract list's fixed statement: SELECT, a line break, the columns
// prefixed "C.", a line break, FROM NM_CONTR C and a line break.
const char* const kContractColumns[] = {
    "COD_EMPR", "COD_EMPL", "NRO_CONT", "TIP_CONT", "TIP_REMU", "POR_REMU", "MAN_TURN", "ROT_TURN",
    "COD_TURN", "COD_GTUR", "TIP_SALA", "FEC_CONT", "FEC_INGR", "FEC_VENC", "TIP_RETE", "IND_SIND",
    "COD_CARG", "COD_ESCA", "COD_CENP", "COD_CCOS", "FOR_PAGO", "MAR_TARJ", "IND_ACTI", "FEC_NOMB",
    "RES_NOMB", "FEC_POSE", "RES_POSE", "COD_MDEJ", "RES_DEJA", "FEC_DEJA", "COD_TNOM", "COD_GPRO",
    "TIP_PENS", "REG_CESA", "FEC_CESA", "FEC_VACA", "FEC_ANTI", "SUE_BASI", "FEC_SUEL", "SUE_ANTE",
    "CON_FIJ1", "FEC_FIJ1", "ANT_FIJ1", "CON_FIJ2", "FEC_FIJ2", "ANT_FIJ2", "CON_FIJ3", "FEC_FIJ3",
    "ANT_FIJ3", "COD_ARBO", "IDE_ARBO", "COD_NIV1", "COD_NIV2", "COD_NIV3", "COD_NIV4", "COD_NIV5",
    "COD_NIV6", "COD_NIV7", "RMT_NIVE", "OBS_ERVA", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "RMT_IMAG",
    "COD_AREA", "FOL_CONT", "COM_FLEX", "VAL_COMP", "COD_FREP", "FEC_RESO", "PEN_TIPO", "COD_PENS",
    "PEN_COMP", "EST_PENS", "TIP_COTI", "CSR_PAMP", "RMT_PLAN", "CAS_CONT", "POR_RUAF", "FEC_REVI",
    "COD_CARE", "DIA_CONF", "MOD_PENS", "OBS_ERV2", "ARB_SUCU", "ARB_CSUC", "ARB_PROY", "ARB_CPRO",
    "ARB_AREA", "ARB_CARE", "FEC_NOVE", "REG_SALA", "SUS_PATR", "TIP_VILA", "TIP_CNFJ", "EXN_NOCP",
    "FEC_PPRU", "FEC_NOTR", "CLA_CATE", "GAS_PERS", "COD_FACT", "ADJ_GUID", "PAG_DOLA", "CES_CONG",
    "BEN_FLEX", "SEN_JUDI", "EJE_CONT", "MOD_ALID", "TIM_MESE", "TIM_ANOS", "FUE_LABO", "OTR_FUER",
    "FEC_INFU", "FEC_FIFU", "REG_PENS",
};

TEST(Grammar, TheContractStatement) {
  // Guards the table itself: the expected dump is built from the same array, so a column lost from
  // it would otherwise go unnoticed.
  ASSERT_EQ(std::size(kContractColumns), 115u);
  std::string sql = "SELECT\r\n";
  std::string dump = "select\n";
  for (size_t i = 0; i < std::size(kContractColumns); ++i) {
    sql += std::string("C.") + kContractColumns[i];
    // The comma is followed by a line break after each eighth column and by a blank elsewhere; the
    // last column gets no comma. With 115 columns that makes 14 breaks, the last after column 112,
    // and leaves three columns on the final line. The dump gets one field line per column whatever
    // the layout, so line breaks between fields must not matter.
    if (i + 1 < std::size(kContractColumns)) sql += (i + 1) % 8 == 0 ? ",\r\n" : ", ";
    dump += std::string("  field C.") + kContractColumns[i] + "\n";
  }
  sql += "\r\nFROM NM_CONTR C\r\n";
  dump += "  from NM_CONTR alias C\ntable NM_CONTR C\nstatus 0\n";
  EXPECT_EQ(ParseAndDump(rt::Utf8ToUtf16(sql)), dump);
}

// The standard Excel export's statement as the contracts window writes it,
// with its placeholders and the distribution sub-selects.
std::string ExportStatement() {
  std::string s =
      " SELECT C.COD_EMPR, C.COD_EMPL, BI_EMPLE.NOM_EMPL AS DTFNOMEMPL, BI_EMPLE.APE_EMPL AS "
      "DTFAPEEMPL, C.NRO_CONT, C.FEC_NOTR, EMP.NOM_EMPR AS DTFNMBEMPRESA, BI_EMPLE.COD_INTE AS "
      "DTFCODINTE, GPO.NOM_GPRO AS DTFNMBPROTO, /*CONSULTAFREP*/ ESC.NOM_ESCA AS DTFESTCARG, "
      "CCR.NOM_CARE AS DTFNMBCARE,";
  // Each row fills one sub-select: the TAR_CODI value, the contract column matched with ARB_CONT,
  // the one matched with ARB_CODI, and the alias. Two rows give two sub-selects, which is where
  // the two "table IC_ARBOL I" lines of the test below come from; adding a row here changes that
  // expectation.
  const char* const units[][4] = {{"2", "ARB_SUCU", "ARB_CSUC", "DTFNMBSUCU"},
                                  {"1", "ARB_AREA", "ARB_CARE", "DTFNMBARSE"}};
  for (const auto& u : units) {
    s += std::string(" (SELECT I.ARB_NOMB FROM IC_ARBOL I WHERE I.TAR_CODI = ") + u[0] +
         " AND I.ARB_CONT = C." + u[1] +
         " AND I.ARB_CODI {IF MSSQL} COLLATE SQL_Latin1_General_CP1_CI_AS {fi} = C." + u[2] +
         " AND I.EMP_CODI = C.COD_EMPR) {IF MSSQL} COLLATE SQL_Latin1_General_CP1_CI_AS {fi} " +
         u[3] + ",";
  }
  s += " C.FEC_SUEL AS DTFNMBFECSUEL,  0 AS DTFPORPRIMANTI,  C.CLA_CATE, C.GAS_PERS, "
       "C.PAG_DOLA,C.CES_CONG, C.EJE_CONT, C.MOD_ALID  ,C.TIM_MESE, C.TIM_ANOS , C.COD_FACT , "
       "C.FUE_LABO,  /*NOMBREFUELABO*/  C.OTR_FUER, C.FEC_INFU, C.FEC_FIFU,  C.REG_PENS "
       " FROM NM_CONTR C  INNER JOIN GN_EMPRE EMP ON  C.COD_EMPR = EMP.COD_EMPR  INNER JOIN "
       "BI_EMPLE  ON  C.COD_EMPR = BI_EMPLE.COD_EMPR AND  C.COD_EMPL = BI_EMPLE.COD_EMPL ";
  const char* const joins[][3] = {{"NM_ESCAR", "ESC", "COD_ESCA"},
                                  {"NM_GPROT", "GPO", "COD_GPRO"},
                                  {"NM_CAREL", "CCR", "COD_CARE"}};
  // The key column has the same name on both sides, so one entry serves twice. The last row gives
  // LEFT JOIN NM_CAREL CCR ON C.COD_EMPR = CCR.COD_EMPR AND C.COD_CARE = CCR.COD_CARE.
  for (const auto& j : joins) {
    s += std::string(" LEFT JOIN ") + j[0] + " " + j[1] + " ON  C.COD_EMPR = " + j[1] +
         ".COD_EMPR AND  C." + j[2] + " = " + j[1] + "." + j[2] + " ";
  }
  return s;
}

TEST(Grammar, TheExportStatementWithItsPlaceholders) {
  TqpAdvancedSQLParser parser;
  parser.SetText(rt::Utf8ToUtf16(ExportStatement()));
  parser.ParseToEnd();
  // A checked cast, because the class of the statement is part of what is tested: a text taken for
  // an unknown statement gives null here and stops the test before the dump.
  auto* stm = dynamic_cast<TqpSelectSQLStatement*>(parser.CurrentStatement());
  ASSERT_NE(stm, nullptr);
  const std::string dump = DumpStatement(*stm);
  // The report reads the tables; the distribution sub-selects' tables come
  // first, in the order their parse started.
  EXPECT_NE(dump.find("table IC_ARBOL I\ntable IC_ARBOL I\ntable NM_CONTR C\ntable GN_EMPRE EMP\n"
                      "table BI_EMPLE\ntable NM_ESCAR ESC\ntable NM_GPROT GPO\ntable NM_CAREL CCR\n"
                      "status 0\n"),
            std::string::npos)
      << dump;
  // The placeholders stay in the text as comments, between the fields.
  EXPECT_NE(
      dump.find("  field GPO.NOM_GPRO alias DTFNMBPROTO\n  field ESC.NOM_ESCA alias DTFESTCARG\n"),
      std::string::npos);
  // NOMBREFUELABO stands between these two columns in the text. The two lines being neighbours
  // shows that the comment made no field of its own, while the checks on AsString() show that it
  // was not lost.
  EXPECT_NE(dump.find("  field C.FUE_LABO\n  field C.OTR_FUER\n"), std::string::npos);
  const std::u16string text = stm->AsString();
  EXPECT_NE(text.find(u"/*CONSULTAFREP*/"), std::u16string::npos);
  EXPECT_NE(text.find(u"/*NOMBREFUELABO*/"), std::u16string::npos);
  // A select field does not skip conditional text: the collation's words
  // become the alias of the sub-select and a field of their own.
  EXPECT_NE(dump.find("[eptSubSelect eptUnrecognized] alias COLLATE\n"), std::string::npos);
  EXPECT_NE(dump.find("  field expr \"SQL_Latin1_General_CP1_CI_AS {fi}\" [eptFieldRef "
                      "eptUnrecognized] alias DTFNMBSUCU\n"),
            std::string::npos);
  EXPECT_NE(dump.find("  join jtLeftOuterJoin NM_CAREL alias CCR\n"), std::string::npos);
}

// The clause getters return an object even when the text has no such clause, so code can ask for a
// clause and write to it without testing for null. Such a clause counts as completely parsed and
// its first item is a placeholder token, which marks the spot in the chain where its text would
// go.
TEST(Grammar, AbsentClausesAreEmptyObjectsAtPlaceholdersBeforeTheEnd) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A FROM T");
  parser.ParseToEnd();
  auto* stm = static_cast<TqpSelectSQLStatement*>(parser.CurrentStatement());
  ASSERT_NE(stm->WhereClause(), nullptr);
  ASSERT_NE(stm->GroupByClause(), nullptr);
  ASSERT_NE(stm->HavingClause(), nullptr);
  ASSERT_NE(stm->OrderByClause(), nullptr);
  EXPECT_TRUE(stm->WhereClause()->ParseComplete());
  EXPECT_EQ(stm->WhereClause()->FirstItem()->TokenType(), stPlaceHolder);
  EXPECT_EQ(stm->StatementState(), sssStatementComplete);
  std::vector<TqpSQLToken> kinds;
  TqpSQLTokenHolderList* current = stm->CurrentSQL();
  for (current->First(); !current->Eof(); current->Next())
    kinds.push_back(current->CurrentItem()->TokenType());
  // The first seven tokens are SELECT, A, FROM and T with the delimiters between them. Then come
  // four placeholders, one for each absent clause: WHERE, GROUP BY, HAVING and ORDER BY. They must
  // stand before stEnd, or text written into a clause would land behind the end of the statement.
  const std::vector<TqpSQLToken> expected = {
      stSymbol, stDelimitier,  stSymbol,      stDelimitier,  stSymbol,      stDelimitier,
      stSymbol, stPlaceHolder, stPlaceHolder, stPlaceHolder, stPlaceHolder, stEnd};
  EXPECT_EQ(kinds, expected);
  // Writing the empty WHERE clause adds a condition in place.
  stm->WhereClause()->SetAsString(u"B = 1");
  // The argument was only "B = 1"; the keyword was added in front of it and a blank behind it,
  // which keeps the condition apart from whatever follows. Read through the clause, the text comes
  // back without the keyword but with that blank.
  EXPECT_EQ(rt::Utf16ToUtf8(stm->AsString()), "SELECT A\r\nFROM T WHERE B = 1 ");
  EXPECT_EQ(rt::Utf16ToUtf8(stm->WhereClause()->GetAsString()), "B = 1 ");
}

TEST(Grammar, FreeingARestartedSubSelectKeepsTheTokensAfterIt) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A FROM T WHERE X IN (SELECT B FROM U) ORDER BY A");
  parser.ParseToEnd();
  auto* stm = static_cast<TqpSelectSQLStatement*>(parser.CurrentStatement());
  ASSERT_EQ(stm->StatusCode(), 0);
  // The restart frees the sub-select with the old condition.
  stm->WhereClause()->SetAsString(u"where Y = 2");
  // Here the argument began with "where" in lower case, and the result still has one keyword, in
  // upper case, so a condition may be given with or without it. ORDER BY A stood behind the freed
  // sub-select and must still be in the chain, now after a blank.
  EXPECT_EQ(rt::Utf16ToUtf8(stm->AsString()), "SELECT A\r\nFROM T\r\nWHERE Y = 2 ORDER BY A");
  ASSERT_NE(stm->OrderByClause()->GetFirstItem(), nullptr);
  // Only the first character is compared, which leaves open whether anything follows the name in
  // the clause's text.
  EXPECT_EQ(rt::Utf16ToUtf8(stm->OrderByClause()->GetAsString()).substr(0, 1), "A");
  TqpListOfSQLTokenLists* tables = stm->AllTables();
  // T alone is left. The table list had U too while the sub-select existed; an entry surviving the
  // restart would refer to a part that has been freed.
  EXPECT_EQ(tables->Count(), 1);
}

// Counts from zero by moving the list's own cursor, and leaves it on the item found. A loop that
// walks the same list must therefore not call this in its body. The index is not checked, so it
// has to lie within the list.
TqpSQLSelectField* FieldAt(TqpSelectSQLStatement& stm, int index) {
  TqpSQLSelectFieldList* fields = stm.StatementFields();
  fields->First();
  for (int i = 0; i < index; ++i) fields->Next();
  return fields->CurrentItem();
}

// The list hands out a more general type, and the cast is unchecked. Ask only for an entry known
// to be a TqpSQLTable, as the plain tables in the cases below are.
TqpSQLTable* TableAt(TqpSelectSQLStatement& stm, int index) {
  TqpSQLTableList* tables = stm.StatementTables();
  tables->First();
  for (int i = 0; i < index; ++i) tables->Next();
  return static_cast<TqpSQLTable*>(tables->CurrentItem());
}

// Works on the ORDER BY list in the same way; the clause needs at least one item, as an absent
// clause is an object too but has none to return.
TqpSQLOrderByReference* OrderItemAt(TqpSelectSQLStatement& stm, int index) {
  TqpSQLOrderByList* items = stm.OrderByClause();
  items->First();
  for (int i = 0; i < index; ++i) items->Next();
  return items->CurrentItem();
}

// write is a plain function pointer, so the lambdas in the table may not capture anything. Each
// one reaches what it changes through the statement it is given, and finds it again by index after
// the text has been parsed.
struct SetterCase {
  const char* sql;
  void (*write)(TqpSelectSQLStatement& stm);
  const char* text;  // the statement's text afterwards
};

// The setters put their one token in place in the statement's text.
const SetterCase kSetters[] = {
    {"SELECT T.A FROM T", [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->SetFieldName(u"B"); },
     "SELECT T.B\r\nFROM T"},
    {"SELECT A X FROM T", [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->SetFieldAlias(u"Y"); },
     "SELECT A Y\r\nFROM T"},
    {"SELECT A, B FROM T", [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->SetFieldAlias(u"Y"); },
     "SELECT A Y, B\r\nFROM T"},
    {"SELECT A FROM T1 X", [](TqpSelectSQLStatement& s) { TableAt(s, 0)->SetTableAlias(u"Z"); },
     "SELECT A\r\nFROM T1 Z"},
    {"SELECT A FROM T1, T2", [](TqpSelectSQLStatement& s) { TableAt(s, 0)->SetTableAlias(u"Z"); },
     "SELECT A\r\nFROM T1 Z, T2"},
    {"SELECT A FROM DB.T1", [](TqpSelectSQLStatement& s) { TableAt(s, 0)->SetTableName(u"T9"); },
     "SELECT A\r\nFROM DB.T9"},
    {"SELECT A FROM T ORDER BY A",
     [](TqpSelectSQLStatement& s) {
       // The item has no direction word yet, so this write has to insert DESC with a blank before
       // it rather than replace a token.
       s.OrderByClause()->First();
       s.OrderByClause()->CurrentItem()->SetOrderedAscending(false);
     },
     "SELECT A\r\nFROM T\r\nORDER BY A DESC"},
    {"SELECT A FROM T ORDER BY A DESC",
     [](TqpSelectSQLStatement& s) {
       // The opposite situation: DESC is there and is replaced. The word is given in lower case
       // and the expected text has ASC, so the written form does not follow the spelling of the
       // argument.
       s.OrderByClause()->First();
       s.OrderByClause()->CurrentItem()->SetOrderDescriptorStr(u"asc");
     },
     "SELECT A\r\nFROM T\r\nORDER BY A ASC"},
    {"SELECT T.A FROM T",
     [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->FieldRef()->SetFieldPrefix(u"X"); },
     "SELECT X.A\r\nFROM T"},
    {"SELECT A, B FROM T",
     [](TqpSelectSQLStatement& s) { FieldAt(s, 1)->FieldRef()->SetFieldPrefix(u"T."); },
     "SELECT A, T.B\r\nFROM T"},
    {"SELECT S.T.A FROM T",
     [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->FieldRef()->SetFieldPrefix(u""); },
     "SELECT A\r\nFROM T"},
    {"SELECT T.A FROM T",
     [](TqpSelectSQLStatement& s) { FieldAt(s, 0)->FieldRef()->SetFieldPrefix(u"DB . T"); },
     "SELECT DB.T.A\r\nFROM T"},
    // The prefix writers of tables and select fields.
    {"SELECT A FROM T", [](TqpSelectSQLStatement& s) { TableAt(s, 0)->SetTablePrefix(u"DB.dbo"); },
     "SELECT A\r\nFROM DB.dbo.T"},
    {"SELECT A FROM S.T X, U",
     [](TqpSelectSQLStatement& s) {
       // An empty prefix removes S together with its period and leaves the alias X alone. The
       // second write passes a prefix that already ends in a period: R. must give R.U and not
       // R..U, so "R" and "R." are equally good arguments.
       TableAt(s, 0)->SetTablePrefix(u"");
       TableAt(s, 1)->SetTablePrefix(u"R.");
     },
     "SELECT A\r\nFROM T X, R.U"},
    {"SELECT A, T.B FROM T",
     [](TqpSelectSQLStatement& s) {
       // One field gains a prefix and its neighbour loses one in the same statement, which shows
       // that each write stays inside its own field and does not move the comma between them.
       FieldAt(s, 0)->SetFieldPrefix(u"T");
       FieldAt(s, 1)->SetFieldPrefix(u"");
     },
     "SELECT T.A, B\r\nFROM T"},
    {"SELECT A FROM T ORDER BY A",
     [](TqpSelectSQLStatement& s) { OrderItemAt(s, 0)->SetNullHandling(onhNullsFirst); },
     "SELECT A\r\nFROM T\r\nORDER BY A NULLS FIRST"},
    {"SELECT A FROM T ORDER BY A DESC, B",
     [](TqpSelectSQLStatement& s) { OrderItemAt(s, 0)->SetNullHandling(onhNullLast); },
     "SELECT A\r\nFROM T\r\nORDER BY A DESC NULLS LAST, B"},
    {"SELECT A FROM T ORDER BY A NULLS LAST",
     [](TqpSelectSQLStatement& s) { OrderItemAt(s, 0)->SetNullHandling(onhNullsFirst); },
     "SELECT A\r\nFROM T\r\nORDER BY A NULLS FIRST"},
    {"SELECT A FROM T ORDER BY A NULLS LAST, B",
     [](TqpSelectSQLStatement& s) { OrderItemAt(s, 0)->SetNullHandling(onhNotSpecified); },
     "SELECT A\r\nFROM T\r\nORDER BY A, B"},
    {"SELECT A FROM T ORDER BY A",
     [](TqpSelectSQLStatement& s) {
       // Four writes on one item: the first inserts NULLS FIRST, the second replaces it, the third
       // takes it out and the last inserts again. The expected text has single blanks throughout,
       // so neither a removal nor a repeated insertion may leave a blank behind.
       OrderItemAt(s, 0)->SetNullHandling(onhNullsFirst);
       OrderItemAt(s, 0)->SetNullHandling(onhNullLast);
       OrderItemAt(s, 0)->SetNullHandling(onhNotSpecified);
       OrderItemAt(s, 0)->SetNullHandling(onhNullLast);
     },
     "SELECT A\r\nFROM T\r\nORDER BY A NULLS LAST"},
};

// A parser is made for each case, because a write changes the token chain for good. The comparison
// covers the whole statement and so catches a setter that puts its own token right but disturbs a
// neighbour.
TEST(Grammar, SettersReplaceTheirTokenInTheStatement) {
  for (const SetterCase& c : kSetters) {
    SCOPED_TRACE(c.sql);
    TqpAdvancedSQLParser parser;
    parser.SetText(rt::Utf8ToUtf16(c.sql));
    parser.ParseToEnd();
    auto& stm = static_cast<TqpSelectSQLStatement&>(*parser.CurrentStatement());
    c.write(stm);
    // The expected text has line breaks that the input lacks. SetText normalises the statement and
    // puts FROM and ORDER BY on lines of their own, so "SELECT T.A FROM T" becomes "SELECT
    // T.B\r\nFROM T" although only the name was written.
    EXPECT_EQ(rt::Utf16ToUtf8(stm.AsString()), c.text);
  }
}

TEST(Grammar, PrefixAndNullsWritesReadBackAndReparse) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT T.A FROM T ORDER BY A");
  parser.ParseToEnd();
  auto& stm = static_cast<TqpSelectSQLStatement&>(*parser.CurrentStatement());
  TqpSQLFieldReference* ref = FieldAt(stm, 0)->FieldRef();
  ref->SetFieldPrefix(u"DB.U");
  // Written as DB.U, the prefix reads back with its closing period, because the getter returns all
  // the tokens before the name. The name getter must still find A after two tokens have been put
  // in front of it.
  EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldPrefix()), "DB.U.");
  EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldName()), "A");
  TqpSQLOrderByReference* item = OrderItemAt(stm, 0);
  item->SetNullHandling(onhNullsFirst);
  EXPECT_EQ(item->NullHandling(), onhNullsFirst);
  // The written text parses back to the same clauses.
  TqpAdvancedSQLParser again;
  // A second parser reads the written text. Getters on the changed objects could agree with each
  // other while the text was wrong; parsing it again tests the tokens as another reader would see
  // them.
  again.SetText(stm.AsString());
  again.ParseToEnd();
  auto& reparsed = static_cast<TqpSelectSQLStatement&>(*again.CurrentStatement());
  EXPECT_EQ(rt::Utf16ToUtf8(FieldAt(reparsed, 0)->FieldPrefix()), "DB.U.");
  EXPECT_EQ(OrderItemAt(reparsed, 0)->NullHandling(), onhNullsFirst);
}

struct PrefixCase {
  const char* sql;
  int reference;  // its place among the statement's column references
  const char* prefix;
  const char* name;
};

// Column references wherever they stand (select list, expressions, function
// arguments, conditions, joins, GROUP BY, HAVING, ORDER BY): the prefix window
// holds the tokens before the name; a reference ending on a period, or left
// open where the text ends, keeps what follows it and no name.
const PrefixCase kPrefixes[] = {
    {"SELECT A FROM T WHERE wc.IsActive = 1", 1, "wc.", "IsActive"},
    {"SELECT A FROM T WHERE B = 1 AND S.T.C > 2", 2, "S.T.", "C"},
    {"SELECT A FROM T WHERE B = 1 AND S.T.C > 2", 1, "", "B"},
    {"SELECT A FROM T WHERE T.B IS NULL OR (T.C IN (1, 2))", 4, "T.", "C"},
    {"SELECT A + T.B FROM T", 1, "T.", "B"},
    {"SELECT MAX(T.B) M FROM T", 0, "T.", "B"},
    {"SELECT COALESCE(X, U.B, 0) FROM T", 1, "U.", "B"},
    {"SELECT A FROM T JOIN U ON U.K = T.K", 1, "U.", "K"},
    {"SELECT A FROM T LEFT JOIN U ON U.K = T.K", 2, "T.", "K"},
    {"SELECT A FROM T GROUP BY A HAVING SUM(T.B) > 1", 2, "T.", "B"},
    {"SELECT A FROM T ORDER BY UPPER(T.A)", 1, "T.", "A"},
    {"SELECT A FROM T WHERE X IN (SELECT U.B FROM U WHERE U.C = T.C)", 3, "U.", "C"},
    {"SELECT A FROM T WHERE X IN (SELECT U.B FROM U WHERE U.C = T.C)", 4, "T.", "C"},
    {"SELECT CASE WHEN T.A = 1 THEN U.B END FROM T", 2, "U.", "B"},
    {"SELECT A FROM (SELECT U.B FROM U JOIN V ON V.K = U.K) D", 3, "U.", "K"},
    {"SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.C = T.C) AND Z = 1", 2, "T.", "C"},
    {"SELECT (SELECT MAX(U.B) FROM U WHERE U.C = T.C) FROM T", 2, "T.", "C"},
    {"SELECT A FROM T WHERE X IN (SELECT U.B FROM U UNION SELECT V.B FROM V WHERE V.C = T.C)", 5,
     "T.", "C"},
    {"SELECT T.A, B FROM T", 0, "T.", "A"},
    {"SELECT T.A, B FROM T", 1, "", "B"},
    {"SELECT DB . S . C FROM T", 0, "DB.S . ", "C"},
    {"SELECT COUNT(*), T.* FROM T", 0, "", "*"},
    {"SELECT COUNT(*), T.* FROM T", 1, "T.", "*"},
    {"SELECT A FROM T GROUP BY T.A, U . B", 2, "U.", "B"},
    {"SELECT A FROM T ORDER BY T.A, 2", 1, "T.", "A"},
    {"SELECT A FROM T ORDER BY T.", 1, "T.", ""},
    {"SELECT A FROM T WHERE X IN (SELECT T.B", 2, "T.B", ""},
};

// The list of references is taken from the statement as a whole, not from a clause, so the same
// few steps reach a column in a join, a function argument or a nested SELECT.
TEST(Grammar, ReferencesReadTheirPrefixWindow) {
  for (const PrefixCase& c : kPrefixes) {
    SCOPED_TRACE(c.sql);
    TqpAdvancedSQLParser parser;
    parser.SetText(rt::Utf8ToUtf16(c.sql));
    parser.ParseToEnd();
    TqpListOfSQLTokenLists* all = parser.CurrentStatement()->AllFieldReferences();
    all->First();
    for (int i = 0; i < c.reference; ++i) all->Next();
    // A number that is too high would leave the cursor behind the last item; stopping here keeps
    // the cast below from being made on nothing.
    ASSERT_FALSE(all->Eof());
    auto* ref = static_cast<TqpSQLFieldReference*>(all->CurrentItem());
    TqpSQLTokenList* prefix = ref->FieldPrefixies();
    ASSERT_NE(prefix, nullptr);
    // Both lists begin at the same node, so the prefix is a view on the reference's own tokens and
    // not a copy. A change to the chain shows in both, and the prefix window is only right while
    // its two ends are.
    EXPECT_EQ(prefix->Head()->dllnNext, ref->Head()->dllnNext);
    // The window ends at the name, or runs to the chain's end without one.
    EXPECT_EQ(prefix->Tail(),
              ref->FieldNameToken() ? ref->FieldNameToken()->Cursor() : ref->DataOwner()->Tail());
    EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldPrefix()), c.prefix);
    EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldName()), c.name);
  }
}

// A reference in a condition that ends on a period (the bracket is no name
// here) keeps its tokens as written, up to the period.
TEST(Grammar, ConditionReferenceEndingOnAPeriodKeepsItsPrefix) {
  // The statement's references are A, X and then il, so two steps after First() reach the one
  // under test.
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A FROM T WHERE X = il.[D]");
  parser.ParseToEnd();
  TqpListOfSQLTokenLists* all = parser.CurrentStatement()->AllFieldReferences();
  all->First();
  all->Next();
  all->Next();
  ASSERT_FALSE(all->Eof());
  auto* ref = static_cast<TqpSQLFieldReference*>(all->CurrentItem());
  EXPECT_TRUE(ref->IsInvalid());
  EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldPrefix()), "il.");
  EXPECT_EQ(ref->FieldName(), u"");
  // There is no name to stop at, so the window runs as far as the reference itself does. In the
  // test before, a reference that has a name ends its window at the name's node instead.
  EXPECT_EQ(ref->FieldPrefixies()->Tail(), ref->Tail());
}

// A prefix read while the parse is still inside the reference ends before the
// name once the name has been read.
TEST(Grammar, PrefixReadMidParseEndsBeforeTheName) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A FROM T WHERE wc.IsActive = 1");
  while (parser.TokenString() != u".") parser.NextToken();
  // The loop above stops on the period of wc.IsActive. At that moment the reference holds wc and
  // the period, its name is still to come, and as the newest one it is the last in the list.
  TqpListOfSQLTokenLists* all = parser.CurrentStatement()->AllFieldReferences();
  all->Last();
  ASSERT_FALSE(all->Eof());
  auto* ref = static_cast<TqpSQLFieldReference*>(all->CurrentItem());
  // This read is the point of the test and not just a null check: it asks for the window while
  // there is no name to end it. Should that early window be kept unchanged, the later
  // FieldPrefix() would take in IsActive as well.
  ASSERT_NE(ref->FieldPrefixies(), nullptr);
  parser.ParseToEnd();
  EXPECT_EQ(rt::Utf16ToUtf8(ref->FieldPrefix()), "wc.");
  EXPECT_EQ(ref->FieldName(), u"IsActive");
  EXPECT_EQ(ref->FieldPrefixies()->Tail(), ref->FieldNameToken()->Cursor());
}

TEST(Grammar, SettersRefuseWhatTheyCannotWrite) {
  TqpAdvancedSQLParser parser;
  parser.SetText(u"SELECT A, COUNT(*) N FROM T");
  parser.ParseToEnd();
  auto& stm = static_cast<TqpSelectSQLStatement&>(*parser.CurrentStatement());
  // Taken before the first refused write. Comparing with it at the end shows that each setter
  // checks its argument before it touches the chain, as a half-done write would leave a different
  // text.
  const std::u16string before = stm.AsString();
  // Returns the message so that each refusal fits in one comparison. A write that goes through
  // gives "nothing", which matches no expected message, so a setter that stops refusing fails the
  // check.
  auto raises = [](auto write) -> std::string {
    try {
      write();
    } catch (const rt::Exception& e) {
      return e.what();
    }
    return "nothing";
  };
  // Blanks count as tokens: "B C" is B, a blank and C, which makes the actual count 3 and not 2.
  EXPECT_EQ(raises([&] { FieldAt(stm, 0)->SetFieldName(u"B C"); }),
            "Wrong token count in argument for Field name: expected 1 actual 3");
  EXPECT_EQ(raises([&] { FieldAt(stm, 0)->SetFieldAlias(u"X Y"); }),
            "Wrong token count in argument for Field alias: expected 1 actual 3");
  // Field 1 is COUNT(*) N, an expression, so it has no single name token that could be replaced.
  // The prefix setter refuses it for the same reason further down.
  EXPECT_EQ(raises([&] { FieldAt(stm, 1)->SetFieldName(u"B"); }),
            "Can not change field attributes in expression");
  // An empty table name is refused with a count of 0, whereas an empty prefix is a valid argument
  // and removes the prefix, as the setter table shows.
  EXPECT_EQ(raises([&] { TableAt(stm, 0)->SetTableName(u""); }),
            "Wrong token count in argument for Table name: expected 1 actual 0");
  EXPECT_EQ(raises([&] { FieldAt(stm, 1)->SetFieldPrefix(u"T"); }),
            "Can not change field attributes in expression");
  // The text is as it was.
  EXPECT_EQ(stm.AsString(), before);
}

TEST(Grammar, TheStatementClassFollowsTheFirstKeyword) {
  {
    TqpAdvancedSQLParser parser;
    parser.SetText(u"-- note\r\nSELECT A FROM T");
    // SetText has read no further than the comment, and a comment does not decide the kind of
    // statement. The type is settled only when the parse reaches the first keyword.
    EXPECT_EQ(parser.CurrentStatement()->StatementType(), sstNoStatementFound);
    parser.ParseToEnd();
    // Fetched again after the parse, because the statement object is exchanged when SELECT is met.
    // A pointer taken before ParseToEnd() would refer to the one that was replaced.
    TqpCustomSQLStatement* stm = parser.CurrentStatement();
    EXPECT_EQ(stm->StatementType(), sstSelect);
    // The statement that took over holds the comment read before SELECT.
    EXPECT_EQ(rt::Utf16ToUtf8(stm->OriginalSQL()->GetAsString()).substr(0, 9), "-- note\r\n");
  }
  {
    TqpAdvancedSQLParser parser;
    parser.SetText(u"MERGE INTO X");
    parser.ParseToEnd();
    EXPECT_EQ(parser.CurrentStatement()->StatementType(), sstUnknown);
  }
  // The registration is static, shared by all parsers, and found regardless of case: added as
  // "with", looked up as "WITH". It lasts only until another parser has been made and destroyed,
  // as the lines below show, so a caller has to register a class again after that.
  TqpAdvancedSQLParser::AddStatementClass(u"with", kSelectSQLStatementClass);
  EXPECT_EQ(&TqpAdvancedSQLParser::GetStatementClassForToken(u"WITH"), &kSelectSQLStatementClass);
  { TqpAdvancedSQLParser dropsRegistrations; }
  // With its entry dropped, WITH falls back to the class for unknown statements, the one that
  // MERGE gets. The built-in entry for select survives, so a parser clears only what was added.
  EXPECT_EQ(&TqpAdvancedSQLParser::GetStatementClassForToken(u"WITH"), &kUnkownSQLStatementClass);
  EXPECT_EQ(&TqpAdvancedSQLParser::GetStatementClassForToken(u"select"), &kSelectSQLStatementClass);
}

// Both the text and the kind decide. "AND" as a quoted string is no operator, although as a symbol
// it is; "=" has a kind of its own, stEQ, and still counts. Words are compared whole, so ANDX,
// SOMEONE and BETWEENS are names. IS is not in the list, which is why it counts as a reference in
// the prefix cases.
TEST(Grammar, OperatorsAreSymbolsAndSingleCharactersOfTheList) {
  struct Case {
    std::u16string_view text;
    TqpSQLToken kind;
    bool isOperator;
  };
  // Every operator of the list in some case, and names that look like one.
  const Case cases[] = {
      {u"and", stSymbol, true},   {u"Or", stSymbol, true},       {u"between", stSymbol, true},
      {u"=", stEQ, true},         {u"+", stOther, true},         {u"AND", stString, false},
      {u"ANDX", stSymbol, false}, {u">=", stOther, true},        {u"All", stSymbol, true},
      {u"any", stSymbol, true},   {u"Exists", stSymbol, true},   {u"in", stSymbol, true},
      {u"LIKE", stSymbol, true},  {u"not", stSymbol, true},      {u"SoMe", stSymbol, true},
      {u"*", stOther, true},      {u"-", stOther, true},         {u"/", stOther, true},
      {u"<", stOther, true},      {u">", stOther, true},         {u"<=", stOther, true},
      {u"<>", stOther, true},     {u"SOMEONE", stSymbol, false}, {u"IS", stSymbol, false},
      {u"XOR", stSymbol, false},  {u"_", stOther, false},        {u"BETWEENS", stSymbol, false}};
  // The parser is given no text: the tokens are made by hand, so this tests the operator list
  // apart from the scanner, including pairs of text and kind chosen freely.
  TqpAdvancedSQLParser parser;
  for (const Case& c : cases) {
    TqpSQLTokenObj token;
    token.SetTokenInfo(c.text, c.kind, false, 0, 0);
    EXPECT_EQ(parser.IsTokenOperator(&token), c.isOperator) << rt::Utf16ToUtf8(c.text);
  }
}

// The texts break off at awkward places: inside a sub-select in a condition after a derived table,
// at a keyword out of order, within nested brackets, and after a bare ORDER BY. A parser destroyed
// there has to free tokens held by parts that never completed, and must not free one twice when a
// nested part shares the chain.
TEST(Grammar, EveryTokenIsFreedOnceWhateverStateTheParseStoppedIn) {
  // The count covers the whole process, so it is compared with its value at the start and not with
  // zero.
  const int64_t before = TqpSQLTokenObj::LiveCount();
  for (const char* sql :
       {"SELECT A FROM T1 JOIN (SELECT X FROM T2) D ON D.X = T1.A WHERE A IN (SELECT 1",
        "SELECT A WHERE B = 1", "SELECT f(a, (b + c FROM t", "SELECT A FROM T ORDER BY"}) {
    // Declared inside the loop, so its destructor has run before the final count. Whether a text
    // raises is of no interest here; only the cleaning up is.
    TqpAdvancedSQLParser parser;
    try {
      parser.SetText(rt::Utf8ToUtf16(sql));
      parser.ParseToEnd();
    } catch (const rt::Exception&) {
    }
  }
  EXPECT_EQ(TqpSQLTokenObj::LiveCount(), before);
}

TEST(Grammar, StatementCompleteFiresAtTheTerminator) {
  TqpAdvancedSQLParser parser;
  int fired = 0;
  // The handler fires once per SELECT part and not once per text: the statement and its UNION part
  // make two. Code that acts on a finished text must not take the first call for the end.
  parser.OnStatementComplete = [&](TqpAdvancedSQLParser&) { ++fired; };
  parser.SetText(u"SELECT A FROM T UNION SELECT B FROM U");
  parser.ParseToEnd();
  EXPECT_EQ(fired, 2);  // the union part completes at the same terminator
}

}  // namespace
}  // namespace qpsql

namespace qpsql {
namespace {

namespace fs = std::filesystem;

// What each statement of the corpus gives: whether it parses, and a digest
// of its whole dump (clauses, tables and status, or the exception's class and
// text). The statements marked were read wrongly without an error before
// (FOR XML as table aliases, OUTER APPLY as a FROM item) and are refused now,
// or stopped at a wrong parenthesis (a UNION inside a derived table) and
// parse now; every other statement reads as it did.
struct CorpusCase {
  const char* file;
  bool parses;
  // Files with the same value, such as 031.sql and 032.sql, give the same dump. That is common
  // among the refused ones, as their dump is just the class and message and says nothing about the
  // rest of the statement.
  uint64_t dumpDigest;
};
// One entry per file, from 023.sql to 159.sql, which makes 137. Of these, 69 have parses set to
// true. Both totals are repeated at the end of the test below, so an entry added or a flag changed
// here has to be carried over there.
const CorpusCase kCorpus[] = {
    {"023.sql", true, 0xfe7ebb0e4a18c502ull},
    {"024.sql", false, 0xf293ac2d2b43b05eull},
    {"025.sql", false, 0xf293ac2d2b43b05eull},
    {"026.sql", true, 0x01dc33f2901b1c47ull},
    {"027.sql", false, 0xf293ac2d2b43b05eull},
    {"028.sql", false, 0xf293ac2d2b43b05eull},
    {"029.sql", false, 0xf293ac2d2b43b05eull},
    {"030.sql", false, 0xf293ac2d2b43b05eull},
    {"031.sql", true, 0x599768aad29cb815ull},
    {"032.sql", true, 0x599768aad29cb815ull},
    {"033.sql", true, 0xde685a00294ae334ull},
    {"034.sql", true, 0x1e7c89ec58290b11ull},
    {"035.sql", true, 0x4d34c290b8c23c6dull},
    {"036.sql", true, 0x4713afeb9e5384ebull},
    {"037.sql", true, 0x5e3565abf46162e8ull},
    {"038.sql", true, 0x234316be8bf64426ull},
    {"039.sql", false, 0xe398482c2ed0e352ull},
    {"040.sql", true, 0xb9bc43e145211073ull},
    {"041.sql", true, 0x599768aad29cb815ull},
    {"042.sql", true, 0x379737d2c1671c37ull},
    {"043.sql", true, 0x599768aad29cb815ull},
    {"044.sql", true, 0x599768aad29cb815ull},
    {"045.sql", false, 0x1b2def0f20ee2a51ull},
    {"046.sql", true, 0x599768aad29cb815ull},
    {"047.sql", true, 0x7a24c2cb7abaa222ull},
    {"048.sql", true, 0x97bae77bcda12cb6ull},
    {"049.sql", true, 0x9c6fa552a931b2f4ull},
    {"050.sql", true, 0x599768aad29cb815ull},
    {"051.sql", true, 0xdafea5fc7efb0621ull},
    {"052.sql", true, 0x95cfb7c252b07fc5ull},
    {"053.sql", true, 0xbb7beb557a9a359full},
    {"054.sql", false, 0xec341fb47f3f10eeull},
    {"055.sql", true, 0x7f92436c84276996ull},
    {"056.sql", true, 0x38dc3ce18ca99058ull},
    {"057.sql", false, 0xf293ac2d2b43b05eull},
    {"058.sql", true, 0x541c9ec1e117ce9cull},
    {"059.sql", false, 0xcba8859d65473a49ull},
    {"060.sql", false, 0xcba8859d65473a49ull},
    {"061.sql", false, 0xf293ac2d2b43b05eull},
    {"062.sql", false, 0xf293ac2d2b43b05eull},
    {"063.sql", true, 0x6dd403a424041e46ull},
    {"064.sql", false, 0x68857d473f3e4c0full},
    {"065.sql", true, 0x2e22c5d06860c72dull},
    {"066.sql", false, 0x68857d473f3e4c0full},
    {"067.sql", true, 0x599768aad29cb815ull},
    {"068.sql", true, 0x73cd5009cb8c3ef1ull},
    {"069.sql", true, 0xa9bb37b45bc1c2d7ull},
    {"070.sql", false, 0x93fc1fca0df76798ull},
    {"071.sql", false, 0xf293ac2d2b43b05eull},
    {"072.sql", false, 0xbeb8f24d85f544fcull},
    {"073.sql", true, 0xf8b014f2f53038ccull},
    {"074.sql", true, 0x599768aad29cb815ull},
    {"075.sql", false, 0xf293ac2d2b43b05eull},
    {"076.sql", true, 0x7c909485e4dd5ac5ull},
    {"077.sql", true, 0xf8dec0670e29fc4cull},
    {"078.sql", true, 0x599768aad29cb815ull},
    {"079.sql", true, 0x599768aad29cb815ull},
    {"080.sql", false, 0xbeb8f24d85f544fcull},  // FOR XML, refused now
    {"081.sql", true, 0x5795015dad2c8690ull},
    {"082.sql", false, 0x4befa1a3089086a7ull},
    {"083.sql", false, 0xf9ba376e60ad3d2eull},
    {"084.sql", false, 0xf9ba376e60ad3d2eull},  // OUTER APPLY, refused now
    {"085.sql", false, 0x68857d473f3e4c0full},
    {"086.sql", true, 0x00c0cb99d0e6f696ull},
    {"087.sql", false, 0x68857d473f3e4c0full},
    {"088.sql", false, 0xf293ac2d2b43b05eull},
    {"089.sql", false, 0xf293ac2d2b43b05eull},
    {"090.sql", false, 0x8d9d49031d407e5cull},
    {"091.sql", true, 0x7c34153a8119f920ull},
    {"092.sql", true, 0x83e3df1c05b819efull},
    {"093.sql", true, 0x6cf8cc4e657f3a65ull},
    {"094.sql", false, 0xbeb8f24d85f544fcull},  // FOR XML, refused now
    {"095.sql", true, 0x599768aad29cb815ull},
    {"096.sql", true, 0xeb9977cef4c0cf54ull},  // UNION in a derived table, read now
    {"097.sql", true, 0x68f7deec5640b713ull},
    {"098.sql", false, 0xd3c86d2917310b38ull},
    {"099.sql", true, 0x599768aad29cb815ull},
    {"100.sql", false, 0x68857d473f3e4c0full},
    {"101.sql", true, 0x9168bc64da714630ull},
    {"102.sql", true, 0xdb9f32542c3a8b80ull},
    {"103.sql", true, 0xc3636bb53d92829cull},
    {"104.sql", false, 0x68857d473f3e4c0full},
    {"105.sql", false, 0x68857d473f3e4c0full},
    {"106.sql", false, 0x39e35a9f83028232ull},
    {"107.sql", true, 0xd8f128e19e6a2641ull},
    {"108.sql", false, 0x68857d473f3e4c0full},
    {"109.sql", true, 0x82368dbefa022f50ull},
    {"110.sql", false, 0x4ee9fc8a360a3042ull},
    {"111.sql", true, 0xfa85cba4b6f0777dull},
    {"112.sql", true, 0x6025ea9fda313c15ull},
    {"113.sql", true, 0x6e6b3abbbcbaaaf9ull},
    {"114.sql", false, 0x68857d473f3e4c0full},
    {"115.sql", false, 0x2b41233e0f18a031ull},
    {"116.sql", false, 0x68857d473f3e4c0full},
    {"117.sql", true, 0x599768aad29cb815ull},
    {"118.sql", true, 0x859e239d4341c028ull},
    {"119.sql", true, 0xe50917c87dc01d35ull},
    {"120.sql", false, 0x68857d473f3e4c0full},
    {"121.sql", false, 0xfcdbc65e8728dceeull},
    {"122.sql", false, 0xe9ae3cec92a4c857ull},
    {"123.sql", true, 0xfb3d6fd8ed6315c5ull},
    {"124.sql", false, 0x68857d473f3e4c0full},
    {"125.sql", true, 0x20f2af0c13a14d85ull},
    {"126.sql", false, 0x9a4a9c9849044d93ull},
    {"127.sql", false, 0x68857d473f3e4c0full},
    {"128.sql", false, 0x68857d473f3e4c0full},
    {"129.sql", true, 0x599768aad29cb815ull},
    {"130.sql", true, 0xcd4062a7adb666f0ull},
    {"131.sql", true, 0x9556e68fcd2bbe73ull},
    {"132.sql", true, 0xdc422a8a64320f48ull},
    {"133.sql", true, 0x599768aad29cb815ull},
    {"134.sql", false, 0x68857d473f3e4c0full},
    {"135.sql", false, 0x45a6d42cc50b9dcbull},
    {"136.sql", true, 0xea13bf6069041329ull},
    {"137.sql", false, 0x39ffe8f82fdc7f72ull},
    {"138.sql", false, 0x68857d473f3e4c0full},
    {"139.sql", true, 0x599768aad29cb815ull},
    {"140.sql", true, 0x599768aad29cb815ull},
    {"141.sql", false, 0x68857d473f3e4c0full},
    {"142.sql", false, 0x8056e90abc4bb6aaull},
    {"143.sql", false, 0x68857d473f3e4c0full},
    {"144.sql", false, 0x68857d473f3e4c0full},
    {"145.sql", true, 0x952e3ab329a5f782ull},
    {"146.sql", false, 0xbeb8f24d85f544fcull},  // FOR XML, refused now
    {"147.sql", false, 0xbeb8f24d85f544fcull},  // FOR XML, refused now
    {"148.sql", false, 0x68857d473f3e4c0full},
    {"149.sql", false, 0xf9ba376e60ad3d2eull},
    {"150.sql", false, 0x2360d69d7f786a46ull},
    {"151.sql", false, 0x68857d473f3e4c0full},
    {"152.sql", false, 0x68857d473f3e4c0full},
    {"153.sql", false, 0x68857d473f3e4c0full},
    {"154.sql", false, 0xf293ac2d2b43b05eull},
    {"155.sql", false, 0xd0857983770062a6ull},
    {"156.sql", true, 0xa7dc20326958958eull},
    {"157.sql", false, 0x68857d473f3e4c0full},
    {"158.sql", false, 0x72bce88357e7d04cull},
    {"159.sql", false, 0x5ea1905e747d978eull},
};

// The 64-bit FNV-1a hash: each byte is mixed in with XOR first and the result multiplied
// afterwards, and the product wraps round at 64 bits, which is well defined for an unsigned type.
// An empty text returns the starting value. The digests of the corpus table were made with exactly
// these steps, so a change to the constants or to their order makes the whole table useless.
uint64_t Digest(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  // Read as unsigned, since a plain char may be signed: a byte above 127 would then be widened to
  // a negative number, and the XOR would flip the upper bits too, giving other digests on other
  // platforms.
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// Every real-world statement of the corpus, read in place, either parses or
// stops with one of the parser's own exceptions (never an assertion: the
// text, not the code, is at fault), and reads as the table says.
TEST(GrammarCorpus, EveryStatementReadsAsBeforeOrRaisesAParserException) {
  const fs::path dir = fs::path(ZN_CORPUS_DIR);
  if (!fs::is_directory(dir)) GTEST_SKIP() << "corpus not found at " << dir;
  int parsed = 0;
  int files = 0;
  for (const CorpusCase& c : kCorpus) {
    const fs::path path = dir / c.file;
    // A single absent file is passed over here without a message, but it is then lacking in the
    // count, and the comparison with 137 at the end fails. Only a missing folder skips the test as
    // a whole.
    if (!fs::exists(path)) continue;
    ++files;
    SCOPED_TRACE(c.file);
    // Opened as binary, so that line ends reach the parser as they stand in the file on every
    // platform; the dump, and with it the digest, must not depend on a translation by the stream.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::u16string sql = rt::Utf8ToUtf16(text.str());
    TqpAdvancedSQLParser parser;
    try {
      parser.SetText(sql);
      parser.ParseToEnd();
      // Reached only when neither SetText nor ParseToEnd raised, so this counts the statements
      // read to their end and not those tried.
      ++parsed;
      EXPECT_TRUE(c.parses);
      EXPECT_EQ(parser.CurrentStatement()->StatusCode(), 0);
    } catch (const EqpSQLParserException& e) {
      // The handlers are tried from top to bottom, so the specific classes have to stand before
      // rt::Exception, which would otherwise take the parser's own exceptions as well and then
      // fail them on the wording of their message.
      EXPECT_FALSE(c.parses) << e.what();
    } catch (const EqpAssertionFailed& e) {
      ADD_FAILURE() << "assertion on ordinary input: " << e.what();
    } catch (const rt::Exception& e) {
      // The general class carries the statement's status code.
      EXPECT_FALSE(c.parses);
      // rfind with position 0 tests for a prefix: it looks at the start of the text only and gives
      // 0 when the message begins with these words.
      EXPECT_EQ(std::string(e.what()).rfind("Statement status code is ", 0), 0u) << e.what();
    }
    // Parses the text a second time, independently of the parser above. This also gives a text for
    // the refused statements, the "raises" line, so that their class and message are covered by
    // the digest too.
    const std::string dump = ParseAndDump(sql);
    // A digest cannot be turned back into a dump, so the dump is printed when they differ. Compare
    // it with the statement before putting a new digest in the table: the number alone only tells
    // that something changed, not whether the new reading is right.
    EXPECT_EQ(Digest(dump), c.dumpDigest) << dump;
  }
  // The two totals close the gaps of the loop: the first fails when files were passed over, the
  // second when the number of statements that parse has moved from the table's 69.
  EXPECT_EQ(files, 137);
  EXPECT_EQ(parsed, 69);
}

}  // namespace
}  // namespace qpsql

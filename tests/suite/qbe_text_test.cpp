// What the query by example writes for a person's entries: typed literals on
// the field's column, and the statement with the conditions in their place.
#include <gtest/gtest.h>

#include "rt/Exception.h"
#include "suite/QbeCondition.h"
#include "suite/SqlText.h"

namespace {

using data::TFieldType;
using suite::QbeCondition;
using suite::TQbeField;

// These tests compare generated SQL as exact strings, with no server or data set involved.
// QbeCondition turns one field and one typed entry into a condition, using the field's column
// expression on the left and its type to choose the literal. SelectColumns finds such expressions
// in a select list, and AddConditions places finished conditions, plus an optional extra text, in
// a statement. The field constants here cover the float, small integer, date and text cases.
const TQbeField kEmployee{"COD_EMPL", "C.COD_EMPL", TFieldType::Float, "Empleado"};
const TQbeField kDays{"DIA_CONF", "C.DIA_CONF", TFieldType::SmallInt, "Días"};
const TQbeField kHired{"FEC_INGR", "C.FEC_INGR", TFieldType::DateTime, "Ingreso"};
const TQbeField kPosition{"COD_CARG", "C.COD_CARG", TFieldType::String, "Cargo"};

// An entry is an optional comparison operator followed by a value, with equality when there is
// none. Spaces around either are ignored and numbers are rewritten in plain form: 015 becomes 15
// and 1e3 becomes 1000.
TEST(QbeCondition, WritesEachTypeAsALiteralOfThatType) {
  // Date conditions cover whole days, so that a stored time of day still matches. Equality with
  // 31/01/2025 runs from that midnight up to, but not including, 1 February; ">" starts at the
  // next midnight and "<=" ends just before it.
  const struct {
    const TQbeField& field;
    const char* entry;
    // Both "*" and "%" act as wildcards. In a pattern, underscores and backslashes are escaped and
    // an ESCAPE clause is added only when that happened; without a wildcard the underscore is
    // plain text in an equality.
    const char* expected;
    // Only the "ger*" row turns this off, which keeps the typed case and leaves the column without
    // UPPER.
    bool upperCase = true;
  } cases[] = {
      {kDays, "30", "C.DIA_CONF = 30"},
      {kDays, " >= 015 ", "C.DIA_CONF >= 15"},
      {kDays, "<>7", "C.DIA_CONF <> 7"},
      {kEmployee, "1500.5", "C.COD_EMPL = 1500.5"},
      {kEmployee, "<1e3", "C.COD_EMPL < 1000"},
      {kHired, "31/01/2025",
       "C.FEC_INGR >= '2025-01-31 00:00:00' AND C.FEC_INGR < '2025-02-01 00:00:00'"},
      {kHired, ">2025-01-31", "C.FEC_INGR >= '2025-02-01 00:00:00'"},
      {kHired, "<=1/2/2025", "C.FEC_INGR < '2025-02-02 00:00:00'"},
      {kHired, ">=1.2.2025", "C.FEC_INGR >= '2025-02-01 00:00:00'"},
      {kHired, "<>1/2/2025",
       "C.FEC_INGR < '2025-02-01 00:00:00' OR C.FEC_INGR >= '2025-02-02 00:00:00'"},
      {kPosition, "ger01", "C.COD_CARG = 'GER01'"},
      {kPosition, "GER*", "UPPER(C.COD_CARG) LIKE 'GER%'"},
      {kPosition, "<>%01", "UPPER(C.COD_CARG) NOT LIKE '%01'"},
      {kPosition, "peña*", "UPPER(C.COD_CARG) LIKE 'PEÑA%'"},
      {kPosition, "AUX_2*", "UPPER(C.COD_CARG) LIKE 'AUX\\_2%' ESCAPE '\\'"},
      {kPosition, "*\\_*", "UPPER(C.COD_CARG) LIKE '%\\\\\\_%' ESCAPE '\\'"},
      {kPosition, "AUX_2", "C.COD_CARG = 'AUX_2'"},
      {kPosition, "ger*", "C.COD_CARG LIKE 'ger%'", false},
      {kPosition, ">B", "C.COD_CARG > 'B'"},
      {kPosition, "   ", ""},
  };
  // An entry of spaces gives an empty string, meaning no condition at all.
  for (const auto& c : cases)
    EXPECT_EQ(QbeCondition(c.field, c.entry, c.upperCase), c.expected) << c.entry;
}

// Whatever a person types stays a value: quotes are doubled inside one text
// literal, and a number or date field refuses text that is not one.
TEST(QbeCondition, KeepsHostileTextInsideALiteral) {
  const struct {
    const char* entry;
    const char* expected;
  } texts[] = {
      {"O'Brien", "C.COD_CARG = 'O''Brien'"},
      {"x' OR '1'='1", "C.COD_CARG = 'x'' OR ''1''=''1'"},
      {"a'; DELETE FROM NM_CONTR; --", "C.COD_CARG = 'a''; DELETE FROM NM_CONTR; --'"},
      {"' OR 1=1 --", "C.COD_CARG = ''' OR 1=1 --'"},
  };
  // Upper-casing is off, so the expected text differs from the typed text only in its doubled
  // quotes. An entry that starts with a quote therefore begins with three: the opening one and the
  // doubled pair.
  for (const auto& t : texts) EXPECT_EQ(QbeCondition(kPosition, t.entry, false), t.expected);

  // The whole entry must convert: the leading 5 of "5; DROP TABLE NM_CONTR" is not taken on its
  // own. "nan" and "inf" are refused although C's number parsing accepts them, and so are a day
  // the month lacks and a year alone.
  const struct {
    const TQbeField& field;
    const char* entry;
  } refused[] = {
      {kDays, "1 OR 1=1"},    {kDays, "5; DROP TABLE NM_CONTR"},
      {kDays, "abc"},         {kEmployee, "1--"},
      {kEmployee, "nan"},     {kEmployee, "inf"},
      {kHired, "31/02/2025"}, {kHired, "01/01/2025' OR '1'='1"},
      {kHired, "2025"},
  };
  for (const auto& r : refused)
    EXPECT_THROW(QbeCondition(r.field, r.entry, true), rt::EConvertError) << r.entry;
}

TEST(SqlText, FindsTheColumnExpressionsOfTheSelectList) {
  // The key is the alias where there is one, and lookup ignores case, as "cod_empr" shows.
  // Computed columns such as COUNT(*) and the subquery get no entry; SQL does not allow an
  // aggregate in a WHERE part.
  const suite::TColumnExpressions columns = suite::SelectColumns(
      "SELECT\nC.COD_EMPR, C.COD_EMPL AS EMPL, COUNT(*) AS N, NOM_EMPL,\n"
      "(SELECT MAX(X) FROM T WHERE Y = 1) AS M FROM NM_CONTR C");
  EXPECT_EQ(columns.at("cod_empr"), "C.COD_EMPR");
  EXPECT_EQ(columns.at("EMPL"), "C.COD_EMPL");
  EXPECT_EQ(columns.at("NOM_EMPL"), "NOM_EMPL");
  EXPECT_EQ(columns.count("N"), 0u);
  EXPECT_EQ(columns.count("M"), 0u);
}

TEST(SqlText, PutsConditionsInTheOuterWherePart) {
  const struct {
    // Only the outer statement counts: a WHERE inside a subquery, a string or a comment is passed
    // over. ORDER BY and GROUP BY stay behind the added conditions, and in a UNION only the first
    // SELECT receives them. The line break after a "--" comment is kept, or the closing
    // parenthesis would become part of the comment.
    const char* sql;
    // Each condition gets its own parentheses, which the date form of "<>" needs because it
    // contains an OR.
    std::vector<std::string> conditions;
    // The leading WHERE or AND is replaced by whichever word fits: " AND 1=0" becomes WHERE 1=0
    // when nothing precedes it, and " WHERE 1=0" becomes AND 1=0 after a condition.
    const char* extra;
    const char* expected;
  } cases[] = {
      {"SELECT A FROM T", {"A = 1", "B = 'x'"}, "", "SELECT A FROM T WHERE (A = 1) AND (B = 'x')"},
      {"SELECT A FROM T WHERE Z = 0", {"A = 1"}, "", "SELECT A FROM T WHERE (Z = 0) AND (A = 1)"},
      {"SELECT A FROM T\nORDER BY A", {"A = 1"}, "", "SELECT A FROM T WHERE (A = 1) ORDER BY A"},
      {"SELECT A FROM T", {}, " WHERE 1=0", "SELECT A FROM T WHERE 1=0"},
      {"SELECT A FROM T", {}, " AND 1=0", "SELECT A FROM T WHERE 1=0"},
      {"SELECT A FROM T", {"A = 1"}, " WHERE 1=0", "SELECT A FROM T WHERE (A = 1) AND 1=0"},
      {"SELECT A FROM T WHERE Z = 0", {}, " AND 1=0", "SELECT A FROM T WHERE (Z = 0) AND 1=0"},
      // The statement's own condition keeps its OR to itself.
      {"SELECT A FROM T WHERE A = 1 OR B = 2 ORDER BY A",
       {"C = 3"},
       " WHERE 1=0",
       "SELECT A FROM T WHERE (A = 1 OR B = 2) AND (C = 3) AND 1=0 ORDER BY A"},
      {"SELECT A FROM T WHERE A = 1 OR B = 2\nGROUP BY A HAVING COUNT(*) > 1",
       {},
       " AND 1=0",
       "SELECT A FROM T WHERE (A = 1 OR B = 2) AND 1=0 GROUP BY A HAVING COUNT(*) > 1"},
      {"SELECT A FROM T WHERE A = 1 OR B = 2 UNION SELECT A FROM U WHERE C = 3",
       {"D = 4"},
       "",
       "SELECT A FROM T WHERE (A = 1 OR B = 2) AND (D = 4) UNION SELECT A FROM U WHERE C = 3"},
      {"SELECT A FROM T WHERE A = 1 -- o B\nORDER BY A",
       {"C = 3"},
       "",
       "SELECT A FROM T WHERE (A = 1 -- o B\n) AND (C = 3) ORDER BY A"},
      {"SELECT A FROM T WHERE A = 1 OR B = 2", {}, "", "SELECT A FROM T WHERE A = 1 OR B = 2"},
      {"SELECT (SELECT X FROM U WHERE Y = 1) FROM T",
       {"A = 1"},
       "",
       "SELECT (SELECT X FROM U WHERE Y = 1) FROM T WHERE (A = 1)"},
      {"SELECT 'WHERE' FROM T -- WHERE\n",
       {"A = 1"},
       "",
       "SELECT 'WHERE' FROM T -- WHERE\n WHERE (A = 1)"},
  };
  // With no conditions and no extra text the statement comes back unchanged, without parentheses
  // around its own condition.
  for (const auto& c : cases)
    EXPECT_EQ(suite::AddConditions(c.sql, c.conditions, c.extra), c.expected) << c.sql;
}

}  // namespace

/*
 * Checks the SQL text built from a list of joins, from the choice of alias to the finished FROM,
 * WHERE and JOIN fragments. Tests fill a list, add conditions to the parts of an item and compare
 * the rendered text exactly, line breaks and indentation included. Plain column pairs form the
 * base conditions, while values carry a group and sub-group that decide the brackets. Names and
 * formats that are refused raise an exception and leave the list as it was.
 */
#include "sqlparser/JoinModel.h"

#include <gtest/gtest.h>

#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace sqlparser {
namespace {

using data::TFieldType;

TEST(JoinModel, GeneratedAliasesAreZeroPaddedIdentifiers) {
  TZSQLParserJoinList joins;
  EXPECT_EQ(joins.Add("NM_EMPLE"), 0);
  EXPECT_EQ(joins.Add("NM_EMPLE"), 1);  // the same table twice gets two aliases
  for (int i = 2; i < 10; ++i) joins.Add("T" + std::to_string(i));
  joins.Add("T10");
  EXPECT_EQ(joins.Item(0).Name(), "ZSPJOIN01");
  EXPECT_EQ(joins.Item(1).Name(), "ZSPJOIN02");
  // The number is the index plus one, padded to two digits, so index 9 gives 10 and the width does
  // not change.
  EXPECT_EQ(joins.Item(9).Name(), "ZSPJOIN10");
  for (size_t i = 0; i < joins.Count(); ++i) {
    EXPECT_NO_THROW(CheckIdentifier(joins.Item(i).TableAlias(), "alias"));
  }
}

TEST(JoinModel, AliasesFromTheCallerOrTheTemplate) {
  TZSQLParserJoinList joins;
  joins.Add("A", "X");
  joins.Add("B", "  Y  ");
  // A %d in the alias is replaced by the position counted from 1: index 2 gives T3.
  EXPECT_EQ(joins.Add("C", "T%d"), 2);
  EXPECT_EQ(joins.Item(2).Name(), "T3");
  // An alias already used gives the existing item and stores nothing.
  EXPECT_EQ(joins.Add("D", "x"), 0);
  EXPECT_EQ(joins.Count(), 3u);

  TZSQLParserJoinList templated;
  // A template without a directive gets the number appended, so the second item becomes J2.
  templated.AliasTemplate = "J";
  templated.Add("A");
  templated.Add("B");
  EXPECT_EQ(templated.Item(1).Name(), "J2");
  // A changed template applies to later items only, and numbering goes on from the list's length.
  templated.AliasTemplate = "E%03d";
  templated.Add("C");
  EXPECT_EQ(templated.Item(2).Name(), "E003");
}

TEST(JoinModel, BadAliasesAndFormatsRaise) {
  TZSQLParserJoinList joins;
  // One integer directive is the limit: another type, a second directive or a lone percent sign
  // raises the conversion error.
  EXPECT_THROW(joins.Add("A", "X%s"), rt::EConvertError);
  EXPECT_THROW(joins.Add("A", "X%d%d"), rt::EConvertError);
  EXPECT_THROW(joins.Add("A", "X%"), rt::EConvertError);
  joins.AliasTemplate = "%n";
  EXPECT_THROW(joins.Add("A"), rt::EConvertError);
  // Emptied so that the exceptions below come from the alias or table name and not from the
  // template.
  joins.AliasTemplate.clear();
  for (const char* alias : {"1X", "X Y", "X;--", "X'"}) {
    EXPECT_THROW(joins.Add("A", alias), rt::Exception) << alias;
  }
  EXPECT_THROW(joins.Add("NM_CONTR; DROP TABLE X"), rt::Exception);
  EXPECT_EQ(joins.Count(), 0u);
}

TEST(JoinModel, ColumnConditionsRenderInTheirFormats) {
  TZSQLParserJoinList joins;
  joins.Add("NM_EMPLE", "E");
  TZSQLParserJoinItem& item = joins.Item(0);
  // A new pair gives -1 and a repeated one 0, unlike the join list, where a new item gives its
  // index.
  EXPECT_EQ(item.Parts().Add("C.COD_EMPL", "COD_EMPL"), -1);
  EXPECT_EQ(item.Parts().Add("c.cod_empl", "cod_empl"), 0);  // the same, in another case
  item.Parts().Add("COD_EMPR", "COD_EMPR");
  EXPECT_EQ(item.SQLStringFrom(), "NM_EMPLE E");
  // With an empty prefix the left sides stay as given, and the right sides are qualified with the
  // item's alias.
  EXPECT_EQ(item.SQLStringWhere(""), "C.COD_EMPL = E.COD_EMPL\r\n  AND COD_EMPR = E.COD_EMPR");
  EXPECT_EQ(item.SQLStringJoin("C"),
            "INNER JOIN NM_EMPLE E\r\n  ON  C.C.COD_EMPL = E.COD_EMPL\r\n  AND C.COD_EMPR = "
            "E.COD_EMPR");
  // The left side must be a column name; an expression is refused.
  EXPECT_THROW(item.Parts().Add("A = 1 OR 1", "B"), rt::Exception);

  TZSQLParserJoinList bare;
  bare.Add("T", "");
  // Cleared afterwards, because an empty alias passed to Add asks for a generated one.
  bare.Item(0).SetTableAlias("");
  EXPECT_EQ(bare.Item(0).SQLStringFrom(), "T");
  bare.Item(0).SetJoinType(zspJTLeftOuter);
  // The form with one argument takes a finished condition and writes it unchanged.
  bare.Item(0).Parts().Add("K = 1");
  EXPECT_EQ(bare.Item(0).SQLStringJoin(""), "LEFT OUTER JOIN T \r\n  ON  K = 1");
}

// Every value is a literal of its type: numbers from their value, dates as
// quoted ISO texts, texts quoted with inner quotes doubled.
TEST(JoinModel, ParameterValuesAreLiteralsOfTheirType) {
  struct Case {
    rt::Variant value;
    TFieldType type;
    const char* sql;
  };
  const rt::TDateTime day = rt::EncodeDate(2024, 3, 15);
  // The declared type decides the form, not the type of the value: 12 as String is quoted, while
  // "42" as LargeInt is bare. Only Unknown follows the value itself.
  const Case cases[] = {
      {rt::Variant("O'Brien"), TFieldType::String, "'O''Brien'"},
      {rt::Variant("x' OR '1'='1"), TFieldType::WideString, "'x'' OR ''1''=''1'"},
      {rt::Variant("memo"), TFieldType::Memo, "'memo'"},
      {rt::Variant(12), TFieldType::String, "'12'"},
      {rt::Variant(12), TFieldType::Integer, "12"},
      {rt::Variant("42"), TFieldType::LargeInt, "42"},
      {rt::Variant(2.5), TFieldType::Float, "2.5"},
      {rt::Variant(1234.75), TFieldType::Currency, "1234.75"},
      {rt::Variant(true), TFieldType::Boolean, "1"},
      {rt::Variant(day), TFieldType::Date, "'2024-03-15'"},
      {rt::Variant(rt::TDateTime(day + rt::EncodeTime(10, 30, 5))), TFieldType::DateTime,
       "'2024-03-15 10:30:05'"},
      {rt::Variant::Null(), TFieldType::String, "NULL"},
      {rt::Variant(7), TFieldType::Unknown, "7"},
      {rt::Variant("a'b"), TFieldType::Unknown, "'a''b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ParamValueToSQL(c.value, c.type), c.sql);
  }
  // The text has to convert as a whole; a leading number is not enough.
  EXPECT_THROW(ParamValueToSQL(rt::Variant("1; DROP TABLE T"), TFieldType::Integer),
               rt::EConvertError);
}

TEST(JoinModel, RepeatedParametersJoinWithOrAndGroupsNest) {
  TZSQLParserJoinList joins;
  joins.Add("NM_EMPLE", "N");
  TZSQLParserJoinItemPartList& parts = joins.Item(0).Parts();
  // After the type come the value, the group and the sub-group. Both conditions land in group 1,
  // sub-group 0.
  EXPECT_EQ(parts.Add("COD_EMPR", TFieldType::String, 1, 1, 0, zspOCAnd, zspOFEEqual), 0);
  EXPECT_EQ(parts.Add("COD_EMPR", TFieldType::String, 2, 1, 0, zspOCAnd, zspOFEEqual), 0);
  // The same column twice in one sub-group joins with OR, although both were added with the AND
  // operator.
  EXPECT_EQ(joins.Item(0).SQLStringParts("", 1, 0), "(N.COD_EMPR = '1' OR N.COD_EMPR = '2')");
  // Group 2: sub-group 1 holds two conditions, sub-group 2 one.
  parts.Add("A", TFieldType::Integer, 1, 2, 1, zspOCAnd, zspOFEEqual);
  parts.Add("B", TFieldType::Integer, 2, 2, 1, zspOCAnd, zspOFEDiferent);
  parts.Add("C", TFieldType::Integer, 3, 2, 2, zspOCAnd, zspOFEEqual);
  // Each group after the base conditions (none here) joins with its operator.
  EXPECT_EQ(joins.Item(0).SQLStringWhere(""),
            "AND ((N.COD_EMPR = '1' OR N.COD_EMPR = '2'))\r\n"
            "  AND ((N.A = 1 AND N.B <> 2)\r\n       OR (N.C = 3))");
  // A sub-group without a condition writes nothing: no "AND ()".
  EXPECT_EQ(joins.Item(0).SQLStringParts("", 2, 7), "");
  TZSQLParserJoinList empty;
  empty.Add("T", "X");
  // The group is registered directly, with no part behind it, and neither the item nor the list
  // may render it.
  empty.Item(0).Parts().Groups().Add(1, zspOCAnd, 3);
  EXPECT_EQ(empty.Item(0).SQLStringWhere(""), "");
  EXPECT_EQ(empty.SQLStringWhere(""), "");
}

TEST(JoinModel, GroupsKeepTheirFirstOperatorAndClearWithTheirList) {
  TZSQLParserJoinItemPartGroupList groups;
  EXPECT_EQ(groups.Add(1, zspOCAnd, 0), 0);
  // Sub-group 2 is added to the existing group but the new operator is ignored; the repeat below
  // adds nothing.
  EXPECT_EQ(groups.Add(1, zspOCOr, 2), 0);
  EXPECT_EQ(groups.Add(1, zspOCOr, 2), 0);
  EXPECT_EQ(groups.Extract(1)->OperatorCondition, zspOCAnd);
  EXPECT_EQ(groups.Extract(1)->SubGroups, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(groups.SubGroupsCount(), 2);
  EXPECT_EQ(groups.Items().size(), 1u);  // Extract leaves the group in place
  // An unknown group gives a null pointer, so callers must test the result before using it.
  EXPECT_EQ(groups.Extract(9), nullptr);

  TZSQLParserJoinItemPartList parts;
  parts.Add("X", TFieldType::Integer, 1, 4, 1, zspOCOr, zspOFEEqual);
  parts.Groups().Clear();
  // Groups can be derived again from the parts, each of which keeps its group number; here the
  // part brings back group 4.
  parts.RecreateGroups();
  EXPECT_TRUE(parts.Groups().Contains(4));
  // Clearing the parts empties the groups too, so no group remains without conditions.
  parts.Clear();
  EXPECT_EQ(parts.Groups().Items().size(), 0u);
  EXPECT_TRUE(parts.Items().empty());
}

TEST(JoinModel, ListsRenderEveryItem) {
  TZSQLParserJoinList joins;
  EXPECT_EQ(joins.SQLStringFrom(), "");
  EXPECT_EQ(joins.SQLStringJoin(""), "");
  joins.Add("A", "X");
  joins.Add("B", "Y", zspJTFullOuter);
  joins.Item(0).Parts().Add("K", "K");
  joins.Item(1).Parts().Add("L", "L");
  EXPECT_EQ(joins.SQLStringFrom(), "A X, B Y");
  // The conditions of all items form one AND chain, to go with the comma list of FROM; the JOIN
  // form below gives each item its own ON instead.
  EXPECT_EQ(joins.SQLStringWhere("T"), "T.K = X.K\r\n  AND T.L = Y.L");
  EXPECT_EQ(joins.SQLStringJoin("T"),
            "INNER JOIN A X\r\n  ON  T.K = X.K\r\nFULL OUTER JOIN B Y\r\n  ON  T.L = Y.L");
  EXPECT_EQ(joins.GetItemByName(" y ")->TableName(), "B");
  // The lookup goes by alias, so the table name B finds nothing.
  EXPECT_EQ(joins.GetItemByName("B"), nullptr);

  TZSQLParserTablasList tables;
  tables.Add({"", "NM_CONTR", "C", "C"});
  EXPECT_TRUE(tables.Contains(" nm_contr "));
  EXPECT_EQ(tables.getTableNameAlias("nm_contr"), "C");
  // A table that is not listed gives back its own name, trimmed, which can still qualify a column.
  EXPECT_EQ(tables.getTableNameAlias(" OTHER "), "OTHER");
}

}  // namespace
}  // namespace sqlparser

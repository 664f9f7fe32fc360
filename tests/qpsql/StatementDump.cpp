#include "StatementDump.h"

#include <typeinfo>

#include "rt/Text.h"

namespace qpsql {

namespace {

// Runs of blanks become one blank; both ends are trimmed.
std::string Squeezed(std::u16string_view text) {
  std::string out;
  bool blank = false;
  for (char c : rt::Utf16ToUtf8(text)) {
    if (static_cast<unsigned char>(c) <= 32) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

void DumpSelect(TqpSelectSQLStatement& stm, const std::string& indent, std::string& out);

void DumpNested(TqpCustomSQLStatement* stm, const std::string& indent, std::string& out) {
  if (auto* select = dynamic_cast<TqpSelectSQLStatement*>(stm)) DumpSelect(*select, indent, out);
}

// The kinds of an expression's chain; sub-selects are dumped below.
std::string Chain(TqpSQLStatementPart* part, const std::string& indent, std::string& nested) {
  auto* multi = dynamic_cast<TqpSQLMultipartExpression*>(part);
  if (!multi) return ExpressionTypeName(static_cast<TqpSQLExpressionBase*>(part)->ExpressionType());
  std::string kinds;
  for (TqpSQLExpressionPart* p = multi->FirstSubPart(); p; p = p->NextExpressionPart()) {
    if (!kinds.empty()) kinds += ' ';
    kinds += ExpressionTypeName(p->ExpressionType());
    if (auto* sub = dynamic_cast<TqpSQLExpressionSubselect*>(p)) {
      DumpNested(sub->SelectStm(), indent + "  ", nested);
    } else if (auto* body = dynamic_cast<TqpSQLSubExpression*>(p)) {
      kinds += "(" + Chain(body->ExpressionBody(), indent, nested) + ")";
    } else if (auto* fn = dynamic_cast<TqpSQLExpressionFunction*>(p)) {
      std::string args;
      TqpSQLFunctionParamsList* params = fn->FunctionParameters();
      for (params->First(); !params->Eof(); params->Next()) {
        if (!args.empty()) args += ", ";
        args += Chain(static_cast<TqpSQLStatementPart*>(params->CurrentItem()), indent, nested);
      }
      kinds += " " + rt::Utf16ToUtf8(fn->FunctionName()) + "(" + args + ")";
    }
  }
  return kinds;
}

void DumpCondition(const char* label, TqpSQLMultipartExpression* clause, const std::string& indent,
                   std::string& out) {
  if (!clause) return;
  const std::string text = Squeezed(clause->GetAsString());
  if (text.empty()) return;
  std::string nested;
  out += indent + label + " \"" + text + "\" [" + Chain(clause, indent, nested) + "]\n" + nested;
}

void DumpSelect(TqpSelectSQLStatement& stm, const std::string& indent, std::string& out) {
  out += indent + "select" + (stm.SelectType() == sstSelectDistinct ? " distinct" : "") + "\n";
  TqpSQLSelectFieldList* fields = stm.StatementFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    TqpSQLSelectField* field = fields->CurrentItem();
    std::string line = indent + "  field ";
    std::string nested;
    if (field->FieldRef()) {
      line += rt::Utf16ToUtf8(field->FieldPrefix() + field->FieldName());
    } else {
      line += "expr \"" + Squeezed(field->ValueExpression()->GetAsString()) + "\" [" +
              Chain(field->ValueExpression(), indent + "  ", nested) + "]";
    }
    if (!field->FieldAlias().empty()) line += " alias " + rt::Utf16ToUtf8(field->FieldAlias());
    out += line + "\n" + nested;
  }
  TqpSQLTableList* tables = stm.StatementTables();
  for (tables->First(); !tables->Eof(); tables->Next()) {
    auto* table = static_cast<TqpSQLTable*>(tables->CurrentItem());
    out += indent + "  from " + rt::Utf16ToUtf8(table->TablePrefix() + table->TableName());
    if (!table->TableAlias().empty()) out += " alias " + rt::Utf16ToUtf8(table->TableAlias());
    out += "\n";
  }
  if (TqpJoinClauseList* joins = stm.JoinCaluses()) {
    for (joins->First(); !joins->Eof(); joins->Next()) {
      auto* join = static_cast<TqpJoinClause*>(joins->CurrentItem());
      TqpSQLTable* table = join->JoinTable();
      out += indent + "  join " + JoinTypeName(join->JoinType()) + " ";
      if (auto* derived = dynamic_cast<TqpSQLSelectReference*>(table->DataReference())) {
        out += "derived";
        if (!table->TableAlias().empty()) out += " alias " + rt::Utf16ToUtf8(table->TableAlias());
        out += "\n";
        DumpNested(derived->SelectStm(), indent + "    ", out);
      } else {
        out += rt::Utf16ToUtf8(table->TablePrefix() + table->TableName());
        if (!table->TableAlias().empty()) out += " alias " + rt::Utf16ToUtf8(table->TableAlias());
        out += "\n";
      }
      DumpCondition("  on", join->JoinOnPredicate(), indent + "  ", out);
    }
  }
  DumpCondition("where", stm.WhereClause(), indent + "  ", out);
  if (stm.GroupByClause() && !Squeezed(stm.GroupByClause()->GetAsString()).empty()) {
    out += indent + "  group by \"" + Squeezed(stm.GroupByClause()->GetAsString()) + "\"\n";
  }
  DumpCondition("having", stm.HavingClause(), indent + "  ", out);
  if (TqpSQLOrderByList* order = stm.OrderByClause()) {
    for (order->First(); !order->Eof(); order->Next()) {
      TqpSQLOrderByReference* item = order->CurrentItem();
      out += indent + "  order by ";
      if (TqpSQLFieldReference* ref = item->OrderField()) {
        out += rt::Utf16ToUtf8(ref->FieldPrefix() + ref->FieldName());
      } else {
        out += "\"" + Squeezed(item->Reference()->GetAsString()) + "\"";
      }
      out += item->OrderedAscending() ? " asc" : " desc";
      if (item->NullHandling() != onhNotSpecified) {
        out += item->NullHandling() == onhNullsFirst ? " nulls first" : " nulls last";
      }
      out += "\n";
    }
  }
  if (stm.NextUnionPart()) {
    out += indent + "union\n";
    DumpSelect(*stm.NextUnionPart(), indent, out);
  }
}

}  // namespace

std::string DumpStatement(TqpCustomSQLStatement& statement) {
  std::string out;
  if (auto* select = dynamic_cast<TqpSelectSQLStatement*>(&statement)) {
    DumpSelect(*select, "", out);
  } else {
    out += std::string(statement.ClassName()) + "\n";
  }
  TqpListOfSQLTokenLists* all = statement.AllTables();
  for (all->First(); !all->Eof(); all->Next()) {
    out += "table " + rt::Utf16ToUtf8(TqpSQLTableList::TableName(*all));
    const std::u16string alias = TqpSQLTableList::TableAlias(*all);
    if (!alias.empty()) out += " " + rt::Utf16ToUtf8(alias);
    out += "\n";
  }
  out += "status " + std::to_string(statement.StatusCode()) + "\n";
  return out;
}

std::string ParseAndDump(std::u16string_view sql) {
  TqpAdvancedSQLParser parser;
  try {
    parser.SetText(sql);
    parser.ParseToEnd();
  } catch (const rt::Exception& e) {
    return std::string("raises ") + typeid(e).name() + ": " + e.what() + "\n";
  }
  return DumpStatement(*parser.CurrentStatement());
}

}  // namespace qpsql

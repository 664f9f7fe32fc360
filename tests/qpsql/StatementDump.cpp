/*
 * Turns a parsed statement into lines of text that a test can compare as a whole. DumpStatement
 * chooses a dumper by the statement's dynamic class and then adds the tables of the whole
 * statement and its status code. Chain names the kinds of an expression on the current line and
 * collects sub-selects in a separate string, which the caller appends below that line; those
 * sub-selects lead back into DumpSelect. The walks use the lists' own cursors, so a dump leaves
 * the lists it walked at Eof.
 */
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
    // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
    // there and count as blanks.
    if (static_cast<unsigned char>(c) <= 32) {
      blank = true;
      continue;
    }
    // A blank is written only once a visible character follows it, so none is left at the end, and
    // the check for an empty result drops those at the start. " a \r\n b " gives "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Declared early because DumpSelect and DumpNested call each other.
void DumpSelect(TqpSelectSQLStatement& stm, const std::string& indent, std::string& out);

void DumpNested(TqpCustomSQLStatement* stm, const std::string& indent, std::string& out) {
  // A null pointer fails the cast like a statement of another class, so callers may pass
  // SelectStm() unchecked and get no lines.
  if (auto* select = dynamic_cast<TqpSelectSQLStatement*>(stm)) DumpSelect(*select, indent, out);
}

// The kinds of an expression's chain; sub-selects are dumped below.
std::string Chain(TqpSQLStatementPart* part, const std::string& indent, std::string& nested) {
  // The part must be a non-null expression: one that is not multipart is cast without a check and
  // gives just its own kind.
  auto* multi = dynamic_cast<TqpSQLMultipartExpression*>(part);
  if (!multi) return ExpressionTypeName(static_cast<TqpSQLExpressionBase*>(part)->ExpressionType());
  std::string kinds;
  for (TqpSQLExpressionPart* p = multi->FirstSubPart(); p; p = p->NextExpressionPart()) {
    if (!kinds.empty()) kinds += ' ';
    kinds += ExpressionTypeName(p->ExpressionType());
    if (auto* sub = dynamic_cast<TqpSQLExpressionSubselect*>(p)) {
      // The sub-select goes to nested, two blanks deeper, since writing it here would split the
      // line that is still being built.
      DumpNested(sub->SelectStm(), indent + "  ", nested);
    } else if (auto* body = dynamic_cast<TqpSQLSubExpression*>(p)) {
      kinds += "(" + Chain(body->ExpressionBody(), indent, nested) + ")";
    } else if (auto* fn = dynamic_cast<TqpSQLExpressionFunction*>(p)) {
      std::string args;
      TqpSQLFunctionParamsList* params = fn->FunctionParameters();
      // Each parameter is an expression with its own chain. Sub-selects inside parameters join the
      // same nested string, in reading order.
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
  // A clause that is present but holds only blanks is left out, just like an absent one.
  if (text.empty()) return;
  std::string nested;
  // Chain fills nested while this line is being put together. The last + reads it only after that
  // call has returned, so the sub-selects land below the line.
  out += indent + label + " \"" + text + "\" [" + Chain(clause, indent, nested) + "]\n" + nested;
}

void DumpFromAndJoins(TqpSQLTableList* tables, TqpJoinClauseList* joins, const std::string& indent,
                      std::string& out) {
  if (tables) {
    for (tables->First(); !tables->Eof(); tables->Next()) {
      auto* table = static_cast<TqpSQLTable*>(tables->CurrentItem());
      out += indent + "  from " + rt::Utf16ToUtf8(table->TablePrefix() + table->TableName());
      if (!table->TableAlias().empty()) out += " alias " + rt::Utf16ToUtf8(table->TableAlias());
      out += "\n";
    }
  }
  // Either list may be null, and the joins are still dumped when there are no plain tables.
  if (!joins) return;
  for (joins->First(); !joins->Eof(); joins->Next()) {
    auto* join = static_cast<TqpJoinClause*>(joins->CurrentItem());
    TqpSQLTable* table = join->JoinTable();
    out += indent + "  join " + JoinTypeName(join->JoinType()) + " ";
    // A joined table is either a select in brackets, dumped four blanks deeper, or a named table.
    // The cast tells them apart and also sends a null reference to the named branch.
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
    // The two blanks in the label add to the deeper indent, which places the condition under its
    // join line.
    DumpCondition("  on", join->JoinOnPredicate(), indent + "  ", out);
  }
}

// Each item of an expression list with its kinds.
void DumpExpressions(const char* label, TqpSQLStatementPartList* list, const std::string& indent,
                     std::string& out) {
  if (!list) return;
  for (list->First(); !list->Eof(); list->Next()) {
    auto* item = static_cast<TqpSQLStatementPart*>(list->CurrentItem());
    std::string nested;
    out += indent + "  " + label + " \"" + Squeezed(item->GetAsString()) + "\" [" +
           Chain(item, indent + "  ", nested) + "]\n" + nested;
  }
}

void DumpTable(const char* label, TqpSQLTable* table, const std::string& indent, std::string& out) {
  // The table is used without a null check, so the statement must have one. Prefix and name are
  // joined as they stand; any separator has to come from the prefix.
  out += indent + "  " + label + " " + rt::Utf16ToUtf8(table->TablePrefix() + table->TableName()) +
         "\n";
}

void DumpInsert(TqpInsertSQLStatement& stm, std::string& out) {
  out += "insert\n";
  DumpTable("into", stm.StatementTable(), "", out);
  // An insert without a column list prints no column lines.
  if (TqpSQLFieldList* fields = stm.InsertFields()) {
    for (fields->First(); !fields->Eof(); fields->Next()) {
      auto* field = static_cast<TqpSQLStatementPart*>(fields->CurrentItem());
      out += "  column " + Squeezed(field->GetAsString()) + "\n";
    }
  }
  DumpExpressions("value", stm.InsertValues(), "", out);
  // Prints the source of an insert that takes its rows from a select, and nothing when there is
  // none.
  DumpNested(stm.SelectStm(), "  ", out);
  out += std::string("  state ") + std::to_string(stm.StatementState()) + "\n";
}

void DumpUpdate(TqpUpdateSQLStatement& stm, std::string& out) {
  out += "update\n";
  DumpTable("table", stm.StatementTable(), "", out);
  DumpExpressions("set", stm.UpdateExpressions(), "", out);
  DumpFromAndJoins(stm.FromTables(), stm.JoinCaluses(), "", out);
  DumpCondition("where", stm.WhereClause(), "  ", out);
}

void DumpDelete(TqpDeleteSQLStatement& stm, std::string& out) {
  out += "delete\n";
  DumpTable("from", stm.StatementTable(), "", out);
  DumpCondition("where", stm.WhereClause(), "  ", out);
}

void DumpSelect(TqpSelectSQLStatement& stm, const std::string& indent, std::string& out) {
  out += indent + "select" + (stm.SelectType() == sstSelectDistinct ? " distinct" : "") + "\n";
  TqpSQLSelectFieldList* fields = stm.StatementFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    TqpSQLSelectField* field = fields->CurrentItem();
    std::string line = indent + "  field ";
    std::string nested;
    // A field that is a plain reference prints its name; for the others ValueExpression must be
    // set, and its text and kinds are printed.
    if (field->FieldRef()) {
      line += rt::Utf16ToUtf8(field->FieldPrefix() + field->FieldName());
    } else {
      line += "expr \"" + Squeezed(field->ValueExpression()->GetAsString()) + "\" [" +
              Chain(field->ValueExpression(), indent + "  ", nested) + "]";
    }
    if (!field->FieldAlias().empty()) line += " alias " + rt::Utf16ToUtf8(field->FieldAlias());
    out += line + "\n" + nested;
  }
  DumpFromAndJoins(stm.StatementTables(), stm.JoinCaluses(), indent, out);
  DumpCondition("where", stm.WhereClause(), indent + "  ", out);
  if (stm.GroupByClause() && !Squeezed(stm.GroupByClause()->GetAsString()).empty()) {
    out += indent + "  group by \"" + Squeezed(stm.GroupByClause()->GetAsString()) + "\"\n";
  }
  DumpCondition("having", stm.HavingClause(), indent + "  ", out);
  if (TqpSQLOrderByList* order = stm.OrderByClause()) {
    for (order->First(); !order->Eof(); order->Next()) {
      TqpSQLOrderByReference* item = order->CurrentItem();
      out += indent + "  order by ";
      // Without an order field the item is some other expression, and its text is printed in
      // quotes instead.
      if (TqpSQLFieldReference* ref = item->OrderField()) {
        out += rt::Utf16ToUtf8(ref->FieldPrefix() + ref->FieldName());
      } else {
        out += "\"" + Squeezed(item->Reference()->GetAsString()) + "\"";
      }
      out += item->OrderedAscending() ? " asc" : " desc";
      // Nothing is printed unless the order item states where nulls go, so the default stays
      // distinct from an explicit choice.
      if (item->NullHandling() != onhNotSpecified) {
        out += item->NullHandling() == onhNullsFirst ? " nulls first" : " nulls last";
      }
      out += "\n";
    }
  }
  if (stm.NextUnionPart()) {
    out += indent + "union\n";
    // The next part prints its own successor, so a chain of three selects gives select, union,
    // select, union, select at one indent.
    DumpSelect(*stm.NextUnionPart(), indent, out);
  }
}

}  // namespace

std::string DumpStatement(TqpCustomSQLStatement& statement) {
  std::string out;
  if (auto* select = dynamic_cast<TqpSelectSQLStatement*>(&statement)) {
    DumpSelect(*select, "", out);
  } else if (auto* insert = dynamic_cast<TqpInsertSQLStatement*>(&statement)) {
    DumpInsert(*insert, out);
  } else if (auto* update = dynamic_cast<TqpUpdateSQLStatement*>(&statement)) {
    DumpUpdate(*update, out);
  } else if (auto* del = dynamic_cast<TqpDeleteSQLStatement*>(&statement)) {
    DumpDelete(*del, out);
  } else {
    out += std::string(statement.ClassName()) + "\n";
  }
  // TableName and TableAlias take the list itself and read the entry at its cursor, so they must
  // be called inside this walk.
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
    // Only rt::Exception becomes text; an exception of another type reaches the test. The class
    // name has the form that the platform's typeid gives it.
    return std::string("raises ") + typeid(e).name() + ": " + e.what() + "\n";
  }
  // The dump is made while the parser is alive, because the statement goes with it. The returned
  // string depends on neither.
  return DumpStatement(*parser.CurrentStatement());
}

}  // namespace qpsql

/*
 * Reads SQL text without a full parser: ForEachOuter walks the characters once, skipping quoted
 * text, comments and parentheses, and FindOuterWord, SplitOuterCommas and EndsInComment are built
 * on that walk. SelectColumns, TailStart and HasWhere locate clauses with these helpers.
 * AddConditions then cuts the statement at its tail, extends the condition part and puts the tail
 * back.
 */
#include "suite/SqlText.h"

#include <cctype>

namespace suite {
namespace {

// Bytes from 0x80 up count as word characters, so a UTF-8 accented letter never splits a word. The
// cast is needed because isalnum is undefined for negative char values.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
         (static_cast<unsigned char>(c) & 0x80);
}

// Calls `visit(position)` for each character at the outer level (not inside
// quotes, brackets, parentheses, dialect markers or comments).
// `endsInComment`, when given, tells whether the text ends inside a line
// comment.
template <class Visit>
void ForEachOuter(std::string_view sql, Visit visit, bool* endsInComment = nullptr) {
  bool unused = false;
  if (!endsInComment) endsInComment = &unused;
  *endsInComment = false;
  int depth = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t j = i + 1;
      while (j < sql.size()) {
        if (sql[j] == close) {
          // A doubled quote is an escaped one and does not close the text: in 'it''s' the scan
          // jumps over both middle quotes. An unclosed quote runs to the end of the text and ends
          // the walk.
          if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j + 1;
      continue;
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      if (end == std::string_view::npos) {
        *endsInComment = true;
        return;
      }
      i = end + 1;
      continue;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray closing parenthesis is ignored, so the depth never becomes negative and later text
      // still counts as outer.
      if (depth > 0) --depth;
    } else if (depth == 0 && visit(i)) {
      return;
    }
    ++i;
  }
}

// Position of the outer word `word` (whole word, any case) at or after `from`.
size_t FindOuterWord(std::string_view sql, std::string_view word, size_t from = 0) {
  size_t found = std::string_view::npos;
  // The walk starts at 0 even when `from` is larger, because quotes, comments and depth can only
  // be known from the beginning. Both neighbours are checked, so FROM is not found inside
  // FROM_DATE or X_FROM.
  ForEachOuter(sql, [&](size_t i) {
    if (i < from || i + word.size() > sql.size()) return false;
    if (i > 0 && IsWordChar(sql[i - 1])) return false;
    if (!rt::SameText(sql.substr(i, word.size()), word)) return false;
    if (i + word.size() < sql.size() && IsWordChar(sql[i + word.size()])) return false;
    found = i;
    return true;
  });
  return found;
}

std::vector<std::string_view> SplitOuterCommas(std::string_view list) {
  std::vector<std::string_view> items;
  size_t start = 0;
  // Commas inside parentheses are not visited: "NVL(A,0), B" gives "NVL(A,0)" and " B". The items
  // are views into `list`, whose text must outlive them.
  ForEachOuter(list, [&](size_t i) {
    if (list[i] == ',') {
      items.push_back(list.substr(start, i - start));
      start = i + 1;
    }
    return false;
  });
  items.push_back(list.substr(start));
  return items;
}

bool IsPlainColumn(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsWordChar(c) && c != '.') return false;
  return true;
}

std::string StripLeadingWord(std::string_view text, std::string_view word) {
  std::string trimmed = rt::TrimLeft(text);
  if (trimmed.size() >= word.size() &&
      rt::SameText(std::string_view(trimmed).substr(0, word.size()), word) &&
      (trimmed.size() == word.size() || !IsWordChar(trimmed[word.size()])))
    return std::string(rt::TrimLeft(std::string_view(trimmed).substr(word.size())));
  return trimmed;
}

// Whether `text` ends inside a line comment: whatever follows on its line
// would be part of the comment.
bool EndsInComment(std::string_view text) {
  bool endsInComment = false;
  // The visitor never stops the walk, so it reaches the end of the text. Comments are recognised
  // at every depth, also after a parenthesis that is still open.
  ForEachOuter(
      text, [](size_t) { return false; }, &endsInComment);
  return endsInComment;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && rt::SameText(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || !IsWordChar(text[word.size()]));
}

}  // namespace

size_t TailStart(std::string_view sql) {
  const size_t from = FindOuterWord(sql, "FROM");
  size_t tail = sql.size();
  // The earliest of the four words wins; a missing one gives npos, which is never below `tail`. In
  // "SELECT A FROM T ORDER BY A" FROM is at 9 and ORDER at 16, so the result is 16.
  for (std::string_view word : {"GROUP", "HAVING", "ORDER", "UNION"}) {
    const size_t at = FindOuterWord(sql, word, from == std::string_view::npos ? 0 : from);
    if (at < tail) tail = at;
  }
  return tail;
}

TColumnExpressions SelectColumns(std::string_view sql) {
  TColumnExpressions result;
  const size_t select = FindOuterWord(sql, "SELECT");
  const size_t from = FindOuterWord(sql, "FROM");
  if (select == std::string_view::npos || from == std::string_view::npos || from < select)
    return result;
  // 6 is the length of SELECT: the list is what stands between that word and FROM.
  std::string_view list = sql.substr(select + 6, from - select - 6);
  for (std::string_view raw : SplitOuterCommas(list)) {
    std::string item = rt::Trim(raw);
    item = StripLeadingWord(item, "DISTINCT");
    std::string expression = item;
    std::string name;
    const size_t as = FindOuterWord(item, "AS");
    if (as != std::string_view::npos) {
      expression = rt::Trim(std::string_view(item).substr(0, as));
      name = rt::Trim(std::string_view(item).substr(as + 2));
    }
    // Spaces and parentheses are not word characters, so this drops "SUM(V)" and also an alias
    // given without AS, as in "C.COD_EMPL X".
    if (!IsPlainColumn(expression)) continue;
    if (name.empty()) {
      const size_t dot = expression.rfind('.');
      name = dot == std::string::npos ? expression : expression.substr(dot + 1);
    }
    if (name.empty() || name == "*" || !IsPlainColumn(name)) continue;
    // When two columns give the same name, whatever its case, emplace keeps the first.
    result.emplace(name, expression);
  }
  return result;
}

bool HasWhere(std::string_view sql) {
  const size_t where = FindOuterWord(sql, "WHERE");
  // A WHERE beyond the tail, such as that of a second SELECT after UNION, does not belong to the
  // part that conditions are added to.
  return where != std::string_view::npos && where < TailStart(sql);
}

std::string AddConditions(std::string_view sql, const std::vector<std::string>& conditions,
                          std::string_view extra) {
  // With "SELECT A FROM T WHERE A=1 OR B=2 ORDER BY A", the condition "C=3" and no extra, the head
  // ends before ORDER and the result is "SELECT A FROM T WHERE (A=1 OR B=2) AND (C=3) ORDER BY A".
  const size_t tail = TailStart(sql);
  const std::string_view head = sql.substr(0, tail);
  const std::string trimmedExtra = rt::TrimLeft(extra);
  bool where = HasWhere(sql);
  const bool joinsExtra =
      where && (StartsWithWord(trimmedExtra, "WHERE") || StartsWithWord(trimmedExtra, "AND"));
  std::string result;
  if (where && (!conditions.empty() || joinsExtra)) {
    // The statement's own condition in parentheses, so that an OR in it does
    // not take in what is added.
    const size_t condition = FindOuterWord(head, "WHERE") + 5;
    result = rt::TrimRight(head.substr(0, condition));
    result += " (";
    result += rt::Trim(head.substr(condition));
    // The line break ends a trailing line comment, which would otherwise swallow the closing
    // parenthesis.
    if (EndsInComment(result)) result += "\n";
    result += ")";
  } else {
    result = rt::TrimRight(head);
    if (EndsInComment(result)) result += "\n";
  }
  for (const std::string& condition : conditions) {
    result += where ? " AND (" : " WHERE (";
    result += condition;
    result += ")";
    where = true;
  }
  // `where` is now also true if the loop above opened the WHERE part. The extra's first word is
  // swapped to suit: "WHERE D=4" becomes " AND D=4" after an existing condition. Any other extra
  // is appended as it stands, with no separator added.
  if (where && StartsWithWord(trimmedExtra, "WHERE"))
    result += " AND" + trimmedExtra.substr(5);
  else if (!where && StartsWithWord(trimmedExtra, "AND"))
    result += " WHERE" + trimmedExtra.substr(3);
  else
    result += extra;
  if (tail < sql.size()) {
    result += " ";
    result += sql.substr(tail);
  }
  return result;
}

}  // namespace suite

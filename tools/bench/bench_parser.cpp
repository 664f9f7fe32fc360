// What a full parse of our SQL parser costs against the PostgreSQL parser of
// libpg_query (pg_query_parse) on the real-world SELECT statements of
// ZN_CORPUS_DIR, read in place. Ours is a SetText (normaliser included), a
// read to the end and the statement's release; the PostgreSQL parser gets the
// same texts. Beside the corpus, a few INSERT, UPDATE and DELETE statements
// written the way the module writes them join both sets. The ratio counts
// the statements both accept; those the PostgreSQL grammar refuses (T-SQL
// forms) are left out and counted. Prints the share of the statements our
// parser accepts and how many of each kind, one line per case and, last,
// "ratio: X": our time over the PostgreSQL parser's.
//
// libpg_query is loaded at run time, so the benchmark builds without it and
// then reports our figures only.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Corpus.h"
#include "qpsql/ModifyStatements.h"
#include "qpsql/SelectStatement.h"
#include "rt/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Write statements of the module's kind.
const char* const kWriteStatements[] = {
    "INSERT INTO NM_HCONT (COD_EMPR, COD_EMPL, NRO_CONT, FEC_CAMB, SUE_BASI) VALUES (1, 10, "
    "'C1', '2024-03-15', 1500.50)",
    "INSERT INTO GN_LOGEN (COD_EMPR, TAB_LOGE, OPE_LOGE) SELECT C.COD_EMPR, 'NM_CONTR', 'I' FROM "
    "NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A'",
    "UPDATE NM_CONTR SET IND_ACTI = 'R', FEC_RETI = '2024-03-15' WHERE COD_EMPR = 1 AND COD_EMPL "
    "= 10 AND NRO_CONT = 'C1'",
    "UPDATE NM_PLANT SET NRO_OCUP = NRO_OCUP + 1 FROM NM_PLANT P INNER JOIN NM_CONTR C ON "
    "C.RMT_PLAN = P.RMT_PLAN WHERE C.COD_EMPR = 1",
    "DELETE FROM NM_VARCO WHERE COD_EMPR = 1 AND COD_EMPL IN (SELECT COD_EMPL FROM NM_CONTR "
    "WHERE IND_ACTI = 'R')",
    "DELETE FROM NM_DJEFE WHERE COD_EMPR = 1 AND COD_CCOS = '001'",
};

const char* KindName(qpsql::TSQLStatementType type) {
  switch (type) {
    case qpsql::sstSelect:
      return "select";
    case qpsql::sstInsert:
      return "insert";
    case qpsql::sstUpdate:
      return "update";
    case qpsql::sstDelete:
      return "delete";
    default:
      return "unknown";
  }
}

// The part of libpg_query's interface the benchmark calls.
struct PgQueryError {
  char* message;
  char* funcname;
  char* filename;
  int lineno;
  int cursorpos;
  char* context;
};
struct PgQueryParseResult {
  char* parse_tree;
  char* stderr_buffer;
  PgQueryError* error;
};
struct PgQuery {
  PgQueryParseResult (*parse)(const char*) = nullptr;
  void (*freeResult)(PgQueryParseResult) = nullptr;
  bool Loaded() const { return parse && freeResult; }
};

PgQuery LoadPgQuery() {
  PgQuery pg;
  for (const char* name : {"libpg_query.so", "libpg_query.so.1504"}) {
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
      pg.parse =
          reinterpret_cast<PgQueryParseResult (*)(const char*)>(dlsym(lib, "pg_query_parse"));
      pg.freeResult =
          reinterpret_cast<void (*)(PgQueryParseResult)>(dlsym(lib, "pg_query_free_parse_result"));
      break;
    }
  }
  return pg;
}

// Whether our parser reads `text` without an error; `kind` gets the kind
// of statement it read.
bool OursParses(const std::u16string& text, qpsql::TSQLStatementType* kind = nullptr) {
  qpsql::TqpAdvancedSQLParser parser;
  try {
    parser.SetText(text);
    parser.ParseToEnd();
    if (kind) *kind = parser.CurrentStatement()->StatementType();
    return parser.CurrentStatement()->StatusCode() == 0;
  } catch (const rt::Exception&) {
    return false;
  }
}

bool PgParses(const PgQuery& pg, const std::string& text) {
  PgQueryParseResult result = pg.parse(text.c_str());
  const bool ok = result.error == nullptr;
  pg.freeResult(result);
  return ok;
}

// Nanoseconds per pass over the texts of each of two passes, the best of
// several timed rounds. The rounds of the two alternate, so that a change of
// the machine's load reaches both alike.
std::pair<double, double> NanosPerPass(const std::function<void()>& first,
                                       const std::function<void()>& second) {
  auto round = [](const std::function<void()>& pass) {
    int passes = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
      pass();
      ++passes;
      now = Clock::now();
    } while (now - start < std::chrono::milliseconds(100));
    return std::chrono::duration<double, std::nano>(now - start).count() / passes;
  };
  first();
  second();
  double best[2] = {1e300, 1e300};
  for (int i = 0; i < 10; ++i) {
    best[0] = std::min(best[0], round(first));
    best[1] = std::min(best[1], round(second));
  }
  return {best[0], best[1]};
}

}  // namespace

int main() {
  std::vector<std::string> corpus = bench::ReadCorpus();
  if (corpus.empty()) {
    std::printf("corpus not found at %s\n", ZN_CORPUS_DIR);
    return 1;
  }
  corpus.insert(corpus.end(), std::begin(kWriteStatements), std::end(kWriteStatements));
  std::vector<std::u16string> wide;
  for (const std::string& text : corpus) wide.push_back(rt::Utf8ToUtf16(text));

  std::vector<size_t> ours;
  std::map<std::string, int> kinds;
  for (size_t i = 0; i < wide.size(); ++i) {
    qpsql::TSQLStatementType kind = qpsql::sstUnknown;
    if (OursParses(wide[i], &kind)) {
      ours.push_back(i);
      ++kinds[KindName(kind)];
    }
  }
  std::printf("parses: %zu of %zu statements (%.1f%%)\n", ours.size(), corpus.size(),
              100.0 * ours.size() / corpus.size());
  std::printf("parsed by kind:");
  for (const auto& [name, count] : kinds) std::printf(" %s %d", name.c_str(), count);
  std::printf("\n");

  const PgQuery pg = LoadPgQuery();
  if (!pg.Loaded()) {
    const double oursNs = NanosPerPass(
                              [&] {
                                for (size_t i : ours) OursParses(wide[i]);
                              },
                              [] {})
                              .first;
    std::printf("ours: %.1f us per statement; libpg_query not found, no ratio\n",
                oursNs / 1000.0 / std::max<size_t>(ours.size(), 1));
    return 0;
  }
  std::vector<size_t> both;
  size_t refusedByPg = 0;
  for (size_t i : ours) {
    if (PgParses(pg, corpus[i])) {
      both.push_back(i);
    } else {
      ++refusedByPg;
    }
  }
  std::printf("accepted by both: %zu; refused by the PostgreSQL grammar and left out: %zu\n",
              both.size(), refusedByPg);
  const auto [oursNs, pgNs] = NanosPerPass(
      [&] {
        for (size_t i : both) OursParses(wide[i]);
      },
      [&] {
        for (size_t i : both) PgParses(pg, corpus[i]);
      });
  const double n = static_cast<double>(std::max<size_t>(both.size(), 1));
  std::printf("ours (normaliser, parse, release): %.1f us per statement\n", oursNs / 1000.0 / n);
  std::printf("pg_query_parse: %.1f us per statement\n", pgNs / 1000.0 / n);
  std::printf("ratio: %.2f\n", oursNs / pgNs);
  return 0;
}

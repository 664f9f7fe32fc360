// What our SQL tokenizer costs against the PostgreSQL scanner of libpg_query
// on the same real-world SELECT statements (ZN_CORPUS_DIR, read in
// place). First the tokenizer alone (texts normalised beforehand, each pass a
// Reset and a read to stEnd) against pg_query_scan of the normalised texts,
// then with the normaliser (SetText of the texts as written) against
// pg_query_scan of the texts as written. Prints one line per case and, last,
// "ratio: X": our time over the scanner's for the tokenizer alone.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<pg_query.h>)
#include <pg_query.h>
#define ZN_HAVE_PG_QUERY 1
#endif

#include "Corpus.h"
#include "qpsql/BasicSQLParser.h"
#include "rt/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per pass over the corpus: the best of five rounds of enough passes
// to fill a tenth of a second.
double SecondsPerPass(const std::function<void()>& pass) {
  pass();
  int passes = 1;
  for (;;) {
    const auto start = Clock::now();
    for (int i = 0; i < passes; ++i) pass();
    if (Clock::now() - start > std::chrono::milliseconds(20)) break;
    passes *= 2;
  }
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < passes; ++i) pass();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / passes);
  }
  return best;
}

size_t g_sink = 0;

}  // namespace

int main() {
  const std::vector<std::string> texts = bench::ReadCorpus();
  if (texts.empty()) {
    std::printf("corpus not found\n");
    return 1;
  }
  std::vector<std::u16string> written;
  std::vector<std::unique_ptr<qpsql::TqpBasicSQLParser>> parsers;
  std::vector<std::string> normalised;
  size_t bytes = 0;
  for (const std::string& text : texts) {
    written.push_back(rt::Utf8ToUtf16(text));
    parsers.push_back(std::make_unique<qpsql::TqpBasicSQLParser>());
    parsers.back()->SetText(written.back());
    normalised.push_back(rt::Utf16ToUtf8(parsers.back()->Text()));
    bytes += text.size();
  }
  std::printf("corpus: %zu statements, %zu bytes\n", texts.size(), bytes);

  const double tokenizer = SecondsPerPass([&] {
    for (auto& parser : parsers) {
      parser->Reset();
      while (parser->NextToken() != qpsql::stEnd) {
      }
      g_sink += parser->TokenCount();
    }
  });
  const double withNormaliser = SecondsPerPass([&] {
    qpsql::TqpBasicSQLParser parser;
    for (const std::u16string& text : written) {
      parser.SetText(text);
      while (parser.NextToken() != qpsql::stEnd) {
      }
      g_sink += parser.TokenCount();
      parser.SetText(u"");
    }
  });
  std::printf("tokenizer alone:         %10.1f us per pass\n", tokenizer * 1e6);
  std::printf("normaliser + tokenizer:  %10.1f us per pass\n", withNormaliser * 1e6);

#ifdef ZN_HAVE_PG_QUERY
  auto scanAll = [](const std::vector<std::string>& all) {
    return SecondsPerPass([&] {
      for (const std::string& text : all) {
        PgQueryScanResult result = pg_query_scan(text.c_str());
        g_sink += result.pbuf.len;
        pg_query_free_scan_result(result);
      }
    });
  };
  const double scanNormalised = scanAll(normalised);
  const double scanWritten = scanAll(texts);
  std::printf("pg_query_scan normalised:%10.1f us per pass\n", scanNormalised * 1e6);
  std::printf("pg_query_scan as written:%10.1f us per pass\n", scanWritten * 1e6);
  std::printf("ratio with normaliser: %.3f\n", withNormaliser / scanWritten);
  std::printf("ratio: %.3f\n", tokenizer / scanNormalised);
#else
  std::printf("libpg_query not found: no comparison\n");
#endif
  return g_sink == 0 ? 1 : 0;
}

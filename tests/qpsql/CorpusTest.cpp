#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qpsql/BasicSQLParser.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

namespace fs = std::filesystem;

// Real-world SELECT statements kept beside the project and read in place.
fs::path CorpusDir() {
  return fs::path(ZN_CORPUS_DIR);
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  if (!fs::is_directory(CorpusDir())) return files;
  for (const auto& entry : fs::directory_iterator(CorpusDir())) {
    if (entry.path().extension() == ".sql") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::u16string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return rt::Utf8ToUtf16(text.str());
}

// Statements written the way this module writes them.
const char16_t* const kModuleStatements[] = {
    (u"SELECT C.COD_EMPR, C.COD_EMPL, C.NRO_CONT, E.NOM_EMPL FROM NM_CONTR C INNER JOIN "
     u"BI_EMPLE E ON E.COD_EMPR = C.COD_EMPR AND E.COD_EMPL = C.COD_EMPL WHERE C.COD_EMPR = "
     u":COD_EMPR AND C.IND_ACTI = 'A' ORDER BY C.COD_EMPL"),
    (u"select top 1 fec_ingr from nm_contr where cod_empr=:CodEmpr and cod_empl=:CodEmpl "
     u"{IF MSSQL} and convert(varchar, fec_ingr, 112) <> '' {FI} order by fec_ingr desc"),
    u"SELECT COUNT(*) AS TOTAL FROM ZUMBRAQDV.dbo.NM_DIASN D -- cantidad\r\nWHERE D.COD_EMPR=1",
};

// Every token's text as written, joined, gives back the scanned text.
void ExpectTokensRebuildTheText(std::u16string_view statement) {
  TqpBasicSQLParser parser;
  std::u16string joined;
  parser.OnTokenParsed = [&](TqpBasicSQLParser& p) {
    if (p.TokenType() == stParameter) joined += u':';
    if (p.TokenQuoted()) joined += p.StartQuote();
    joined += p.TokenString();
    if (p.TokenQuoted()) joined += p.EndQuote();
  };
  ASSERT_NO_THROW({
    parser.SetText(statement);
    while (parser.TokenType() != stEnd) parser.NextToken();
  });
  EXPECT_EQ(rt::Utf16ToUtf8(joined), rt::Utf16ToUtf8(parser.Text()));
  EXPECT_GT(parser.TokenCount(), 1);
}

TEST(Corpus, EveryStatementNormalisesAndTokenizes) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
  EXPECT_EQ(files.size(), 137u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    ExpectTokensRebuildTheText(ReadText(file));
  }
}

// SetText normalises the text, and the change handler of SQLText normalises
// the text of the lines again: the scanned text is that of both passes.
TEST(Corpus, SetTextGivesTheTextOfBothNormalisingPasses) {
  std::vector<std::u16string> texts;
  for (const fs::path& file : CorpusFiles()) texts.push_back(ReadText(file));
  for (const char16_t* statement : kModuleStatements) texts.emplace_back(statement);
  texts.emplace_back(u"select a\nfrom left left join b");
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(rt::Utf16ToUtf8(text));
    const std::u16string first = TqpBasicSQLParser::FixSQLtext(text);
    TqpSQLLines lines;
    lines.SetText(first);
    const std::u16string expected =
        lines.Text() == first ? first : TqpBasicSQLParser::FixSQLtext(lines.Text());
    TqpBasicSQLParser parser;
    try {
      parser.SetText(text);
    } catch (const rt::Exception&) {
      // The first token may be malformed; the text is set before it is read.
    }
    EXPECT_EQ(rt::Utf16ToUtf8(parser.Text()), rt::Utf16ToUtf8(expected));
  }
}

TEST(Corpus, TheModulesOwnStatements) {
  for (const char16_t* statement : kModuleStatements) {
    SCOPED_TRACE(rt::Utf16ToUtf8(statement));
    ExpectTokensRebuildTheText(statement);
  }
}

}  // namespace
}  // namespace qpsql

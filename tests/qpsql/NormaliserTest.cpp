#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ReferenceNormaliser.h"
#include "qpsql/BasicSQLParser.h"
#include "rt/Regex.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

using P = TqpBasicSQLParser;
using reference::ReferenceFixSQLtext;
using reference::ReferenceSaltoInicioFinal;
using reference::ReferenceSaltosContinuos;

std::string U8(std::u16string_view text) {
  return rt::Utf16ToUtf8(text);
}
std::u16string U16(std::string_view text) {
  return rt::Utf8ToUtf16(text);
}

struct TextCase {
  const char* in;
  const char* out;
};

TEST(Normaliser, FixSQLtextGivesTheCanonicalLayoutAndIsIdempotent) {
  const TextCase cases[] = {
      {"select a.cod_empl,b.nom_empl from nm_contr a inner join bi_emple b on "
       "a.cod_empl=b.cod_empl where a.cod_empr=1 and b.x<>2 order by a.cod_empl",
       "SELECT a.cod_empl, b.nom_empl\r\nFROM nm_contr a\r\n"
       "INNER JOIN bi_emple b ON a.cod_empl = b.cod_empl\r\n"
       "WHERE a.cod_empr = 1 AND b.x <> 2\r\nORDER BY a.cod_empl"},
      {"SELECT * FROM T WHERE A>=1", "SELECT *\r\nFROM T\r\nWHERE A> = 1"},
      {"select t . a from t", "SELECT t.a\r\nFROM t"},
      {"WHERE LEFT(a,2)", "WHERE\r\nLEFT(a, 2)"},
      {"select x from t where a = 'as or'", "SELECT x\r\nFROM t\r\nWHERE a = 'AS OR'"},
      // A keyword inside a literal is rewritten like any other text.
      {"select 'a from b' c", "SELECT 'a\r\nFROM b' c"},
      // A "--" before the last keyword of a line stops every break of that pass.
      {"select a from t -- x from y", "SELECT a FROM t -- x FROM y"},
      {"select a from t -- where x", "SELECT a\r\nFROM t -- WHERE x"},
      {"a\r\n\r\n\r\nb", "a\r\nb"},
      {"a\r\n   \r\nb", "a\r\nb"},
      {"s", "s"},
      {"", ""},
      {"   \t\r\n  ", ""},
      {"select  a ,  b", "SELECT  a, b"},
      {"f( a ) x", "f(a) x"},
      {"a{IF x}b{FI}c", "a {IF x} b {FI} c"},
      {"select a    from t", "SELECT a\r\nFROM t"},
      {"select distinct coalesce(a,0) as x,count(*) from t group by x order by x desc",
       "SELECT DISTINCT COALESCE(a, 0) AS x, COUNT(*)\r\nFROM t\r\nGROUP BY x\r\nORDER BY x DESC"},
      // Any horizontal blank stands before a clause keyword; a "--" before the
      // last keyword of a line keeps that line; a keyword first on its line
      // keeps its place.
      {"select a\u00A0from t\u3000where b", "SELECT a\r\nFROM t\r\nWHERE b"},
      {"x\tfrom y\nz from w -- from v", "x\r\nFROM y\nz FROM w -- FROM v"},
      {" from a from b", "FROM a\r\nFROM b"},
      {"select '\U0001F600' from t where b", "SELECT '\U0001F600'\r\nFROM t\r\nWHERE b"},
      // A caseless keyword also matches a long s in place of its "s"; the long
      // s is no word character, so a keyword cannot start with it.
      {"\u017Felect di\u017Ftinct \u017Fum(a) from t",
       "\u017Felect DISTINCT \u017Fum(a)\r\nFROM t"},
      {"select a from t left outer join u on a=b right join v on c=d having x between 1 and 2",
       "SELECT a\r\nFROM t\r\nLEFT OUTER JOIN u ON a = b\r\nRIGHT JOIN v ON c = d\r\n"
       "having x BETWEEN 1 AND 2"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.in);
    const std::u16string once = P::FixSQLtext(U16(c.in));
    EXPECT_EQ(U8(once), c.out);
    EXPECT_EQ(U8(P::FixSQLtext(once)), c.out) << "normalising again changes nothing";
  }
}

TEST(Normaliser, LineBreakGoesWhereTheKeywordStands) {
  // The second line's match "a FROM" also occurs inside the comment of the
  // first line; the break goes on the second line and the comment keeps its
  // keyword.
  EXPECT_EQ(U8(P::AgregarSaltoLineaEnToken(u"select 1 -- a FROM\r\na FROM t", u"FROM")),
            "select 1 -- a FROM\r\na\r\nFROM t");
  const TextCase cases[] = {
      {"a  from b from c", "a\r\nfrom b\r\nfrom c"},
      {"from a", "from a"},
      {"x\tfrom y\nz from w", "x\r\nfrom y\nz\r\nfrom w"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(U8(P::AgregarSaltoLineaEnToken(U16(c.in), u"FROM")), c.out);
  }
  // No word boundary after the keyword.
  EXPECT_EQ(U8(P::AgregarSaltoLineaEnToken(u"x leftovers", u"LEFT")), "x\r\nleftovers");
}

TEST(Normaliser, BlankLineSteps) {
  const TextCase continuos[] = {
      {"  a\n\n\nb  ", "a\nb"},
      {"a\r\r b", "a\r b"},
      {"a\r\n \t \r\n\r\nb", "a\r\nb"},
      {"a\r\ns\r\nb", "a\r\ns\r\nb"},
  };
  for (const TextCase& c : continuos) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(U8(P::LimpiarSaltosDeLineaContinuos(U16(c.in))), c.out);
  }
  const TextCase ends[] = {
      {"\r\na\r\n", "a"},
      {"a\r\n\r\nb", "a\r\n\nb"},  // "^" after a line feed takes the first break of an empty line
      {"a\rb", "a\rb"},
  };
  for (const TextCase& c : ends) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(U8(P::LimpiarSaltoDeLineaInicioFinal(U16(c.in))), c.out);
  }
}

TEST(Normaliser, KeywordsInUpperCaseAsWholeWords) {
  EXPECT_EQ(U8(P::IdentificadoresEnMayusculas(u"select sum(x) as total, maximo from t order  by a, "
                                              u"b order by c")),
            "SELECT SUM(x) AS total, maximo FROM t order  by a, b ORDER BY c");
  // The long s is no word character until SELECT is upper-cased, so "a" and
  // the long s make no AS for the later pass.
  EXPECT_EQ(U8(P::IdentificadoresEnMayusculas(u"a\u017Felect")), "aSELECT");
  EXPECT_EQ(U8(P::regexUpperCase(u"a.b or a+b", u" a.b ")), "A.B or a+b")
      << "the identifier is matched literally";
}

// Up to 14 pieces of the table, drawn at random.
template <size_t N>
std::u16string RandomTextOf(std::mt19937& random, const char16_t* const (&pieces)[N]) {
  std::u16string text;
  const size_t count = 1 + random() % 14;
  for (size_t i = 0; i < count; ++i) text += pieces[random() % N];
  return text;
}

// Random texts of SQL-like pieces: keywords, names (some a letter away from
// a keyword), punctuation, every kind of blank and line break, a long s and a
// character outside the basic plane.
std::u16string RandomText(std::mt19937& random) {
  static const char16_t* const kPieces[] = {
      u"select", u"FROM",   u"left",       u"Join", u"where",  u"order by", u"group by", u"having",
      u"inner",  u"and",    u"a",          u"b1",   u"t.x",    u"_x",       u",",        u"=",
      u"<>",     u"(",      u")",          u".",    u"{",      u"}",        u" ",        u"  ",
      u"   ",    u"\t",     u"\r\n",       u"\n",   u"\r",     u"\u00A0",   u"\u3000",   u"--",
      u"'",      u"\u017F", u"\U0001F600", u"frog", u"grouch", u"lefx"};
  return RandomTextOf(random, kPieces);
}

// Random texts thick with the layout's punctuation next to single blanks,
// where one step takes out a blank that a later one may put back: ") ,",
// ") )", ", ,", "= ,", "<> ,", "} ," and their chains.
std::u16string RandomPunctuationText(std::mt19937& random) {
  static const char16_t* const kPieces[] = {u")",  u",",  u" ",  u" ", u"=",   u"<>",     u"}",
                                            u"{",  u"(",  u"x",  u".", u"a.b", u"\t",     u"\r\n",
                                            u"\n", u"\r", u"  ", u"<", u">",   u"\u3000", u"FROM"};
  return RandomTextOf(random, kPieces);
}

// FixSQLtext gives for each text what the reference normaliser gives.
template <size_t N>
void ExpectFollowsReference(const char16_t* const (&texts)[N]) {
  for (const char16_t* text : texts) {
    SCOPED_TRACE(U8(text));
    EXPECT_EQ(U8(P::FixSQLtext(text)), U8(ReferenceFixSQLtext(text)));
  }
}

// Texts where one match of a layout step ends on what could start the next.
TEST(Normaliser, LayoutStepsResumeAfterEachMatch) {
  const char16_t* const texts[] = {u"a,  ,  b",
                                   u",,,x",
                                   u"a==b",
                                   u"a . b . c",
                                   u"a.b . c",
                                   u"(  x  )",
                                   u"f( ( a ) )",
                                   u"<><>x",
                                   u"x<><>",
                                   u"{a}{b}",
                                   u",\u3000\u3000x",
                                   u", \u3000\r",
                                   u",\t\u00A0,\t\u00A0y",
                                   u"t . x , u . y",
                                   u"a\t,\n,b"};
  ExpectFollowsReference(texts);
}

// Texts where a clause keyword's break depends on the blanks and the "--"
// before it, on the line's first character and on a break just made.
TEST(Normaliser, KeywordBreaksFollowTheirExpressions) {
  const char16_t* const texts[] = {
      u"  from a",
      u"\t from a",
      u" \tfrom a",
      u"x  from a from b\tfrom c",
      u"x fromfrom from",
      u"-- from a",
      u"--  from a",
      u"x -- y from a",
      u"x --from a from b",
      u"a from b -- c\nd from e",
      u"a\u3000where b left c\u00A0right d",
      u"a inner join b left join c where d order by e group by f having g",
      u"a  \r\n  from b",
      u"where where  where",
      u"a from from b",
      u"a\rfrom b from c",
      u"x\u3000\u3000from"};
  ExpectFollowsReference(texts);
}

// Texts where one walk does the work of several steps: clause keywords found
// before the long-blank step has put its breaks in, indents whose blank line
// goes at once, and keywords upper-cased before the layout steps move the
// punctuation next to them.
TEST(Normaliser, StepsDoneTogetherFollowTheirExpressions) {
  const char16_t* const texts[] = {u"a    from b   where c",
                                   u"x\u00A0from a    left b\tright c",
                                   u"a\t\t\tinner join b    having c",
                                   u"select a\n    from b\n  where c",
                                   u"x\n\n   y",
                                   u"x\r\n\n\t y, z",
                                   u"x\r\n\n \n y",
                                   u"x\n\n\r y",
                                   u"select a\n\n\n from b\n\n where c order by d",
                                   u"select(a)from t",
                                   u"x=sum (y)",
                                   u"order by.x , a .  order by",
                                   u"distinct,as,on",
                                   u"a<>or{case}( count )",
                                   u"max  ,min\n\n\nand",
                                   u"order  by x group\tby y order\nby z"};
  ExpectFollowsReference(texts);
}

// The blank-line steps find what their expressions find, also around line
// feeds followed by carriage returns and blanks between breaks.
TEST(Normaliser, BlankLineStepsFollowTheirExpressions) {
  const char16_t* const texts[] = {u"a\n\rb", u"a\r\n\rb", u"a\n\n", u"\n\r a \r\n", u"a\r \n\tb",
                                   u"a\n \r\nb", u"a\rb\r", u"a\r\n\n\r\nb",
                                   // Blanks before the first break, several runs, a run
                                   // whose breaks join in more than one round.
                                   u"a \t\n \n b \r\r c", u"a\r\n\r\r\n\n\r\nb", u"a\n\r\n\r\n\rb"};
  for (const char16_t* text : texts) {
    SCOPED_TRACE(U8(text));
    EXPECT_EQ(U8(P::LimpiarSaltosDeLineaContinuos(text)), U8(ReferenceSaltosContinuos(text)));
    EXPECT_EQ(U8(P::LimpiarSaltoDeLineaInicioFinal(text)), U8(ReferenceSaltoInicioFinal(text)));
    // FixSQLtext runs the end step only where the blank-line step leaves a
    // break after a line feed.
    EXPECT_EQ(U8(P::FixSQLtext(text)), U8(ReferenceFixSQLtext(text)));
  }
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    const std::u16string text = RandomText(random);
    ASSERT_EQ(U8(P::LimpiarSaltosDeLineaContinuos(text)), U8(ReferenceSaltosContinuos(text)))
        << U8(text);
    ASSERT_EQ(U8(P::LimpiarSaltoDeLineaInicioFinal(text)), U8(ReferenceSaltoInicioFinal(text)))
        << U8(text);
  }
}

// Random texts of SQL-like pieces, normalised as the steps define it.
TEST(Normaliser, FixSQLtextFollowsItsStepsOnRandomTexts) {
  for (unsigned seed : {3u, 99u, 20261226u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 4000; ++round) {
      const std::u16string text = RandomText(random);
      ASSERT_EQ(U8(P::FixSQLtext(text)), U8(ReferenceFixSQLtext(text)))
          << "seed " << seed << " text " << U8(text);
    }
  }
}

// What SetText's two passes give: the text normalised, then the text of its
// lines normalised again.
std::u16string BothPasses(std::u16string_view text) {
  const std::u16string first = P::FixSQLtext(text);
  TqpSQLLines lines;
  lines.SetText(first);
  return lines.Text() == first ? first : P::FixSQLtext(lines.Text());
}

void SetTextOf(TqpBasicSQLParser& parser, std::u16string_view text) {
  try {
    parser.SetText(text);
  } catch (const rt::Exception&) {
    // An unclosed quote fails the first token; the text is set before.
  }
}

// SetText gives what both passes give; lines a caller writes are normalised
// as they are, also lines that hold line breaks of their own.
void ExpectBothPasses(TqpBasicSQLParser& parser, std::u16string_view text,
                      const std::string& trace) {
  SetTextOf(parser, text);
  ASSERT_EQ(U8(parser.Text()), U8(BothPasses(text))) << trace << " text " << U8(text);
  parser.SQLText().SetText(text);
  ASSERT_EQ(U8(parser.Text()), U8(P::FixSQLtext(parser.SQLText().Text())))
      << trace << " lines " << U8(text);
}

// SetText normalises the text, then the text of its lines again; the second
// pass may be cut short, and must give what running both passes gives. Lines
// written directly are normalised once, also when cut short.
TEST(Normaliser, SetTextGivesBothPassesOnRandomTexts) {
  for (unsigned seed : {1u, 42u, 20261226u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 4000; ++round) {
      const std::u16string text = RandomText(random);
      TqpBasicSQLParser parser;
      ExpectBothPasses(parser, text, "seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
      parser.SQLText().SetLines({text, u"x"});
      ASSERT_EQ(U8(parser.Text()), U8(P::FixSQLtext(parser.SQLText().Text())))
          << "seed " << seed << " line " << U8(text);
    }
  }
}

// The second pass is cut short also where its layout steps take out a blank
// that a later step puts back; chains of such punctuation are not. Lines
// written directly are judged by the same walk.
TEST(Normaliser, SetTextGivesBothPassesAroundPunctuation) {
  static const char16_t* const kTexts[] = {
      u"a) ,b",   u"f(a) )",  u"a, , ,b", u"x, ,",       u"a) ) )", u"a = ,b", u"a<> ,", u"{x} ,",
      u"x = , ,", u"(a) , b", u"f(a) );", u"f(g() )) a", u"x, ,y",  u") ,y",   u") ) )y"};
  for (const char16_t* text : kTexts) {
    TqpBasicSQLParser parser;
    ExpectBothPasses(parser, text, "table");
  }
  // Lines a caller writes may hold what the first pass never leaves.
  for (unsigned seed : {5u, 77u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 20000; ++round) {
      TqpBasicSQLParser parser;
      ExpectBothPasses(parser, RandomPunctuationText(random), "seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
    }
  }
}

// Random texts where the first pass's layout leaves work for the second:
// line ends of every kind next to parentheses and indents, clause keywords
// right after punctuation and after comments, runs of blanks that hold a
// line end.
std::u16string RandomLinesText(std::mt19937& random) {
  static const char16_t* const kPieces[] = {
      u"(",    u")",     u",",     u"=",      u"<>",     u"}",      u"{",    u".",     u"\n",
      u"\r\n", u"\r",    u"\n   ", u"\r\n  ", u" \n",    u" \r\n ", u" ",    u"  ",    u"\t",
      u"FROM", u"where", u"Left",  u"order",  u"having", u"--",     u"x",    u"t.a",   u"\u00A0",
      u"f(",   u") ",    u"\n)",   u"(\r\n",  u", from", u"'",      u"\n\n", u"inner", u"group"};
  return RandomTextOf(random, kPieces);
}

// The first pass judges the second from what it noted on its way; where it
// cannot tell, the second pass runs. Either way SetText gives both passes.
TEST(Normaliser, SetTextGivesBothPassesWhereTheFirstPassJudgesTheSecond) {
  static const char16_t* const kTexts[] = {u"select f(\r\n  a) from t",
                                           u"select f(\n  a)\nfrom t",
                                           u"select (a)from t",
                                           u"select a,from t",
                                           u"select a -- b from c\nfrom t",
                                           u"a =where b",
                                           u"x(\n)",
                                           u"a \nb",
                                           u"a\r  b",
                                           u"select a\r\n\r\n  from t",
                                           u"a} left b",
                                           u"a.\nb"};
  for (const char16_t* text : kTexts) {
    TqpBasicSQLParser parser;
    ExpectBothPasses(parser, text, "table");
  }
  for (unsigned seed : {3u, 99u, 31337u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 20000; ++round) {
      TqpBasicSQLParser parser;
      ExpectBothPasses(parser, RandomLinesText(random), "seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Normaliser, RegexOperations) {
  EXPECT_TRUE(P::regexMatch(u"x\nSELECT", u"^select$"));
  EXPECT_FALSE(P::regexMatch(u"x\nSELECT", u"^x$y"));
  EXPECT_EQ(U8(P::regexReplace(u"a\nb", u"a.b", u"[$0]")), "[a\nb]");
  EXPECT_THROW(P::regexMatch(u"a", u"(unclosed"), rt::ERegexError);
}

}  // namespace
}  // namespace qpsql

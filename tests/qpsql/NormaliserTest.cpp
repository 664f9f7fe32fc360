#include <gtest/gtest.h>

#include <string>

#include "qpsql/BasicSQLParser.h"
#include "rt/Regex.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

using P = TqpBasicSQLParser;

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

TEST(Normaliser, RegexOperations) {
  EXPECT_TRUE(P::regexMatch(u"x\nSELECT", u"^select$"));
  EXPECT_FALSE(P::regexMatch(u"x\nSELECT", u"^x$y"));
  EXPECT_EQ(U8(P::regexReplace(u"a\nb", u"a.b", u"[$0]")), "[a\nb]");
  EXPECT_THROW(P::regexMatch(u"a", u"(unclosed"), rt::ERegexError);
}

}  // namespace
}  // namespace qpsql

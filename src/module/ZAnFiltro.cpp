/*
 * Turns the condition inside a list's SQL statement into readable Spanish through a chain of text
 * replacements. AnalizarFiltro first asks the server whether the company wants the description,
 * then cuts out the condition, removes table prefixes, puts operators into words and finally swaps
 * column names for labels. Each step works on the previous step's result, so their order matters.
 * The configuration query and the parser are members that are set anew on each call.
 */
#include "module/ZAnFiltro.h"

#include <string_view>

#include "qpsql/TableRefParsers.h"
#include "rt/Regex.h"
#include "rt/Text.h"

namespace module {
namespace {

// The company's own row comes before its country's, and that before the
// general one.
constexpr const char* kSwitchStatement =
    "SELECT VAL_VARI, TIP_DATO\r\n"
    "  FROM GN_PELMF\r\n"
    " WHERE COD_VARI = :PCODVARI\r\n"
    "   AND (PAI_VARI = :PCODPAIS OR PAI_VARI = 0)\r\n"
    "   AND (EMP_VARI = 0 OR EXISTS (SELECT 1 FROM GN_EMPRE E\r\n"
    "                                 WHERE E.COD_EMPR = :PCODEMPR\r\n"
    "                                   AND E.COD_PEFL = GN_PELMF.EMP_VARI))\r\n"
    " ORDER BY PAI_VARI DESC, EMP_VARI DESC\r\n";

struct TReplacement {
  std::string_view From;
  std::string_view To;
};

// The SQL operators in words, in this order; each pattern is a regular
// expression matched without regard to case.
constexpr TReplacement kOperators[] = {
    {R"(\b\s*AND\s*\b)", " y "},
    {R"(\b\s*OR\s*\b)", " o "},
    {R"(\b\s*BETWEEN\s*\b)", " Entre "},
    {R"(\b\s*<>\s*\b)", " Diferente a "},
    {R"(\b\s*<=\s*\b)", " Menor o Igual a "},
    {R"(\b\s*>=\s*\b)", " Mayor o Igual a "},
    {R"(\b\s*<\s*\b)", " Menor a "},
    {R"(\b\s*>\s*\b)", " Mayor a "},
    {R"(\b\s*=\s*\b)", " Igual a "},
    {R"(\b\s*IN\s*\b)", " Está en "},
    {R"(\b\s*LIKE\s*\b)", " Que contenga "},
    {R"(\b\s*IS NULL\s*\b)", " Es Nulo "},
    {R"(\b\s*IS NOT NULL\s*\b)", " No Es Nulo "},
    {R"(\b\s*NOT\s*\b)", " No "},
    {R"(\b\s*UPPER\s*\b)", " "},
    {R"(\b\s*RTRIM\s*\b)", " "},
    {R"(\b\s*LTRIM\s*\b)", " "},
};

// The suite's names of the codes the lists filter on most.
constexpr TReplacement kColumnCodes[] = {
    {"COD_CARG", "Cargo"},
    {"COD_CCOS", "Centro de Costo"},
    {"COD_CENP", "Centro de Trabajo"},
    {"COD_AREA", "Area de Riesgo"},
    {"COD_GPRO", "Grupo de Prototipos"},
    {"COD_TNOM", "Clase de Nómina"},
    {"TIP_CONT", "Tipo de Contrato"},
    {"TIP_SALA", "Tipo de Salario"},
    {"FOR_PAGO", "Forma de Pago"},
    {"COD_ARBO", "Arbol"},
    {"IDE_ARBO", "Identificador de Arbol"},
    {"COD_NIV1", "Código Nivel 1"},
    {"COD_NIV2", "Código Nivel 2"},
    {"COD_NIV3", "Código Nivel 3"},
    {"COD_NIV4", "Código Nivel 4"},
    {"COD_NIV5", "Código Nivel 5"},
    {"COD_NIV6", "Código Nivel 6"},
    {"COD_NIV7", "Código Nivel 7"},
    {"RMT_NIVE", "Dependencia"},
    {"FEC_INGR", "Fecha de Contrato"},
    {"NOM_EMPL", "Nombres"},
    {"APE_EMPL", "Apellidos"},
    {"TIP_DOCU", "Tipo de Documento"},
    {"COD_INTE", "Código Interno"},
    {"SEX_EMPL", "Sexo"},
    {"NAC_IONA", "Nacionalidad"},
    {"FEC_NACI", "Fecha de Nacimiento"},
    {"EST_CIVI", "Estado Civil"},
    {"IND_ACTI", "Indicador de Actividad"},
};

// The result is in upper case even when the name is empty. That early return matters: an empty
// name would otherwise make the search text a single "." and strip every dot. With the item "c",
// "C.COD_EMPR = 12" becomes "COD_EMPR = 12".
std::string RemovePrefix(const std::string& condition, const std::u16string& item) {
  const std::string name = rt::Trim(rt::Utf16ToUtf8(item));
  std::string text = rt::UpperCase(rt::Trim(condition));
  if (name.empty()) return text;
  return rt::ReplaceAllText(text, rt::UpperCase(name) + ".", "");
}

// The table is applied from top to bottom, so IS NOT NULL is replaced before the plain NOT could
// break it up. "COD_EMPR BETWEEN 1 AND 5" becomes "COD_EMPR Entre 1 y 5". The word boundaries at
// both ends mean that a sign before a quoted value, as in = 'A', stays a sign.
std::string InWords(std::string condition) {
  for (const TReplacement& op : kOperators)
    condition = rt::TRegex::Cached(op.From, rt::kRegexCaseless).ReplaceLiteral(condition, op.To);
  // Parentheses go only after the operators: without them UPPER(X) would read UPPERX, and the
  // pattern for UPPER would no longer match.
  for (const char* mark : {"%", "(", ")"}) condition = rt::ReplaceAll(condition, mark, "");
  return condition;
}

std::string WithLabels(std::string condition, const data::TClientDataSet& dataSet) {
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const data::TField& field = dataSet.Fields(i);
    condition =
        rt::ReplaceAllText(condition, rt::UpperCase(field.FieldName()), field.DisplayLabel());
  }
  // The data set's own labels have had their turn, so these names serve only the columns still
  // left in the text.
  for (const TReplacement& code : kColumnCodes)
    condition = rt::ReplaceAllText(condition, code.From, code.To);
  return rt::ReplaceAll(condition, "\r\n", "");
}

}  // namespace

TZAnFiltro::TZAnFiltro() : FQryGnPelmf("FQryGnPelmf") {
  FQryGnPelmf.SetProviderName("DtsPTemporal");
  FQryGnPelmf.SQL().Clear();
  FQryGnPelmf.SetCommandText(kSwitchStatement);
  FQryGnPelmf.Params().CreateParam(data::TFieldType::String, "PCODVARI");
  FQryGnPelmf.Params().CreateParam(data::TFieldType::SmallInt, "PCODPAIS");
  FQryGnPelmf.Params().CreateParam(data::TFieldType::SmallInt, "PCODEMPR");
}

bool TZAnFiltro::DescripcionActiva(data::IAppServer* server, int16_t company, int16_t country) {
  FQryGnPelmf.SetRemoteServer(server);
  // Closed first, so that opening it again runs the query with the new parameter values.
  FQryGnPelmf.Close();
  FQryGnPelmf.Params().ParamByName("PCODVARI").SetAsString("Z0000241");
  FQryGnPelmf.Params().ParamByName("PCODPAIS").SetAsSmallInt(country);
  FQryGnPelmf.Params().ParamByName("PCODEMPR").SetAsSmallInt(company);
  FQryGnPelmf.Open();
  if (FQryGnPelmf.IsEmpty()) return false;
  FQryGnPelmf.First();
  // The query sorts the most specific row first, so a country's "N" outweighs a general row with
  // another value. A blank value counts as active.
  return rt::Trim(FQryGnPelmf.FieldByName("VAL_VARI").AsString()) != "N";
}

std::string TZAnFiltro::Condicion(const std::string& statement, const std::string& keyword) {
  const std::string text = rt::UpperCase(rt::Trim(statement));
  const size_t where = text.find(rt::UpperCase(keyword));
  // An empty keyword would be found at position 0 and take the whole statement as the condition,
  // so it is refused.
  if (keyword.empty() || where == std::string::npos) return {};
  const size_t begin = where + keyword.size();
  const size_t orderBy = text.find("ORDER BY", begin);
  // With the keyword WHERE, "WHERE AND COD_EMPR = 12 ORDER BY COD_EMPR" gives "AND COD_EMPR = 12"
  // here and "COD_EMPR = 12" after the next step. Quoted values come out in upper case too.
  std::string condition = rt::Trim(
      text.substr(begin, orderBy == std::string::npos ? std::string::npos : orderBy - begin));
  if (condition.starts_with("AND")) condition = rt::Trim(condition.substr(3));
  return condition;
}

std::string TZAnFiltro::SinPrefijos(const std::string& statement, std::string condition) {
  FZSQLParser.SQLText().SetText(rt::Utf8ToUtf16(statement));
  FZSQLParser.DoTotalParse();
  qpsql::TqpListOfSQLTokenLists& tables = *FZSQLParser.CurrentStatement()->AllTables();
  for (tables.First(); !tables.Eof(); tables.Next()) {
    // A column may be qualified by the alias or by the table name, so both are removed for each
    // table.
    condition = RemovePrefix(condition, qpsql::TqpSQLTableList::TableAlias(tables));
    condition = RemovePrefix(condition, qpsql::TqpSQLTableList::TableName(tables));
  }
  return condition;
}

std::string TZAnFiltro::AnalizarFiltro(data::IAppServer* pCSRemoteServer,
                                       const data::TClientDataSet& pCdsQry, int16_t pSmCodEmpr,
                                       int16_t pSmPaiEmpr, const std::string& pStWhere) {
  if (!DescripcionActiva(pCSRemoteServer, pSmCodEmpr, pSmPaiEmpr)) return {};
  const std::string statement = pCdsQry.StatementText();
  std::string condition = Condicion(statement, pStWhere);
  if (condition.empty()) return {};
  // This must come before the wording, because RemovePrefix puts the whole text in upper case and
  // would do the same to the Spanish words and labels. "C.COD_CARG = 12" with alias C becomes
  // "COD_CARG = 12", then "COD_CARG Igual a 12", and "Cargo Igual a 12" when no field of the data
  // set has that name.
  condition = SinPrefijos(statement, std::move(condition));
  return WithLabels(InWords(std::move(condition)), pCdsQry);
}

}  // namespace module

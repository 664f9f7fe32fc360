// The filter description of the contract list: the sentence for the list's
// statement, the company's switch "Z0000241", and the statements the window's
// query by example builds.
#include <gtest/gtest.h>

#include <string>

#include "ContractWindowWorld.h"
#include "module/ZAnFiltro.h"
#include "rt/Exception.h"

namespace {

// Starts with the general switch row at "S", so a test gets sentences unless it changes the switch
// itself. The helpers create the window on first use, since dtm_ is null until then.
class FilterDescription : public moduletest::ContractWindowWorld {
 protected:
  FilterDescription() { Describe("S"); }
  // The general "Z0000241" row with `value`.
  void Describe(const std::string& value) {
    // Deleting first lets a test call this again: the new general row replaces the old one. Rows
    // with a country or a group number stay, which TheCompanySwitch relies on.
    server_->Execute("DELETE FROM GN_PELMF WHERE PAI_VARI = 0 AND EMP_VARI = 0");
    fixtures::InsertRow(*server_, "GN_PELMF", {{"COD_VARI", "Z0000241"}, {"VAL_VARI", value}});
  }
  // The sentence for the contract list with `statement` for company 1 of
  // country 1.
  std::string Sentence(const std::string& statement) {
    if (!dtm_) Create();
    // The statement reaches AnalizarFiltro through the dataset's command text, so the dataset is
    // closed and given the new text first.
    Contract().Close();
    Contract().SetCommandText(statement);
    return module::TZAnFiltro().AnalizarFiltro(server_.get(), Contract(), 1, 1, "WHERE");
  }
  // The window's contract statement with `condition` after it.
  std::string List(const std::string& condition) {
    // In Sentence(List(...)) this runs before the body of Sentence, so the data module has to be
    // created here too.
    if (!dtm_) Create();
    return dtm_->gStQuery + condition;
  }
};

TEST_F(FilterDescription, SentencesOfListStatements) {
  struct Case {
    const char* condition;
    const char* sentence;
  };
  // A number after = reads "Igual a 12", while quoted text keeps "= 'A'". ORDER BY stays out of
  // the sentence, an AND right after WHERE is dropped, and LIKE '%JUAN%' on UPPER(C.NOM_EMPL)
  // becomes "Que contenga  'JUAN'". Double spaces count in the comparison.
  const Case cases[] = {
      {" WHERE C.COD_EMPR = 12 AND C.IND_ACTI = 'A' ORDER BY C.COD_EMPL",
       "Código Empresa Igual a 12 y Indicador Actividad = 'A'"},
      {" where c.cod_empr = 12 order by c.cod_empl", "Código Empresa Igual a 12"},
      {" WHERE AND C.TIP_CONT = 'S'", "Tipo Contrato = 'S'"},
      {" WHERE NM_CONTR.COD_CARG <> 3", "Cargo Diferente a 3"},
      {" WHERE UPPER(C.NOM_EMPL) LIKE '%JUAN%'", " Nombres  Que contenga  'JUAN'"},
      {" WHERE C.FEC_VENC IS NULL OR C.COD_CCOS <> 3",
       "Fecha Vencimiento Es Nulo o Centro de Costo Diferente a 3"},
      {" WHERE C.SUE_BASI BETWEEN 100 AND 200", "Consecutivo Libro Entre 100 y 200"},
      {" WHERE C.COD_EMPR >= 1 AND\r\n  C.COD_CCOS IN (1, 2)",
       "Código Empresa Mayor o Igual a 1 y Centro de Costo Está en  1, 2"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Sentence(List(c.condition)), c.sentence) << c.condition;
}

TEST_F(FilterDescription, TheCompanySwitch) {
  const std::string condition = " WHERE C.COD_EMPR = 1";
  // No row, "N" (also padded): nothing. The country's row comes before the
  // general one.
  server_->Execute("DELETE FROM GN_PELMF");
  EXPECT_EQ(Sentence(List(condition)), "");
  Describe(" N ");
  EXPECT_EQ(Sentence(List(condition)), "");
  Describe("S");
  EXPECT_EQ(Sentence(List(condition)), "Código Empresa Igual a 1");
  // The general row still holds "S", so the empty sentence below comes from the country's "N".
  fixtures::InsertRow(*server_, "GN_PELMF",
                      {{"COD_VARI", "Z0000241"}, {"PAI_VARI", 1}, {"VAL_VARI", "N"}});
  EXPECT_EQ(Sentence(List(condition)), "");
  // The company's configuration group comes after its country.
  server_->Execute("UPDATE GN_EMPRE SET COD_PEFL = 5 WHERE COD_EMPR = 1");
  // EMP_VARI 5 matches the COD_PEFL just set, yet the country's "N" still decides until its row is
  // deleted.
  fixtures::InsertRow(*server_, "GN_PELMF",
                      {{"COD_VARI", "Z0000241"}, {"EMP_VARI", 5}, {"VAL_VARI", "S"}});
  EXPECT_EQ(Sentence(List(condition)), "");
  server_->Execute("DELETE FROM GN_PELMF WHERE PAI_VARI = 1");
  EXPECT_EQ(Sentence(List(condition)), "Código Empresa Igual a 1");
}

TEST_F(FilterDescription, AStatementTheParserCannotReadRaises) {
  // The quote opened before A has no end.
  EXPECT_THROW(Sentence("SELECT C.COD_EMPL FROM NM_CONTR C WHERE C.COD_EMPR = 'A"), rt::Exception);
}

TEST_F(FilterDescription, TheQueryByExampleStatementsParse) {
  module::TFrmNmContr& window = Create();
  window.DBQbe1.SetDataset(&Contract());
  window.DBQbe1.Inicializar(false);
  window.DBQbe1.SetEmpresa("1");
  struct Case {
    const char* field;
    const char* entry;
    const char* sentence;
  };
  // A date entry becomes a half-open range: 14/03/2025 gives from the 14th at 00:00:00 up to, but
  // not including, the 15th at 00:00:00.
  const Case cases[] = {
      {"", "", "Código Empresa Igual a 1"},
      {"nro_cont", "<>C-1", "Código Empresa Igual a 1  y  Nro. Contrato <> 'C-1'"},
      {"cod_carg", "GER*", "Código Empresa Igual a 1  y   Cargo  Que contenga  'GER'"},
      {"fec_ingr", "14/03/2025",
       "Código Empresa Igual a 1  y  Fecha Inicio >= '2025-03-14 00:00:00'  y Fecha Inicio < "
       "'2025-03-15 00:00:00'"},
      {"sue_basi", ">=1000", "Código Empresa Igual a 1  y  Consecutivo Libro Mayor o Igual a 1000"},
  };
  for (const Case& c : cases) {
    // This drops the previous case's entry but keeps the company, so each expected sentence begins
    // with "Código Empresa Igual a 1".
    window.DBQbe1.LimpiarCondiciones();
    if (*c.field) window.DBQbe1.SetCondicion(c.field, c.entry);
    const std::string sentence = Sentence(window.DBQbe1.Statement(""));
    EXPECT_EQ(sentence, c.sentence) << c.field;
  }
}

}  // namespace

// The contract list report: its blocks for a small list, its variables, its
// modes, and the preview and print through the dialog service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "PageRecorder.h"
#include "module/DtmReportes.h"
#include "rt/Clock.h"
#include "rt/DateTime.h"
#include "ui/Controls.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Fixture for the report tests. Each test fills tables on the inherited server, opens the window's
// list with OpenList(), builds with PrepareReport(), then reads the pages as text. Cells of one
// line are joined by " | " and an empty cell keeps its separator, so expectations with blanks
// between bars check that a cell is present but empty.
class ContractReport : public moduletest::ContractWindowWorld {
 protected:
  // previous_ takes the old global in the initializer list, before the body points the global at
  // this fixture's reports_.
  ContractReport() : previous_(module::DtmReportes) { module::DtmReportes = &reports_; }
  // The window goes first, while the global still points at a live reports_. Left to the base
  // class, it would be destroyed after reports_, because derived members die before the base
  // destructor runs.
  ~ContractReport() override {
    window_.reset();
    module::DtmReportes = previous_;
  }

  // Company 1 of `country`, with its NIT and entity kind.
  void Company(int country, const std::string& entity = "") {
    // Clearing the table first lets a test call this repeatedly and still have one company row.
    server_->Execute("DELETE FROM GN_EMPRE");
    fixtures::InsertRow(*server_, "GN_EMPRE",
                        {{"COD_EMPR", 1},
                         {"NOM_EMPR", "Alfa S.A."},
                         {"NIT_EMPR", "900123"},
                         {"PAI_EMPR", country},
                         {"TIP_ENTI", entity}});
  }
  // Creates the window, opens the company row and the contract list.
  module::TFrmNmContr& OpenList(const std::string& tqn = "N") {
    // Create() must come first: the tests reset dtm_ between cases and the next line already
    // dereferences it.
    module::TFrmNmContr& window = Create();
    suite::SClientDataSet& company = dtm_->QryGnEmpre();
    // The parameter is set while the query is closed, so that Open() runs it for company 1.
    company.Close();
    company.Params().ParamByName("PCODEMPR").SetAsSmallInt(1);
    company.Open();
    window.gStPelmfTQN = tqn;
    Contract().Open();
    return window;
  }
  // Every line of every page of the last build, one text.
  std::string Printed() const {
    // Each line gets its own "\n", so an expected text that ends in "\n" also proves that nothing
    // follows the last cell.
    std::string text;
    const report::TReportDocument& document = reports_.RptNmContr();
    for (size_t page = 0; page < document.Pages.size(); ++page)
      for (const std::string& line : document.PageLines(page)) text += line + "\n";
    return text;
  }
  std::vector<std::string> Lines(size_t page = 0) const {
    return reports_.RptNmContr().PageLines(page);
  }
  rt::Variant Variable(const std::string& name) {
    // The starting value is a marker: if it comes back, the report did not answer to that name.
    rt::Variant value = "sin valor";
    reports_.RptNmContrGetValue(name, value);
    return value;
  }
  // How many lines of the last build begin with `prefix`.
  int LinesStartingWith(const std::string& prefix) const {
    // Only the start of a line counts, so a caption further along a line is not found. A prefix
    // such as "Identificación: 10 " needs its trailing space, or employee 100 would match too.
    int count = 0;
    const report::TReportDocument& document = reports_.RptNmContr();
    for (size_t page = 0; page < document.Pages.size(); ++page)
      for (const std::string& line : document.PageLines(page))
        if (line.starts_with(prefix)) ++count;
    return count;
  }

  module::TDtmReportes reports_;
  module::TDtmReportes* previous_;
  // Fixed at 14/03/2025 09:30:05, so the date and time printed in the header can be compared
  // literally.
  rt::FixedClock clock_{rt::TDateTime(rt::EncodeDate(2025, 3, 14) + rt::EncodeTime(9, 30, 5))};
};

// A group ends when the employee changes from one row to the next; rows are not gathered by
// employee. Employees 10, 10, 20 give two headers, while 10, 20, 10 give three, two of them for
// employee 10.
TEST_F(ContractReport, GroupsFollowTheEmployeeOfAdjacentRows) {
  struct Case {
    std::vector<int> employees;
    int headersOf10;
    int headers;
  };
  const Case cases[] = {{{10, 10, 20}, 1, 2}, {{10, 20, 10}, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.headers << " groups");
    Company(1);
    server_->Execute("DELETE FROM NM_CONTR");
    for (size_t row = 0; row < c.employees.size(); ++row)
      fixtures::InsertContract(*server_, 1, c.employees[row], std::to_string(row + 1));
    // Both objects are dropped so that OpenList() starts each case afresh on the rows just
    // inserted.
    window_.reset();
    dtm_.reset();
    OpenList();
    // Checks that the list keeps the insertion order. If it were sorted by employee, 10, 20, 10
    // would end in 20 and the group counts below would mean nothing.
    Contract().Last();
    ASSERT_EQ(Contract().FieldByName("cod_empl").AsInteger(), c.employees.back());
    // Back to the first row, the position the RecNo() check at the end of the case expects to find
    // after the build.
    Contract().First();
    reports_.PrepareReport();

    EXPECT_EQ(LinesStartingWith("Identificación: 10 "), c.headersOf10);
    EXPECT_EQ(LinesStartingWith("Identificación: "), c.headers);
    // The detail caption comes once per contract, three in both cases, however the rows are
    // grouped.
    EXPECT_EQ(LinesStartingWith("Contrato | Centro Costo | Cargo | Inicio | Vencimiento"), 3);
    EXPECT_THAT(Printed(), HasSubstr("Total Registros de Detalle : | 3\n"));
    // The list stays where it was.
    EXPECT_EQ(Contract().RecNo(), 1);
  }
}

// With no contracts there is still one page with the full header and the total, but no group
// header.
TEST_F(ContractReport, AnEmptyListPrintsHeadersAndACountOfZero) {
  Company(1);
  OpenList();
  reports_.PrepareReport();

  ASSERT_EQ(reports_.RptNmContr().Pages.size(), 1u);
  const std::vector<std::string> lines = Lines();
  // Stops the test before lines[0] to lines[2] are read from a shorter page.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Alfa S.A. | Página: 1");
  EXPECT_EQ(lines[1], "NIT: 900123 | Fecha: 14/03/2025");
  EXPECT_EQ(lines[2], "Nómina - Reporte Contratos | Hora: 09:30:05");
  EXPECT_EQ(LinesStartingWith("Identificación: "), 0);
  EXPECT_THAT(Printed(), HasSubstr("Total Registros de Detalle : | 0\n"));
}

// Two contracts of one employee: the first has codes that have a text, the second mostly codes
// that have none. A text left over from the first row would show up in the second.
TEST_F(ContractReport, RowTextsComeFromTheirOwnRowOnly) {
  Company(1, "P");
  fixtures::InsertContract(*server_, 1, 10, "1",
                           {{"IND_ACTI", "P"},
                            {"TIP_SALA", "V"},
                            {"REG_SALA", "A"},
                            {"GAS_PERS", "T"},
                            {"EJE_CONT", "T"},
                            {"MOD_ALID", "H"},
                            {"FUE_LABO", "FMA"},
                            {"PEN_TIPO", 63},
                            {"REG_PENS", "L"},
                            {"TIP_CNFJ", "H"}});
  // MOD_ALID is "H" here as well, but EJE_CONT is "P", so the modality caption and text must both
  // stay blank.
  fixtures::InsertContract(*server_, 1, 10, "2",
                           {{"IND_ACTI", "X"},
                            {"TIP_SALA", "Q"},
                            {"REG_SALA", "Z"},
                            {"GAS_PERS", "Q"},
                            {"EJE_CONT", "P"},
                            {"MOD_ALID", "H"},
                            {"FUE_LABO", "ZZZ"},
                            {"PEN_TIPO", 99},
                            {"REG_PENS", "Q"}});
  // Without this right the pay regime text would be blank in both rows, and ACOGIDO could not be
  // expected in the first.
  RightsRow("ANA", {{"PER_VIRS", "S"}});
  OpenList();
  reports_.PrepareReport();
  const std::string text = Printed();
  // Finds the second detail caption, where the second contract's block begins. The line "Ejecución
  // del Contrato : |" does not match, since a colon stands between the word and the bar.
  const size_t second = text.find("Contrato |", text.find("Contrato |") + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string first = text.substr(0, second);
  const std::string other = text.substr(second);

  EXPECT_THAT(first, HasSubstr("Actividad | Tipo Salario | Régimen Salarial | Dependencia\n"
                               "PENSIONADO | VARIABLE | ACOGIDO | \n"));
  // The first row has TIP_CNFJ "H", which changes the label of the basic amount to Honorarios; the
  // second row does not set it and keeps Sueldo Básico.
  EXPECT_THAT(first, HasSubstr("Honorarios: | "));
  EXPECT_THAT(first, HasSubstr("Gastos de Personal\nOficial\n"));
  EXPECT_THAT(first, HasSubstr("Ejecución del Contrato : | Teletrabajo | Modalidad : | Híbrido\n"));
  EXPECT_THAT(first, HasSubstr("Fuero Laboral :  | FMA - Fuero de maternidad |"));
  EXPECT_THAT(first, HasSubstr("Tipo de Cotizante/Pensión\n"
                               "63. Beneficiario de prestación humanitaria\n"));
  EXPECT_THAT(first, HasSubstr("Régimen de Pensión: | Ley 2381 de 2024\n"));

  EXPECT_THAT(other, HasSubstr("Actividad | Tipo Salario | Régimen Salarial | Dependencia\n"
                               " |  |  | \n"));
  EXPECT_THAT(other, HasSubstr("Sueldo Básico: | "));
  EXPECT_THAT(other, HasSubstr("Gastos de Personal\n\n"));
  EXPECT_THAT(other, HasSubstr("Ejecución del Contrato : | Presencial |  | \n"));
  EXPECT_THAT(other, HasSubstr("Fuero Laboral :  |  |"));
  EXPECT_THAT(other, HasSubstr("Tipo de Cotizante/Pensión\n\n"));
  EXPECT_THAT(other, HasSubstr("Régimen de Pensión: | \n"));
}

// The regime text prints only for "S". A missing rights row and an explicit "N" both leave the
// cell blank.
TEST_F(ContractReport, ThePayRegimeTextNeedsItsViewRight) {
  Company(1, "P");
  fixtures::InsertContract(*server_, 1, 10, "1", {{"IND_ACTI", "A"}, {"REG_SALA", "N"}});
  for (const char* right : {"", "N", "S"}) {
    SCOPED_TRACE(right);
    server_->Execute("DELETE FROM NM_PECTR");
    // The empty string stands for no rights row at all, so nothing is inserted in that case.
    if (*right) RightsRow("ANA", {{"PER_VIRS", right}});
    window_.reset();
    dtm_.reset();
    OpenList();
    reports_.PrepareReport();
    // With "S" the line holds "ACTIVO |  | NO ACOGIDO | ", otherwise "ACTIVO |  |  | ": the cell
    // keeps its place either way.
    EXPECT_THAT(Printed(), HasSubstr(std::string("ACTIVO |  | ") +
                                     (*right == 'S' ? "NO ACOGIDO" : "") + " | "));
  }
}

TEST_F(ContractReport, TheHeaderCarriesTheCompanyLogo) {
  Company(1);
  // The eight-byte PNG signature followed by plain text. It is not a drawable image, so the test
  // relies on the report carrying the bytes unchanged into the cell.
  const std::string logo = std::string("\x89PNG\r\n\x1a\n", 8) + "logo";
  server_->Execute("UPDATE GN_EMPRE SET BMP_REPO = ?1", {rt::Variant(logo)});
  OpenList();
  reports_.PrepareReport();
  const report::TReportPage& page = reports_.RptNmContr().Pages.at(0);
  int pictures = 0;
  for (const report::TReportCell& cell : page.Cells) {
    if (cell.Image.empty()) continue;
    ++pictures;
    EXPECT_EQ(cell.Image, logo);
    EXPECT_EQ(cell.Left, reports_.RptNmContr().Margin);
  }
  EXPECT_EQ(pictures, 1);
  // The picture must not add a cell to the text of the first line.
  EXPECT_EQ(Lines()[0], "Alfa S.A. | Página: 1");
}

// The country selects the caption, the table of texts and whether the pension regime line appears.
// Type 63 has a text in country 1 but none in country 2, where the caption is followed by an empty
// line.
TEST_F(ContractReport, ContributorTextsDependOnTheCountry) {
  struct Case {
    int country;
    int type;
    const char* caption;
    const char* text;
    bool pensionRegime;
  };
  const Case cases[] = {
      {4, 12, "Tipo De Trabajador", "", false},
      {4, 3, "Tipo De Trabajador", "3. Activo > 60 o 65 años (nunca pensionado)", false},
      {2, 63, "Tipo de Cotizante/Pensión", "", false},
      {2, 21, "Tipo de Cotizante/Pensión", "21. Estudiantes de Posgrado en Salud y Residentes ",
       false},
      {1, 63, "Tipo de Cotizante/Pensión", "63. Beneficiario de prestación humanitaria", true},
      {1, 72, "Tipo de Cotizante/Pensión", "72. Mujeres con aporte a pensión por pago por tercero.",
       true},
  };
  fixtures::InsertContract(*server_, 1, 10, "1");
  OpenList();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "country " << c.country << " type " << c.type);
    Company(c.country);
    // The company query holds the earlier row until it is reopened; without this every case would
    // print with the previous country.
    dtm_->QryGnEmpre().Close();
    dtm_->QryGnEmpre().Open();
    // No WHERE is needed, as the test inserts a single contract. The list is then reopened to read
    // the new type.
    server_->Execute("UPDATE NM_CONTR SET PEN_TIPO = " + std::to_string(c.type));
    Contract().Close();
    Contract().Open();
    reports_.PrepareReport();
    const std::string text = Printed();
    EXPECT_THAT(text, HasSubstr(std::string(c.caption) + "\n" + c.text + "\n"));
    EXPECT_EQ(text.find("Régimen de Pensión:") != std::string::npos, c.pensionRegime);
  }
}

// Each amount has its own right: PER_VIES for the basic pay, PER_VIE1 to PER_VIE3 for the other
// three, and PER_VSFV for the expiry date.
TEST_F(ContractReport, AmountsAndExpiryPrintOnlyWithTheViewRights) {
  Company(1);
  fixtures::InsertContract(*server_, 1, 10, "1",
                           {{"SUE_BASI", 1500000.0},
                            {"CON_FIJ1", 100.0},
                            {"CON_FIJ2", 200.0},
                            {"CON_FIJ3", 300.0},
                            {"FEC_VENC", rt::EncodeDate(2025, 6, 30)}});
  RightsRow("ANA", {{"PER_VIES", "N"}, {"PER_VIE1", "S"}, {"PER_VIE2", "S"}, {"PER_VSFV", "N"}});
  OpenList();
  reports_.PrepareReport();
  const std::string text = Printed();
  // The basic pay is blank because of "N", the third amount because PER_VIE3 was not given at all.
  EXPECT_THAT(text, HasSubstr("Sueldo Básico: |  | Otros:  | $ 100.00 | $ 200.00 | \n"));
  EXPECT_THAT(text, HasSubstr("01/02/2024 |  | "));
  EXPECT_THAT(text, Not(HasSubstr("30/06/2025")));

  server_->Execute("UPDATE NM_PECTR SET PER_VIES = 'S', PER_VIE3 = 'S', PER_VSFV = 'S'");
  // The rights are read from an open query, so the update above takes effect only after reopening
  // it.
  dtm_->DataSet("QryNmPectr").Close();
  dtm_->DataSet("QryNmPectr").Open();
  reports_.PrepareReport();
  EXPECT_THAT(Printed(), HasSubstr("Sueldo Básico: | $ 1,500,000.00 | Otros:  | $ 100.00 | "
                                   "$ 200.00 | $ 300.00\n"));
  EXPECT_THAT(Printed(), HasSubstr("01/02/2024 | 30/06/2025 | "));
}

// Either condition is enough. Without both, the column stays in the layout with an empty caption
// and an empty value, so the line keeps its second cell.
TEST_F(ContractReport, RetirementNoticeForCountry11OrTheCustomerFlag) {
  struct Case {
    int country;
    const char* tqn;
    bool shown;
  };
  for (const Case& c : {Case{1, "N", false}, Case{11, "N", true}, Case{1, "S", true}}) {
    SCOPED_TRACE(testing::Message() << c.country << " " << c.tqn);
    Company(c.country);
    server_->Execute("DELETE FROM NM_CONTR");
    fixtures::InsertContract(*server_, 1, 10, "1",
                             {{"CLA_CATE", "R"}, {"FEC_NOTR", rt::EncodeDate(2025, 1, 15)}});
    window_.reset();
    dtm_.reset();
    OpenList(c.tqn);
    reports_.PrepareReport();
    const std::string expected =
        c.shown
            ? "Clasificación de Catedra | Fecha Notificación de Retiro\nPostgrado | 15/01/2025\n"
            : "Clasificación de Catedra | \nPostgrado | \n";
    EXPECT_THAT(Printed(), HasSubstr(expected));
  }
}

// The line needs both a fixed-term contract ("F") and variable Z0000292 set to "S". The second
// contract has 7 months but type "I", so it never prints them.
TEST_F(ContractReport, ContractTimeCellsForFixedTermWhenTheVariableIsOn) {
  Company(1);
  fixtures::InsertContract(*server_, 1, 10, "1", {{"TIP_CNFJ", "F"}, {"TIM_MESE", 6}});
  fixtures::InsertContract(*server_, 1, 10, "2", {{"TIP_CNFJ", "I"}, {"TIM_MESE", 7}});
  OpenList();
  reports_.PrepareReport();
  EXPECT_EQ(LinesStartingWith("Tiempo de contrato en meses :"), 0);

  // Nothing is reopened between this insert and the next build, so the report has to look the
  // variable up each time it is prepared.
  fixtures::InsertRow(*server_, "GN_PELMF", {{"COD_VARI", "Z0000292"}, {"VAL_VARI", "S"}});
  reports_.PrepareReport();
  EXPECT_EQ(LinesStartingWith("Tiempo de contrato en meses : | 6 |"), 1);
  EXPECT_EQ(LinesStartingWith("Tiempo de contrato en meses :"), 1);
}

TEST_F(ContractReport, VariablesAnswerFromTheCurrentRow) {
  Company(1);
  // The department name is found in two steps: RMT_NIVE 7 of the contract matches RMT_ANIV 7 here,
  // which gives level 2, code 3, and GN_NIVEL holds the name for that pair.
  fixtures::InsertRow(*server_, "GN_ANIVE",
                      {{"COD_EMPR", 1},
                       {"COD_ARBO", 1},
                       {"IDE_ARBO", "NM"},
                       {"RMT_ANIV", 7},
                       {"NUM_NIVE", 2},
                       {"COD_NIVE", 3}});
  fixtures::InsertRow(*server_, "GN_NIVEL",
                      {{"COD_EMPR", 1},
                       {"COD_ARBO", 1},
                       {"IDE_ARBO", "NM"},
                       {"NUM_NIVE", 2},
                       {"COD_NIVE", 3},
                       {"NOM_NIVE", "Tesorería"}});
  fixtures::InsertContract(
      *server_, 1, 10, "1",
      {{"COD_ARBO", 1}, {"IDE_ARBO", "NM"}, {"RMT_NIVE", 7}, {"CLA_CATE", "I"}});
  // This row has no department link, and its lower-case "p" has no category text, so both
  // variables must answer with an empty string.
  fixtures::InsertContract(*server_, 1, 10, "2", {{"CLA_CATE", "p"}});
  OpenList("S");

  EXPECT_EQ(Variable("gStCodUsua").AsString(), "ANA");
  EXPECT_EQ(Variable("gStNomProg").AsString(), "ZNmContr");
  EXPECT_EQ(Variable("gStPelmTQN").AsString(), "S");
  EXPECT_EQ(Variable("gStNomDepe").AsString(), "Tesorería");
  EXPECT_EQ(Variable("gStTipCate").AsString(), "Intersemestral");
  EXPECT_FALSE(Variable("gBoZ0000292").AsBoolean());
  // Names are exact: any other leaves the value as it was.
  EXPECT_EQ(Variable("gstcodusua").AsString(), "sin valor");
  EXPECT_EQ(Variable("gStOtra").AsString(), "sin valor");

  // Moving the list is enough to change the answers; no build is needed in between.
  Contract().Next();
  EXPECT_EQ(Variable("gStNomDepe").AsString(), "");
  EXPECT_EQ(Variable("gStTipCate").AsString(), "");
  // The blocks ask for them row by row.
  reports_.PrepareReport();
  EXPECT_THAT(Printed(), HasSubstr("ACTIVO |  |  | Tesorería\n"));
  EXPECT_THAT(Printed(), HasSubstr("Clasificación de Catedra | Fecha Notificación de Retiro\n"
                                   "Intersemestral | \n"));
  EXPECT_EQ(LinesStartingWith("ACTIVO |  |  | \n"), 0);
}

// The sentence needs two things: a condition in the list's query and variable Z0000241 set to "S".
// The three builds go through neither, the condition alone, and both.
TEST_F(ContractReport, SummaryShowsTheFilterSentenceOnlyWhenThereIsOne) {
  Company(1);
  fixtures::InsertContract(*server_, 1, 10, "1");
  OpenList();
  reports_.PrepareReport();
  EXPECT_EQ(LinesStartingWith("Filtros de información QBE"), 0);

  // A condition, but the company does not describe filters.
  Contract().Close();
  // The condition is added to the list's own query text, and the report later words it as "Código
  // Empresa Igual a 1".
  Contract().SetCommandText(dtm_->gStQuery + " WHERE C.COD_EMPR = 1");
  Contract().Open();
  reports_.PrepareReport();
  EXPECT_EQ(LinesStartingWith("Filtros de información QBE"), 0);

  fixtures::InsertRow(*server_, "GN_PELMF", {{"COD_VARI", "Z0000241"}, {"VAL_VARI", "S"}});
  reports_.PrepareReport();
  EXPECT_THAT(Printed(), HasSubstr("Total Registros de Detalle : | 1\n"
                                   "Filtros de información QBE\n"
                                   "Código Empresa Igual a 1\n"));
}

TEST_F(ContractReport, LongListsBreakIntoPagesEachWithTheHeader) {
  Company(1);
  for (int employee = 1; employee <= 8; ++employee)
    fixtures::InsertContract(*server_, 1, employee, "1");
  OpenList();
  reports_.PrepareReport();
  const report::TReportDocument& document = reports_.RptNmContr();
  ASSERT_GT(document.Pages.size(), 1u);
  for (size_t page = 0; page < document.Pages.size(); ++page) {
    EXPECT_EQ(Lines(page)[0], "Alfa S.A. | Página: " + std::to_string(page + 1));
    // The bottom edge of a cell may touch the lower margin but not cross it, so a block that does
    // not fit has to move to the next page.
    for (const report::TReportCell& cell : document.Pages[page].Cells)
      EXPECT_LE(cell.Top + cell.Height, document.PageHeight - document.Margin) << cell.Text;
  }
  // One header per employee over all the pages: a page break neither repeats nor loses one.
  EXPECT_EQ(LinesStartingWith("Identificación: "), 8);
}

TEST_F(ContractReport, ModesOfTheWindowControls) {
  Company(1);
  fixtures::InsertContract(*server_, 1, 10, "1");
  module::TFrmNmContr& window = OpenList();
  std::vector<std::string> written;
  // Stands in for the PDF writer and records only the path, so no file is created.
  reports_.frxPDFExport1 = [&](const report::TReportDocument& document, const std::string& path) {
    EXPECT_FALSE(document.Pages.empty());
    written.push_back(path);
  };

  // Unknown modes and senders do nothing: no dialog comes.
  reports_.GenerarReporte("");
  reports_.GenerarReporte("X");
  // Modes are case-sensitive.
  reports_.GenerarReporte("p");
  window.spbPreviewClick(&window.SpBExcel);

  // Print: no printer, so a PDF file the person names; cancel writes nothing.
  reports_.frxPDFPrint = [&](const report::TReportDocument&, const std::string& path) {
    written.push_back(path);
    return std::make_unique<moduletest::TPageRecorder>();
  };
  // The answers are used in order: the click on spbImprimir gets the path, and GenerarReporte("B")
  // gets the empty name, which means cancelled. Only one path is therefore written.
  dialogs_.ExpectSaveFile("/tmp/contratos.pdf").ExpectSaveFile("");
  window.spbImprimir.Click();
  reports_.GenerarReporte("B");
  EXPECT_EQ(written, std::vector<std::string>{"/tmp/contratos.pdf"});
  written.clear();

  // Preview: the first page, the export from it, then closed.
  dialogs_.ExpectModal("FrmVistaPrevia", [&](ui::TForm& form) {
    auto& preview = dynamic_cast<module::TFrmVistaPrevia&>(form);
    EXPECT_EQ(preview.LblPagina.Caption(), "Página 1 de 1");
    EXPECT_EQ(preview.MemPagina.Lines().Strings(0), "Alfa S.A. | Página: 1");
    // There is only one page, so there is nothing to move on to.
    EXPECT_FALSE(preview.BtnSiguiente.Enabled());
    preview.BtnExportar.Click();
    preview.BtnCerrar.Click();
  });
  dialogs_.ExpectSaveFile("/tmp/vista.pdf");
  window.spbPreview.Click();
  EXPECT_EQ(written.back(), "/tmp/vista.pdf");
}

// No export function is assigned here. The report is built first, so the exception cannot come
// from a document that was never prepared.
TEST_F(ContractReport, WithoutAPdfWriterTheExportSaysSo) {
  Company(1);
  OpenList();
  reports_.PrepareReport();
  EXPECT_THROW(reports_.ExportarPdf(), rt::Exception);
}

}  // namespace

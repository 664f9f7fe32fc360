// The query by example on a contract list of the in-memory server: the rows a
// person's conditions find, and what hostile text does (nothing).
#include <gtest/gtest.h>

#include "SuiteWorld.h"
#include "fixtures/ui_Dialogs.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SClientDataSet.h"
#include "suite/ZSDBQbe.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace {

// Each test drives a TZSDBQbe bound to a client data set, then checks the SQL text left in the
// set, the rows that come back, or both. The fixture seeds four contracts, gives the list its
// statement, arms the query object and runs a first query whose condition is false for every row,
// so a test body starts with an open, empty list. From there a test usually clears the conditions,
// sets new ones, calls Zquery and reads the rows through Employees. Conditions stay in the query
// object between queries, so loops over several cases must clear them first.
constexpr const char* kList =
    "SELECT\nC.COD_EMPR, C.COD_EMPL, C.NRO_CONT, C.COD_CARG, C.FEC_INGR, C.SUE_BASI,\n"
    "C.CAS_CONT, C.ACT_USUA\nFROM NM_CONTR C\n";

class QbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Company 2 repeats the position and hire date of employee 10, so a query that lost its
    // company condition would show employee 20 as well. O'NEIL puts a quote into stored data, not
    // only into what is typed.
    const struct {
      int company;
      double employee;
      const char* position;
      rt::TDateTime hired;
      double salary;
    } contracts[] = {
        {1, 10, "GER01", rt::EncodeDate(2024, 2, 1), 5000},
        {1, 11, "AUX02", rt::EncodeDate(2024, 2, 1), 1500},
        {1, 12, "O'NEIL", rt::EncodeDate(2023, 7, 15), 2500},
        {2, 20, "GER01", rt::EncodeDate(2024, 2, 1), 7000},
    };
    for (const auto& c : contracts)
      fixtures::InsertContract(*server_, c.company, c.employee, "1",
                               {{"COD_CARG", c.position},
                                {"FEC_INGR", c.hired},
                                {"FEC_CONT", c.hired},
                                {"SUE_BASI", c.salary}});
    list_.SetRemoteServer(server_.get());
    list_.SetCommandText(kList);
    // CAS_CONT stays in the select list and in the rows but takes no conditions.
    qbe_.ExcluirCampos().Add("CAS_CONT");
    qbe_.SetDataset(&list_);
    qbe_.Inicializar(false);
    qbe_.SetEmpresa("1");
    // The company condition already opens the WHERE part, so this text joins it with AND. The list
    // opens without rows but with its field definitions.
    qbe_.Zquery(" AND 1=0");
  }

  // Employees of the rows the list holds, in order.
  std::vector<int> Employees() {
    // Reading moves the list's cursor and leaves it at the end. The base statement has no ORDER
    // BY, so the expected vectors follow the order in which the server returns the rows.
    std::vector<int> result;
    for (list_.First(); !list_.Eof(); list_.Next())
      result.push_back(static_cast<int>(list_.FieldByName("COD_EMPL").AsInteger()));
    return result;
  }

  // Counts the contracts of both companies through a data set of its own, so the list under test
  // keeps its statement, rows and cursor.
  int ContractsInTable() {
    suite::SClientDataSet count("QryCuenta");
    count.SetRemoteServer(server_.get());
    count.SetProviderName("DtsPTemporal");
    count.SetCommandText("SELECT COUNT(*) AS N FROM NM_CONTR");
    count.Open();
    return static_cast<int>(count.FieldByName("N").AsInteger());
  }

  // Declaration order matters: members are destroyed in reverse, so the query object goes before
  // the list it was given a pointer to, and the list before its server.
  std::unique_ptr<appserver::SqliteAppServer> server_ = suitetest::SuiteServer();
  suite::SClientDataSet list_{"QryNmContr"};
  suite::TZSDBQbe qbe_;
};

TEST_F(QbeTest, EitherEmptyingTextOpensTheListEmptyWithItsFields) {
  EXPECT_TRUE(list_.Active());
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_NE(list_.FindField("FEC_INGR"), nullptr);
  // The base text ends in a line break, which is trimmed before the WHERE part is added.
  EXPECT_EQ(list_.CommandText(), rt::TrimRight(kList) + " WHERE (C.COD_EMPR = 1) AND 1=0");

  // The second round brings the emptying text with its own WHERE instead of AND. The list must
  // still open, with the eight columns of the select list.
  qbe_.SetEmpresa("0");
  qbe_.Zquery(" WHERE 1=0");
  EXPECT_TRUE(list_.Active());
  EXPECT_TRUE(list_.IsEmpty());
  EXPECT_EQ(list_.FieldCount(), 8);

  // By now the list's command text carries the WHERE part of the last query. Taking that text as
  // the new base would pile up a second set of conditions.
  qbe_.Inicializar(false);
  qbe_.SetEmpresa("1");
  qbe_.Zquery(" AND 1=0");
  EXPECT_EQ(list_.CommandText(), rt::TrimRight(kList) + " WHERE (C.COD_EMPR = 1) AND 1=0")
      << "arming again keeps the base statement";
}

TEST_F(QbeTest, ConditionsOnTextNumberAndDateFieldsFindTheirRows) {
  // Typed text matches whatever its case, "*" stands for any run of characters, and dates are read
  // day first: 01/02/2024 is 1 February, the hire date of employees 10 and 11. Several entries
  // must all hold, so adding a salary below 2000 to that date leaves only 11.
  const struct {
    std::vector<std::pair<const char*, const char*>> entries;
    std::vector<int> expected;
  } cases[] = {
      {{}, {10, 11, 12}},
      {{{"COD_CARG", "ger01"}}, {10}},
      {{{"COD_CARG", "*0*"}}, {10, 11}},
      {{{"COD_CARG", "o'neil"}}, {12}},
      {{{"COD_EMPL", "11"}}, {11}},
      {{{"SUE_BASI", ">= 2500"}}, {10, 12}},
      {{{"FEC_INGR", "01/02/2024"}}, {10, 11}},
      {{{"FEC_INGR", "<2024-01-01"}}, {12}},
      {{{"FEC_INGR", "1/2/2024"}, {"SUE_BASI", "<2000"}}, {11}},
  };
  for (const auto& c : cases) {
    // Clearing drops the typed entries but not the company, which is why employee 20 appears in no
    // expected result.
    qbe_.LimpiarCondiciones();
    for (const auto& [field, entry] : c.entries) qbe_.SetCondicion(field, entry);
    qbe_.Zquery("");
    EXPECT_EQ(Employees(), c.expected) << qbe_.Statement("");
  }
}

TEST_F(QbeTest, TheLastDayADateCanHoldIsComparedWithoutANextDay) {
  fixtures::InsertContract(
      *server_, 1, 13, "1",
      {{"FEC_INGR", rt::EncodeDate(9999, 12, 31)}, {"FEC_CONT", rt::EncodeDate(9999, 12, 31)}});
  // A day is normally bounded by the midnight that follows it, and 31/12/9999 has none. Equality
  // then needs only the lower bound, "greater than" finds nothing and "up to" takes in every
  // seeded date. 30/12/9999 still has a next day, so an equal match there must leave out employee
  // 13.
  const struct {
    const char* entry;
    std::vector<int> expected;
  } cases[] = {
      {"31/12/9999", {13}},          {">31/12/9999", {}},
      {">=31/12/9999", {13}},        {"<>31/12/9999", {10, 11, 12}},
      {"<31/12/9999", {10, 11, 12}}, {"<=31/12/9999", {10, 11, 12, 13}},
      {">30/12/9999", {13}},         {"30/12/9999", {}},
  };
  for (const auto& c : cases) {
    qbe_.LimpiarCondiciones();
    qbe_.SetCondicion("FEC_INGR", c.entry);
    qbe_.Zquery("");
    EXPECT_EQ(Employees(), c.expected) << c.entry << ": " << qbe_.Statement("");
  }
  qbe_.LimpiarCondiciones();
  qbe_.SetCondicion("FEC_INGR", "31/12/9999");
  EXPECT_NE(qbe_.Statement("").find("C.FEC_INGR >= '9999-12-31 00:00:00'"), std::string::npos);
}

// Quotes, comment marks, statement separators and OR 1=1 stay inside the one
// text literal: they find nothing, change no other part of the statement and
// touch no row.
TEST_F(QbeTest, HostileTextFindsNothingAndChangesNoStatement) {
  const char* hostile[] = {
      "x' OR '1'='1", "' OR 1=1 --", "GER01'; DELETE FROM NM_CONTR; --",
      "GER01 OR 1=1", "GER01' --",   "*' OR 'a'='a",
  };
  for (const char* text : hostile) {
    qbe_.LimpiarCondiciones();
    qbe_.SetCondicion("COD_CARG", text);
    qbe_.Zquery("");
    EXPECT_TRUE(list_.IsEmpty()) << text;
    // The expected literal is built here step by step: quotes doubled, letters raised, then "*"
    // turned into "%". For example, *' OR 'a'='a becomes %'' OR ''A''=''A.
    std::string literal;
    for (const char* p = text; *p; ++p)
      literal += *p == '\'' ? std::string("''") : std::string(1, *p);
    const std::string value = rt::ReplaceAll(rt::UpperCase(literal), "*", "%");
    // A wildcard switches the condition from plain equality to LIKE on the upper-cased column.
    const std::string condition = value.find('%') == std::string::npos
                                      ? "C.COD_CARG = '" + value + "'"
                                      : "UPPER(C.COD_CARG) LIKE '" + value + "'";
    EXPECT_EQ(list_.CommandText(),
              rt::TrimRight(kList) + " WHERE (C.COD_EMPR = 1) AND (" + condition + ")");
  }
  EXPECT_EQ(ContractsInTable(), 4);

  // A number field refuses the text as soon as the condition is set, before any query is built.
  for (const char* text : {"1 OR 1=1", "1; DELETE FROM NM_CONTR", "1--"})
    EXPECT_THROW(qbe_.SetCondicion("COD_EMPL", text), rt::EConvertError) << text;
}

// LIKE of the server folds only unaccented letters, and "_" would stand for
// any character: the patterns a person types find what they say.
TEST_F(QbeTest, PatternsMatchSpanishLettersInAnyCaseAndUnderscoresLiterally) {
  for (const auto& [employee, position] :
       {std::pair{13.0, "Peña01"}, std::pair{14.0, "AUX_2"}, std::pair{15.0, "ÑANDÚ"}})
    fixtures::InsertContract(*server_, 1, employee, "1",
                             {{"COD_CARG", position},
                              {"FEC_INGR", rt::EncodeDate(2024, 2, 1)},
                              {"FEC_CONT", rt::EncodeDate(2024, 2, 1)}});
  // "AUX_*" must find AUX_2 but not employee 11's AUX02, which an unescaped underscore would also
  // match. The negated pattern returns every other contract of company 1, including 11.
  const struct {
    const char* entry;
    std::vector<int> expected;
  } cases[] = {
      {"peña*", {13}},
      {"PEÑA*", {13}},
      {"*ña0*", {13}},
      {"ñandú*", {15}},
      {"AUX_*", {14}},
      {"AUX_2*", {14}},
      {"<>AUX_*", {10, 11, 12, 13, 15}},
      {"peña01", {13}},
  };
  for (const auto& c : cases) {
    qbe_.LimpiarCondiciones();
    qbe_.SetCondicion("COD_CARG", c.entry);
    qbe_.Zquery("");
    EXPECT_EQ(Employees(), c.expected) << c.entry << ": " << list_.CommandText();
  }
}

// A base statement whose own condition holds an OR: the company condition
// and the emptying text hold for every row, not only for the last OR term.
TEST_F(QbeTest, TheBaseConditionKeepsItsOrToItself) {
  // The list gets a new base statement, so the query object must be armed again to work from it.
  // The company set in SetUp survives that call.
  list_.Close();
  list_.SetCommandText(rt::TrimRight(kList) +
                       " WHERE C.COD_CARG = 'AUX02' OR C.COD_CARG = 'GER01'\nORDER BY C.COD_EMPL");
  qbe_.Inicializar(false);
  // AND binds tighter than OR, so without parentheses around the base condition the AUX02 row
  // would pass in spite of 1=0.
  qbe_.Zquery(" AND 1=0");
  EXPECT_TRUE(list_.Active());
  EXPECT_TRUE(list_.IsEmpty());
  qbe_.Zquery("");
  EXPECT_EQ(Employees(), (std::vector<int>{10, 11})) << "company 1 only";
  qbe_.SetCondicion("COD_EMPL", "<11");
  qbe_.Zquery("");
  EXPECT_EQ(Employees(), std::vector<int>{10});
}

// A data set that runs its provider's own statement has nothing to add
// conditions to: the query by example says so and leaves the set alone
// instead of sending a bare WHERE.
TEST_F(QbeTest, ADataSetWithoutAStatementIsRefused) {
  // This set never gets a command text, so it opens with the four contracts of both companies.
  suite::SClientDataSet catalogue{"QryNmContr"};
  catalogue.SetRemoteServer(server_.get());
  catalogue.Open();
  ASSERT_EQ(catalogue.RecordCount(), 4);
  suite::TZSDBQbe qbe;
  qbe.SetDataset(&catalogue);
  qbe.Inicializar(false);
  qbe.SetEmpresa("1");
  EXPECT_TRUE(qbe.CamposOfrecidos().empty());
  for (const char* extra : {" AND 1=0", " WHERE 1=0", ""}) {
    // The message is compared as well as the type, so the exception is caught by hand, and a call
    // that returns normally is reported as a failure.
    try {
      qbe.Zquery(extra);
      ADD_FAILURE() << "no error for '" << extra << "'";
    } catch (const rt::Exception& error) {
      EXPECT_STREQ(error.what(),
                   "El conjunto de datos QryNmContr no tiene una sentencia SQL para la Consulta "
                   "por Ejemplo");
    }
    EXPECT_THROW(qbe.Statement(extra), rt::Exception);
  }
  EXPECT_TRUE(catalogue.Active());
  EXPECT_EQ(catalogue.RecordCount(), 4);
  EXPECT_EQ(catalogue.CommandText(), "");
}

// A query the server refuses leaves the list with the statement and rows it
// had, and the next query starts from the same base.
TEST_F(QbeTest, AFailedQueryLeavesTheListAsItWas) {
  qbe_.SetCondicion("COD_CARG", "GER*");
  qbe_.Zquery("");
  const std::string before = list_.CommandText();
  // The column does not exist, so the statement is well formed but fails at the server.
  EXPECT_THROW(qbe_.Zquery(" AND NO_EXISTE = 1"), rt::Exception);
  EXPECT_TRUE(list_.Active());
  EXPECT_EQ(list_.CommandText(), before);
  EXPECT_EQ(Employees(), std::vector<int>{10});

  // Arming again also drops the GER* entry, while the company stays, so only the company condition
  // follows the base.
  qbe_.Inicializar(false);
  qbe_.Zquery("");
  EXPECT_EQ(list_.CommandText(), rt::TrimRight(kList) + " WHERE (C.COD_EMPR = 1)")
      << "the base is still the list's own statement";
}

TEST_F(QbeTest, OnlyOfferedFieldsTakeConditions) {
  std::vector<std::string> offered;
  for (const suite::TQbeField& field : qbe_.CamposOfrecidos()) offered.push_back(field.Name);
  // The select list has eight columns; the excluded CAS_CONT and the audit column ACT_USUA drop
  // out, and the other six keep their order.
  EXPECT_EQ(offered, (std::vector<std::string>{"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CARG",
                                               "FEC_INGR", "SUE_BASI"}));
  // A field name has to match an offered field, so SQL text passed as a name is refused like an
  // unknown column.
  for (const char* field : {"CAS_CONT", "ACT_USUA", "NOM_EMPL", "C.COD_CARG) OR (1=1"})
    EXPECT_THROW(qbe_.SetCondicion(field, "1"), rt::Exception) << field;

  qbe_.Inicializar(true);
  EXPECT_NO_THROW(qbe_.SetCondicion("ACT_USUA", "ADMIN")) << "an audit user sees the audit columns";
}

TEST_F(QbeTest, TheFilterFormTakesTheEntriesAndRunsTheQuery) {
  fixtures::TestDialogs dialogs;
  // The handler plays the person while Ejecutar shows the form, so it must be registered before
  // that call. Each edit is found by "Edt" plus the field name.
  dialogs.ExpectModal("FrmZQbe", [](ui::TForm& form) {
    static_cast<ui::TEdit*>(form.FindComponent("EdtCOD_CARG"))->SetText("AUX*");
    static_cast<ui::TButton*>(form.FindComponent("BtnAceptar"))->Click();
  });
  EXPECT_TRUE(qbe_.Ejecutar());
  EXPECT_EQ(Employees(), std::vector<int>{11});
  EXPECT_EQ(qbe_.Condicion("COD_CARG"), "AUX*");

  // The form opens again with the entry of the previous run. Accepting "abc" for a number field
  // makes Ejecutar throw, and the stored conditions stay as they were before the form opened.
  dialogs.ExpectModal("FrmZQbe", [](ui::TForm& form) {
    EXPECT_EQ(static_cast<ui::TEdit*>(form.FindComponent("EdtCOD_CARG"))->Text(), "AUX*");
    static_cast<ui::TEdit*>(form.FindComponent("EdtCOD_EMPL"))->SetText("abc");
    static_cast<ui::TButton*>(form.FindComponent("BtnAceptar"))->Click();
  });
  EXPECT_THROW(qbe_.Ejecutar(), rt::EConvertError);
  EXPECT_EQ(qbe_.Condicion("COD_EMPL"), "") << "a refused entry keeps the previous conditions";
  EXPECT_EQ(qbe_.Condicion("COD_CARG"), "AUX*");

  dialogs.ExpectModal("FrmZQbe", [](ui::TForm& form) {
    static_cast<ui::TButton*>(form.FindComponent("BtnCancelar"))->Click();
  });
  EXPECT_FALSE(qbe_.Ejecutar());
}

}  // namespace

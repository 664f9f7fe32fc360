// The pension novelties a saved pensioner's contract reports: which change
// yields which row, what the row carries, and what a refused row does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/Clock.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using fixtures::Row;

constexpr int kCompany = ContractRuleWorld::kCompany;
constexpr double kEmployee = 100;
const rt::TDateTime kResolution = rt::EncodeDate(2023, 4, 3);
const rt::TDateTime kSalaryDate = rt::EncodeDate(2024, 1, 1);
// Midnight of the day. The clock runs at noon, so a novelty date equal to this value shows that
// the time was dropped.
const rt::TDateTime kWorkstationDay = rt::EncodeDate(2024, 6, 10);
// The leaving date an active contract carries: its hiring date.
const rt::TDateTime kHiring = rt::EncodeDate(2024, 2, 1);

// `base` with the columns of `changes` replaced or added.
Row Merged(Row base, const Row& changes) {
  // Works on its own copy of the base. Column names must match exactly, case included; a different
  // spelling would add a second column instead of replacing the first.
  for (const auto& [column, value] : changes) {
    auto same = std::find_if(base.begin(), base.end(),
                             [&column](const auto& item) { return item.first == column; });
    if (same == base.end())
      base.emplace_back(column, value);
    else
      same->second = value;
  }
  return base;
}

// A company with its tax number, one employee's contract saved with pension
// data, and the workstation's clock at noon of kWorkstationDay.
struct NoveltyWorld {
  // Must stay declared before the module reference, because members are initialised in the order
  // of declaration and the reference is taken from this world.
  ContractRuleWorld world;
  contracts::TDtmNmContr& module = *world.module;
  // Dates count in days, so 0.5 is noon.
  rt::FixedClock workstation{rt::TDateTime(kWorkstationDay.Value + 0.5)};

  // The company row is stored before the query opens, because the novelties take the tax number
  // from the opened query. A later change on the server is only seen after closing and reopening
  // it.
  NoveltyWorld() {
    world.Insert("GN_EMPRE", {{"COD_EMPR", kCompany}, {"NOM_EMPR", "Uno"}, {"NIT_EMPR", "900123"}});
    module.QryGnEmpre().Params().ParamByName("PCODEMPR").Value = kCompany;
    module.QryGnEmpre().Open();
  }

  // Optional: a test that leaves it out has a contract whose employee has no personal data. Birth
  // and death dates are not among the defaults, so a test that needs them passes them in.
  void Employee(const Row& values) {
    world.Insert("BI_EMPLE", Merged({{"COD_EMPR", kCompany},
                                     {"COD_EMPL", kEmployee},
                                     {"NOM_EMPL", "Rosa"},
                                     {"APE_EMPL", "Páez"},
                                     {"TIP_DOCU", "C"},
                                     {"PAI_RESI", 169},
                                     {"DTO_RESI", 11},
                                     {"MPI_RESI", 1},
                                     {"SEX_EMPL", "F"}},
                                    values));
  }

  // The saved contract: the pensioner's data of the snapshot, changed by
  // `changes`.
  void SavedContract(const Row& changes) {
    // Only the stored row receives `changes`; the snapshot below keeps the base values. The
    // difference between the two is therefore exactly what the test passes in.
    fixtures::InsertContract(*world.server, kCompany, kEmployee, "1",
                             Merged({{"IND_ACTI", "P"},
                                     {"PEN_TIPO", 1},
                                     {"COD_PENS", 2},
                                     {"RES_DEJA", "R1"},
                                     {"FEC_RESO", kResolution},
                                     {"PEN_COMP", "N"},
                                     {"MOD_PENS", 1},
                                     {"CSR_PAMP", 3},
                                     {"EST_PENS", "S"},
                                     {"FEC_SUEL", kSalaryDate},
                                     {"SUE_BASI", 1000.0},
                                     {"COD_MDEJ", "M1"},
                                     {"FEC_DEJA", kHiring}},
                                    changes));
    module.QryNmContr().Open();
    // The ASSERT leaves only this helper, not the calling test, so after a failure the test goes
    // on with an unfilled snapshot.
    ASSERT_TRUE(module.QryNmContr().Locate("nro_cont", rt::Variant("1")));

    // The contract as it was before the save, against which the novelties look for changes. These
    // values must mirror the base row above: a value altered in one place only would look like a
    // change in every test.
    contracts::TContrato& before = module.RegistroContrato;
    before.ind_acti = "P";
    before.pen_tipo = 1;
    before.cod_pens = 2;
    before.res_deja = "R1";
    before.fec_reso = kResolution;
    before.pen_comp = "N";
    before.mod_pens = 1;
    before.csr_pamp = 3;
    before.est_pens = "S";
    before.fec_suel = kSalaryDate;
    before.sue_basi = 1000;
    before.cod_mdej = "M1";
    before.fec_deja = kHiring;
  }

  // The writers in the order of the post-save propagation.
  void WriteNovelties() {
    // The order shows in the results, since StoredCodes lists the rows by their running number.
    // The salary novelty N04 is not among these and has its own test.
    module.NovedadN03();
    module.NovedadN06();
    module.NovedadN07();
    module.NovedadN08();
  }

  // The column list goes into the query as it is, and callers then address the values by their
  // position in that list.
  data::TDataPacket Stored(const std::string& columns) {
    return world.server->GetRecords(
        "DtsPTemporal", "SELECT " + columns + " FROM PN_NORUA ORDER BY RMT_NORU", data::TParams());
  }
  std::vector<std::string> StoredCodes() {
    const data::TDataPacket rows = Stored("COD_NOVE");
    std::vector<std::string> codes;
    for (size_t i = 0; i < rows.RowCount(); ++i) codes.push_back(rows.At(i, 0).AsString());
    return codes;
  }
};

TEST(PensionNovelties, EachReportableChangeYieldsItsNovelty) {
  struct Case {
    const char* Name;
    Row Changes;
    std::vector<std::string> Codes;
  };
  // Six pension fields lead to N03, each on its own. The situation code is read together with the
  // pension state: in state S, 5 and 7 give N06 but 8 gives nothing; in state A, 8 and 12 give N08
  // and 13 is past the range. Leaving pensioner status is reported for I, not for A. Two kinds of
  // change in one save give two rows.
  const Case cases[] = {
      {"nothing reportable", {{"OBS_ERVA", "otra"}}, {}},
      {"pension code", {{"COD_PENS", 5}}, {"N03"}},
      {"pension type", {{"PEN_TIPO", 2}}, {"N03"}},
      {"resolution", {{"RES_DEJA", "R2"}}, {"N03"}},
      {"resolution date", {{"FEC_RESO", rt::EncodeDate(2023, 4, 4)}}, {"N03"}},
      {"shared pension", {{"PEN_COMP", "S"}}, {"N03"}},
      {"pension mode", {{"MOD_PENS", 2}}, {"N03"}},
      {"situation 7 while in payroll", {{"CSR_PAMP", 7}}, {"N06"}},
      {"situation 8 while in payroll", {{"CSR_PAMP", 8}}, {}},
      {"situation 8 while suspended", {{"CSR_PAMP", 8}, {"EST_PENS", "A"}}, {"N08"}},
      {"situation 12 while suspended", {{"CSR_PAMP", 12}, {"EST_PENS", "A"}}, {"N08"}},
      {"situation 13 while suspended", {{"CSR_PAMP", 13}, {"EST_PENS", "A"}}, {}},
      {"retired pensioner", {{"IND_ACTI", "I"}}, {"N07"}},
      {"pensioner made active", {{"IND_ACTI", "A"}}, {}},
      {"pension code and situation", {{"COD_PENS", 5}, {"CSR_PAMP", 5}}, {"N03", "N06"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new world for each case, so that rows of an earlier case cannot be counted again.
    NoveltyWorld fresh;
    fresh.Employee({});
    fresh.SavedContract(c.Changes);
    fresh.WriteNovelties();
    // The whole list is compared, so an extra row fails as much as a missing one.
    EXPECT_EQ(fresh.StoredCodes(), c.Codes);
  }
}

TEST(PensionNovelties, TheRowCarriesTheContractTheEmployeeAndTheLatestPensionRecord) {
  NoveltyWorld w;
  w.Employee({{"PAG_EXTE", "N"},
              {"FEC_NACI", rt::EncodeDate(1950, 7, 8)},
              {"PAI_NACI", 169},
              {"DTO_NACI", 5},
              {"MPI_NACI", 2}});
  // Record 3 must win: it is later than record 1 of the same contract, while record 4 is later
  // still but belongs to contract 2. Its blanks are expected to be trimmed.
  const struct {
    int Id;
    const char* Ruaf;
    const char* Contract;
  } records[] = {{1, "VIEJO", "1"}, {3, " RUAF3 ", "1"}, {4, "OTRO", "2"}};
  for (const auto& record : records)
    w.world.Insert("PN_MAPEN", {{"COD_EMPR", kCompany},
                                {"COD_EMPL", kEmployee},
                                {"NRO_CONT", record.Contract},
                                {"RMT_MAPE", record.Id},
                                {"IDE_RUAF", record.Ruaf}});
  // The changed pension code is what makes N03 write a row; the row must carry the new 5, not the
  // snapshot's 2.
  w.SavedContract({{"COD_PENS", 5}});

  w.module.NovedadN03();

  // Several columns take their value from a field with another name: FEC_PAGO from the salary
  // date, CRE_PENS from COD_MDEJ and NRO_RESO from RES_DEJA. NRO_ADRE and NRO_PAPE both hold the
  // company's tax number. FEC_NOVE is the workstation's day because this contract has no real
  // leaving date.
  const std::pair<const char*, rt::Variant> expected[] = {
      {"ACT_USUA", "ADMIN"},
      {"ACT_HORA", fixtures::FixtureNow()},
      {"ACT_ESTA", "A"},
      {"COD_EMPR", kCompany},
      {"COD_EMPL", kEmployee},
      {"NRO_CONT", "1"},
      {"FEC_PAGO", kSalaryDate},
      {"COD_NOVE", "N03"},
      {"FEC_NOVE", kWorkstationDay},
      {"TIP_DOCU", "C"},
      {"APE_EMPL", "Páez"},
      {"NOM_EMPL", "Rosa"},
      {"PAI_RESI", 169},
      {"DTO_RESI", 11},
      {"MPI_RESI", 1},
      {"PEN_TIPO", 1},
      {"SUE_BASI", 1000.0},
      {"RES_EXTE", "N"},
      {"PAG_EXTE", "N"},
      {"CRE_PENS", "M1"},
      {"SEX_EMPL", "F"},
      {"FEC_NACI", rt::EncodeDate(1950, 7, 8)},
      {"PAI_NACI", 169},
      {"DTO_NACI", 5},
      {"MPI_NACI", 2},
      {"COD_PENS", 5},
      {"NRO_RESO", "R1"},
      {"FEC_RESO", kResolution},
      {"PEN_COMP", "N"},
      {"MOD_PENS", 1},
      {"CSR_PAMP", 3},
      {"FEC_FALL", rt::Variant::Null()},
      {"NRO_ADRE", 900123.0},
      {"NRO_PAPE", 900123.0},
      {"IDE_RUAF", "RUAF3"},
  };
  // The query's columns are built from the table itself, so position i in the row always belongs
  // to expected[i].
  std::string columns;
  for (const auto& [column, value] : expected)
    columns += (columns.empty() ? "" : ", ") + std::string(column);
  const data::TDataPacket rows = w.Stored(columns);
  ASSERT_EQ(rows.RowCount(), 1u);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].first);
    const rt::Variant& stored = rows.At(0, i);
    // A missing value may be stored as null or as empty text; both pass. The rest is compared as
    // text, which lets one loop cover codes, amounts and dates.
    if (expected[i].second.IsNull())
      EXPECT_TRUE(stored.IsNullOrEmpty()) << stored.AsString();
    else
      EXPECT_EQ(stored.AsString(), expected[i].second.AsString());
  }
}

// Country 169 and a missing country, 0, both count as residence at home; 58 counts as abroad. A
// leaving date other than the hiring date becomes the novelty date, so 2024-05-31 replaces the
// workstation's day.
TEST(PensionNovelties, ResidenceAbroadAndTheNoveltyDateFollowTheirRules) {
  struct Case {
    int Country;
    Row Changes;
    const char* Abroad;
    rt::TDateTime NoveltyDate;
  };
  const rt::TDateTime leaving = rt::EncodeDate(2024, 5, 31);
  const Case cases[] = {
      {169, {}, "N", kWorkstationDay},
      {0, {}, "N", kWorkstationDay},
      {58, {}, "S", kWorkstationDay},
      {169, {{"FEC_DEJA", leaving}}, "N", leaving},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Country);
    NoveltyWorld fresh;
    fresh.Employee({{"PAI_RESI", c.Country}});
    // Copied because the cases are constant. The changed pension code is added to each one, since
    // without a reportable change N03 would write no row to look at.
    Row changes = c.Changes;
    changes.emplace_back("COD_PENS", 5);
    fresh.SavedContract(changes);
    fresh.module.NovedadN03();
    const data::TDataPacket rows = fresh.Stored("RES_EXTE, FEC_NOVE");
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.At(0, 0).AsString(), c.Abroad);
    EXPECT_EQ(rows.At(0, 1).AsDateTime(), c.NoveltyDate);
  }
}

// The register takes the company's tax number as a number: a check digit
// after a dash does not stop the novelty.
TEST(PensionNovelties, TheTaxNumberIsTheNumberBeforeTheCheckDigit) {
  struct Case {
    const char* Nit;
    rt::Variant Number;
  };
  // The number ends at the dash and outer blanks are ignored. The 13-digit case is too large for
  // 32 bits but exact in a double. Text with no number at its start gives null, and the row is
  // still written.
  const Case cases[] = {{"900123", 900123.0},
                        {"900123456-1", 900123456.0},
                        {" 1790012345001 ", 1790012345001.0},
                        {"", rt::Variant::Null()},
                        {"NIT-9", rt::Variant::Null()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Nit);
    NoveltyWorld w;
    // This changes only the server's row. Without the reopening below, the module would go on
    // using the number loaded by the constructor.
    w.world.server->Execute("UPDATE GN_EMPRE SET NIT_EMPR = ?", {c.Nit});
    w.module.QryGnEmpre().Close();
    w.module.QryGnEmpre().Open();
    // No employee is stored here; the novelty does not need one.
    w.SavedContract({{"COD_PENS", 5}});
    w.module.NovedadN03();
    const data::TDataPacket rows = w.Stored("NRO_ADRE, NRO_PAPE");
    ASSERT_EQ(rows.RowCount(), 1u);
    for (size_t column : {0u, 1u}) {
      if (c.Number.IsNull())
        EXPECT_TRUE(rows.At(0, column).IsNullOrEmpty());
      else
        EXPECT_EQ(rows.At(0, column).AsFloat(), c.Number.AsFloat());
    }
  }
}

// The death date alone changes the cause: the contract still carries M1 as its leaving reason, but
// the row must report 8 together with the date.
TEST(PensionNovelties, ARetiredPensionerWhoDiedIsReportedWithCause8) {
  NoveltyWorld w;
  w.Employee({{"FEC_FALL", rt::EncodeDate(2024, 6, 1)}});
  w.SavedContract({{"IND_ACTI", "I"}});

  w.module.NovedadN07();

  const data::TDataPacket rows = w.Stored("COD_NOVE, CRE_PENS, FEC_FALL");
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsString(), "N07");
  EXPECT_EQ(rows.At(0, 1).AsString(), "8");
  EXPECT_EQ(rows.At(0, 2).AsDateTime(), rt::EncodeDate(2024, 6, 1));
}

// A missing employee row must not stop the novelty. Only the personal columns stay empty.
TEST(PensionNovelties, AnEmployeeWithoutPersonalDataGetsEmptyPersonalColumns) {
  NoveltyWorld w;
  w.SavedContract({{"COD_PENS", 5}});

  w.module.NovedadN03();

  const data::TDataPacket rows = w.Stored("TIP_DOCU, PAI_RESI, SEX_EMPL, RES_EXTE, COD_NOVE");
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_TRUE(rows.At(0, 0).IsNullOrEmpty());
  EXPECT_TRUE(rows.At(0, 1).IsNullOrEmpty());
  EXPECT_TRUE(rows.At(0, 2).IsNullOrEmpty());
  // Residence abroad is never left empty: without a country it is N, the same as for country 0.
  EXPECT_EQ(rows.At(0, 3).AsString(), "N");
  EXPECT_EQ(rows.At(0, 4).AsString(), "N03");
}

// The fraction .6 separates rounding from cutting off: 1000.6 must be stored as 1001, while
// truncation would give 1000 and fail.
TEST(PensionNovelties, TheSalaryNoveltyRoundsTheSalary) {
  NoveltyWorld w;
  w.Employee({});
  w.SavedContract({{"SUE_BASI", 1000.6}});

  w.module.NovedadN04();

  const data::TDataPacket rows = w.Stored("COD_NOVE, SUE_BASI");
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsString(), "N04");
  EXPECT_EQ(rows.At(0, 1).AsFloat(), 1001.0);
}

// The server refuses every novelty row: the pension-data novelty stops the
// propagation with the refusal, the retirement novelty only warns.
TEST(PensionNovelties, ARefusedRowStopsTheSaveExceptTheRetirementWhichWarns) {
  NoveltyWorld w;
  // The trigger makes the insert itself fail with a known text, so both writers get as far as the
  // server before they are refused.
  w.world.server->Execute(
      "CREATE TRIGGER no_novelties BEFORE INSERT ON PN_NORUA "
      "BEGIN SELECT RAISE(ABORT, 'novedades cerradas'); END;");
  w.Employee({});
  // Two changes, so that N03 and N07 each have something to report.
  w.SavedContract({{"COD_PENS", 5}, {"IND_ACTI", "I"}});

  try {
    // The refusal has to leave the method as an exception, because that is what stops the writers
    // after it. Only part of the message is compared, so text around the server's words does not
    // matter.
    w.module.NovedadN03();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("novedades cerradas"), std::string::npos)
        << error.what();
  }

  // The expected dialog is registered with its answer before the call that shows it. The warning
  // must include the server's own reason after the colon.
  w.world.dialogs.ExpectMessage(
      "No se pudo registrar la novedad de retiro N07 del pensionado: novedades cerradas", ui::mrOk);
  EXPECT_NO_THROW(w.module.NovedadN07());
  // Neither refused insert may leave a row behind.
  EXPECT_TRUE(w.StoredCodes().empty());
}

// The demonstration database's pensioner is ready to report: a change of her
// pension fund while she is being edited yields its novelty with her record.
TEST(PensionNovelties, TheDemoPensionerReportsAChangeOfFund) {
  // Built without NoveltyWorld, which would add its own company row next to the script's data. The
  // workstation clock is not fixed here either, so the novelty date is not checked.
  ContractRuleWorld world;
  std::ifstream demo(fixtures::SourceFile("db/demo.sql"));
  world.server->Execute(std::string(std::istreambuf_iterator<char>(demo), {}));
  // The rights must be on the server before QryNmPectr is opened below, since that query loads
  // them for the user.
  fixtures::GrantAllContractRights(*world.server, "ADMIN");
  contracts::TDtmNmContr& module = *world.module;
  module.QryGnEmpre().Params().ParamByName("PCODEMPR").Value = kCompany;
  module.QryGnEmpre().Open();
  data::TClientDataSet& rights = module.DataSet("QryNmPectr");
  rights.Params().ParamByName("P_COD_USUA").Value = "ADMIN";
  rights.Open();
  module.QryNmContr().Open();
  ASSERT_TRUE(module.QryNmContr().Locate("cod_empl", rt::Variant(1004.0)));
  // Unlike SavedContract, this test never fills RegistroContrato. The values N03 compares with
  // must come from the module's own handling of the record.
  module.QryNmContr().Edit();
  module.QryNmContr().FieldByName("cod_pens").SetAsInteger(2);

  // Written while the contract is still being edited. Cancel then drops the edit, but the novelty
  // row is already on the server and stays there.
  module.NovedadN03();
  module.QryNmContr().Cancel();

  const data::TDataPacket rows = world.server->GetRecords(
      "DtsPTemporal", "SELECT COD_NOVE, COD_PENS, IDE_RUAF, NRO_ADRE, APE_EMPL FROM PN_NORUA",
      data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(rows.At(0, 0).AsString(), "N03");
  // The fund that was set but never saved, which shows that the row is built from the record being
  // edited and not from the stored contract.
  EXPECT_EQ(rows.At(0, 1).AsInteger(), 2);
  EXPECT_EQ(rows.At(0, 2).AsString(), "RU1004");
  EXPECT_EQ(rows.At(0, 3).AsFloat(), 900123456.0);
  EXPECT_EQ(rows.At(0, 4).AsString(), "Castro Díaz");
}

}  // namespace

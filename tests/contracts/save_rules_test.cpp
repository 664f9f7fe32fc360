// The save rules of a contract: what stops a save and with which text, the
// questions and both their answers, what a complete save stores and
// remembers, and that a stopped save writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "contracts/ServerMethods.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace {

using contractstest::ContractRuleWorld;
using rt::EncodeDate;

constexpr double kEmployee = 1001;
const rt::TDateTime kStart = EncodeDate(2025, 3, 1);

// A window whose company values and suite dialog answers a test sets.
class SaveWindow : public contractstest::RuleWindow {
 public:
  using RuleWindow::RuleWindow;
  uint16_t ZMessageDlg(const std::string& message, int32_t,
                       const std::vector<std::string>&) override {
    asked.push_back(message);
    return suiteAnswer;
  }
  std::string gStZ0000006() const override { return "N"; }
  std::string gStPelmf036() const override { return z0000036; }

  std::string z0000036 = "N";
  uint16_t suiteAnswer = 0;
  std::vector<std::string> asked;
};

struct SaveWorld : ContractRuleWorld {
  SaveWorld() {
    saveWindow = std::make_unique<SaveWindow>(*server);
    saveWindow->CdsTemporal().SetRemoteServer(&saveWindow->DCOMCnction());
    saveWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*saveWindow);
    OpenCompany(kCompany, 1, 0);
    // The catalogue entries of the complete contract below.
    Insert("BI_CARGO", {{"COD_EMPR", kCompany}, {"COD_CARG", "GER01"}, {"IND_ACTI", "A"}});
    Insert("GN_CCOST", {{"COD_EMPR", kCompany}, {"COD_CCOS", 10}, {"IND_ACTI", "A"}});
    Insert("SO_AREAS", {{"COD_EMPR", kCompany}, {"COD_AREA", 1}});
    Insert("NM_TNOMI", {{"COD_EMPR", kCompany}, {"COD_TNOM", 1}});
  }
  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }
  void Variable(const std::string& code, const std::string& value) {
    Insert("GN_PELMF", {{"COD_VARI", code}, {"PAI_VARI", 0}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }
  // A new fixed-term contract that every rule accepts.
  void CompleteNewContract(double employee = kEmployee) {
    NewContract(employee, "1");
    Field("fec_ingr").SetAsDateTime(kStart);
    Field("fec_cont").SetAsDateTime(kStart);
    Field("fec_deja").SetAsDateTime(kStart);
    Field("fec_cesa").SetAsDateTime(kStart);
    Field("fec_vaca").SetAsDateTime(kStart);
    Field("fec_anti").SetAsDateTime(kStart);
    Field("fec_venc").SetAsDateTime(EncodeDate(2025, 12, 31));
    Field("TIP_CNFJ").SetAsString("L");
    Field("tip_cont").SetAsString("F");
    Field("ind_acti").SetAsString("A");
    Field("cod_carg").SetAsString("GER01");
    Field("cod_ccos").SetAsInteger(10);
    Field("cod_area").SetAsInteger(1);
    for (int level = 1; level <= 7; ++level)
      Field("cod_niv" + std::to_string(level)).SetAsInteger(level);
    Field("REG_PENS").SetAsString("T");
    Field("cod_arbo").SetAsInteger(1);
    Field("ide_arbo").SetAsString("BI");
    Field("rmt_nive").SetAsInteger(5);
    Field("sue_basi").SetAsFloat(1500);
    Field("cod_tnom").SetAsInteger(1);
    Field("act_usua").SetAsString("ADMIN");
    Field("act_hora").SetAsDateTime(kStart);
    Field("act_esta").SetAsString("A");
  }
  // The contract's tree node 5, flagged `state`.
  void Level(const char* state) {
    Insert("GN_ANIVE", {{"COD_EMPR", 1},
                        {"COD_ARBO", 1},
                        {"IDE_ARBO", "BI"},
                        {"RMT_ANIV", 5},
                        {"NUM_NIVE", 1},
                        {"COD_NIVE", 1},
                        {"EST_ACTI", state}});
  }
  // Sets a field past its own check, for a contract whose stored value that
  // check would refuse today.
  void Unchecked(const std::string& name, const std::function<void(data::TField&)>& set) {
    data::TField& field = Field(name);
    const auto check = std::exchange(field.OnValidate, nullptr);
    set(field);
    field.OnValidate = check;
  }
  void Post() { module->QryNmContr().Post(); }
  // The first column of the first row of `sql` on the server, as text.
  std::string Stored(const std::string& sql) {
    const data::TDataPacket packet = server->GetRecords("DtsPTemporal", sql, data::TParams());
    return packet.RowCount() == 0 ? std::string("<none>") : packet.At(0, 0).AsString();
  }
  int StoredContracts() {
    return std::stoi(Stored("SELECT COUNT(*) FROM NM_CONTR WHERE COD_EMPL = 1001"));
  }

  std::unique_ptr<SaveWindow> saveWindow;
};

// The message a save stops with; "" when it went through, "<silent>" for the
// silent stop.
std::string PostResult(SaveWorld& world) {
  try {
    world.Post();
  } catch (const rt::EAbort&) {
    return "<silent>";
  } catch (const rt::Exception& error) {
    return error.what();
  }
  return "";
}

TEST(SaveRules, RefusedSavesStopWithTheirTextAndStoreNothing) {
  struct Case {
    const char* Name;
    std::function<void(SaveWorld&)> Change;
    const char* Message;
  };
  const Case cases[] = {
      {"required type with Z0000230",
       [](SaveWorld& w) {
         w.Variable("Z0000230", "S");
         w.Unchecked("tip_cont", [](data::TField& f) { f.Clear(); });
       },
       "El campo de tipo de contrato debe estár diligenciado"},
      {"required tree level with Z0000230",
       [](SaveWorld& w) {
         w.Variable("Z0000230", "S");
         w.Field("cod_niv6").Clear();
       },
       "Los campos del árbol de nómina deben estar diligenciados"},
      {"the user's own employee",
       [](SaveWorld& w) {
         w.module->gBoPerMous = true;
         w.module->gDbCodEmplUsua = kEmployee;
       },
       "Usuario no tiene permiso para realizar este movimiento"},
      {"invalidity above 100", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(100.01); },
       "El Porcentaje de Invalidez no es un Valor Correcto"},
      {"invalidity below 0", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(-1); },
       "El Porcentaje de Invalidez no es un Valor Correcto"},
      {"no cost centre", [](SaveWorld& w) { w.Field("cod_ccos").Clear(); },
       "No Existe Centro de Costo En Esta Transacción!!!"},
      {"no pension regime in country 1",
       [](SaveWorld& w) {
         // A contract whose regime was never given (its field check refuses
         // clearing it by hand).
         data::TField& regime = w.Field("REG_PENS");
         const auto check = std::move(regime.OnValidate);
         regime.OnValidate = nullptr;
         regime.Clear();
         regime.OnValidate = check;
       },
       "Campo Régimen de Pensión no es valido."},
      {"position demanded by the salary parameters",
       [](SaveWorld& w) {
         w.Insert("SL_PARSL", {{"COD_EMPR", 1}, {"MAN_PXCC", "S"}, {"VIS_IPAC", "S"}});
         w.Field("cod_carg").SetAsString("  ");
       },
       "Debe seleccionar un Cargo válido por favor!!!"},
      {"fixed term without expiry under Z0000036",
       [](SaveWorld& w) {
         w.saveWindow->z0000036 = "S";
         w.Field("fec_venc").Clear();
       },
       "Contrato Fijo Requiere Fecha de vencimiento."},
      {"no tree node", [](SaveWorld& w) { w.Field("cod_arbo").Clear(); },
       "Debe seleccionar una Clasificación Válida."},
      {"a level flagged S", [](SaveWorld& w) { w.Level("S"); },
       "El nivel de la clasificación seleccionado se encuentra inactivo, verifique..."},
      {"novelty date before the contract date",
       [](SaveWorld& w) { w.Field("fec_cont").SetAsDateTime(EncodeDate(2025, 3, 2)); },
       "Fecha Novedad es inconsistente con Fecha Contrato!!!!"},
      {"retired fixed term expiring before the novelty",
       [](SaveWorld& w) {
         w.Field("ind_acti").SetAsString("R");
         w.Unchecked("fec_venc", [](data::TField& f) { f.SetAsDateTime(EncodeDate(2025, 2, 28)); });
       },
       "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
       "Fijos !!!"},
      {"customer edition without scale", [](SaveWorld& w) { w.module->gStPelmfQDV = "S"; },
       "No existe información para el Estado del Funcionario !!!"},
      {"no severance date", [](SaveWorld& w) { w.Field("fec_cesa").Clear(); },
       "Fecha Cesantias es un dato obligatorio."},
      {"no vacation date", [](SaveWorld& w) { w.Field("fec_vaca").Clear(); },
       "Fecha Vacaciones es un dato obligatorio."},
      {"suspended pensioner without suspension date",
       [](SaveWorld& w) {
         w.Field("tip_cont").SetAsString("P");
         w.Field("ind_acti").SetAsString("P");
         w.Field("est_pens").SetAsString("S");
         w.Field("fec_cesa").Clear();
       },
       "Para Estado de pensión 'Suspendido', Fecha Inicio Suspensión es un dato obligatorio."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SaveWorld world;
    world.CompleteNewContract();
    c.Change(world);
    EXPECT_EQ(PostResult(world), c.Message);
    EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Insert);
    EXPECT_EQ(world.StoredContracts(), 0);
  }
}

TEST(SaveRules, BordersThatPass) {
  struct Case {
    const char* Name;
    std::function<void(SaveWorld&)> Change;
  };
  const Case cases[] = {
      {"Z0000230 other than S demands nothing", [](SaveWorld& w) { w.Field("cod_area").Clear(); }},
      {"invalidity of exactly 100", [](SaveWorld& w) { w.Field("POR_RUAF").SetAsFloat(100); }},
      {"a level flagged N", [](SaveWorld& w) { w.Level("N"); }},
      {"retired fixed term expiring later that day",
       [](SaveWorld& w) {
         w.Field("ind_acti").SetAsString("R");
         w.Field("fec_venc").SetAsDateTime(rt::TDateTime(kStart + 0.5));
       }},
      {"pensioner not suspended without severance date",
       [](SaveWorld& w) {
         w.Field("tip_cont").SetAsString("P");
         w.Field("ind_acti").SetAsString("P");
         w.Field("fec_cesa").Clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SaveWorld world;
    world.CompleteNewContract();
    c.Change(world);
    EXPECT_EQ(PostResult(world), "");
    EXPECT_EQ(world.StoredContracts(), 1);
  }
}

TEST(SaveRules, AWithholdingChangeIsRefusedOnceTheYearHasADistributionRow) {
  for (const bool thisYear : {true, false}) {
    SCOPED_TRACE(thisYear ? "row of 1 January" : "row of 31 December before");
    SaveWorld world;
    const int year = rt::YearOf(contracts::BuscarFechaServidor(*world.server));
    world.Insert("NM_DISRF",
                 {{"COD_EMPR", 1},
                  {"COD_EMPL", kEmployee},
                  {"NRO_CONT", "1"},
                  {"RMT_DISR", 1},
                  {"FEC_INIC", thisYear ? EncodeDate(year, 1, 1) : EncodeDate(year - 1, 12, 31)}});
    world.CompleteNewContract();
    world.module->gStTipReteAnt = "1";
    world.Field("tip_rete").SetAsString("2");
    EXPECT_EQ(PostResult(world), thisYear
                                     ? "No es posible cambiar el Tipo de Retención para el año " +
                                           std::to_string(year) + "."
                                     : "");
  }
}

TEST(SaveRules, QuestionsAnsweredBothWays) {
  struct Case {
    const char* Name;
    std::function<void(SaveWorld&)> Arrange;
    std::function<void(SaveWorld&, bool yes)> Expect;  // scripts the answer
    const char* StoredActivity;                        // after Yes
  };
  const Case cases[] = {
      {"empty basic salary", [](SaveWorld& w) { w.Field("sue_basi").Clear(); },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage("El Campo Sueldo Básico no tiene valor, Desea Continuar?",
                                 yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"a retirement reason",
       [](SaveWorld& w) {
         w.Insert("NM_MDEJA", {{"COD_EMPR", 1}, {"COD_MDEJ", "RV"}, {"TIP_MDEJ", "R"}});
         w.Field("cod_mdej").SetAsString("RV");
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "I"},
      {"a disqualification in force on the start date",
       [](SaveWorld& w) {
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1},
                               {"COD_EMPL", kEmployee},
                               {"IND_REST", "S"},
                               {"FEC_DESR", EncodeDate(2025, 1, 1)},
                               {"FEC_HASR", kStart}});
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessageBox(
             "La Persona que Desea Ingresar, posee un registro de Inhabilidad o Incompatibilidad "
             "Vigente a la Fecha de Ingreso. \rDesea Continuar?.",
             yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"a boss who reports to the employee",
       [](SaveWorld& w) {
         fixtures::InsertContract(*w.server, 1, 2002, "1",
                                  {{"IND_ACTI", "A"}, {"COD_FREP", kEmployee}});
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 2002}});
         w.Field("cod_frep").SetAsFloat(2002);
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "A"},
      {"retiring an employee with special protection",
       [](SaveWorld& w) {
         w.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", kEmployee}, {"PRO_ESPE", "S"}});
         w.Field("ind_acti").SetAsString("R");
       },
       [](SaveWorld& w, bool yes) {
         w.dialogs.ExpectMessage(
             "Tiene protección especial,\rdesea cambiar el indicador a Retirado sin liquidación?",
             yes ? ui::mrYes : ui::mrNo);
       },
       "R"},
  };
  for (const Case& c : cases)
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (yes ? ": yes" : ": no"));
      SaveWorld world;
      world.CompleteNewContract();
      c.Arrange(world);
      c.Expect(world, yes);
      if (yes) {
        EXPECT_EQ(PostResult(world), "");
        EXPECT_EQ(world.Stored("SELECT IND_ACTI FROM NM_CONTR WHERE COD_EMPL = 1001"),
                  c.StoredActivity);
      } else {
        // "A retirement reason" answered No keeps the contract active and saves.
        const bool goesOn = std::string(c.Name) == "a retirement reason";
        EXPECT_EQ(PostResult(world), goesOn ? "" : "<silent>");
        EXPECT_EQ(world.StoredContracts(), goesOn ? 1 : 0);
      }
    }
}

TEST(SaveRules, OtherActiveContractsAreAskedThroughTheSuiteDialog) {
  for (const uint16_t answer : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(answer == 0 ? "Aceptar" : "Cancelar");
    SaveWorld world;
    fixtures::InsertContract(*world.server, 1, kEmployee, "9", {{"IND_ACTI", "A"}});
    world.saveWindow->suiteAnswer = answer;
    world.CompleteNewContract();
    EXPECT_EQ(PostResult(world), answer == 0 ? "" : "<silent>");
    ASSERT_EQ(world.saveWindow->asked.size(), 1u);
    EXPECT_EQ(world.saveWindow->asked[0],
              "El Empleado posee 1 Contrato(s) activo(s)\r\n¿Desea continuar? ");
    EXPECT_EQ(world.StoredContracts(), answer == 0 ? 2 : 1);
  }
}

TEST(SaveRules, ACompleteSaveIsStoredWithTheRememberedKeyValues) {
  SaveWorld world;
  world.CompleteNewContract();
  world.Field("nro_cont").SetAsString("7");
  world.Field("TIP_CNFJ").SetAsString("T");  // a temporary contract is a fixed-term one
  world.Field("tip_cont").SetAsString("I");
  world.Field("fec_venc").SetAsDateTime(EncodeDate(2025, 12, 31));  // "I" cleared it

  EXPECT_EQ(PostResult(world), "");

  EXPECT_EQ(world.Stored("SELECT TIP_CONT || '|' || CAST(CON_FIJ1 AS TEXT) || '|' || "
                         "CAST(SUE_ANTE AS TEXT) FROM NM_CONTR WHERE NRO_CONT = '7'"),
            "F|0|0");
  EXPECT_EQ(world.module->gStNroCont, "7");
  EXPECT_EQ(world.module->gExCodEmpl, kEmployee);
  EXPECT_TRUE(world.module->gBoInsercion);
  EXPECT_EQ(world.module->gDtFecIngr.AsDateTime(), kStart);
  EXPECT_EQ(world.module->QryNmContr().ChangeCount(), 0);
}

// A retiring boss with a boss of his own hands his subordinate on before the
// contract is applied; a later refusal takes that back.
struct BossWorld : SaveWorld {
  static constexpr double kBoss = 3003;
  static constexpr double kSubordinate = 4004;
  static constexpr double kOwnBoss = 5005;

  BossWorld() {
    Insert("NM_JEFEC", {{"COD_EMPR", 1}, {"COD_CCOS", 10}});
    Insert("NM_DJEFE", {{"COD_EMPR", 1},
                        {"COD_CCOS", 10},
                        {"COD_EMPL", kBoss},
                        {"NRO_CONT", "1"},
                        {"IND_ACTI", "A"}});
    const fixtures::Row contract = {{"IND_ACTI", "A"},   {"TIP_CONT", "I"},  {"COD_CCOS", 10},
                                    {"REG_PENS", "T"},   {"COD_ARBO", 1},    {"IDE_ARBO", "BI"},
                                    {"RMT_NIVE", 5},     {"SUE_BASI", 1000}, {"FEC_CESA", kStart},
                                    {"FEC_VACA", kStart}};
    fixtures::Row boss = contract;
    boss.emplace_back("COD_FREP", kOwnBoss);
    fixtures::InsertContract(*server, 1, kBoss, "1", boss);
    fixtures::Row subordinate = contract;
    subordinate.emplace_back("COD_FREP", kBoss);
    fixtures::InsertContract(*server, 1, kSubordinate, "1", subordinate);
    fixtures::InsertContract(*server, 1, kSubordinate + 1, "1", subordinate);
    module->QryNmContr().Open();
    if (!module->QryNmContr().Locate("cod_empl", rt::Variant(kBoss)))
      throw rt::Exception("no boss contract");
    module->QryNmContr().Edit();
    module->gBoCamFecNov = true;
    saveWindow->dtFecNove = kStart;
    Field("ind_acti").SetAsString("R");
  }
  // The bosses of both subordinates.
  std::string SubordinatesBoss() {
    return Stored(
        "SELECT GROUP_CONCAT(COD_FREP, '|') FROM (SELECT CAST(COD_FREP AS INTEGER) AS COD_FREP "
        "FROM NM_CONTR WHERE COD_EMPL IN (4004, 4005) ORDER BY COD_EMPL)");
  }
  std::string Designation() { return Stored("SELECT IND_ACTI FROM NM_DJEFE"); }
};

TEST(SaveRules, BossMovesLandOnlyWithTheContract) {
  enum class Outcome { Saved, StoppedByARule, RefusedByTheServer, ApplyFailsAsAWhole };
  for (const Outcome outcome : {Outcome::Saved, Outcome::StoppedByARule,
                                Outcome::RefusedByTheServer, Outcome::ApplyFailsAsAWhole}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    BossWorld world;
    ASSERT_EQ(world.Field("cod_empl").AsFloat(), BossWorld::kBoss);
    suite::SClientDataSet& contract = world.module->QryNmContr();
    if (outcome == Outcome::StoppedByARule) world.Field("fec_vaca").Clear();
    if (outcome == Outcome::RefusedByTheServer)
      world.server->Execute("UPDATE NM_CONTR SET NRO_CONT = '9' WHERE COD_EMPL = 3003");
    if (outcome == Outcome::ApplyFailsAsAWhole) {
      // The rules pass, then the contract's apply cannot reach the server.
      auto rules = contract.BeforePost;
      contract.BeforePost = [rules, &contract](data::TDataSet& d) {
        rules(d);
        contract.SetRemoteServer(nullptr);
      };
    }
    world.dialogs.ExpectMessageBox("Se actualizó el jefe a 2Empleados.");

    const std::string result = PostResult(world);
    if (outcome == Outcome::StoppedByARule)
      EXPECT_EQ(result, "Fecha Vacaciones es un dato obligatorio.");
    else if (outcome == Outcome::ApplyFailsAsAWhole)
      EXPECT_NE(result, "");
    else
      EXPECT_EQ(result, "");

    const bool saved = outcome == Outcome::Saved;
    EXPECT_FALSE(world.server->InTransaction());
    EXPECT_EQ(world.SubordinatesBoss(), saved ? "5005|5005" : "3003|3003");
    EXPECT_EQ(world.Designation(), saved ? "I" : "A");
    EXPECT_EQ(world.Stored("SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI = 'R'"),
              saved ? "1" : "0");
    EXPECT_EQ(world.saveWindow->shownErrors.size(),
              outcome == Outcome::RefusedByTheServer ? 1u : 0u);
    if (saved) {
      // Each moved subordinate has a career row of its own, waiting for the
      // post-save apply.
      data::TClientDataSet& career = world.module->DataSet("QryBiHvint");
      std::string rows;
      for (career.First(); !career.Eof(); career.Next()) {
        rows += std::to_string(static_cast<int>(career.FieldByName("cod_empl").AsFloat())) + ":" +
                std::to_string(static_cast<int>(career.FieldByName("COD_FREP").AsFloat())) + " ";
      }
      EXPECT_EQ(rows, "4004:5005 4005:5005 ");
    }
  }
}

}  // namespace

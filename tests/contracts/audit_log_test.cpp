// Audit rows of GN_LOGBO: the kind, user, server time, table, the record's
// image line by line and the workstation's addresses and name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/Workstation.h"
#include "suite/SDCOMConnection.h"

namespace {

using contractstest::ContractRuleWorld;

// A workstation whose environment, name and addresses the test sets.
class FixedWorkstation : public rt::IWorkstation {
 public:
  // Installs itself as the process's workstation and keeps the one it replaces. `previous_` is
  // declared last, so the environment and addresses are already built when others can reach this
  // object.
  FixedWorkstation() : previous_(rt::SetWorkstation(this)) {}
  ~FixedWorkstation() override { rt::SetWorkstation(previous_); }
  // A copy would put the previous workstation back a second time, hence no copying or assigning.
  FixedWorkstation(const FixedWorkstation&) = delete;
  FixedWorkstation& operator=(const FixedWorkstation&) = delete;

  // A variable that isn't in the map reads as an empty string, which is how a test makes the
  // computer name unset.
  std::string EnvironmentVariable(std::string_view name) const override {
    const auto found = environment.find(std::string(name));
    return found == environment.end() ? std::string() : found->second;
  }
  // Differs from COMPUTERNAME on purpose, so a test can tell which of the two names was logged.
  std::string HostName() const override { return "nomina07"; }
  std::vector<std::string> IPv4Addresses() const override { return addresses; }

  std::map<std::string, std::string> environment{{"COMPUTERNAME", "PC-NOMINA-07"}};
  std::vector<std::string> addresses{"10.1.2.3"};

 private:
  rt::IWorkstation* previous_;
};

// A contract variable as the variables grid holds it: labelled and unlabelled
// fields, an empty value, a looked-up name and a calculated field.
struct AuditWorld : ContractRuleWorld {
  // Fills `names` first, because the lookup field of `variable` reads its text from it. All fields
  // and the calculation handler are in place before each dataset is created.
  AuditWorld() {
    names.AddField("COD_VARI", data::TFieldType::String, 8);
    names.AddField("NOM_VARI", data::TFieldType::String, 60);
    names.CreateDataSet();
    names.Append();
    names.FieldByName("COD_VARI").SetAsString("SUB_CENC");
    names.FieldByName("NOM_VARI").SetAsString("Subcentro de Costo");
    names.Post();

    // Has no display label, so its line in the image starts with the field name instead.
    variable.AddField("COD_EMPR", data::TFieldType::SmallInt, 0);
    variable.AddField("NRO_CONT", data::TFieldType::String, 12).SetDisplayLabel("Nro. Contrato");
    variable.AddCalcField("DtfCalculado", data::TFieldType::String, 10)
        .SetDisplayLabel("Calculado");
    variable.AddField("COD_VARI", data::TFieldType::String, 8).SetDisplayLabel("Código Variable");
    variable.AddField("VAL_VARI", data::TFieldType::String, 20).SetDisplayLabel("Valor Variable");
    variable
        .AddLookupField("DtfNmbVariable", data::TFieldType::String, 60, names, "COD_VARI",
                        "COD_VARI", "NOM_VARI")
        .SetDisplayLabel("Nombre Variable");
    // Gives the calculated field a real value. Its absence from the image then shows that
    // calculated fields are left out, not merely that it was empty.
    variable.OnCalcFields = [](data::TDataSet& d) {
      d.FieldByName("DtfCalculado").SetAsString("no va");
    };
    variable.CreateDataSet();
    // VAL_VARI is left unset to show that an empty field still gets its line.
    variable.Append();
    variable.FieldByName("COD_EMPR").SetAsInteger(kCompany);
    variable.FieldByName("NRO_CONT").SetAsString("C-1");
    variable.FieldByName("COD_VARI").SetAsString("SUB_CENC");
    variable.Post();
  }

  // The audit rows stored, oldest first.
  data::TDataPacket StoredRows() {
    data::TParams none;
    // ROWID order is the order of insertion, which lets a test match rows to its calls by
    // position.
    return server->GetRecords("DtsPTemporal",
                              "SELECT LOG_TIPO, LOG_USUA, LOG_FECH, LOG_TABL, LOG_REGI, "
                              "LOG_IPDI, LOG_TERM FROM GN_LOGBO ORDER BY ROWID",
                              none);
  }

  // The lookup field refers to `names`, so `names` is declared before `variable` and outlives it.
  FixedWorkstation workstation;
  data::TClientDataSet names{"CdsNombres"};
  data::TClientDataSet variable{"CdsVariable"};
};

TEST(AuditLog, WritesTheRecordImageWithTheKindUserTimeAndTable) {
  AuditWorld world;
  for (const char* kind : {"I", "E", "D"})
    world.module->EscribeLogRegistro(world.variable, "NM_DECON", kind);

  const data::TDataPacket rows = world.StoredRows();
  ASSERT_EQ(rows.RowCount(), 3u);
  const char* kinds[] = {"I", "E", "D"};
  for (size_t row = 0; row < rows.RowCount(); ++row) {
    SCOPED_TRACE(kinds[row]);
    EXPECT_EQ(rows.At(row, 0).AsString(), kinds[row]);
    EXPECT_EQ(rows.At(row, 1).AsString(), "ADMIN");
    // The time is the fixture's fixed server time, so a time taken from the local clock would fail
    // here.
    EXPECT_DOUBLE_EQ(rows.At(row, 2).AsDateTime().Value, fixtures::FixtureNow().Value);
    EXPECT_EQ(rows.At(row, 3).AsString(), "NM_DECON");
    // One line per field in the order the fields were added, each ended by a lone carriage return,
    // the last one included. The lookup field is written with the name it finds; the labelled
    // calculated field is missing.
    EXPECT_EQ(rows.At(row, 4).AsString(),
              "COD_EMPR = 1\r"
              "Nro. Contrato = C-1\r"
              "Código Variable = SUB_CENC\r"
              "Valor Variable = \r"
              "Nombre Variable = Subcentro de Costo\r");
  }
  // The logged record is left as it was.
  EXPECT_EQ(world.variable.State(), data::TDataSetState::Browse);
  // Logging must neither add a record nor leave the dataset in an edit state.
  EXPECT_EQ(world.variable.RecordCount(), 1);
}

// Addresses are joined by a carriage return and line feed, then cut at 20 characters. In the
// second case the first address takes 13, the line break 2, and "10.0." the remaining 5. No
// address at all gives an empty column, not an error.
TEST(AuditLog, NamesTheWorkstationByItsAddressesAndComputerName) {
  const struct {
    const char* Case;
    std::vector<std::string> Addresses;
    bool ComputerNameSet;
    const char* Ipdi;
    const char* Term;
  } cases[] = {
      {"one address", {"10.1.2.3"}, true, "10.1.2.3", "PC-NOMINA-07"},
      {"two addresses, as far as 20 characters reach",
       {"192.168.10.20", "10.0.0.5"},
       true,
       "192.168.10.20\r\n10.0.",
       "PC-NOMINA-07"},
      {"no network; the host name stands for an unset computer name", {}, false, "", "nomina07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // A new world for each case gives an empty log and puts the workstation back at the end of the
    // round.
    AuditWorld world;
    world.workstation.addresses = c.Addresses;
    // With the variable gone, the terminal falls back to the host name, nomina07.
    if (!c.ComputerNameSet) world.workstation.environment.clear();

    world.module->EscribeLogRegistro(world.variable, "NM_DECON", "I");

    const data::TDataPacket rows = world.StoredRows();
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.At(0, 5).AsString(), c.Ipdi);
    EXPECT_EQ(rows.At(0, 6).AsString(), c.Term);
  }
}

TEST(AuditLog, AServerDateFailureReachesTheCallerAndWritesNothing) {
  AuditWorld world;
  contractstest::FailingServer failing("Conexión perdida");
  // Only the window's connection fails, and the server date is asked through it. The module keeps
  // the working server, so a row written in spite of the failure would be stored and found by the
  // last check.
  world.window->DCOMCnction().Attach(failing);
  world.module->SetRemoteServer(world.server.get());

  try {
    world.module->EscribeLogRegistro(world.variable, "NM_DECON", "I");
    ADD_FAILURE() << "no error";
  } catch (const rt::Exception& error) {
    // The original error text is kept behind the name of the step that failed.
    EXPECT_EQ(error.Message(), "BuscarFechaServidor: Conexión perdida");
  }
  EXPECT_EQ(world.StoredRows().RowCount(), 0u);
}

}  // namespace

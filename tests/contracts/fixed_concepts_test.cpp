// The fixed concept a salary update writes for one concept number: from the
// concept's open novelty, which is closed the day before the new salary date,
// or from the contract's position.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contracts/ContractsWorld.h"
#include "fixtures/ServerFixture.h"
#include "rt/DateTime.h"

namespace {

using contractstest::ModuleWorld;
using rt::EncodeDate;

constexpr double kEmployee = 1001;
// A novelty closed on account of this date must end on 31 May 2024, the day before.
const rt::TDateTime kNewSalary = EncodeDate(2024, 6, 1);

// What ValorConceptoFijo hands back.
struct TConcept {
  // Starting at -1 shows that the call really wrote its results: an expected 0 could not be told
  // from an untouched 0.
  double Valor = -1, Cantidad = -1;
  std::string Observ, TipNove;
  rt::Variant FecReso, NumReso;
};

struct ConceptWorld : ModuleWorld {
  // Employee 1001's open novelty of concept 5 on contract "C-1" since 1
  // January 2024.
  void OpenNovelty(std::optional<std::string> type) {
    // The novelty counts as open because it has no FEC_FINA and its state is "A". Value and
    // quantity differ (100000 and 0), so a mix-up between the two would show.
    fixtures::Row row = {{"COD_EMPR", 1},
                         {"RMT_HOCO", 40},
                         {"COD_EMPL", kEmployee},
                         {"NRO_CONT", "C-1"},
                         {"NUM_CONC", 5},
                         {"FEC_NOVE", EncodeDate(2024, 1, 1)},
                         {"VAL_CONC", 100000.0},
                         {"CAN_CONC", 0.0},
                         {"OBS_ERVA", "BONIFICACION"},
                         {"FEC_RESO", EncodeDate(2023, 12, 20)},
                         {"NUM_RESO", "R-77"},
                         {"EST_NOVE", "A"}};
    // Without a type the column is left out of the row altogether, which is how the missing type
    // reaches the code under test.
    if (type) row.emplace_back("TIP_NOVE", *type);
    fixtures::InsertRow(*server, "NM_HOCOF", row);
  }
  // The position's fixed concepts: CON_FIJ5 `fixed`, CON_FIA5 `alternative`.
  void Position(std::optional<double> fixed, double alternative) {
    fixtures::Row row = {{"COD_EMPR", 1}, {"COD_CARG", "GER01"}, {"CON_FIA5", alternative}};
    // Leaving CON_FIJ5 out gives the null column that one case expects to turn into zero.
    if (fixed) row.emplace_back("CON_FIJ5", *fixed);
    fixtures::InsertRow(*server, "BI_ACARG", row);
  }
  TConcept Concept() {
    TConcept c;
    // Results come back through the reference arguments. The call may also close the stored
    // novelty, so StoredNovelty must be read after it.
    module->ValorConceptoFijo("C-1", "GER01", kEmployee, kNewSalary, 5, c.Valor, c.Cantidad,
                              c.Observ, c.FecReso, c.NumReso, c.TipNove);
    return c;
  }
  // FEC_FINA and EST_NOVE of the novelty as stored.
  std::pair<rt::Variant, std::string> StoredNovelty() {
    // Reads the table through the server, so the result shows what was written there and not what
    // a dataset of the module holds.
    const data::TDataPacket packet = server->GetRecords(
        "DtsPTemporal", "SELECT FEC_FINA, EST_NOVE FROM NM_HOCOF WHERE RMT_HOCO = 40",
        data::TParams());
    return {packet.At(0, 0), packet.At(0, 1).AsString()};
  }
};

TEST(FixedConcept, TheOpenNoveltyIsCarriedAndClosed) {
  ConceptWorld world;
  world.OpenNovelty("N");
  // A position with a different amount is present on purpose: getting 100000 and not 250000 proves
  // that the novelty goes first when both exist.
  world.Position(250000.0, 0);
  const TConcept c = world.Concept();
  EXPECT_EQ(c.Valor, 100000);
  EXPECT_EQ(c.Cantidad, 0);
  EXPECT_EQ(c.Observ, "BONIFICACION");
  EXPECT_EQ(c.FecReso.AsDateTime(), EncodeDate(2023, 12, 20));
  EXPECT_EQ(c.NumReso.AsString(), "R-77");
  EXPECT_EQ(c.TipNove, "N");
  const auto [ends, state] = world.StoredNovelty();
  EXPECT_EQ(ends.AsDateTime(), EncodeDate(2024, 5, 31));
  EXPECT_EQ(state, "I");
}

TEST(FixedConcept, ANoveltyWithoutTypeGivesTypeD) {
  ConceptWorld world;
  world.OpenNovelty(std::nullopt);
  EXPECT_EQ(world.Concept().TipNove, "D");
}

// The position's amount is used when the flag asks for it despite an open novelty, or when there
// is no novelty. It then fills both value and quantity, with a fixed remark, no resolution and
// type D.
TEST(FixedConcept, ThePositionsValueWhenTakenFromThePositionOrWithoutNovelty) {
  struct Case {
    const char* Name;
    bool Novelty;
    bool FromPosition;  // gBoActualizaSueldoCargo
    bool NoAcogido;     // gBoActualizaNoAcogido
    std::optional<double> Fixed;
    double Expected;
  };
  for (const Case& c : {Case{"taken from the position", true, true, false, 250000.0, 250000},
                        Case{"no novelty", false, false, false, 250000.0, 250000},
                        Case{"the no-acogido column", false, false, true, 250000.0, 90000},
                        Case{"a null column gives zero", true, true, false, std::nullopt, 0}}) {
    SCOPED_TRACE(c.Name);
    ConceptWorld world;
    if (c.Novelty) world.OpenNovelty("N");
    world.Position(c.Fixed, 90000);
    // Both flags must be set before Concept() runs. The second one selects the column: CON_FIA5
    // with 90000 in place of CON_FIJ5 with 250000.
    world.module->gBoActualizaSueldoCargo = c.FromPosition;
    world.module->gBoActualizaNoAcogido = c.NoAcogido;
    const TConcept result = world.Concept();
    EXPECT_EQ(result.Valor, c.Expected);
    EXPECT_EQ(result.Cantidad, c.Expected);
    EXPECT_EQ(result.Observ, "ACTUALIZACION EN CONTRATOS");
    EXPECT_TRUE(result.FecReso.IsNull());
    EXPECT_TRUE(result.NumReso.IsNull());
    EXPECT_EQ(result.TipNove, "D");
    if (c.Novelty) {
      // The position's amount takes the open novelty's place: it ends as
      // when its own values are taken, unless the amount is none.
      EXPECT_EQ(world.StoredNovelty().second, c.Expected > 0 ? "I" : "A");
    }
  }
}

TEST(FixedConcept, NeitherNoveltyNorPositionGivesZeros) {
  ConceptWorld world;
  const TConcept c = world.Concept();
  EXPECT_EQ(c.Valor, 0);
  EXPECT_EQ(c.Cantidad, 0);
  EXPECT_EQ(c.Observ, "ACTUALIZACION EN CONTRATOS");
  EXPECT_EQ(c.TipNove, "D");
}

TEST(FixedConcept, ANoveltyOfAnotherConceptOrEndedBeforeTheDateIsNotOpen) {
  ConceptWorld world;
  world.OpenNovelty("N");
  // This novelty still has state "A", but it ended on 31 March, before the new salary date of 1
  // June. Its value of 5 would appear in the result if the state alone decided.
  fixtures::InsertRow(*world.server, "NM_HOCOF",
                      {{"COD_EMPR", 1},
                       {"RMT_HOCO", 41},
                       {"COD_EMPL", kEmployee},
                       {"NRO_CONT", "C-1"},
                       {"NUM_CONC", 6},
                       {"FEC_NOVE", EncodeDate(2024, 1, 1)},
                       {"FEC_FINA", EncodeDate(2024, 3, 31)},
                       {"VAL_CONC", 5.0},
                       {"EST_NOVE", "A"}});
  TConcept c;
  // Called directly because Concept() always asks for concept 5. With no usable novelty and no
  // position row, the value falls to zero.
  world.module->ValorConceptoFijo("C-1", "GER01", kEmployee, kNewSalary, 6, c.Valor, c.Cantidad,
                                  c.Observ, c.FecReso, c.NumReso, c.TipNove);
  EXPECT_EQ(c.Valor, 0);
  EXPECT_EQ(world.StoredNovelty().second, "A") << "concept 5 is untouched";
}

}  // namespace

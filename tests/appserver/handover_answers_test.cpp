// The answers the server gives for the systems outside this installation:
// done by default, or what a ZN_HANDANSWER row says for the method.
#include <gtest/gtest.h>

#include "fixtures/Backends.h"
#include "fixtures/ServerFixture.h"

namespace {

using Array = rt::Variant::Array;

class HandoverAnswers : public fixtures::BackendTest {};

TEST_P(HandoverAnswers, TheAcademicSystemAndTheCustomerAnswerAsTheirRowSays) {
  auto server = Server();
  std::vector<rt::Variant> quorlan = {Array{"{}"}, rt::Variant(), ""};
  EXPECT_EQ(server->CallMethod("IntegQuorlan", quorlan), rt::Variant(0));
  EXPECT_EQ(quorlan[1], rt::Variant(Array{""}));

  fixtures::InsertRow(*server, "ZN_HANDANSWER",
                      {{"MET_HAND", "IntegQuorlan"},
                       {"RES_HAND", 1},
                       {"MSG_HAND", "Sin cupo"},
                       {"OUT_HAND", "rechazado"}});
  fixtures::InsertRow(
      *server, "ZN_HANDANSWER",
      {{"MET_HAND", "IntegraTessivar"}, {"RES_HAND", 3}, {"MSG_HAND", "Duplicado"}});
  quorlan = {Array{"{}"}, rt::Variant(), ""};
  EXPECT_EQ(server->CallMethod("IntegQuorlan", quorlan), rt::Variant(1));
  EXPECT_EQ(quorlan[1], rt::Variant(Array{"rechazado"}));
  EXPECT_EQ(quorlan[2], rt::Variant("Sin cupo"));

  std::vector<rt::Variant> generic = {Array{"IntegraTessivar", "T", "{}", 5.0}, rt::Variant()};
  EXPECT_EQ(server->CallMethod("Generic", generic), rt::Variant(3));
  EXPECT_EQ(generic[1], rt::Variant(Array{"Duplicado", ""}));
  std::vector<rt::Variant> direct = {Array{"T", "{}", 5.0}, rt::Variant(), ""};
  EXPECT_EQ(server->CallMethod("IntegraTessivar", direct), rt::Variant(3));
  EXPECT_EQ(direct[2], rt::Variant("Duplicado"));

  // Each call is recorded, whatever the answer.
  const data::TDataPacket rows =
      server->GetRecords("DtsPTemporal", "SELECT COUNT(*) FROM ZN_HANDOVER", data::TParams());
  EXPECT_EQ(rows.At(0, 0).AsInteger(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, HandoverAnswers, fixtures::AllBackends(), fixtures::BackendName);

}  // namespace

// The signed-in user's field view rights as the window's creation applies
// them: what the user sees of the salary, the fixed concepts, the dates and
// the pay centre, with and without a rights row.
#include <gtest/gtest.h>

#include <string>

#include "ContractWindowWorld.h"
#include "fixtures/ServerFixture.h"
#include "module/FrmNmContr.h"

namespace {

using moduletest::ContractWindowWorld;

class FieldRights : public ContractWindowWorld {
 protected:
  // The company uses all three fixed concepts.
  module::TFrmNmContr& CreateWithConcepts() {
    // The flags go in through the callback of Create and not on the returned window, because the
    // tests read the pages as soon as Create returns.
    return Create("ANA", [](module::TFrmNmContr& window) {
      window.gBoConFijo1 = window.gBoConFijo2 = window.gBoConFijo3 = true;
    });
  }
  bool FieldVisible(const std::string& name) { return Contract().FieldByName(name).Visible(); }
};

// A rights row with PER_VIES as given (nullptr: no row at all).
struct TSalaryCase {
  const char* name;
  // Null and "" are different cases: null stores no rights row for the user, while "" stores a row
  // whose flag is empty.
  const char* perVies;
  bool seen;
};

// FieldRights is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class SalaryRight : public FieldRights, public testing::WithParamInterface<TSalaryCase> {};

TEST_P(SalaryRight, ShowsOrHidesTheSalaryEverywhere) {
  const TSalaryCase& c = GetParam();
  // The row has to be stored before Create, since the window applies the rights while it is being
  // created.
  if (c.perVies) RightsRow("ANA", {{"PER_VIES", c.perVies}});
  module::TFrmNmContr& window = Create();

  for (const char* field : {"sue_basi", "fec_suel", "sue_ante"}) {
    EXPECT_EQ(FieldVisible(field), c.seen) << field;
    EXPECT_EQ(Column(field).Visible(), c.seen) << field;
  }
  EXPECT_EQ(window.PgCConceptos.Page(0).TabVisible(), c.seen);
  EXPECT_EQ(Control<ui::TTabSheet>("TbSSueldos").Visible(), c.seen);
  // A hidden salary also loses its name: the field's label turns into a neutral one, so the word
  // for salary does not appear through the label either.
  EXPECT_EQ(Contract().FieldByName("sue_basi").DisplayLabel(),
            c.seen ? "Sueldo Básico" : "Consecutivo Libro");
  // The compensation page is the active one whether or not the salary is seen, so a hidden first
  // page is never left selected.
  EXPECT_EQ(window.PgCConceptos.ActivePage(), &Control<ui::TTabSheet>("TbSCompensacion"));
}

// Only the exact capital "S" grants the right. "N", an empty flag, a lower-case "s" and a missing
// row all hide the salary.
INSTANTIATE_TEST_SUITE_P(Flags, SalaryRight,
                         testing::Values(TSalaryCase{"S", "S", true}, TSalaryCase{"N", "N", false},
                                         TSalaryCase{"Empty", "", false},
                                         TSalaryCase{"LowerCase", "s", false},
                                         TSalaryCase{"NoRightsRow", nullptr, false}),
                         [](const testing::TestParamInfo<TSalaryCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(FieldRights, EachDateAndRegimeFollowsItsOwnRight) {
  struct {
    const char* right;
    const char* field;
  } const rights[] = {
      {"PER_VIFC", "fec_cesa"}, {"PER_VIFV", "fec_vaca"}, {"PER_VIFA", "fec_anti"},
      {"PER_VSFV", "fec_venc"}, {"PER_VIRC", "reg_cesa"}, {"PER_VIRS", "REG_SALA"},
      {"VIS_ARNO", "cod_arbo"},
  };
  // Each round grants one right and checks all seven fields, so a right that also opened a
  // neighbour's field would fail. With PER_VIFV granted, for example, fec_vaca is visible and the
  // other six are hidden. Both operands of the comparison come from this same array, so comparing
  // the pointers is enough.
  for (const auto& granted : rights) {
    // The row of the previous round has to go first, or the user would have two rights rows and
    // the earlier grant could still count.
    server_->Execute("DELETE FROM NM_PECTR");
    RightsRow("ANA", {{granted.right, "S"}});
    Create();
    for (const auto& other : rights)
      EXPECT_EQ(FieldVisible(other.field), other.right == granted.right)
          << granted.right << " granted, field " << other.field;
    window_.reset();
  }
}

TEST_F(FieldRights, TheExpiryEditorsFollowTheExpiryRight) {
  for (const char* flag : {"S", "N"}) {
    server_->Execute("DELETE FROM NM_PECTR");
    RightsRow("ANA", {{"PER_VSFV", flag}});
    Create();
    const bool seen = std::string(flag) == "S";
    for (const char* name : {"DBEdtFecVenc", "Label9", "ZsFecVenc"})
      EXPECT_EQ(Control<ui::TControl>(name).Visible(), seen) << name << " with " << flag;
    window_.reset();
  }
}

TEST_F(FieldRights, TheThirdConceptsRightDecidesTheSharedSeniorityBonus) {
  // Two of the three view rights are granted and only the third is refused, which is enough to
  // hide DtfPorPrimAnti, so neither of the other two can bring it back.
  RightsRow("ANA", {{"PER_VIE1", "S"}, {"PER_VIE2", "S"}, {"PER_VIE3", "N"}});
  module::TFrmNmContr& window = CreateWithConcepts();

  EXPECT_FALSE(FieldVisible("DtfPorPrimAnti"));
  for (const char* field :
       {"con_fij1", "fec_fij1", "ant_fij1", "con_fij2", "fec_fij2", "ant_fij2"}) {
    EXPECT_TRUE(FieldVisible(field)) << field;
    EXPECT_TRUE(Column(field).Visible()) << field;
  }
  for (const char* field : {"con_fij3", "fec_fij3", "ant_fij3"}) {
    EXPECT_FALSE(FieldVisible(field)) << field;
    EXPECT_FALSE(Column(field).Visible()) << field;
  }
  // Page 0 holds the salary, so the fixed concept n is on page n.
  EXPECT_TRUE(window.PgCConceptos.Page(1).TabVisible());
  EXPECT_TRUE(window.PgCConceptos.Page(2).TabVisible());
  EXPECT_FALSE(window.PgCConceptos.Page(3).TabVisible());
  EXPECT_FALSE(Control<ui::TTabSheet>("TbSFijo3").Visible());
  EXPECT_NE(Contract().FieldByName("con_fij1").DisplayLabel(), "Consecutivo Folio");
}

TEST_F(FieldRights, ChangingAPageNeedsItsOwnRight) {
  // All four view rights are granted, so a disabled page can only come from its change right. An
  // empty PER_MOD2 disables page 2 just as the "N" of PER_MODS disables page 0.
  RightsRow("ANA", {{"PER_VIES", "S"},
                    {"PER_VIE1", "S"},
                    {"PER_VIE2", "S"},
                    {"PER_VIE3", "S"},
                    {"PER_MODS", "N"},
                    {"PER_MOD1", "S"},
                    {"PER_MOD2", ""},
                    {"PER_MOD3", "S"}});
  module::TFrmNmContr& window = CreateWithConcepts();
  EXPECT_FALSE(window.PgCConceptos.Page(0).Enabled());
  EXPECT_TRUE(window.PgCConceptos.Page(1).Enabled());
  EXPECT_FALSE(window.PgCConceptos.Page(2).Enabled());
  EXPECT_TRUE(window.PgCConceptos.Page(3).Enabled());
  EXPECT_TRUE(FieldVisible("DtfPorPrimAnti"));
}

TEST_F(FieldRights, ConceptsNotInUseKeepTheirPages) {
  struct TPage {
    bool tab, sheet, enabled;
    bool operator==(const TPage&) const = default;
  };
  // The two rounds are compared with each other and not with fixed values, so the test holds
  // whatever state the pages have by design. It proves only that the flags make no difference to
  // them.
  TPage pages[2];
  const char* flags[] = {"S", "N"};
  for (int i = 0; i < 2; ++i) {
    server_->Execute("DELETE FROM NM_PECTR");
    RightsRow("ANA", {{"PER_VIE1", flags[i]}, {"PER_MOD1", flags[i]}});
    module::TFrmNmContr& window =
        Create("ANA", [](module::TFrmNmContr& created) { created.gBoConFijo1 = false; });
    pages[i] = {window.PgCConceptos.Page(1).TabVisible(),
                Control<ui::TTabSheet>("TbSFijo1").Visible(),
                window.PgCConceptos.Page(1).Enabled()};
    // Round 0 stores "S" and round 1 stores "N". The field and its column follow the view right
    // even though the concept is not in use; only the page ignores it.
    EXPECT_EQ(FieldVisible("con_fij1"), i == 0) << "the field follows its right all the same";
    EXPECT_EQ(Column("con_fij1").Visible(), i == 0);
    window_.reset();
  }
  EXPECT_TRUE(pages[0] == pages[1]) << "the page of a concept not in use is left alone";
}

TEST_F(FieldRights, WithoutTheFirstConceptsRightItsAmountIsAFolioNumber) {
  RightsRow("ANA", {{"PER_VIE1", "N"}});
  Create();
  EXPECT_EQ(Contract().FieldByName("con_fij1").DisplayLabel(), "Consecutivo Folio");
}

TEST_F(FieldRights, ThePayCentreIsChangedOnlyWithItsRight) {
  // An empty flag counts as a refusal here too. The editors are disabled, while the grid column
  // stays visible and turns read-only.
  for (const char* flag : {"S", "N", ""}) {
    server_->Execute("DELETE FROM NM_PECTR");
    RightsRow("ANA", {{"MOD_CENT", flag}});
    Create();
    const bool granted = std::string(flag) == "S";
    for (const char* name : {"DBEcod_cenp", "DBEDtfNmbCenp", "ZPFldcod_cenp"})
      EXPECT_EQ(Control<ui::TControl>(name).Enabled(), granted) << name << " with '" << flag << "'";
    EXPECT_EQ(Column("cod_cenp").ReadOnly(), !granted) << "'" << flag << "'";
    window_.reset();
  }
}

TEST_F(FieldRights, TheRightsRowStaysOpenOnTheUser) {
  RightsRow("ANA", {{"PER_VIES", "S"}, {"ACT_PLAN", "S"}});
  RightsRow("LUIS", {{"PER_VIES", "N"}});
  module::TFrmNmContr& window = Create();
  // Rows for two users are stored, so COD_USUA shows that the data set was opened for the
  // signed-in one. It has to stay open because FieldRightHolds is asked after creation.
  const data::TClientDataSet& rights = dtm_->DataSet("QryNmPectr");
  ASSERT_TRUE(rights.Active());
  EXPECT_EQ(rights.FieldByName("COD_USUA").AsString(), "ANA");
  EXPECT_TRUE(window.FieldRightHolds("ACT_PLAN"));
  EXPECT_FALSE(window.FieldRightHolds("PER_MODS")) << "an empty flag";
  // A name that is no column of the rights row answers false and does not raise.
  EXPECT_FALSE(window.FieldRightHolds("NO_SUCH_FLAG"));
}

}  // namespace

// Page permissions: changing a page of the contracts window re-applies the
// signed-in user's rights row to the controls of the page shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "fixtures/ServerFixture.h"
#include "module/FrmNmContr.h"

namespace {

using moduletest::ContractWindowWorld;

// A test writes a user's rights row, creates the window, changes page and reads the named
// controls' state. ChoosePage acts as a person and so runs the page-change rules, while setting
// the active page index just moves the page; tests that do the latter run the change themselves
// afterwards. Several tests first put a control in the state opposite to the expected one, so that
// a rule that did not run cannot pass. The parameterised suites tell a right set to "N", an empty
// one and a missing row apart, though they should end alike.
class PagePermissions : public ContractWindowWorld {
 protected:
  // A person chooses page `index` of PageControl1.
  void ChoosePage(module::TFrmNmContr& window, int index) {
    window.PageControl1.ChoosePage(window.PageControl1.Page(index));
  }
  bool Enabled(const std::string& name) { return Control<ui::TControl>(name).Enabled(); }
  bool Shown(const std::string& name) { return Control<ui::TControl>(name).Visible(); }
  bool ReadOnly(const std::string& name) { return Control<ui::TControl>(name).ReadOnly(); }
};

// Every right of the pages set to one flag, or no rights row at all.
struct TFlagCase {
  const char* name;
  const char* flag;  // nullptr: no rights row
  bool granted;
};

class EachPageByFlag : public PagePermissions, public testing::WithParamInterface<TFlagCase> {};

TEST_P(EachPageByFlag, EnablesThePagesControlsOnlyForS) {
  const TFlagCase& c = GetParam();
  // A null flag writes no row at all, while an empty string still writes a row with empty rights.
  if (c.flag) {
    fixtures::Row row;
    // The eight rights share one flag, so one expected value holds for each control listed below.
    for (const char* right : {"MOD_ACTI", "MOD_FECO", "MOD_FEIN", "MOD_POSE", "MOD_NOMB",
                              "CAM_CARG", "MOD_CCOS", "ACT_PLAN"})
      row.emplace_back(right, c.flag);
    RightsRow("ANA", row);
  }
  module::TFrmNmContr& window = Create();

  // The window opens on page 0: it comes last, as a change back to it.
  const struct {
    int page;
    std::vector<const char*> controls;
  } pages[] = {
      {1,
       {"DBEdit2", "ZsFecha3", "DBEdit3", "ZsFecha2", "DBEdit7", "DBEdit8", "ZsFecha5", "DBEdit14",
        "DBEdit15", "ZsFecha6"}},
      {2,
       {"DBEcod_carg", "DBEDtfNmbCarg", "ZPFldcod_carg", "DBEcod_ccos", "DBEDtfNmbCosto",
        "ZPFldcod_ccos"}},
      {0, {"DBRG3"}},
  };
  for (const auto& page : pages) {
    ChoosePage(window, page.page);
    for (const char* name : page.controls)
      EXPECT_EQ(Enabled(name), c.granted) << "page " << page.page << ", " << name;
  }
}

// "S" is the single granting value; "N", an empty flag and a missing row must each disable the
// controls.
INSTANTIATE_TEST_SUITE_P(Flags, EachPageByFlag,
                         testing::Values(TFlagCase{"S", "S", true}, TFlagCase{"N", "N", false},
                                         TFlagCase{"Empty", "", false},
                                         TFlagCase{"NoRightsRow", nullptr, false}),
                         [](const testing::TestParamInfo<TFlagCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(PagePermissions, EachContractDateFollowsItsOwnRight) {
  // Granted and refused rights alternate, so a control tied to its neighbour's right would show:
  // MOD_FECO opens DBEdit2 and ZsFecha3, while MOD_FEIN keeps DBEdit3 and ZsFecha2 closed.
  RightsRow("ANA", {{"MOD_FECO", "S"}, {"MOD_FEIN", "N"}, {"MOD_POSE", "S"}, {"MOD_NOMB", "N"}});
  module::TFrmNmContr& window = Create();
  ChoosePage(window, 1);
  EXPECT_TRUE(Enabled("DBEdit2"));
  EXPECT_TRUE(Enabled("ZsFecha3"));
  EXPECT_FALSE(Enabled("DBEdit3"));
  EXPECT_FALSE(Enabled("ZsFecha2"));
  EXPECT_TRUE(Enabled("DBEdit7"));
  EXPECT_FALSE(Enabled("DBEdit14"));
}

// The severance, vacation and seniority dates: seen and changed by two rights.
struct TDateCase {
  const char* name;
  const char* see;  // nullptr: no rights row
  const char* change;
  bool shown;
  bool editable;
};

class DatesBySeeAndChange : public PagePermissions,
                            public testing::WithParamInterface<TDateCase> {};

TEST_P(DatesBySeeAndChange, ShowsAndLocksTheDates) {
  const TDateCase& c = GetParam();
  // Both flags are null together, so testing `see` is enough to keep null pointers out of the row.
  if (c.see)
    RightsRow("ANA", {{"PER_VIFC", c.see},
                      {"PER_MOFC", c.change},
                      {"PER_VIFV", c.see},
                      {"PER_MOFV", c.change},
                      {"PER_VIFA", c.see},
                      {"PER_MOFA", c.change}});
  module::TFrmNmContr& window = Create();
  ChoosePage(window, 1);
  // A date is a caption, an edit and a picker, which must appear and disappear together.
  const struct {
    const char* caption;
    const char* edit;
    const char* picker;
  } dates[] = {{"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA"},
               {"LblFEC_VACA", "DBEdtFEC_VACA", "ZsfFEC_VACA"},
               {"Label28", "DBEfec_anti", "ZsFecha9"}};
  for (const auto& date : dates) {
    for (const char* name : {date.caption, date.edit, date.picker})
      EXPECT_EQ(Shown(name), c.shown) << name;
    // A hidden date's lock state does not matter and is not checked.
    if (!c.shown) continue;
    // The two controls are locked differently: the edit turns read-only, so its date can still be
    // read, and the picker is disabled.
    EXPECT_EQ(ReadOnly(date.edit), !c.editable) << date.edit;
    EXPECT_EQ(Enabled(date.picker), c.editable) << date.picker;
  }
  // These belong to pensioner contracts. No contract is loaded here, so they stay hidden whatever
  // the rights say.
  for (const char* name : {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_CESAP"})
    EXPECT_FALSE(Shown(name)) << name;
}

// The right to see comes first: "N" to see with "S" to change still hides the date.
INSTANTIATE_TEST_SUITE_P(Flags, DatesBySeeAndChange,
                         testing::Values(TDateCase{"SeenAndChanged", "S", "S", true, true},
                                         TDateCase{"SeenOnly", "S", "N", true, false},
                                         TDateCase{"NotSeen", "N", "S", false, false},
                                         TDateCase{"EmptyFlags", "", "", false, false},
                                         TDateCase{"NoRightsRow", nullptr, nullptr, false, false}),
                         [](const testing::TestParamInfo<TDateCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(PagePermissions, APensionerContractShowsTheSuspensionDatesInstead) {
  // Only the rights to see are given, which is enough to decide which set of dates appears.
  RightsRow("ANA", {{"PER_VIFC", "S"}, {"PER_VIFV", "S"}, {"PER_VIFA", "S"}});
  fixtures::InsertContract(*server_, 1, 10, "1", {{"TIP_CONT", "P"}, {"IND_ACTI", "P"}});
  module::TFrmNmContr& window = Create();
  // The contract has to be the current record before the page changes, because its type "P"
  // decides between the two sets of controls.
  Contract().Open();
  ChoosePage(window, 1);
  for (const char* name : {"LblFEC_CESA", "DBEdtFEC_CESA", "ZsfFEC_CESA", "LblFEC_VACA",
                           "DBEdtFEC_VACA", "ZsfFEC_VACA"})
    EXPECT_FALSE(Shown(name)) << name;
  for (const char* name : {"LblFEC_CESAP", "DBEdtFEC_CESAP", "ZsfFEC_CESAP", "LblFEC_VACAP",
                           "DBEdtFEC_VACAP", "ZsfFEC_VACAP"})
    EXPECT_TRUE(Shown(name)) << name;
  EXPECT_TRUE(Shown("DBEfec_anti")) << "the seniority date keeps its own right";
}

// The classification page by VIS_ARNO and MOD_ARNO.
struct TTreeCase {
  const char* name;
  const char* see;  // nullptr: no rights row
  const char* change;
  bool tabShown;
  bool enabled;
};

class ClassificationPage : public PagePermissions, public testing::WithParamInterface<TTreeCase> {};

TEST_P(ClassificationPage, ShowsTheTabAndEnablesTheTree) {
  const TTreeCase& c = GetParam();
  // ACT_PLAN is "S" wherever a row exists, so the cases differ in the two classification rights
  // alone.
  if (c.see) RightsRow("ANA", {{"VIS_ARNO", c.see}, {"MOD_ARNO", c.change}, {"ACT_PLAN", "S"}});
  module::TFrmNmContr& window = Create();
  ChoosePage(window, 3);
  EXPECT_EQ(window.PageControl1.Page(3).TabVisible(), c.tabShown);
  // With the tab hidden, nobody can reach its controls, so their state is left open.
  if (!c.tabShown) return;
  for (const char* name : {"DBEArbo", "DBLkpCmbArbol", "DBdtrmt_nive", "ZNivel1", "ZPFRmtPlan",
                           "VirtualStringTree1", "DBEcod_niv1", "DBEcod_niv7", "DBEdtRmtPlan"})
    EXPECT_EQ(Enabled(name), c.enabled) << name;
}

// As with the dates, "S" to change gives nothing without "S" to see. A missing row also hides the
// tab.
INSTANTIATE_TEST_SUITE_P(Flags, ClassificationPage,
                         testing::Values(TTreeCase{"SeenAndChanged", "S", "S", true, true},
                                         TTreeCase{"SeenOnly", "S", "N", true, false},
                                         TTreeCase{"NotSeen", "N", "S", false, false},
                                         TTreeCase{"NoRightsRow", nullptr, nullptr, false, false}),
                         [](const testing::TestParamInfo<TTreeCase>& test) {
                           return std::string(test.param.name);
                         });

// The staffing-plan button needs ACT_PLAN and a user of type "D" (or one who
// may modify the staffing-plan program) on both pages that show it.
TEST_F(PagePermissions, TheStaffingPlanButtonNeedsBothOfItsRights) {
  // The first case meets both conditions; the other two each drop one, so either condition missing
  // must disable the button.
  const struct {
    const char* userType;
    const char* actPlan;
    bool enabled;
  } cases[] = {{"D", "S", true}, {"U", "S", false}, {"D", "N", false}};
  for (const auto& c : cases) {
    // Each round inserts DIRK and a rights row afresh, so the previous round's rows go first.
    server_->Execute("DELETE FROM NM_PECTR");
    server_->Execute("DELETE FROM GN_USUAR WHERE COD_USUA = 'DIRK'");
    fixtures::InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "DIRK"}, {"TIP_USUA", c.userType}});
    RightsRow("DIRK", {{"ACT_PLAN", c.actPlan}, {"VIS_ARNO", "S"}});
    // Signs in as DIRK instead of the usual ANA, because this test needs to set the user's type
    // itself.
    module::TFrmNmContr& window = Create("DIRK");
    for (int page : {2, 3}) {
      // Set to the opposite of the expected state before each page, so the check passes only if
      // the page change really applied the rule.
      window.SpdBttnPlanta.SetEnabled(!c.enabled);
      ChoosePage(window, page);
      EXPECT_EQ(window.SpdBttnPlanta.Enabled(), c.enabled)
          << c.userType << "/" << c.actPlan << " page " << page;
    }
    // Releases the window before the next round replaces the user and rights it was created with.
    window_.reset();
  }
}

TEST_F(PagePermissions, AChangeOfTheInnerPagesReappliesTheOuterPagesRules) {
  RightsRow("ANA", {{"MOD_FEIN", "N"}});
  module::TFrmNmContr& window = Create();
  // Moves to page 1 without acting as a person, and the next line enables DBEdit3 against the
  // refused MOD_FEIN. Changing the inner page must then disable it again, although the outer page
  // did not change.
  window.PageControl1.SetActivePageIndex(1);
  Control<ui::TControl>("DBEdit3").SetEnabled(true);
  window.PageControl3.ChoosePage(window.PageControl3.Page(2));
  EXPECT_FALSE(Enabled("DBEdit3"));
}

// The salary regime on the salary-type page of PageControl3.
struct TRegimeCase {
  const char* name;
  const char* see;
  const char* change;
  bool shown;
  bool readOnly;
};

class SalaryRegime : public PagePermissions, public testing::WithParamInterface<TRegimeCase> {};

TEST_P(SalaryRegime, ShowsAndLocksTheRegimeOnTheSalaryTypePage) {
  const TRegimeCase& c = GetParam();
  RightsRow("ANA", {{"PER_VIRS", c.see}, {"PER_MORS", c.change}});
  module::TFrmNmContr& window = Create();
  // Starts visible and writable, so a refused right has to hide or lock the regime actively.
  window.DBRGTpReg.SetVisible(true);
  window.DBRGTpReg.SetReadOnly(false);
  // Page 3 is the salary-type page. Setting the index does not run the rules, so the change
  // handler is called directly.
  window.PageControl3.SetActivePageIndex(3);
  window.PageControl3Change();
  EXPECT_EQ(window.DBRGTpReg.Visible(), c.shown);
  // The lock is checked only while the regime is shown, so `readOnly` has no effect in the hidden
  // cases.
  if (c.shown) {
    EXPECT_EQ(window.DBRGTpReg.ReadOnly(), c.readOnly);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, SalaryRegime,
                         testing::Values(TRegimeCase{"SeenAndChanged", "S", "S", true, false},
                                         TRegimeCase{"SeenOnly", "S", "N", true, true},
                                         TRegimeCase{"NotSeen", "N", "S", false, false},
                                         TRegimeCase{"EmptyFlags", "", "", false, false}),
                         [](const testing::TestParamInfo<TRegimeCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(PagePermissions, TheSalaryRegimeRuleLeavesOtherInnerPagesAlone) {
  // The same refusal hides the regime on page 3. On page 2 the rule must not touch it, so it stays
  // visible.
  RightsRow("ANA", {{"PER_VIRS", "N"}});
  module::TFrmNmContr& window = Create();
  window.DBRGTpReg.SetVisible(true);
  window.PageControl3.SetActivePageIndex(2);
  window.PageControl3Change();
  EXPECT_TRUE(window.DBRGTpReg.Visible());
}

}  // namespace

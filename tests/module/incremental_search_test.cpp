// The incremental search of the position, cost-centre and protection-group
// codes: the listing read per company, narrowing by the typed letters,
// choosing and cancelling through the dialog, and the edit state it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "module/IncrementalSearch.h"
#include "suite/SharedValues.h"

namespace {

using fixtures::InsertRow;
using moduletest::ContractWindowWorld;

// Asked by the window whenever the contract's position changes.
constexpr const char* kSalaryQuestion = "Desea Actualizar Sueldos a Partir de Cargos ?";

// Fixture with five positions and a contract whose position is C0, a code outside the list. A test
// queues what the person does in the dialog, then double-clicks the field, which runs that
// function while the dialog is open.
class IncrementalSearch : public ContractWindowWorld {
 protected:
  // The names cover the listing's rules: mixed case, leading blanks in C2, a blank name in C4 and
  // an inactive position in C5. The last two must not be listed, which leaves three lines.
  IncrementalSearch() {
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "C1"}, {"NOM_CARG", "analista"}, {"IND_ACTI", "A"}});
    InsertRow(
        *server_, "BI_CARGO",
        {{"COD_EMPR", 1}, {"COD_CARG", "C2"}, {"NOM_CARG", "  Bodeguero"}, {"IND_ACTI", "A"}});
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "C3"}, {"NOM_CARG", "Auxiliar"}, {"IND_ACTI", "A"}});
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "C4"}, {"NOM_CARG", "   "}, {"IND_ACTI", "A"}});
    InsertRow(*server_, "BI_CARGO",
              {{"COD_EMPR", 1}, {"COD_CARG", "C5"}, {"NOM_CARG", "Cajero"}, {"IND_ACTI", "I"}});
    // The modify right is shared by the whole process, so its value is kept here and put back by
    // the destructor.
    previous_modify_ = suite::gpStPerMod;
  }
  ~IncrementalSearch() override { suite::gpStPerMod = previous_modify_; }

  module::TFrmNmContr& OpenList() {
    fixtures::InsertContract(*server_, 1, 10, "1", {{"COD_CARG", "C0"}});
    // Changing the position of a contract takes the salary rights.
    fixtures::GrantAllContractRights(*server_, "ANA");
    module::TFrmNmContr& window = Create();
    Contract().Open();
    // Set after the window is created and the list opened, so that the test starts with the right
    // in force.
    suite::gpStPerMod = "S";
    return window;
  }
  // Expects the search dialog; `act` works on it as the person does.
  void ExpectSearch(std::function<void(module::TFrmBusqueda&)> act) {
    // `act` is copied into the handler because it runs later, when the dialog opens. FormShow is
    // called by hand so that `act` finds the dialog as a person would see it.
    dialogs_.ExpectModal("FrmBusqueda", [act](ui::TForm& form) {
      auto& search = dynamic_cast<module::TFrmBusqueda&>(form);
      search.FormShow();
      act(search);
    });
  }
  static std::vector<std::string> Lines(const module::TFrmBusqueda& search) {
    std::vector<std::string> lines;
    for (int i = 0; i < search.LstBxProgramas.Items().Count(); ++i)
      lines.push_back(search.LstBxProgramas.Items().Strings(i));
    return lines;
  }
  void DoubleClickPosition() {
    Control<ui::TControl>("DBEcod_carg").OnDblClick(Control<ui::TControl>("DBEcod_carg"));
  }
  std::string Position() { return Contract().FieldByName("cod_carg").AsString(); }

  std::string previous_modify_;
  std::vector<int64_t> codes_;
};

TEST_F(IncrementalSearch, ListsTheActiveNamedPositionsSortedAndReturnsTheChosenCode) {
  OpenList();
  ExpectSearch([](module::TFrmBusqueda& search) {
    // The order ignores case: a plain character comparison would put "Auxiliar" before "analista".
    // Bodeguero has lost its leading blanks.
    EXPECT_EQ(Lines(search), (std::vector<std::string>{"analista", "Auxiliar", "Bodeguero"}));
    search.LstBxProgramas.Choose(2);
    EXPECT_EQ(search.EdtBuscar.Text(), "Bodeguero");
    search.BitBtn1.Click();
  });
  // A changed position makes the window ask about the salaries after the dialog closes, so this is
  // queued second.
  dialogs_.ExpectMessageBox(kSalaryQuestion, ui::mrNo);
  DoubleClickPosition();
  EXPECT_EQ(Position(), "C2");
}

TEST_F(IncrementalSearch, TypingMovesTheSelection) {
  OpenList();
  struct TCase {
    const char* typed;
    int selected;
  } cases[] = {{"au", 1}, {"AN", 0}, {"b", 2}, {"az", 2}, {"zz", 2}, {" ", 0}};
  ExpectSearch([&cases](module::TFrmBusqueda& search) {
    for (const TCase& c : cases) {
      search.EdtBuscar.SetText(c.typed);
      EXPECT_EQ(search.LstBxProgramas.ItemIndex(), c.selected) << c.typed;
    }
    search.LstBxProgramas.OnDblClick(search.LstBxProgramas);
  });
  dialogs_.ExpectMessageBox(kSalaryQuestion, ui::mrNo);
  DoubleClickPosition();
  EXPECT_EQ(Position(), "C1");
}

TEST_F(IncrementalSearch, CancellingOrAcceptingWithoutAChoiceLeavesThePosition) {
  OpenList();
  ExpectSearch([](module::TFrmBusqueda& search) { search.BitBtn2.Click(); });
  DoubleClickPosition();
  EXPECT_EQ(Position(), "C0");
  // Accepting with no line selected acts like cancelling. The position does not change, so no
  // salary question is expected either.
  ExpectSearch([](module::TFrmBusqueda& search) { search.BitBtn1.Click(); });
  DoubleClickPosition();
  EXPECT_EQ(Position(), "C0");
}

TEST_F(IncrementalSearch, EqualNamesKeepTheirOwnCodes) {
  InsertRow(*server_, "GN_CCOST",
            {{"COD_EMPR", 1}, {"COD_CCOS", 7}, {"NOM_CCOS", "Ventas"}, {"IND_ACTI", "A"}});
  InsertRow(*server_, "GN_CCOST",
            {{"COD_EMPR", 1}, {"COD_CCOS", 3}, {"NOM_CCOS", "Ventas"}, {"IND_ACTI", "A"}});
  OpenList();
  // Takes each of the two equal lines in turn. Finding the code again by its name would give the
  // same code twice.
  for (int line : {0, 1}) {
    ExpectSearch([line](module::TFrmBusqueda& search) {
      search.LstBxProgramas.SetItemIndex(line);
      search.BitBtn1.Click();
    });
    Control<ui::TControl>("DBEcod_ccos").OnDblClick(Control<ui::TControl>("DBEcod_ccos"));
    codes_.push_back(Contract().FieldByName("cod_ccos").AsInteger());
  }
  // The order of two equal names is left open, so the codes are sorted before they are compared.
  std::sort(codes_.begin(), codes_.end());
  EXPECT_EQ(codes_, (std::vector<int64_t>{3, 7}));
}

TEST_F(IncrementalSearch, BrowsingWithoutTheModifyRightShowsNothing) {
  OpenList();
  // Withdraws the right that OpenList gave; the double-click must then neither open the dialog nor
  // take the dataset out of browsing.
  suite::gpStPerMod = "N";
  DoubleClickPosition();
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
}

TEST_F(IncrementalSearch, ACompanyChangeReadsTheListsAgain) {
  OpenList();
  ExpectSearch([](module::TFrmBusqueda& search) { search.BitBtn2.Click(); });
  DoubleClickPosition();
  // Stored directly on the server after the first search has read the list, so the next search
  // still shows three lines.
  InsertRow(*server_, "BI_CARGO",
            {{"COD_EMPR", 1}, {"COD_CARG", "C9"}, {"NOM_CARG", "Director"}, {"IND_ACTI", "A"}});
  ExpectSearch([](module::TFrmBusqueda& search) {
    EXPECT_EQ(Lines(search).size(), 3u) << "read once per company";
    search.BitBtn2.Click();
  });
  DoubleClickPosition();
  // Choosing a company drops the lists even when the code is the same as before. The contracts are
  // opened again, and the next search reads four positions, Director among them.
  window_->cmbEmpresa.SetCodigo("1");
  Contract().Open();
  ExpectSearch([](module::TFrmBusqueda& search) {
    EXPECT_EQ(Lines(search).size(), 4u);
    search.BitBtn2.Click();
  });
  DoubleClickPosition();
}

}  // namespace

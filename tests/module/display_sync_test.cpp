// The contracts window following the contract it shows, on a small embedded
// server: the salary-from-position question and its answers, the refusal of a
// position change without salary rights, the flags and previous values of
// changed fields, and the organisation tree while scrolling between
// contracts of different trees.
#include <gtest/gtest.h>

#include <string>

#include "ContractWindowWorld.h"
#include "fixtures/Raised.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/SuiteWorld.h"

namespace {

using fixtures::Raised;

// Owner of the contracts these tests store; none of them depends on the number itself.
constexpr double kEmployee = 1001;
// Title ExpectQuestion demands of the salary question. The questions on activating a contract go
// through ExpectMessage, which takes no title.
constexpr const char* kCaption = "Definición de Contratos";

// Each test stores its rights, lets EditContract build the window and enter edit state, then
// assigns a field on the returned dataset. The window and data module react inside that
// assignment, so the dialogs it will raise must be scripted beforehand, and the fields and flags
// can be checked right after it.
class DisplaySync : public moduletest::ContractWindowWorld {
 protected:
  DisplaySync() {
    // The stored contracts' position: a refused change puts it back.
    fixtures::InsertRow(*server_, "BI_CARGO",
                        {{"COD_EMPR", 1},
                         {"COD_CARG", "P1"},
                         {"NOM_CARG", "Auxiliar"},
                         {"SUE_BASI", 3000.0},
                         {"IND_ACTI", "A"}});
    // P2 differs from P1 in its basic salary, 5000 against 3000, and in having GAS_REPR, the 300
    // that ends up in con_fij1 when the salaries are taken over.
    fixtures::InsertRow(*server_, "BI_CARGO",
                        {{"COD_EMPR", 1},
                         {"COD_CARG", "P2"},
                         {"NOM_CARG", "Analista"},
                         {"SUE_BASI", 5000.0},
                         {"GAS_REPR", 300.0},
                         {"IND_ACTI", "A"}});
  }

  // Creates the window, opens the list on the stored contract "C-1" and edits
  // it.
  data::TDataSet& EditContract(const fixtures::Row& values = {}) {
    // The row has to be stored before Open reads the list. A rights row, where a test needs one,
    // is inserted before this call.
    fixtures::InsertContract(*server_, 1, kEmployee, "C-1", values);
    Create();
    Contract().Open();
    Contract().Edit();
    return Contract();
  }
  data::TField& Field(const std::string& name) { return Contract().FieldByName(name); }
  // The answer is what the scripted box returns to the window, so it decides which branch the
  // change takes.
  void ExpectQuestion(const std::string& text, ui::TModalResult answer) {
    dialogs_.ExpectMessageBox(text, kCaption, ui::TMsgDlgType::Confirmation, ui::mbYesNo, answer);
  }
};

// On yes the current values move to the previous ones, 3000 to sue_ante and 100 to ant_fij1, and
// P2's 5000 and 300 replace them. On no all four amounts stay as they were. gBoHojaVida is set
// either way, because the position has changed in both.
TEST_F(DisplaySync, ANewPositionTakesItsSalariesWhenTheUserSaysYes) {
  for (const ui::TModalResult answer : {ui::mrYes, ui::mrNo}) {
    SCOPED_TRACE(answer == ui::mrYes ? "yes" : "no");
    // The window is dropped before the data module it uses, and both before their rows are
    // deleted, so each pass starts from a fresh window, one contract and one set of rights.
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
    server_->Execute("DELETE FROM NM_PECTR");
    fixtures::GrantAllContractRights(*server_, "ANA");
    data::TDataSet& contract = EditContract(
        {{"COD_CARG", "P1"}, {"SUE_BASI", 3000.0}, {"SUE_ANTE", 1000.0}, {"CON_FIJ1", 100.0}});
    // Both flags live in objects EditContract has just created, so they can only be set after it.
    // gBoCambioSueldo starts true so that the no pass proves it is taken back, not merely left
    // unset.
    window_->gBoConFijo1 = true;
    dtm_->gBoCambioSueldo = true;
    ExpectQuestion("Desea Actualizar Sueldos a Partir de Cargos ?", answer);
    contract.FieldByName("cod_carg").SetAsString("P2");
    const bool yes = answer == ui::mrYes;
    EXPECT_EQ(Field("sue_basi").AsFloat(), yes ? 5000 : 3000);
    EXPECT_EQ(Field("sue_ante").AsFloat(), yes ? 3000 : 1000);
    EXPECT_EQ(Field("con_fij1").AsFloat(), yes ? 300 : 100);
    EXPECT_EQ(Field("ant_fij1").AsFloat(), yes ? 100 : 0);
    EXPECT_EQ(dtm_->gBoCambioSueldo, yes);
    EXPECT_EQ(dtm_->gBoActualizaSueldoCargo, yes);
    EXPECT_TRUE(dtm_->gBoHojaVida);
  }
}

// Three things choose the wording: TIP_ENTI, the contract's REG_SALA and whether DBRGTpReg is
// visible. P and p name the regime and R the kind of payment. A hidden group, the type X or an
// empty type gives the plain question.
TEST_F(DisplaySync, TheQuestionNamesTheRegimeOrPaymentOfTheCompanysEntityType) {
  struct Case {
    const char* Entity;
    bool RegimeShown;
    const char* Regime;
    std::string Question;
  };
  const std::string plain = "Desea Actualizar Sueldos a Partir de Cargos ?";
  for (const Case& c :
       {Case{"P", true, "A",
             "Regimen Salarial: 'Acogido'\r\nDesea Actualizar Sueldos a Partir de Cargos usando "
             "este regimen salarial ?"},
        Case{"p", true, "N",
             "Regimen Salarial: 'No Acogido'\r\nDesea Actualizar Sueldos a Partir de Cargos "
             "usando este regimen salarial ?"},
        Case{"R", true, "A",
             "Tipo de pago: 'Completo'\r\nDesea Actualizar Sueldos a Partir de Cargos usando "
             "este tipo de pago?"},
        Case{"R", true, "N",
             "Tipo de pago: 'Por horas'\r\nDesea Actualizar Sueldos a Partir de Cargos usando "
             "este tipo de pago?"},
        Case{"P", false, "N", plain}, Case{"X", true, "N", plain}, Case{"", true, "A", plain}}) {
    SCOPED_TRACE(std::string(c.Entity) + (c.RegimeShown ? " shown " : " hidden ") + c.Regime);
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
    server_->Execute("UPDATE GN_EMPRE SET TIP_ENTI = ?", {rt::Variant(c.Entity)});
    server_->Execute("DELETE FROM NM_PECTR");
    fixtures::GrantAllContractRights(*server_, "ANA");
    data::TDataSet& contract = EditContract({{"COD_CARG", "P1"}, {"REG_SALA", c.Regime}});
    // The company query is bound and reopened so that it reads the TIP_ENTI stored for this pass.
    dtm_->QryGnEmpre().Close();
    dtm_->QryGnEmpre().Params().ParamByName("PCODEMPR").Value = 1;
    dtm_->QryGnEmpre().Open();
    window_->DBRGTpReg.SetVisible(c.RegimeShown);
    // Answering no keeps the pass to the wording. The next test shows where a yes can lead under
    // regime N.
    ExpectQuestion(c.Question, ui::mrNo);
    contract.FieldByName("cod_carg").SetAsString("P2");
  }
}

// With regime N and the group visible, a yes needs a salary row for the position, and none is
// stored here. The error leaves the assignment before any salary is written: sue_basi is still
// 3000 and sue_ante null. The position, however, stays at P2, unlike a change refused for lack of
// rights.
TEST_F(DisplaySync, ANoAcogidoPositionWithoutItsSalaryRowIsRefusedBeforeAnyWrite) {
  fixtures::GrantAllContractRights(*server_, "ANA");
  data::TDataSet& contract =
      EditContract({{"COD_CARG", "P1"}, {"REG_SALA", "N"}, {"SUE_BASI", 3000.0}});
  window_->DBRGTpReg.SetVisible(true);
  ExpectQuestion("Desea Actualizar Sueldos a Partir de Cargos ?", ui::mrYes);
  EXPECT_EQ(Raised([&] { contract.FieldByName("cod_carg").SetAsString("P2"); }),
            "El Cargo seleccionado no tiene información en el maestro ZBiAcarg. Verifique por "
            "favor!!!");
  EXPECT_EQ(Field("cod_carg").AsString(), "P2");
  EXPECT_EQ(Field("sue_basi").AsFloat(), 3000);
  EXPECT_TRUE(Field("sue_ante").IsNull());
  // The flag is already set by the time the error is raised.
  EXPECT_TRUE(dtm_->gBoActualizaNoAcogido);
}

// No question is scripted, since a user without salary rights is not offered the new salaries.
// CAM_CARG alone decides: S lets P2 stand with the salary still 3000, while N and null are
// refused.
TEST_F(DisplaySync, APositionChangeWithoutSalaryRightsNeedsTheRightToChangePosition) {
  struct Case {
    const char* ChangePosition;  // CAM_CARG; "" null
    std::string Error;
  };
  const std::string refused =
      "No puede hacer un cambio de Cargo, ya que no posee los permisos suficientes para hacerlo.";
  for (const Case& c : {Case{"N", refused}, Case{"", refused}, Case{"S", ""}}) {
    SCOPED_TRACE(c.ChangePosition);
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
    server_->Execute("DELETE FROM NM_PECTR");
    // The empty string in the table becomes a null Variant here, so a null right is tested as well
    // as an explicit N.
    RightsRow("ANA",
              {{"PER_MOD2", "N"},
               {"MOD_ACTI", "S"},
               {"CAM_CARG", *c.ChangePosition ? rt::Variant(c.ChangePosition) : rt::Variant()}});
    data::TDataSet& contract = EditContract({{"COD_CARG", "P1"}, {"SUE_BASI", 3000.0}});
    // Raised gives an empty string when nothing is thrown, so the same comparison covers the
    // allowed case.
    EXPECT_EQ(Raised([&] { contract.FieldByName("cod_carg").SetAsString("P2"); }), c.Error);
    // A refused change puts the position back.
    EXPECT_EQ(Field("cod_carg").AsString(), c.Error.empty() ? "P2" : "P1");
    EXPECT_EQ(Field("sue_basi").AsFloat(), 3000);
  }
}

// A missing rights row counts as a refusal, with the same message as CAM_CARG = N, and it also
// locks the salary column.
TEST_F(DisplaySync, WithoutARightsRowAPositionChangeIsRefusedAndPutBack) {
  data::TDataSet& contract = EditContract({{"COD_CARG", "P1"}});
  EXPECT_EQ(Raised([&] { contract.FieldByName("cod_carg").SetAsString("P2"); }),
            "No puede hacer un cambio de Cargo, ya que no posee los permisos suficientes para "
            "hacerlo.");
  EXPECT_EQ(Field("cod_carg").AsString(), "P1");
  EXPECT_TRUE(window_->DBGFrm.Column(window_->NumCol("sue_basi")).ReadOnly());
}

TEST_F(DisplaySync, ChangedFieldsMarkTheirHistoriesAndKeepPreviousValues) {
  fixtures::GrantAllContractRights(*server_, "ANA");
  data::TDataSet& contract =
      EditContract({{"SUE_BASI", 3000.0}, {"CON_FIJ1", 100.0}, {"ANT_FIJ1", 7.0}});
  // Entering edit state must not mark a salary change by itself; this is the baseline for the
  // check further down.
  EXPECT_FALSE(dtm_->gBoCambioSueldo);
  // Changing the amount alone leaves the previous amount at 7.
  contract.FieldByName("con_fij1").SetAsFloat(0);
  EXPECT_EQ(Field("ant_fij1").AsFloat(), 7);
  // The date is what moves the previous amount, and it takes the 100 the contract was stored with,
  // not the 0 just typed.
  contract.FieldByName("fec_fij1").SetAsDateTime(rt::EncodeDate(2024, 5, 1));
  EXPECT_EQ(Field("ant_fij1").AsFloat(), 100);
  EXPECT_TRUE(dtm_->gBoCambioSueldo);
  contract.FieldByName("sue_basi").SetAsFloat(3500);
  EXPECT_EQ(Field("sue_ante").AsFloat(), 3000);
  // A second change does not shift again: after 3000, 3500 and 3600 the previous salary is still
  // the stored 3000, not 3500.
  contract.FieldByName("sue_basi").SetAsFloat(3600);
  EXPECT_EQ(Field("sue_ante").AsFloat(), 3000);
  EXPECT_TRUE(dtm_->gBoHojaVida);
}

TEST_F(DisplaySync, ActivatingAContractAsksWhetherTheNoveltyDateChanges) {
  struct Case {
    const char* Activity;
    bool Asked;
    // Reply to the transaction-date question only; the movement-reason question is answered no in
    // each pass. Unused when Asked is false.
    ui::TModalResult Answer;
    bool Cleared;
  };
  for (const Case& c : {Case{"A", true, ui::mrYes, true}, Case{"J", true, ui::mrNo, false},
                        Case{"I", false, {}, false}}) {
    SCOPED_TRACE(c.Activity);
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
    server_->Execute("DELETE FROM NM_PECTR");
    fixtures::GrantAllContractRights(*server_, "ANA");
    data::TDataSet& contract = EditContract({{"IND_ACTI", "R"}});
    // The data module asks first, about the movement reason.
    if (c.Asked)
      dialogs_
          .ExpectMessage("Desea Modificar el Motivo de Movimiento?", ui::TMsgDlgType::Confirmation,
                         ui::mbYesNo, ui::mrNo)
          .ExpectMessage("Desea Cambiar la Fecha Actual de Transacción?",
                         ui::TMsgDlgType::Confirmation, ui::mbYesNo, c.Answer);
    contract.FieldByName("ind_acti").SetAsString(c.Activity);
    EXPECT_EQ(Field("fec_deja").IsNull(), c.Cleared);
  }
}

// C-1 to C-2 stays within tree 1, C-3 crosses to tree 2, and the last step goes back, so the tree
// has to be switched in both directions. RMT_NIVE is the node expected to have the focus.
TEST_F(DisplaySync, ScrollingFollowsTheTreeOfEachContract) {
  suitetest::InsertThreeLevelTree(*server_);
  fixtures::GrantAllContractRights(*server_, "ANA");
  fixtures::InsertContract(*server_, 1, kEmployee, "C-1",
                           {{"COD_ARBO", 1}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 300}});
  fixtures::InsertContract(*server_, 1, kEmployee, "C-2",
                           {{"COD_ARBO", 1}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 201}});
  fixtures::InsertContract(*server_, 1, kEmployee, "C-3",
                           {{"COD_ARBO", 2}, {"IDE_ARBO", "01"}, {"RMT_NIVE", 400}});
  module::TFrmNmContr& window = Create();
  // The tree data is opened before the list, so it is there once the list starts moving between
  // contracts.
  suite::DtmGnArbol->AbrirArbol(window.DCOMCnction(), 1, "BI");
  Contract().Open();
  struct Case {
    const char* Number;
    int64_t Node;
    int Tree;
  };
  for (const Case& c :
       {Case{"C-1", 300, 1}, Case{"C-2", 201, 1}, Case{"C-3", 400, 2}, Case{"C-1", 300, 1}}) {
    SCOPED_TRACE(c.Number);
    // Locate moves the current record, which is the scroll under test. Without a match the checks
    // below would look at the wrong contract, hence the ASSERT.
    ASSERT_TRUE(Contract().Locate("nro_cont", rt::Variant(c.Number)));
    const ui::TTreeNode* focused = window.VirtualStringTree1().FocusedNode();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Data(), c.Node);
    EXPECT_EQ(dtm_->gIntCod_arbo, c.Tree);
  }
}

}  // namespace

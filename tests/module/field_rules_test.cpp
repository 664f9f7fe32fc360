// The contracts window's field rules as a user meets them on a small embedded
// server: the social-security combos and the disability percentage, the
// hiring and taking-of-office dates, the contract-type and regime groups with
// the editors they lock, the withholding procedure, the fixed-term day count
// by calendar kind, and the questions the rules ask.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/Raised.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::Raised;

using fixtures::InsertRow;
using rt::EncodeDate;

// All three bytes are equal, so the value reads the same whichever order the colour channels are
// stored in.
constexpr ui::TColor kGrey = 0xE9E9E9;
// A double because the employee code is written with SetAsFloat; messages still show it as 1001.
constexpr double kEmployee = 1001;

// The server with the customer edition's second database the unpaid-leave
// rule reads.
std::unique_ptr<appserver::SqliteAppServer> ServerWithSecondDatabase() {
  appserver::ServerOptions options = fixtures::MemoryOptions();
  // The second database is also in memory and gets the same schema file, so rows can be stored in
  // it under the ZUMBRAQDV name.
  options.Attached.push_back({"ZUMBRAQDV", ":memory:", fixtures::SourceFile("db/schema.sql")});
  return fixtures::MemoryServer(std::move(options));
}

class FieldRules : public testing::Test {
 protected:
  // Stores what every case needs: company 1, the user ANA and all contract rights. The global
  // DtmGnLibre is pointed at this fixture's own object, and the previous pointer is kept so that
  // the destructor can put it back.
  FieldRules() : server_(ServerWithSecondDatabase()) {
    InsertRow(*server_, "GN_EMPRE", {{"COD_EMPR", 1}, {"NOM_EMPR", "Alfa S.A."}, {"PAI_EMPR", 1}});
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}, {"COD_EMPL", 77}});
    fixtures::GrantAllContractRights(*server_, "ANA");
    previous_libre_ = suite::DtmGnLibre;
    suite::DtmGnLibre = &libre_;
  }
  // The window refers to the data module, so it is freed first. Both go before the global pointer
  // is restored, so that neither outlives the object it was created with.
  ~FieldRules() override {
    window_.reset();
    dtm_.reset();
    suite::DtmGnLibre = previous_libre_;
    ui::Application().SetTag(0);
  }

  // Stores a variable with country 0 and company 0. Call it before Open, so that the window and
  // data module are created with the value in place.
  void Variable(const std::string& code, const std::string& value) {
    InsertRow(*server_, "GN_PELMF",
              {{"COD_VARI", code}, {"PAI_VARI", 0}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }

  // Creates the window on company 1 with the company values of the rules and
  // the contributor types of the country, and opens the contract list on the
  // stored contract "C1" (employee 1001).
  module::TFrmNmContr& Open(const fixtures::Row& contract = {}, const std::string& z0000036 = "N",
                            int16_t country = 1, const std::string& laborCont = "N") {
    // The order matters. The contract and the shared user values are in place before the data
    // module and window are built, the server is attached before FormCreate runs, and the list is
    // opened last, once the rule values and combo lists are set.
    fixtures::InsertContract(*server_, 1, kEmployee, "C1", contract);
    suite::gStParUsu = "ANA";
    suite::gStDriver = "MSSQL";
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStServerGUID = "{88D1D585-57B7-40AB-8EFC-0E4784963618}";
    ui::Application().SetTag(1);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
    window_->SetFieldRuleValues(z0000036, country, laborCont);
    window_->LlenarListasSeguridadSocial();
    dtm_->QryNmContr().Open();
    return *window_;
  }
  // Frees the window and removes the stored contract, for the next case.
  void Close() {
    // Works before the first Open as well, since resetting an empty pointer does nothing; that
    // lets a loop start each round with it. Deleting the contracts frees the key "C1" for the next
    // Open.
    window_.reset();
    dtm_.reset();
    server_->Execute("DELETE FROM NM_CONTR");
  }
  data::TDataSet& Contract() { return dtm_->QryNmContr(); }
  data::TField& Field(const std::string& name) { return Contract().FieldByName(name); }

  template <class T>
  T& Control(const std::string& name) {
    // dynamic_cast turns a null into a null, so an unknown name and a control of another type both
    // end in the exception below.
    auto* control = dynamic_cast<T*>(window_->FindComponent(name));
    if (control == nullptr) throw rt::Exception("no control " + name);
    return *control;
  }
  // A person chooses the item whose text is `text`.
  void Choose(const std::string& control, const std::string& text) {
    auto& list = Control<ui::TCustomListControl>(control);
    const int index = list.Items().IndexOf(text);
    // This assertion leaves Choose only, not the test that called it. An exception raised by a
    // rule passes through, so callers can wrap the call in Raised.
    ASSERT_GE(index, 0) << text;
    list.Choose(index);
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  suite::TDtmGnLibre libre_;
  suite::TDtmGnLibre* previous_libre_ = nullptr;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

// --- Social-security and pension combos --------------------------------------

TEST_F(FieldRules, PensionStatesTakeOnlyPensionerTypesAboveCode100) {
  struct Case {
    const char* Activity;  // "" leaves ind_acti null
    const char* Item;
    bool Refused;
    int Stored;
  };
  // The pensioner states P, J and B need a code above 100, while A and a null state accept lower
  // ones. The stored code is the number that starts the item's text: "101. Vejez" gives 101. The
  // texts have to match the filled list exactly, accents included.
  for (const Case& c :
       {Case{"P", "72. Mujeres con aporte a pensión por pago por tercero.", true, 0},
        Case{"P", "101. Vejez", false, 101}, Case{"J", "0. Excluido", true, 0},
        Case{"B", "121. Conciliaciones", false, 121},
        Case{"A", "12. Aprendices SENA en etapa lectiva", false, 12},
        Case{"", "3. Independiente", false, 3}}) {
    SCOPED_TRACE(std::string(c.Activity) + " / " + c.Item);
    Close();
    Open({{"IND_ACTI", *c.Activity ? rt::Variant(c.Activity) : rt::Variant()}});
    const std::string message = Raised([&] { Choose("CmbBoxPenTipo", c.Item); });
    if (c.Refused) {
      EXPECT_EQ(message, "Debe seleccionar Tipo de Cotizante/Pensión con código mayor a 100.");
      EXPECT_TRUE(Field("pen_tipo").IsNull());
      // Still browsing means that the rule refused the item before the contract was put into edit.
      EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(Field("pen_tipo").AsInteger(), c.Stored);
      EXPECT_EQ(Contract().State(), data::TDataSetState::Edit);
    }
  }
}

TEST_F(FieldRules, IndexedCombosStoreTheItemPositionAsTheCode) {
  Open();
  struct Case {
    const char* Combo;
    const char* Field;
    const char* Item;
    const char* Stored;
  };
  // Most combos here store the plain number, such as "9". TIP_VILA joins the number and the short
  // code after it without the space: "10. P1. Pensionados MDN" is stored as "10.P1", and the first
  // item as "0.NA".
  for (const Case& c :
       {Case{"CmbBoxCodPens", "cod_pens", "9. Beneficiario UPC adicional", "9"},
        Case{"CmbBoxtip_coti", "tip_coti", "4. Cotizante con Requisitos Cumplidos para Pensión",
             "4"},
        Case{"CmbModPens", "MOD_PENS", "3. Renta vitalicia inmediata.", "3"},
        Case{"CmbTipVila", "TIP_VILA", "1. A1. Militares Oficiales y Suboficiales", "1.A1"},
        Case{"CmbTipVila", "TIP_VILA", "10. P1. Pensionados MDN - Ejercito Nacional", "10.P1"},
        Case{"CmbTipVila", "TIP_VILA", "0. NA. No Aplica", "0.NA"}}) {
    SCOPED_TRACE(c.Item);
    Choose(c.Combo, c.Item);
    EXPECT_EQ(Field(c.Field).AsString(), c.Stored);
  }
}

TEST_F(FieldRules, PensionPaymentCauseMustMatchThePensionerState) {
  const std::string active =
      "El estado del pensionado es Activo, debe seleccionar un Causal de Activación válido.";
  const std::string suspended =
      "El estado del pensionado es Suspendido, debe seleccionar un Causal de Suspensión válido.";
  Open();
  struct Case {
    const char* State;
    int Cause;
    std::string Message;
  };
  // The causes divide between 7 and 8. With state A, 8 and 12 pass while 0 and 7 are refused; with
  // state S, 1 and 7 pass while 0 and 8 are refused. An empty state accepts cause 3 without a
  // question.
  for (const Case& c : {Case{"A", 7, active}, Case{"A", 8, ""}, Case{"A", 12, ""},
                        Case{"A", 0, active}, Case{"S", 0, suspended}, Case{"S", 1, ""},
                        Case{"S", 7, ""}, Case{"S", 8, suspended}, Case{"", 3, ""}}) {
    SCOPED_TRACE(std::string(c.State) + " " + std::to_string(c.Cause));
    // An earlier round may have left the contract in edit, so Edit is called only from browsing.
    if (Contract().State() == data::TDataSetState::Browse) Contract().Edit();
    Field("est_pens").SetAsString(c.State);
    // 99 is none of the tried causes, so finding it afterwards proves that a refused choice did
    // not write the field.
    Field("csr_pamp").SetAsInteger(99);
    auto& combo = Control<ui::TComboBox>("CmbBoxCsrPamp");
    combo.SetItemIndex(-1);
    EXPECT_EQ(Raised([&] { combo.Choose(c.Cause); }), c.Message);
    EXPECT_EQ(Field("csr_pamp").AsInteger(), c.Message.empty() ? c.Cause : 99);
  }
}

TEST_F(FieldRules, TheSetItemOfARuleWritesNothing) {
  Open({{"IND_ACTI", "P"}});
  // A person choosing an item at or below code 100 would be refused with state P. Setting the
  // index from code must run no rule, or showing a stored contract would raise messages and start
  // an edit.
  Control<ui::TComboBox>("CmbBoxPenTipo").SetItemIndex(0);
  Control<ui::TComboBox>("CmbBoxCodPens").SetItemIndex(2);
  EXPECT_EQ(Contract().State(), data::TDataSetState::Browse);
  EXPECT_TRUE(Field("cod_pens").IsNull());
}

TEST_F(FieldRules, DisabilityPercentageIsBoundedWhenLeavingItsEdit) {
  Open();
  auto& edit = Control<ui::TDBEdit>("DBEditPORRUAF");
  auto& next = Control<ui::TDBEdit>("DBEdit8");
  struct Case {
    const char* Typed;
    bool Refused;
  };
  // Both limits are included: 0 and 100 pass, 100.5 and -1 do not. An empty edit passes too, which
  // is what lets the user leave after a refusal.
  for (const Case& c : {Case{"100", false}, Case{"0", false}, Case{"", false}, Case{"100.5", true},
                        Case{"-1", true}}) {
    SCOPED_TRACE(c.Typed);
    edit.SetFocus();
    edit.EditText(c.Typed);
    // The rule runs when the edit loses the focus. Its exception stops the move, so the focus
    // stays where the wrong value was typed and the text is emptied.
    const std::string message = Raised([&] { next.SetFocus(); });
    if (c.Refused) {
      EXPECT_EQ(message, "El Porcentaje de Invalidez no es un Valor Correcto");
      EXPECT_TRUE(edit.Focused());
      EXPECT_EQ(edit.Text(), "");
      EXPECT_TRUE(Field("POR_RUAF").IsNull());
    } else {
      EXPECT_EQ(message, "");
      EXPECT_TRUE(next.Focused());
      EXPECT_EQ(Field("POR_RUAF").AsString(), c.Typed);
    }
    edit.SetFocus();  // the refused value was emptied: leaving again passes
    next.SetFocus();
  }
}

// --- Other combos and groups --------------------------------------------------

TEST_F(FieldRules, CompensationChoiceLocksTheAmount) {
  Open();
  auto& amount = Control<ui::TDBEdit>("DBEval_comp");
  // The choice does two things at once: it stores the letter in com_flex and locks or frees the
  // amount. The grey colour goes together with the read-only state.
  Choose("DBRdGrpCompensacion", "No");
  EXPECT_TRUE(amount.ReadOnly());
  EXPECT_EQ(amount.Color(), kGrey);
  EXPECT_EQ(Field("com_flex").AsString(), "N");
  Choose("DBRdGrpCompensacion", "Si");
  EXPECT_FALSE(amount.ReadOnly());
  EXPECT_EQ(amount.Color(), ui::clWindow);
}

TEST_F(FieldRules, ShiftCheckBoxFreesOrLocksTheShiftEditors) {
  Open({{"MAN_TURN", "N"}});
  auto& shifts = Control<ui::TDBCheckBox>("DBCB2");
  Contract().Edit();
  // The stored value is "N", so the first click turns it to "S" and frees the editors, and the
  // second one locks them again. The two name boxes are checked by colour only.
  shifts.Click();
  EXPECT_EQ(Field("man_turn").AsString(), "S");
  for (const char* name : {"DBEcod_turn", "ZPFldcod_turn", "DBEcod_gtur", "ZPFldcod_gtur"})
    EXPECT_TRUE(Control<ui::TControl>(name).Enabled()) << name;
  EXPECT_EQ(Control<ui::TControl>("DBEDTfNmbTurno").Color(), ui::clWindow);
  shifts.Click();
  for (const char* name : {"DBEcod_turn", "ZPFldcod_turn", "DBEcod_gtur", "ZPFldcod_gtur"})
    EXPECT_FALSE(Control<ui::TControl>(name).Enabled()) << name;
  EXPECT_EQ(Control<ui::TControl>("DBEDTfNmbTurno").Color(), kGrey);
  EXPECT_EQ(Control<ui::TControl>("DBEDtfNmbGrtur").Color(), kGrey);
}

TEST_F(FieldRules, ActivityChoiceFreesTheLeavingEditorsExceptForActiveAndPensioner) {
  Open();
  auto& activity = Control<ui::TDBRadioGroup>("DBRG3");
  for (int index = 0; index < activity.Items().Count(); ++index) {
    SCOPED_TRACE(activity.Items().Strings(index));
    // The index is set from code, which is not relied on to run the rule, so the handler is called
    // directly. That walks every item of the group without depending on a stored state; positions
    // 0 and 3 lock the leaving editors.
    activity.SetItemIndex(index);
    window_->DBRG3Click(activity);
    const bool locked = index == 0 || index == 3;
    for (const char* name : {"DBEres_deja", "DBEcod_mdej"}) {
      EXPECT_EQ(Control<ui::TControl>(name).Enabled(), !locked) << name;
      EXPECT_EQ(Control<ui::TControl>(name).Color(), locked ? kGrey : ui::clWindow) << name;
    }
  }
}

TEST_F(FieldRules, ContractNumberRefusesALeadingBlankOnly) {
  Open();
  Contract().Insert();
  auto& number = Control<ui::TDBEdit>("DBEnro_cont");
  // Both leading blanks are dropped, while the one between the digits stays, so "  12 3" becomes
  // "12 3".
  number.TypeText("  12 3");
  EXPECT_EQ(number.Text(), "12 3");
}

TEST_F(FieldRules, JobProtectionOffersTheOtherProtectionOnlyForFOT) {
  Open({{"OTR_FUER", "Sindical especial"}});
  auto& protection = Control<suite::TDBCmbCodigoBox>("DBCmbFueLabo");
  // The test adds its own two items, so index 0 is FOT and index 1 is MAT.
  protection.AddItem("Otro Fuero", "FOT");
  protection.AddItem("Maternidad", "MAT");
  Contract().Edit();
  protection.Choose(0);
  EXPECT_TRUE(Control<ui::TControl>("LblOtrFuer").Enabled());
  EXPECT_TRUE(Control<ui::TControl>("DBEdtOtrFuer").Enabled());
  // Choosing FOT keeps the text already stored. Moving to another protection empties it, so that
  // no description stays behind for a protection that no longer applies.
  EXPECT_EQ(Field("OTR_FUER").AsString(), "Sindical especial");
  protection.Choose(1);
  EXPECT_FALSE(Control<ui::TControl>("LblOtrFuer").Enabled());
  EXPECT_FALSE(Control<ui::TControl>("DBEdtOtrFuer").Enabled());
  EXPECT_EQ(Field("OTR_FUER").AsString(), "");
  EXPECT_EQ(Field("FUE_LABO").AsString(), "MAT");
}

TEST_F(FieldRules, WayOfPerformingTheContractStoresTheItemCode) {
  Open();
  // The contract is only being browsed here, so the choice itself has to put it into edit before
  // it can store the code.
  Choose("DBCmbEjeCont", "Teletrabajo");
  EXPECT_EQ(Contract().State(), data::TDataSetState::Edit);
  EXPECT_EQ(Field("EJE_CONT").AsString(), "T");
}

// --- Hiring and taking-of-office dates ----------------------------------------

TEST_F(FieldRules, LeavingTheHiringDateCopiesItUnlessTheTakingOfOfficeDateWasTyped) {
  const rt::TDateTime hired = EncodeDate(2025, 3, 10);
  const rt::TDateTime typed = EncodeDate(2025, 3, 20);
  struct Case {
    const char* Name;
    bool Insert;
    bool TypePose;
    bool PickPose;  // the picker after typing, cancelled
    bool Copied;
  };
  // Normally the hiring date of 10 March is copied to the other dates. A taking-of-office date
  // typed by hand, 20 March, blocks the copy, and fec_cont keeps its old value too. Opening the
  // picker afterwards lifts that block even when it is cancelled, so the last case copies again.
  for (const Case& c :
       {Case{"edit", false, false, false, true}, Case{"insert", true, false, false, true},
        Case{"typed by hand", false, true, false, false},
        Case{"picker after typing", false, true, true, true}}) {
    SCOPED_TRACE(c.Name);
    Close();
    // A stored leaving date before the new hiring date refuses it.
    Open({{"FEC_DEJA", EncodeDate(2026, 1, 1)}});
    if (c.Insert)
      Contract().Insert();
    else
      Contract().Edit();
    if (c.TypePose) {
      auto& pose = Control<ui::TDBEdit>("DBEdit7");
      pose.SetFocus();
      pose.EditText(rt::FormatDateTime("dd/mm/yyyy", typed));
    }
    if (c.PickPose) {
      // The answer has to be registered before the click, because the dialog opens and closes
      // inside it.
      dialogs_.ExpectModal("FrmCalendario", [](ui::TForm& form) {
        dynamic_cast<ui::TButton&>(*form.FindComponent("BtnCancelar")).Click();
      });
      Control<ui::TControl>("ZsFecha5").Click();
    }
    auto& hiring = Control<ui::TDBEdit>("DBEdit3");
    hiring.SetFocus();
    hiring.EditText(rt::FormatDateTime("dd/mm/yyyy", hired));
    // Moving the focus to another edit is what makes the hiring date run its rule.
    Control<ui::TDBEdit>("DBEdit8").SetFocus();
    const rt::TDateTime pose = c.Copied ? hired : typed;
    EXPECT_EQ(Field("fec_pose").AsDateTime(), pose);
    // The contract date before the rule: empty on a new record, and 1 February 2024 on the stored
    // one, which is the fixture's own date since Open is given none.
    const rt::TDateTime stored = c.Insert ? rt::TDateTime() : EncodeDate(2024, 2, 1);
    EXPECT_EQ(Field("fec_cont").AsDateTime(), c.Copied ? hired : stored);
    if (c.Copied) {
      // A successful copy also replaces the stored leaving date and sets DtFecNove, so four values
      // end up equal to the hiring date.
      EXPECT_EQ(Field("fec_deja").AsDateTime(), hired);
      EXPECT_EQ(window_->DtFecNove, hired);
    }
  }
}

TEST_F(FieldRules, LeavingTheHiringDateWhileBrowsingChangesNothing) {
  Open();
  Control<ui::TDBEdit>("DBEdit3").SetFocus();
  Control<ui::TDBEdit>("DBEdit8").SetFocus();
  // A default TDateTime is what an empty date field returns, so this says that the field was not
  // filled.
  EXPECT_EQ(Field("fec_pose").AsDateTime(), rt::TDateTime());
  EXPECT_EQ(window_->DtFecNove, rt::TDateTime());
}

TEST_F(FieldRules, PassingThroughTheHiringDateOfAnEditedContractKeepsTheOtherDates) {
  Open({{"FEC_POSE", EncodeDate(2024, 3, 1)}});
  Contract().Edit();
  // The edit gets and loses the focus without a new text. The rule must depend on a changed value
  // and not on leaving alone, or tabbing through the form would overwrite the 1 March date.
  Control<ui::TDBEdit>("DBEdit3").SetFocus();
  Control<ui::TDBEdit>("DBEdit8").SetFocus();
  EXPECT_EQ(Field("fec_pose").AsDateTime(), EncodeDate(2024, 3, 1));
  EXPECT_EQ(Field("fec_cont").AsDateTime(), EncodeDate(2024, 2, 1));
}

TEST_F(FieldRules, UnpaidLeaveRuleKeepsTheUserInTheHiringDate) {
  // A new contract of an employee whose active contract "C1" has no
  // interrupting absence.
  InsertRow(*server_, "BI_HVINC",
            {{"COD_EMPR", 1},
             {"COD_EMPL", kEmployee},
             {"NRO_CONT", "C1"},
             {"RMT_HVIN", 1},
             {"COD_NIV1", 7},
             {"IND_ACTI", "A"}});
  // These rows form a chain: LNR in NM_EPARC names the NM_PROTO row, whose concept 50 is looked up
  // in the second database. The level 7 of the employee's BI_HVINC row leads to the name "Norte"
  // that ends the message.
  InsertRow(*server_, "NM_EPARC", {{"COD_EMPR", 1}, {"COM_EXRE", "LNR"}});
  InsertRow(*server_, "NM_PROTO", {{"COD_EMPR", 1}, {"COD_PROT", "LNR"}, {"COD_CONC", 50}});
  // The inner quotes close the first name and open the second, so that once InsertRow quotes the
  // whole table name it reads as database and table.
  InsertRow(*server_, "ZUMBRAQDV\".\"NM_CONCE", {{"COD_EMPR", 1}, {"COD_CONC", 50}});
  InsertRow(*server_, "GN_INFSC", {{"COD_EMPR", 1}, {"COD_NIV1", 7}, {"NOM_SECC", "Norte"}});
  Open({}, "S");
  // The employee is keyed before the customer edition's rule is on, so that
  // the rule first runs from the hiring date.
  dtm_->gStPelmfQDV = "N";
  Contract().Insert();
  Field("cod_empr").SetAsInteger(1);
  Field("cod_empl").SetAsFloat(kEmployee);
  dtm_->gStPelmfQDV = "S";
  auto& hiring = Control<ui::TDBEdit>("DBEdit3");
  hiring.SetFocus();
  hiring.EditText("10/03/2025");
  // Leaving the edit runs the rule, whose exception keeps the focus in the hiring date, so the
  // user cannot go on with a contract that is not allowed.
  const std::string message = Raised([&] { Control<ui::TDBEdit>("DBEdit8").SetFocus(); });
  EXPECT_EQ(message,
            "El Empleado 1001 Tiene Contrato(s) Activo(s) Sin Ausentismos que Interrumpa "
            "Contrato en La seccional Norte");
  EXPECT_TRUE(hiring.Focused());
}

// --- Contract type --------------------------------------------------------------

TEST_F(FieldRules, ContractTypeLocksDurationAndExpiryAndResetsTheRegime) {
  struct Case {
    const char* Type;
    const char* Regime;  // TIP_CNFJ before
    const char* RegimeAfter;
    std::optional<int> Days;  // DIA_CONF afterwards; nullopt: null
  };
  for (const Case& c :
       {Case{"I", "F", "N", std::nullopt}, Case{"I", "E", "E", std::nullopt},
        Case{"I", "G", "G", std::nullopt}, Case{"I", "X", "X", std::nullopt},
        Case{"P", "E", "N", std::nullopt}, Case{"S", "F", "N", 0}, Case{"C", "A", "N", 0}}) {
    SCOPED_TRACE(std::string(c.Type) + " from " + c.Regime);
    Close();
    Open({{"TIP_CONT", "F"}, {"TIP_CNFJ", c.Regime}, {"DIA_CONF", 90}});
    Contract().Edit();
    Choose("DbRdGrpTIP_CONT", std::string(c.Type) == "I"   ? "Indefinido"
                              : std::string(c.Type) == "P" ? "Pensionado"
                              : std::string(c.Type) == "S" ? "Aprendices"
                                                           : "Catedrático");
    EXPECT_EQ(Field("TIP_CNFJ").AsString(), c.RegimeAfter);
    if (c.Days)
      EXPECT_EQ(Field("DIA_CONF").AsInteger(), *c.Days);
    else
      EXPECT_TRUE(Field("DIA_CONF").IsNull());

    const bool openEnded = std::string("IP").find(c.Type) != std::string::npos;
    auto& duration = Control<ui::TDBEdit>("DBEdtTiempo");
    EXPECT_EQ(duration.ReadOnly(), openEnded);
    EXPECT_EQ(duration.Color(), openEnded ? kGrey : ui::clWindow);
    const bool indefinite = std::string(c.Type) == "I";
    EXPECT_EQ(Control<ui::TDBEdit>("DBEdtFecVenc").ReadOnly(), indefinite);
    EXPECT_EQ(Control<ui::TControl>("ZsFecVenc").Enabled(), !indefinite);
    const ui::TColumn& expiry = window_->DBGFrm.Column(window_->NumCol("fec_venc"));
    EXPECT_EQ(expiry.ReadOnly(), indefinite);
    EXPECT_EQ(expiry.ButtonStyle(),
              indefinite ? ui::TColumnButtonStyle::None : ui::TColumnButtonStyle::Ellipsis);
    EXPECT_EQ(Control<ui::TControl>("DBCmbClaCate").Enabled(), std::string(c.Type) == "C");
  }
}

TEST_F(FieldRules, BrowsingAContractOnlyLocksItsEditors) {
  Open({{"TIP_CONT", "I"}, {"TIP_CNFJ", "F"}, {"DIA_CONF", 90}});
  EXPECT_TRUE(Control<ui::TDBEdit>("DBEdtTiempo").ReadOnly());
  EXPECT_EQ(Field("TIP_CNFJ").AsString(), "F");
  EXPECT_EQ(Field("DIA_CONF").AsInteger(), 90);
}

TEST_F(FieldRules, IndefiniteContractAlreadyHeldIsTurnedFixedTermOnConfirmation) {
  // A second contract of the same employee, already indefinite, is what makes the rule ask. It is
  // stored before Open so that it is there when the rule looks.
  fixtures::InsertContract(*server_, 1, kEmployee, "C-0", {{"TIP_CONT", "I"}});
  Open({{"TIP_CONT", "I"}}, "S");
  Contract().Edit();
  // The stored type is already I, so another type is chosen first; choosing Indefinido is then a
  // real change that runs the rule.
  Choose("DbRdGrpTIP_CONT", "Aprendices");
  // Once the message is accepted with OK, the rule overrules the choice: both the type and the
  // regime become F.
  dialogs_.ExpectMessage(
      "El Empleado 1001 Ya Tiene un contrato a Termino Indefinido, se debe Crear a Termino Fijo",
      ui::mrOk);
  Choose("DbRdGrpTIP_CONT", "Indefinido");
  EXPECT_EQ(Field("tip_cont").AsString(), "F");
  EXPECT_EQ(Field("TIP_CNFJ").AsString(), "F");
}

// --- Regime -----------------------------------------------------------------------

TEST_F(FieldRules, RegimeDerivesTheContractType) {
  struct Case {
    const char* Regime;
    const char* LaborCont;
    const char* Type;
    const char* RegimeAfter;
  };
  // The regime decides the type. L is the only one here that depends on Z0000111: with "N" the
  // contract becomes I, with "S" it becomes F. Every case starts from type I, so the rows that
  // expect F or S show a real change.
  for (const Case& c : {Case{"Aprendices", "N", "S", "A"}, Case{"Universitario", "N", "S", "U"},
                        Case{"Obra o Labor Contratada", "N", "I", "L"},
                        Case{"Obra o Labor Contratada", "S", "F", "L"},
                        Case{"Enrolamiento", "N", "I", "E"}, Case{"Gross Up", "N", "I", "G"},
                        Case{"Término Fijo", "N", "F", "F"}, Case{"Temporal", "N", "F", "T"}}) {
    SCOPED_TRACE(std::string(c.Regime) + " with Z0000111 " + c.LaborCont);
    Close();
    Open({{"TIP_CONT", "I"}, {"TIP_CNFJ", "N"}}, "N", 1, c.LaborCont);
    Contract().Edit();
    Choose("DBRGTIP_CNFJ", c.Regime);
    EXPECT_EQ(Field("tip_cont").AsString(), c.Type);
    EXPECT_EQ(Field("TIP_CNFJ").AsString(), c.RegimeAfter);
  }
}

TEST_F(FieldRules, RegimeChoosesTheWithholdingProcedureInCountry1) {
  struct Case {
    const char* Regime;
    int16_t Country;
    const char* Before;
    const char* Caption;
    const char* After;
  };
  const char* design = "Procedimiento de Retención";
  // In country 1 the first two regimes force procedure 1 and the two for foreigners force 2.
  // Término Fijo keeps a 2 but turns a 6 into 1. In country 2 neither the caption nor the stored 6
  // is touched.
  for (const Case& c : {Case{"Prestación de Servicios", 1, "2", "Tipo de Régimen", "1"},
                        Case{"Honorarios", 1, "2", "Tipo de Régimen", "1"},
                        Case{"Profesor Extranjero", 1, "1", "Tipo de Retención", "2"},
                        Case{"Extranjeros no residentes", 1, "1", "Tipo de Retención", "2"},
                        Case{"Término Fijo", 1, "2", "Tipo de Retención", "2"},
                        Case{"Término Fijo", 1, "6", "Tipo de Retención", "1"},
                        Case{"Honorarios", 2, "6", design, "6"}}) {
    SCOPED_TRACE(std::string(c.Regime) + " in country " + std::to_string(c.Country));
    Close();
    Open({{"TIP_CONT", "F"}, {"TIP_RETE", c.Before}}, "N", c.Country);
    Contract().Edit();
    Choose("DBRGTIP_CNFJ", c.Regime);
    EXPECT_EQ(Control<ui::TLabel>("LblTipRete").Caption(), c.Caption);
    EXPECT_EQ(Field("tip_rete").AsString(), c.After);
  }
}

TEST_F(FieldRules, ContractTimeEditorsFollowTheFixedTermRegimeWhenZ0000292IsS) {
  const char* editors[] = {"LblTimMese", "DBEdtTimMese", "LblTimAnos", "DBEdtTimAnos"};
  for (const char* flag : {"S", "N"}) {
    SCOPED_TRACE(flag);
    Close();
    // The variable of the previous round is removed, so that only one value of Z0000292 exists
    // when the window is created.
    server_->Execute("DELETE FROM GN_PELMF");
    Variable("Z0000292", flag);
    Open({{"TIP_CONT", "F"}});
    // Hidden by hand first, so that visible editors afterwards can only be the work of the rule.
    for (const char* name : editors) Control<ui::TControl>(name).SetVisible(false);
    Contract().Edit();
    Choose("DBRGTIP_CNFJ", "Término Fijo");
    for (const char* name : editors)
      EXPECT_EQ(Control<ui::TControl>(name).Visible(), std::string(flag) == "S") << name;
    // Any flag value ends the same way here: Temporal hides the editors even when Término Fijo has
    // just shown them.
    Choose("DBRGTIP_CNFJ", "Temporal");
    for (const char* name : editors) EXPECT_FALSE(Control<ui::TControl>(name).Visible()) << name;
  }
}

// --- Fixed-term day count -----------------------------------------------------------

TEST_F(FieldRules, DayCountFollowsTheDatesUnderTheGroupsCalendarKind) {
  struct Case {
    const char* Kind;
    rt::TDateTime From, To;
    int Days;
  };
  // Kind A counts real days with both ends included: 31 in January plus 28 in February give 59.
  // Kind C counts months of 30 days, so the same dates give 60, with 28 February taken as the end
  // of a full month, and 1 to 31 January gives 30. The last case crosses a year end: 31 + 31 = 62.
  for (const Case& c : {Case{"A", EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 28), 59},
                        Case{"C", EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 28), 60},
                        Case{"C", EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31), 30},
                        Case{"A", EncodeDate(2024, 12, 1), EncodeDate(2025, 1, 31), 62}}) {
    SCOPED_TRACE(c.Kind);
    Close();
    server_->Execute("DELETE FROM NM_GPROT");
    // The calendar kind is not on the contract itself. It is found through the group code 4, which
    // the contract opened below carries in COD_GPRO.
    InsertRow(*server_, "NM_GPROT", {{"COD_EMPR", 1}, {"COD_GPRO", 4}, {"DIA_TOMA", c.Kind}});
    Open({{"TIP_CONT", "F"}, {"TIP_CNFJ", "F"}, {"COD_GPRO", 4}, {"FEC_INGR", c.From}});
    Contract().Edit();
    auto& expiry = Control<ui::TDBEdit>("DBEdtFecVenc");
    expiry.SetFocus();
    expiry.EditText(rt::FormatDateTime("dd/mm/yyyy", c.To));
    // The count is made on leaving the expiry date, so the focus has to move before DIA_CONF is
    // read.
    Control<ui::TDBEdit>("DBEdit8").SetFocus();
    EXPECT_EQ(Field("DIA_CONF").AsInteger(), c.Days);
    EXPECT_TRUE(dtm_->gBoActFecVenc);
  }
}

TEST_F(FieldRules, ExpiryDatePickedWithItsButtonCountsTheDaysOfTheNewDate) {
  InsertRow(*server_, "NM_GPROT", {{"COD_EMPR", 1}, {"COD_GPRO", 4}, {"DIA_TOMA", "A"}});
  Open({{"TIP_CONT", "F"},
        {"TIP_CNFJ", "F"},
        {"COD_GPRO", 4},
        {"FEC_INGR", EncodeDate(2025, 1, 1)},
        {"FEC_VENC", EncodeDate(2025, 1, 10)}});
  Contract().Edit();
  // The stored expiry of 10 January would give 10 days. The picked 31 March gives 31 + 28 + 31 =
  // 90, which shows that the count uses the new date and not the one from before the dialog.
  dialogs_.ExpectModal("FrmCalendario", [](ui::TForm& form) {
    dynamic_cast<ui::TDateTimePicker&>(*form.FindComponent("DtpFecha"))
        .ChooseDate(EncodeDate(2025, 3, 31));
    dynamic_cast<ui::TButton&>(*form.FindComponent("BtnAceptar")).Click();
  });
  Control<ui::TControl>("ZsFecVenc").Click();
  EXPECT_EQ(Field("fec_venc").AsDateTime(), EncodeDate(2025, 3, 31));
  EXPECT_EQ(Field("DIA_CONF").AsInteger(), 90);
}

TEST_F(FieldRules, DateButtonsOfTheContractAndHiringDatesMoveTheFocusToTheirEdits) {
  Open();
  for (const auto& [button, edit] : {std::pair{"ZsFecha2", "DBEdit3"}, {"ZsFecha3", "DBEdit2"}}) {
    SCOPED_TRACE(button);
    // The focus starts in a third edit, so that finding it in the expected one proves the button
    // moved it. The picker is cancelled, so the move does not depend on a date being chosen.
    Control<ui::TDBEdit>("DBEdit8").SetFocus();
    dialogs_.ExpectModal("FrmCalendario", [](ui::TForm& form) {
      dynamic_cast<ui::TButton&>(*form.FindComponent("BtnCancelar")).Click();
    });
    Control<ui::TControl>(button).Click();
    EXPECT_TRUE(Control<ui::TDBEdit>(edit).Focused());
  }
}

TEST_F(FieldRules, DayCountIsNotRecomputedWhileTheDurationIsLocked) {
  InsertRow(*server_, "NM_GPROT", {{"COD_EMPR", 1}, {"COD_GPRO", 4}, {"DIA_TOMA", "A"}});
  Open({{"TIP_CONT", "I"}, {"COD_GPRO", 4}, {"FEC_VENC", EncodeDate(2025, 6, 30)}});
  Contract().Edit();
  Field("DIA_CONF").SetAsInteger(7);
  window_->CalculaNroDias();
  EXPECT_EQ(Field("DIA_CONF").AsInteger(), 7);
  EXPECT_FALSE(dtm_->gBoActFecVenc);
}

}  // namespace

// The window's country front end on a small embedded server: what a user sees
// after changing to a company of each country (captions, choices, pick lists,
// pages, grid columns, fields offered to the query by example), what the
// default puts back on the next change and what it leaves, and the
// job-protection and contributor-type lists.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "ModuleWorld.h"
#include "appserver/SqliteAppServer.h"
#include "contracts/DtmNmContr.h"
#include "fixtures/ServerFixture.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace {

using fixtures::InsertRow;

// Companies by number, each in the country named by its comment.
constexpr int kCountry1 = 1, kCountry2 = 2, kCountry3 = 3, kCountry4 = 4, kCountry5 = 5,
              kCountry6 = 6, kCountry11 = 11;

// Holds one window, its data module and the server they talk to. A test calls ChangeTo to move to
// a company and then reads the result through the small text helpers, which join lists with commas
// so that a whole list fits in one comparison.
class FrontEnd : public testing::Test {
 protected:
  // The rows and the shared session values are in place before the window exists. The window is
  // then attached to the server before FormCreate is called by hand. The starting company is 3,
  // whose country shows the default front end.
  FrontEnd() : server_(fixtures::MemoryServer()) {
    for (int company :
         {kCountry1, kCountry2, kCountry3, kCountry4, kCountry5, kCountry6, kCountry11})
      Company(company, company);
    // Four more companies of country 1, for the date wording that depends on the company number
    // and not just on the country.
    for (int company : {332, 422, 311, 333}) Company(company, 1);
    InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "ANA"}, {"TIP_USUA", "D"}});
    suite::gStParUsu = "ANA";
    suite::gStParPas = suite::TSecret("clave-secreta");
    suite::gStServerGUID = "{88D1D585-57B7-40AB-8EFC-0E4784963618}";
    ui::Application().SetTag(kCountry3);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
  }
  // The window was built on *dtm_, so it has to go before the data module. The application's tag
  // outlives the fixture and is put back to 0 for the next test.
  ~FrontEnd() override {
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(0);
  }

  void Company(int code, int country) {
    InsertRow(*server_, "GN_EMPRE",
              {{"COD_EMPR", code},
               {"NOM_EMPR", "Empresa " + std::to_string(code)},
               {"PAI_EMPR", country}});
  }

  // The front end's part of a company change, in the company change's order.
  module::TFrmNmContr& ChangeTo(int company, const std::string& tqn = "N",
                                const std::string& pelmf400 = "N") {
    // The tag, the company row and the two switch values are all set before CambiarFrontEnd runs.
    // The row is closed before its parameter changes and opened again, so that it holds the new
    // company and not the previous one.
    ui::Application().SetTag(company);
    suite::SClientDataSet& row = dtm_->QryGnEmpre();
    row.Close();
    row.Params().ParamByName("PCODEMPR").SetAsSmallInt(company);
    row.Open();
    // Both switches default to "N", and they are written at each change, so a value from an
    // earlier call in the same test does not linger.
    window_->gStPelmfTQN = tqn;
    window_->gStPelmf400 = pelmf400;
    window_->CambiarFrontEnd();
    window_->LlenarFuerosLaborales();
    window_->LlenarListasSeguridadSocial();
    return *window_;
  }

  template <class T>
  T& Control(const std::string& name) {
    // A missing component and one of another type both end as a null pointer here. Throwing with
    // the name makes a misspelt control fail the test with a readable message instead of a null
    // dereference.
    auto* control = dynamic_cast<T*>(window_->FindComponent(name));
    if (!control) throw std::runtime_error("no control " + name);
    return *control;
  }
  std::string Caption(const std::string& name) { return Control<ui::TControl>(name).Caption(); }
  bool TabShown(const std::string& page) { return Control<ui::TTabSheet>(page).TabVisible(); }
  std::string Items(const std::string& group) {
    return Control<ui::TRadioGroup>(group).Items().Join(",");
  }
  // The stored codes, where Items gives the texts shown. The two go by position: in country 1
  // "Indefinido,Pensionado,Catedrático" stands beside "I,P,C". A change to one list therefore
  // needs a matching change to the other.
  std::string Values(const std::string& group) {
    return Control<ui::TDBRadioGroup>(group).Values().Join(",");
  }
  ui::TColumn& Column(const std::string& field) {
    // NumCol answers with a negative number when the grid has no column for the field. Hidden
    // columns are still found, which lets tests check that a column exists but is not visible.
    const int index = window_->NumCol(field);
    if (index < 0) throw std::runtime_error("no column " + field);
    return window_->DBGFrm.Column(index);
  }
  std::string PickList(const std::string& field) { return Column(field).PickList().Join(","); }
  std::string Label(const std::string& field) {
    // This is the label of the dataset's field, kept apart from the caption of the control on the
    // form. Tests of a wording often check both, since one can change without the other.
    return dtm_->QryNmContr().FieldByName(field).DisplayLabel();
  }
  // The texts of the withholding choices the window's lookup offers.
  std::string WithholdingChoices() {
    data::TClientDataSet& choices = dtm_->CdsTipRete();
    std::string texts;
    // Walks the rows the dataset currently offers and leaves its cursor at the end. No rows give
    // an empty text.
    for (choices.First(); !choices.Eof(); choices.Next())
      texts += (texts.empty() ? "" : ",") + choices.FieldByName("DES_TRET").AsString();
    return texts;
  }
  std::string Excluded() { return window_->DBQbe1.ExcluirCampos().CommaText(); }
  // A new window, as at the start of the program.
  void RecreateWindow() {
    // Same order as in the destructor: the window goes before the data module it refers to. The
    // server and its rows are kept, so the new window sees the same companies.
    window_.reset();
    dtm_.reset();
    ui::Application().SetTag(kCountry3);
    dtm_ = std::make_unique<contracts::TDtmNmContr>(ZN_LIB_DIR);
    window_ = std::make_unique<module::TFrmNmContr>(*dtm_, ZN_LIB_DIR);
    window_->DCOMCnction().Attach(*server_);
    window_->FormCreate(window_.get());
  }
  // What the country front ends change, as one text to compare.
  std::string State() {
    // Writes one line per control, field or page, so that Differences can name exactly what
    // deviates. Visibility is a trailing + or -, as in "tsDecimo+" for a page whose tab is shown.
    std::string state;
    for (const char* group : {"DBRG2", "DBRG3", "DBRadioGroup6", "DbRdGrpTIP_CONT", "DBRGTIP_CNFJ",
                              "DbRdGrpRegimenCesantias", "DBRG7"})
      state += std::string(group) + "=" + Items(group) + "/" + Values(group) + "\n";
    for (const char* field :
         {"tip_sala", "ind_acti", "ind_sind", "tip_cont", "for_pago", "reg_cesa", "pen_tipo"})
      state += std::string(field) + "=" + PickList(field) + "|" + Label(field) + "\n";
    for (const char* field :
         {"res_nomb", "res_pose", "FEC_REVI", "fec_anti", "cod_pens", "tip_coti", "tip_rete"})
      state += std::string(field) + ":" + Label(field) + "\n";
    for (const char* control :
         {"LblTipRete", "Label18", "Label20", "Label13", "Label66", "Label28", "Label46",
          "TbShtSeguridadSocial", "TbShtRegimenCesantias", "DbRdGrpRegimenCesantias"})
      state += std::string(control) + ":" + Caption(control) + "\n";
    for (const char* control : {"Panel9", "PnlRegCesa1", "PnlRegCesa2", "Bevel6", "DBChBxPagDola",
                                "LblFEC_CESA", "DBEdtFEC_CESA", "DBRG7"})
      state += std::string(control) + (Control<ui::TControl>(control).Visible() ? "+\n" : "-\n");
    for (const char* page :
         {"tsDecimo", "TabSheet9", "TabSheet5", "TabSheet7", "TbShtSeguridadSocial",
          "TbShtRegimenCesantias", "TbShtModalidadPension", "TbShtVinculacionLaboral"})
      state += std::string(page) + (TabShown(page) ? "+\n" : "-\n");
    // Only visible columns are listed. The columns country 2 appends stay in the grid, hidden,
    // after leaving it, and listing them would make a used window differ from a new one that looks
    // the same.
    for (int i = 0; i < window_->DBGFrm.ColumnCount(); ++i)
      if (window_->DBGFrm.Column(i).Visible())
        state += window_->DBGFrm.Column(i).FieldName() + "\n";
    return state;
  }
  int ColumnsShowing(const std::string& field) {
    int count = 0;
    // Adds 1 for each column bound to the field, whether visible or not, so a column appended
    // twice shows up as 2. The name is compared with its case.
    for (int i = 0; i < window_->DBGFrm.ColumnCount(); ++i)
      count += window_->DBGFrm.Column(i).FieldName() == field;
    return count;
  }

  // Declared first, so it is destroyed last, after the data module and the window that use it.
  std::unique_ptr<appserver::SqliteAppServer> server_;
  fixtures::TestDialogs dialogs_;
  std::unique_ptr<contracts::TDtmNmContr> dtm_;
  std::unique_ptr<module::TFrmNmContr> window_;
};

// What a user sees of the contract types, the severance regime, the pages
// and the query by example after changing to a company of one country.
struct TCountryCase {
  const char* name;
  int company;
  // The lists in this struct are comma-joined, in the form that Items, Values and PickList return.
  const char* tipContItems;
  const char* tipContValues;
  const char* tipContPickList;
  const char* regCesaTab;  // caption of the severance page; nullptr: its tab hidden
  const char* regCesaItems;
  const char* regCesaPickList;
  const char* tipRete;  // caption of LblTipRete
  const char* excluded;
  // In order, the tabs TbShtSeguridadSocial, TabSheet5, TabSheet7 and tsDecimo. The cases fill
  // these by position, so swapping two of them still compiles.
  bool socialSecurityTab, pensionersTab, subtypeTab, decimoTab;
  // Visibility of the PAG_DOLA column. In the cases below, where it is false, PAG_DOLA is also
  // among the excluded fields.
  bool dollarPaymentColumn;
};

class CountryFrontEnd : public FrontEnd, public testing::WithParamInterface<TCountryCase> {};

TEST_P(CountryFrontEnd, ShowsTheCountrysChoicesPagesAndColumns) {
  const TCountryCase& c = GetParam();
  ChangeTo(c.company);
  // The country the window has stored must agree with the one it works out for the company now
  // open.
  EXPECT_EQ(window_->gSmPaisEmpresa(), window_->PaisEmpresa());
  EXPECT_EQ(Items("DbRdGrpTIP_CONT"), c.tipContItems);
  EXPECT_EQ(Values("DbRdGrpTIP_CONT"), c.tipContValues);
  EXPECT_EQ(PickList("tip_cont"), c.tipContPickList);
  // One pointer carries two expectations: null means the tab is hidden, and a text means it is
  // shown with that caption. The caption is compared only in the second case.
  EXPECT_EQ(TabShown("TbShtRegimenCesantias"), c.regCesaTab != nullptr);
  if (c.regCesaTab) {
    EXPECT_EQ(Caption("TbShtRegimenCesantias"), c.regCesaTab);
  }
  EXPECT_EQ(Items("DbRdGrpRegimenCesantias"), c.regCesaItems);
  EXPECT_EQ(PickList("reg_cesa"), c.regCesaPickList);
  EXPECT_EQ(Caption("LblTipRete"), c.tipRete);
  EXPECT_EQ(Excluded(), c.excluded);
  EXPECT_EQ(TabShown("TbShtSeguridadSocial"), c.socialSecurityTab);
  EXPECT_EQ(TabShown("TabSheet5"), c.pensionersTab);
  EXPECT_EQ(TabShown("TabSheet7"), c.subtypeTab);
  EXPECT_EQ(TabShown("tsDecimo"), c.decimoTab);
  EXPECT_EQ(Column("PAG_DOLA").Visible(), c.dollarPaymentColumn);
  // The check box is narrower than the column: country 3 shows the PAG_DOLA column but not the
  // box.
  EXPECT_EQ(Control<ui::TDBCheckBox>("DBChBxPagDola").Visible(), c.company == kCountry1);
}

// Serves for both the radio group and the grid's pick list, which share these texts in the
// default. The space after "Consignado" is part of the text.
constexpr const char* kDesignRegCesa =
    "Tradicional,Consignado ,No-Aplica,Consignación Mensual,Tradicional Mensual,Ley 33";
constexpr const char* kDesignTipContPickList =
    "F-Fijo,I-Indefinido,S-Aprendices,P-Pensionado,C-Catedrático";
constexpr const char* kDesignTipRete = "Procedimiento de Retención";

// Country 3 is the row to compare the others with. Country 11 differs from it just in the dollar
// payment, which is excluded and has no visible column. In country 2 the severance group keeps six
// texts with the first one changed, while its pick list shrinks to three. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Countries, CountryFrontEnd,
    testing::Values(
        TCountryCase{"Country1", kCountry1, "Indefinido,Pensionado,Catedrático", "I,P,C",
                     kDesignTipContPickList, "Régimen Cesantías", kDesignRegCesa, kDesignRegCesa,
                     kDesignTipRete, "CAS_CONT", true, true, true, false, true},
        TCountryCase{"Country2", kCountry2, "Indefinido", "I", "F-Fijo,I-Indefinido,S-Pasantes",
                     "Fondo de Reserva",
                     "Rol de Pago,Consignado ,No-Aplica,Consignación Mensual,Tradicional "
                     "Mensual,Ley 33",
                     "T - Rol de Pago,C - Consignado,N - No Aplica", kDesignTipRete,
                     "CAS_CONT,PAG_DOLA", false, false, false, true, false},
        TCountryCase{"Country3HasTheDefault", kCountry3,
                     "Indefinido,Aprendices,Pensionado,Catedrático", "I,S,P,C",
                     kDesignTipContPickList, "Régimen Cesantías", kDesignRegCesa, kDesignRegCesa,
                     kDesignTipRete, "CAS_CONT", true, true, true, true, true},
        TCountryCase{"Country4", kCountry4, "Indefinido,Pensionado", "I,P",
                     "F-Fijo,I-Indefinido,P-Pensionado", "Régimen Provisional", "AFP,INP,SIP",
                     "AFP,INP,SIP", "Impuesto Único", "CAS_CONT,COD_PENS,TIP_COTI,PAG_DOLA", true,
                     false, false, true, false},
        TCountryCase{"Country5", kCountry5, "Determinado,Indeterminado", "F,I",
                     "F-Determinado,I-Indeterminado", nullptr, kDesignRegCesa, kDesignRegCesa,
                     "Impuesto a la Renta", "CAS_CONT,COD_PENS,TIP_COTI,PAG_DOLA", true, false,
                     false, true, false},
        TCountryCase{"Country6", kCountry6, "Indefinido,Practicantes,Pensionado,Catedrático",
                     "I,S,P,C", "F-Fijo,I-Indefinido,S-Practicantes,P-Pensionado,C-Catedrático",
                     nullptr, kDesignRegCesa, kDesignRegCesa, "Impuesto a la Renta",
                     "CAS_CONT,COD_PENS,TIP_COTI,PAG_DOLA", false, false, false, true, false},
        TCountryCase{"Country11", kCountry11, "Indefinido,Aprendices,Pensionado,Catedrático",
                     "I,S,P,C", kDesignTipContPickList, "Régimen Cesantías", kDesignRegCesa,
                     kDesignRegCesa, kDesignTipRete, "CAS_CONT,PAG_DOLA", true, true, true, true,
                     false}),
    [](const testing::TestParamInfo<TCountryCase>& test) { return std::string(test.param.name); });

TEST_F(FrontEnd, Country2ContractTermsFollowZ0000400) {
  struct {
    const char* pelmf400;
    const char* tipContItems;
    const char* tipContValues;
    const char* terms;
    const char* termValues;
    int termColumns;
    const char* pickList;
  } cases[] = {
      {"S", "Indefinido,Catedrático", "I,C",
       "Pasantes,Término Fijo (Especial),Obra o Labor (Eventuales),Prestación Servicios, "
       "Honorarios",
       "A,F,L,S", 2, "F-Fijo,I-Indefinido,C-Catedrático,S-Pasantes"},
      {"N", "Indefinido", "I", "Pasantes,Término Fijo,Gross Up", "A,F,G", 3,
       "F-Fijo,I-Indefinido,S-Pasantes"},
  };
  // "S" runs before "N" on the same window, so the second pass also shows that the choices of the
  // first are taken back: four terms in 2 columns become three terms in 3 columns.
  for (const auto& c : cases) {
    // The second argument is the other switch, held at "N" so that just gStPelmf400 varies.
    ChangeTo(kCountry2, "N", c.pelmf400);
    EXPECT_EQ(Items("DbRdGrpTIP_CONT"), c.tipContItems) << c.pelmf400;
    EXPECT_EQ(Values("DbRdGrpTIP_CONT"), c.tipContValues) << c.pelmf400;
    EXPECT_EQ(Items("DBRGTIP_CNFJ"), c.terms) << c.pelmf400;
    EXPECT_EQ(Values("DBRGTIP_CNFJ"), c.termValues) << c.pelmf400;
    EXPECT_EQ(Control<ui::TRadioGroup>("DBRGTIP_CNFJ").Columns(), c.termColumns) << c.pelmf400;
    EXPECT_EQ(PickList("tip_cont"), c.pickList) << c.pelmf400;
  }
}

TEST_F(FrontEnd, Country2WordingPagesAndActiveStates) {
  ChangeTo(kCountry2);
  // Country 2 gives these two fields a new meaning for the user. They are also the fields whose
  // columns the next test looks for.
  EXPECT_EQ(Label("cod_pens"), "Decimo Tercero");
  EXPECT_EQ(Label("tip_coti"), "Decimo Cuarto");
  EXPECT_EQ(Caption("Label18"), "Cargo / Rango");
  // The group's caption is padded with two spaces on both sides, unlike the page's caption "Fondo
  // de Reserva".
  EXPECT_EQ(Caption("DbRdGrpRegimenCesantias"), "  Fondo de Reserva  ");
  // The six stored codes stay as designed, although the grid's pick list offers just T, C and N in
  // this country.
  EXPECT_EQ(Values("DbRdGrpRegimenCesantias"), "T,C,N,O,A,L");
  EXPECT_TRUE(Control<ui::TPanel>("PnlRegCesa1").Visible());
  EXPECT_FALSE(Control<ui::TControl>("DBEdtFEC_CESA").Visible());
  EXPECT_TRUE(TabShown("TabSheet9"));
  EXPECT_FALSE(TabShown("TbShtVinculacionLaboral"));
  // Compares addresses: the active page must be this very sheet, not merely one with the same
  // caption.
  EXPECT_EQ(window_->PageControl3.ActivePage(), &Control<ui::TTabSheet>("TabSheet2"));
  // Six codes for six states, in the order of the pick list below. Country 5 has three.
  EXPECT_EQ(Values("DBRG3"), "A,I,R,P,J,B");
  EXPECT_EQ(PickList("ind_acti"),
            "Activo,Inactivo,Retirado Sin Finiquito,Pensionado,Jubilado,Beneficiario Pensión");
}

TEST_F(FrontEnd, Country2ColumnsAreAppendedOnceAndHiddenOnLeaving) {
  // Before the first change to country 2 the grid has no such column, so the count of 1 further on
  // comes from that change.
  EXPECT_EQ(ColumnsShowing("tip_coti"), 0);
  ChangeTo(kCountry2);
  EXPECT_TRUE(module::gBoColumnasPais2);
  EXPECT_EQ(ColumnsShowing("cod_pens"), 1);
  EXPECT_TRUE(Column("tip_coti").Visible());
  // Leaving clears the flag and hides the columns without removing them: Column would throw if
  // they were gone.
  ChangeTo(kCountry1);
  EXPECT_FALSE(module::gBoColumnasPais2);
  EXPECT_FALSE(Column("tip_coti").Visible());
  EXPECT_FALSE(Column("cod_pens").Visible());
  // Coming back must show the existing columns again. Appending them a second time would make
  // these counts 2.
  ChangeTo(kCountry2);
  EXPECT_EQ(ColumnsShowing("cod_pens"), 1);
  EXPECT_EQ(ColumnsShowing("tip_coti"), 1);
  EXPECT_TRUE(Column("tip_coti").Visible());
}

TEST_F(FrontEnd, Country4WordingAndLists) {
  ChangeTo(kCountry4);
  // Only the third text differs from the default, "Deposito" for "Consignación". Its code stays G,
  // as the pick list shows.
  EXPECT_EQ(Items("DBRadioGroup6"), "Cheque,Efectivo,Deposito,Desprendible,Depósito Judicial");
  EXPECT_EQ(PickList("for_pago"),
            "C-Cheque,E-Efectivo,G-Deposito,D-Desprendible,J-Depósito Judicial");
  EXPECT_EQ(PickList("ind_sind"), "Ninguno,Sindicalizado,C-Adherente,Pacto Colectivo");
  EXPECT_EQ(window_->DBRG8.Items().Strings(1), "Adherente");
  // One wording in three places: the page, the label on it and the field's label, which have to
  // change together.
  EXPECT_EQ(Caption("TbShtSeguridadSocial"), "Tipo De Trabajador");
  EXPECT_EQ(Caption("Label46"), "Tipo De Trabajador");
  EXPECT_EQ(Label("pen_tipo"), "Tipo De Trabajador");
  EXPECT_EQ(Label("reg_cesa"), "Régimen Provisional");
  EXPECT_EQ(Label("tip_rete"), "Impuesto Único");
  EXPECT_EQ(Label("DtfTipRete"), "Impuesto Único");
  auto& pensionType = Control<ui::TDBRadioGroup>("DBRG7");
  // The group is hidden and has no choice selected, as the -1 tells.
  EXPECT_FALSE(pensionType.Visible());
  EXPECT_EQ(pensionType.ItemIndex(), -1) << "no pension type has the value N";
  // The field is labelled "Impuesto Único" here, but the one choice offered keeps its own text.
  EXPECT_EQ(WithholdingChoices(), "Impuesto a la Renta");
}

TEST_F(FrontEnd, Country5WordingAndWithholdingChoices) {
  ChangeTo(kCountry5);
  // Control and field go in pairs: Label20 with res_nomb, then Label13 with res_pose.
  EXPECT_EQ(Caption("Label20"), "CURP");
  EXPECT_EQ(Label("res_nomb"), "CURP");
  EXPECT_EQ(Caption("Label13"), "NSS");
  EXPECT_EQ(Label("res_pose"), "NSS");
  EXPECT_EQ(Label("tip_rete"), "Impuesto a la Renta");
  EXPECT_EQ(Items("DBRG2"), "Fijo,Variable");
  EXPECT_EQ(Values("DBRG3"), "A,I,R");
  // The lookup is narrowed to a single choice, and a different one from that of country 4.
  EXPECT_EQ(WithholdingChoices(), "General");
}

TEST_F(FrontEnd, Country6ShowsItsTaxPanel) {
  // Checked before the change as well, so that the panel's appearance is known to come from
  // country 6.
  EXPECT_FALSE(Control<ui::TPanel>("Panel9").Visible());
  ChangeTo(kCountry6);
  EXPECT_TRUE(Control<ui::TPanel>("Panel9").Visible());
  EXPECT_FALSE(TabShown("TbShtModalidadPension"));
}

// All four companies belong to country 1, so the country alone cannot explain the different texts.
// Company 333 comes last and has the ordinary wording, which also shows that the special texts of
// 311 do not stick.
TEST_F(FrontEnd, Country1DateWordingFollowsTheCompany) {
  struct {
    int company;
    const char* review;
    const char* seniority;
  } cases[] = {
      {332, "Fecha Certificado", "Fecha BSP"},
      {422, "Fecha Continuidad", "Fecha BSP"},
      {311, "Fecha Continuidad", "Fecha BSP"},
      {333, "Fecha Revisión", "Fecha Antigüedad"},
  };
  for (const auto& c : cases) {
    ChangeTo(c.company);
    EXPECT_EQ(Caption("Label66"), c.review) << c.company;
    EXPECT_EQ(Label("FEC_REVI"), c.review) << c.company;
    EXPECT_EQ(Caption("Label28"), c.seniority) << c.company;
    EXPECT_EQ(Label("fec_anti"), c.seniority) << c.company;
  }
  // These two captions are read with company 333 still current, after the loop.
  EXPECT_EQ(Caption("Label20"), "Resolución");
  EXPECT_EQ(Caption("Label13"), "Acta / Resolución");
}

// The order of the cases matters, because the window is not renewed between them. The second and
// fourth have the same input but expect a different column: hidden after country 3, visible after
// country 11. The last one shows that the default hides everything again.
TEST_F(FrontEnd, RetirementNotificationDateByCountryAndZ0000224) {
  struct {
    const char* name;
    int company;
    const char* tqn;
    bool controls;
    bool field;
    bool column;
  } cases[] = {
      {"neither", kCountry3, "N", false, false, false},
      {"Z0000224 S", kCountry3, "S", true, true, false},
      {"country 11", kCountry11, "N", true, true, true},
      // Z0000224 shows the field and the controls and leaves the column as it was.
      {"Z0000224 S after country 11", kCountry3, "S", true, true, true},
      {"neither after country 11", kCountry3, "N", false, false, false},
  };
  for (const auto& c : cases) {
    ChangeTo(c.company, c.tqn);
    // These four controls appear and disappear together, so one expected value covers them.
    for (const char* control : {"Bevel3", "Label54", "DBEdit4", "ZsFecha16"})
      EXPECT_EQ(Control<ui::TControl>(control).Visible(), c.controls) << c.name << " " << control;
    EXPECT_EQ(dtm_->QryNmContr().FieldByName("FEC_NOTR").Visible(), c.field) << c.name;
    EXPECT_EQ(Column("FEC_NOTR").Visible(), c.column) << c.name;
  }
}

TEST_F(FrontEnd, TheNextCompanyGetsTheDesignTextsBack) {
  // Read before the first change, while the grid still has its design texts. The other expected
  // texts are written out in the test.
  const std::string designIndSind = PickList("ind_sind");
  const std::string designForPago = PickList("for_pago");
  for (int country : {kCountry4, kCountry2, kCountry5, kCountry6}) {
    // "S" makes country 2 use its other set of contract terms, the one with four entries in 2
    // columns. The checks below then have to find 3 columns and the thirteen designed codes.
    ChangeTo(country, "N", "S");
    // Country 3 adds no wording of its own in these checks, so what is seen after it is what the
    // default restored.
    ChangeTo(kCountry3);
    const std::string name = "after country " + std::to_string(country);
    EXPECT_EQ(PickList("ind_sind"), designIndSind) << name;
    EXPECT_EQ(PickList("for_pago"), designForPago) << name;
    EXPECT_EQ(PickList("tip_cont"), kDesignTipContPickList) << name;
    EXPECT_EQ(Items("DBRadioGroup6"), "Cheque,Efectivo,Consignación,Desprendible,Depósito Judicial")
        << name;
    EXPECT_EQ(Values("DBRadioGroup6"), "C,E,G,D,J") << name;
    EXPECT_EQ(Items("DbRdGrpTIP_CONT"), "Indefinido,Aprendices,Pensionado,Catedrático") << name;
    EXPECT_EQ(Values("DBRGTIP_CNFJ"), "A,F,L,U,T,S,H,E,J,G,P,X,M") << name;
    EXPECT_EQ(Control<ui::TRadioGroup>("DBRGTIP_CNFJ").Columns(), 3) << name;
    EXPECT_EQ(Items("DbRdGrpRegimenCesantias"), kDesignRegCesa) << name;
    EXPECT_EQ(Values("DbRdGrpRegimenCesantias"), "T,C,N,O,A,L") << name;
    EXPECT_EQ(Caption("DbRdGrpRegimenCesantias"), "Régimen Cesantías") << name;
    EXPECT_EQ(Caption("TbShtSeguridadSocial"), "Seguridad Social") << name;
    EXPECT_EQ(Caption("Label46"), "Tipo de Cotizante/Pensión") << name;
    // The expected label is taken from the window, which keeps the text to be restored after
    // country 4 has replaced it.
    EXPECT_EQ(Label("pen_tipo"), window_->pStNmContrPenTipo) << name;
    EXPECT_TRUE(Control<ui::TDBRadioGroup>("DBRG7").Visible()) << name;
    EXPECT_EQ(Caption("Label18"), "Cargo") << name;
    EXPECT_FALSE(Control<ui::TPanel>("PnlRegCesa2").Visible()) << name;
    for (const char* page : {"TbShtSeguridadSocial", "TabSheet5", "TabSheet7",
                             "TbShtModalidadPension", "TbShtVinculacionLaboral"})
      EXPECT_TRUE(TabShown(page)) << name << " " << page;
    EXPECT_TRUE(Column("PAG_DOLA").Visible()) << name;
    EXPECT_EQ(Excluded(), "CAS_CONT") << name;
  }
}

// The lines of `state` that `fresh` does not have, and the other way round.
std::string Differences(const std::string& state, const std::string& fresh) {
  // Splits a text into a sorted collection of lines, so the order of lines, and with it the order
  // of the grid's columns, plays no part. Lines are cut to their first 120 bytes.
  const auto lines = [](const std::string& text) {
    std::multiset<std::string> set;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) set.insert(line.substr(0, 120));
    return set;
  };
  const std::multiset<std::string> got = lines(state), want = lines(fresh);
  std::string differences;
  // A + marks a line found just in the state, a - one found just in the fresh text. With
  // "tsDecimo+" against "tsDecimo-" the result has two lines, "+ tsDecimo+" and "- tsDecimo-".
  // Equal texts give an empty result.
  for (const std::string& line : got)
    if (!want.count(line)) differences += "+ " + line + "\n";
  for (const std::string& line : want)
    if (!got.count(line)) differences += "- " + line + "\n";
  return differences;
}

TEST_F(FrontEnd, EveryCountryAfterAnotherLooksAsAFreshStartInIt) {
  const int countries[] = {kCountry1, kCountry2, kCountry4, kCountry5, kCountry6, kCountry3};
  std::map<int, std::string> fresh;
  // First pass: a new window for each country, so that the recorded state owes nothing to another
  // country.
  for (int country : countries) {
    RecreateWindow();
    ChangeTo(country);
    fresh[country] = State();
  }
  // Second pass: one window goes through the 30 ordered pairs of different countries without being
  // renewed. A leftover can therefore come from the country just left or from an earlier one, and
  // the message names the last pair.
  RecreateWindow();
  for (int from : countries)
    for (int to : countries) {
      if (from == to) continue;
      ChangeTo(from);
      ChangeTo(to);
      EXPECT_EQ(Differences(State(), fresh[to]), "") << from << " -> " << to;
    }
}

TEST_F(FrontEnd, BuscarItemIndexFindsTheLastTrimmedItemWithoutRegardToCase) {
  ui::TRadioGroup group;
  // "Pensionado" is there twice, at 1 and 3, with different spaces and case. Looking for "
  // pensionado" must give 3, the later one.
  group.Items().Assign({"Indefinido", "  Pensionado", "Catedrático", "pensionado "});
  struct {
    const char* text;
    int index;
  } cases[] = {
      {"  pensionado", 3}, {"CATEDRÁTICO", 2}, {"Indefinido  ", 0}, {"Aprendices", -1}, {"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(module::TFrmNmContr::BuscarItemIndex(group, c.text), c.index) << c.text;
}

TEST_F(FrontEnd, JobProtectionListIsRebuiltAtEveryCompanyChange) {
  // Two changes in a row: a list that was extended and not rebuilt would hold 20 entries instead
  // of 10.
  ChangeTo(kCountry1);
  ChangeTo(kCountry2);
  auto& combo = Control<suite::TDBCmbCodigoBox>("DBCmbFueLabo");
  EXPECT_EQ(combo.Items().Count(), 10);
  // Codes and texts are parallel lists. Position 7 is FCF here and "Fuero de madre cabeza de
  // familia" in the texts, and the last position pairs FNO with "No Aplica".
  EXPECT_EQ(combo.Codigos().Join(","), "FSI,FCI,FSA,FPE,FMA,FPP,FAL,FCF,FOT,FNO");
  EXPECT_EQ(combo.Items().Strings(7), "Fuero de madre cabeza de familia");
  EXPECT_EQ(combo.CodigoAt(combo.Items().IndexOf("No Aplica")), "FNO");
  const ui::TStrings& pickList = Column("FUE_LABO").PickList();
  // The count must hold before positions 0 and 9 are read, so a wrong count ends the test here.
  // The grid shows code and text joined by " - ".
  ASSERT_EQ(pickList.Count(), 10);
  EXPECT_EQ(pickList.Strings(0), "FSI - Fuero sindical");
  EXPECT_EQ(pickList.Strings(9), "FNO - No Aplica");
}

// Country 1 stands first and last, so its long list must also come back after the four entries of
// country 4. Countries 1 and 2 share the first and last entry, and the count and the two named
// entries tell them apart.
TEST_F(FrontEnd, ContributorTypesByCountry) {
  struct {
    int company;
    int count;
    bool countryOneEntries;
    const char* first;
    const char* last;
  } cases[] = {
      {kCountry1, 64, true, "0. Excluido", "121. Conciliaciones"},
      {kCountry2, 60, false, "0. Excluido", "121. Conciliaciones"},
      {kCountry4, 4, false, "0. Activo  (No Pensionado)",
       "3. Activo > 60 o 65 años (nunca pensionado)"},
      {kCountry1, 64, true, "0. Excluido", "121. Conciliaciones"},
  };
  for (const auto& c : cases) {
    ChangeTo(c.company);
    const ui::TStrings& items = window_->CmbBoxPenTipo.Items();
    // Stops the test on a wrong count, because the last entry is read at count - 1 below.
    ASSERT_EQ(items.Count(), c.count) << c.company;
    EXPECT_EQ(items.Strings(0), c.first) << c.company;
    EXPECT_EQ(items.Strings(c.count - 1), c.last) << c.company;
    // Both entries must be present for country 1 and absent for the others. IndexOf is negative
    // for a missing text.
    for (const char* entry : {"63. Beneficiario de prestación humanitaria",
                              "72. Mujeres con aporte a pensión por pago por tercero."})
      EXPECT_EQ(items.IndexOf(entry) >= 0, c.countryOneEntries) << c.company << " " << entry;
    // The grid's pick list must hold the same lines as the combo box, so both have to be filled at
    // the same change.
    EXPECT_EQ(Column("pen_tipo").PickList().Lines(), items.Lines()) << c.company;
  }
}

}  // namespace

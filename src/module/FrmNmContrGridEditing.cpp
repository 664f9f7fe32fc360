// Editing the contract list in its grid: column switching on leaving a
// column, the date pickers behind the ellipsis of the date columns, the
// two flag columns that take only "S" and "N"; and the incremental search of
// the position, cost-centre and protection-group codes.
#include <array>
#include <string_view>

#include "module/FrmNmContr.h"
#include "module/IncrementalSearch.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"

namespace module {

namespace {

// A date column, the picker its ellipsis opens and the right that picker
// needs when the user has a rights row (empty: none). `always` pickers need
// no right even without checking the row.
struct TDatePicker {
  std::string_view Field;
  std::string_view Picker;
  std::string_view Right;
};

constexpr std::array<TDatePicker, 15> kDatePickers{{
    {"fec_ingr", "ZsFecha2", "MOD_FEIN"},
    {"fec_cont", "ZsFecha3", "MOD_FECO"},
    {"fec_nomb", "ZsFecha6", "MOD_NOMB"},
    {"fec_pose", "ZsFecha5", "MOD_POSE"},
    {"fec_deja", "ZsFecha4", ""},
    {"fec_suel", "ZsFchFecSuel", ""},
    {"fec_vaca", "ZsfFEC_VACA", "PER_MOFV"},
    {"fec_cesa", "ZsfFEC_CESA", "PER_MOFC"},
    {"fec_anti", "ZsFecha9", "PER_MOFA"},
    {"fec_fij1", "ZsFecha11", ""},
    {"fec_fij2", "ZsFecha12", ""},
    {"fec_fij3", "ZsFecha13", ""},
    {"fec_venc", "ZsFecVenc", "PER_MDFV"},
    {"FEC_INFU", "ZsFecInfu", ""},
    {"FEC_FIFU", "ZsFecFifu", ""},
}};

constexpr char kBackspace = 8;

// The field of the column that has the focus; columns a person adds to the
// grid may name their field in either letter case.
std::string SelectedFieldName(const ui::TDBGrid& grid) {
  const data::TField* field = grid.SelectedField();
  return field ? rt::UpperCase(field->FieldName()) : std::string();
}

}  // namespace

void TFrmNmContr::BindGridEditing() {
  DBGFrm.OnColEnter = [this](ui::TDBGrid& grid) {
    const data::TField* field = grid.SelectedField();
    gridEntry_ = {SelectedFieldName(grid), field ? field->AsString() : std::string()};
  };
  DBGFrm.OnColExit = [this](ui::TDBGrid& grid) { DBGFrmColExit(grid); };
  DBGFrm.OnEditButtonClick = [this](ui::TDBGrid& grid) { DBGFrmEditButtonClick(grid); };
  DBGFrm.OnKeyPress = [this](ui::TDBGrid& grid, char& key) { DBGFrmKeyPress(grid, key); };
}

void TFrmNmContr::DBGFrmColExit(ui::TDBGrid& sender) {
  if (!data::TDataSet::IsEditingState(TfrmFormaMaestro::dtsFrm.State())) return;
  const data::TField* field = sender.SelectedField();
  if (!field) return;
  const std::string name = SelectedFieldName(sender);
  const std::string value = field->AsString();
  // Passing through the activity or rotation column changes nothing.
  const bool changed = gridEntry_.first != name || gridEntry_.second != value;
  if ((name == "IND_ACTI" || name == "ROT_TURN") && !changed) return;
  if (name == "IND_ACTI") {
    if (value == "I" || value == "R") {
      for (const char* column : {"res_deja", "fec_deja", "cod_mdej", "DtfMotDeja"}) Habcol(column);
    } else {
      for (const char* column : {"DtfMotDeja", "res_deja", "fec_deja", "cod_mdej"}) Descol(column);
      for (const char* column : {"res_deja", "fec_deja", "cod_mdej"}) Clscol(column);
    }
  } else if (name == "MAN_TURN") {
    if (value == "S") {
      Habcol("rot_turn");
    } else {
      for (const char* column : {"rot_turn", "cod_turn", "cod_gtur"}) Descol(column);
      for (const char* column : {"cod_gtur", "cod_turn", "rot_turn"}) Clscol(column);
    }
  } else if (name == "ROT_TURN") {
    Clscol("cod_gtur");
    Clscol("cod_turn");
    if (value == "S") {
      Habcol("cod_gtur");
      Descol("cod_turn");
    } else {
      Habcol("cod_turn");
      Descol("cod_gtur");
    }
  }
}

void TFrmNmContr::DBGFrmEditButtonClick(ui::TDBGrid& sender) {
  const std::string name = SelectedFieldName(sender);
  for (const TDatePicker& picker : kDatePickers) {
    if (!rt::SameText(picker.Field, name)) continue;
    // Without a rights row no right holds; the pickers that need none open.
    if (!picker.Right.empty() && !FieldRightHolds(picker.Right)) return;
    // The picker acts for the column even where its own button is disabled.
    auto& button = NamedControl<suite::TZsFecha>(picker.Picker);
    if (button.OnClick) button.OnClick(button);
    return;
  }
}

void TFrmNmContr::DBGFrmKeyPress(ui::TDBGrid& sender, char& key) {
  const std::string name = SelectedFieldName(sender);
  if (name != "CES_CONG" && name != "BEN_FLEX") return;
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (key != 'S' && key != 'N' && key != kBackspace) key = 0;
}

namespace {

constexpr const char* kCargoQuery =
    " SELECT COD_CARG, NOM_CARG  FROM BI_CARGO  WHERE COD_EMPR = :PSM_COD_EMPR AND  IND_ACTI = "
    "'A'  ORDER BY NOM_CARG ";
constexpr const char* kCentroQuery =
    " SELECT COD_CCOS, NOM_CCOS  FROM GN_CCOST  WHERE COD_EMPR = :PSM_COD_EMPR AND        "
    "IND_ACTI = 'A'  ORDER BY NOM_CCOS ";
constexpr const char* kGrupoQuery =
    " SELECT COD_GPRO, NOM_GPRO  FROM NM_GPROT  WHERE COD_EMPR = :PSM_COD_EMPR  ORDER BY "
    "NOM_GPRO ";

}  // namespace

void TFrmNmContr::BindIncrementalSearch() {
  const struct {
    const char* edit;
    void (TFrmNmContr::*handler)(ui::TControl&);
  } edits[] = {{"DBEcod_carg", &TFrmNmContr::DBEcod_cargDblClick},
               {"DBEcod_ccos", &TFrmNmContr::DBEcod_ccosDblClick},
               {"DBEcod_gpro", &TFrmNmContr::DBEcod_gproDblClick}};
  for (const auto& edit : edits) {
    auto& control = NamedControl<ui::TDBEdit>(edit.edit);
    control.SetHint("Doble Click Para Ayuda Sensitiva");
    control.OnDblClick = [this, handler = edit.handler](ui::TControl& c) { (this->*handler)(c); };
  }
}

void TFrmNmContr::DBEcod_cargDblClick(ui::TControl&) {
  BuscarEnLista("cod_carg", kCargoQuery, "COD_CARG", "NOM_CARG", *LstCodigoCarg, *LstItemsCargo,
                gBoListaCargo);
}

void TFrmNmContr::DBEcod_ccosDblClick(ui::TControl&) {
  BuscarEnLista("cod_ccos", kCentroQuery, "COD_CCOS", "NOM_CCOS", *LstCodigoCost, *LstItemsCosto,
                gBoListaCentro);
}

void TFrmNmContr::DBEcod_gproDblClick(ui::TControl&) {
  BuscarEnLista("cod_gpro", kGrupoQuery, "COD_GPRO", "NOM_GPRO", *LstCodigoProt, *LstItemsProto,
                gBoListaGrupo);
}

void TFrmNmContr::BuscarEnLista(const char* field, const char* statement, const char* codeColumn,
                                const char* nameColumn, rt::TStringList& codes,
                                rt::TStringList& names, bool& loaded) {
  if (!loaded) {
    data::TClientDataSet& query = dtm_.QryTemporal();
    query.Close();
    query.SetCommandText(statement);
    query.Params().Clear();
    query.Params()
        .CreateParam(data::TFieldType::Integer, "PSM_COD_EMPR")
        .SetAsInteger(ui::Application().Tag());
    query.Open();
    CargarListasCodigoNombre(query, codeColumn, nameColumn, codes, names);
    loaded = true;
  }
  data::TClientDataSet& contract = dtm_.QryNmContr();
  if (!data::TDataSet::IsEditingState(TfrmFormaMaestro::dtsFrm.State()) && suite::gpStPerMod == "S")
    contract.Edit();
  if (!contract.Editing()) return;
  const rt::Variant code = BuscarCodigo(names, codes);
  if (!code.IsNull()) contract.FieldByName(field).SetValue(code);
}

}  // namespace module

// The contracts window's small dialogs, and the window services that show
// them.
#include "module/FrmNmContrDialogs.h"

#include <array>

#include "module/FrmNmContr.h"

namespace module {
namespace {

// The labour types in the order of the dialog's items, with their captions.
constexpr std::array<const char*, 5> kLabourTypes{"G", "D", "I", "V", "O"};
constexpr std::array<const char*, 5> kLabourTypeCaptions{"Gastos Admon", "MO Directa",
                                                         "MO Indirecta", "Ventas", "Otros"};

}  // namespace

TFrmNmClaus::TFrmNmClaus()
    : Label1(CreateIn<ui::TLabel>("Label1", *this)),
      MmoClausula(CreateIn<ui::TMemo>("MmoClausula", *this)),
      BtnAceptar(CreateIn<ui::TButton>("BtnAceptar", *this)) {
  SetName("FrmNmClaus");
  SetCaption("Cláusulas Adicionales de Contrato");
  Label1.SetCaption("Cláusulas Necesarias para el cargo seleccionado");
  MmoClausula.SetReadOnly(true);
  BtnAceptar.SetCaption("Aceptar");
  BtnAceptar.OnClick = [this](ui::TControl&) { BtnAceptarClick(); };
}

void TFrmNmClaus::BtnAceptarClick() {
  SetModalResult(ui::mrOk);
}

TFrmTipMaObr::TFrmTipMaObr()
    : RdGrpTipManoObr(CreateIn<ui::TRadioGroup>("RdGrpTipManoObr", *this)),
      SpeedButton1(CreateIn<ui::TSpeedButton>("SpeedButton1", *this)) {
  SetName("FrmTipMaObr");
  SetCaption("Tipo Mano de Obra");
  SetWidth(245);
  RdGrpTipManoObr.SetCaption("Tipo Mano de Obra");
  RdGrpTipManoObr.SetColumns(2);
  RdGrpTipManoObr.Items().Assign(
      std::vector<std::string>(kLabourTypeCaptions.begin(), kLabourTypeCaptions.end()));
  SpeedButton1.SetCaption("Aceptar");
  SpeedButton1.OnClick = [this](ui::TControl&) { SpeedButton1Click(); };
}

void TFrmTipMaObr::SpeedButton1Click() {
  SetModalResult(ui::mrOk);
}

void TFrmTipMaObr::SetLabourType(const std::string& type) {
  int index = -1;
  for (size_t i = 0; i < kLabourTypes.size(); ++i)
    if (type == kLabourTypes[i]) index = static_cast<int>(i);
  RdGrpTipManoObr.SetItemIndex(index);
}

std::string TFrmTipMaObr::LabourType() const {
  const int chosen = RdGrpTipManoObr.ItemIndex();
  if (chosen < 0 || chosen >= static_cast<int>(kLabourTypes.size())) return {};
  return kLabourTypes[static_cast<size_t>(chosen)];
}

TFrmNmGesdo::TFrmNmGesdo()
    : RadioGroup1(CreateIn<ui::TRadioGroup>("RadioGroup1", *this)),
      Button1(CreateIn<ui::TButton>("Button1", *this)) {
  SetName("FrmNmGesdo");
  SetCaption("Gestión Documental");
  RadioGroup1.Items().Assign({"Consultar Documentación", "Adjuntar Documentación"});
  RadioGroup1.OnClick = [this](ui::TControl&) { RadioGroup1Click(); };
  Button1.SetCaption("&Aceptar");
  Button1.SetModalResult(ui::mrOk);
  Button1.SetEnabled(false);
}

void TFrmNmGesdo::RadioGroup1Click() {
  Button1.SetEnabled(RadioGroup1.ItemIndex() >= 0);
}

void TFrmNmContr::MostrarClausulas(const std::string& clauses) {
  TFrmNmClaus dialog;
  dialog.MmoClausula.SetText(clauses);
  dialog.ShowModal();
}

}  // namespace module

// The contracts window's small dialogs: the clauses of a position, the labour
// type of a staffing-plan seat and the choice between consulting and
// attaching documents. Each is a form built in its constructor; the caller
// owns it, shows it modally and frees it.
#pragma once

#include <string>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace module {

// "Cláusulas Adicionales de Contrato": the clauses of the chosen position,
// one a line, in a memo that cannot be edited.
class TFrmNmClaus : public ui::TForm {
 public:
  TFrmNmClaus();
  // Closes the dialog with OK.
  void BtnAceptarClick();

  ui::TLabel& Label1;
  ui::TMemo& MmoClausula;
  ui::TButton& BtnAceptar;
};

// "Tipo Mano de Obra": one of the seat's labour types G, D, I, V, O.
class TFrmTipMaObr : public ui::TForm {
 public:
  TFrmTipMaObr();
  // Closes the dialog with OK.
  void SpeedButton1Click();
  // Chooses the item of labour type `type`; an unknown type chooses none.
  void SetLabourType(const std::string& type);
  // The labour type chosen; empty when none is.
  std::string LabourType() const;

  ui::TRadioGroup& RdGrpTipManoObr;
  ui::TSpeedButton& SpeedButton1;
};

// "Gestión Documental": consult (item 0) or attach (item 1) the employee's
// documents. Its OK button is enabled once an item is chosen.
class TFrmNmGesdo : public ui::TForm {
 public:
  static constexpr int kConsultar = 0;
  static constexpr int kAdjuntar = 1;

  TFrmNmGesdo();
  void RadioGroup1Click();

  ui::TRadioGroup& RadioGroup1;
  ui::TButton& Button1;
};

// "Zumbra - Documentación Gráfica ": here only the holder of the default
// contract picture ImgDefault.
class TFrmImagenes : public ui::TForm {
 public:
  TFrmImagenes();

  ui::TImage& ImgDefault;
};

}  // namespace module

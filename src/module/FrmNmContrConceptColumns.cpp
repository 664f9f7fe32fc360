// The contracts window's fixed-concept columns: the three concept pages,
// their labels and the contract fields con_fijN, fec_fijN and ant_fijN take
// the short names of the company's fixed concepts; a concept the company does
// not use hides its page.
#include <string_view>

#include "module/FrmNmContr.h"
#include "rt/Variant.h"
#include "ui/Application.h"

namespace module {
namespace {

// Per concept: its page, the labels of amount, date and previous amount, and
// the contract fields they name.
struct TConceptControls {
  std::string_view Page;
  std::string_view AmountLabel;
  std::string_view DateLabel;
  std::string_view PreviousLabel;
  std::string_view CodeColumn;
  std::string_view AmountField;
  std::string_view DateField;
  std::string_view PreviousField;
};
constexpr TConceptControls kConcepts[] = {
    {"TbSFijo1", "Label34", "Label35", "Label36", "cod_con1", "con_fij1", "fec_fij1", "ant_fij1"},
    {"TbsFijo2", "Label37", "Label38", "Label39", "cod_con2", "con_fij2", "fec_fij2", "ant_fij2"},
    {"TbSFijo3", "Label40", "Label41", "Label42", "cod_con3", "con_fij3", "fec_fij3", "ant_fij3"},
};

}  // namespace

void TFrmNmContr::ConFijo() {
  data::TClientDataSet& concepts = dtm_.DataSet("QryNomConc");
  concepts.Close();
  concepts.Params()[0].SetAsSmallInt(ui::Application().Tag());
  concepts.Open();
  bool* const inUse[] = {&gBoConFijo1, &gBoConFijo2, &gBoConFijo3};
  for (const TConceptControls& controls : kConcepts)
    NamedControl<ui::TTabSheet>(controls.Page).SetTabVisible(true);
  for (bool* used : inUse) *used = true;
  data::TClientDataSet& parameters = dtm_.DataSet("QryNmParco");
  data::TDataSet& contract = dtm_.QryNmContr();
  for (size_t n = 0; n < std::size(kConcepts); ++n) {
    const TConceptControls& controls = kConcepts[n];
    auto& page = NamedControl<ui::TTabSheet>(controls.Page);
    const data::TField* codeField = parameters.FindField(std::string(controls.CodeColumn));
    const std::string code =
        codeField && !parameters.IsEmpty() ? codeField->AsString() : std::string();
    // Concept codes are whole numbers: any other code is not among them.
    int64_t number = 0;
    if (!rt::TryStrToInt(code, number) || !concepts.Locate("cod_conc", rt::Variant(number))) {
      *inUse[n] = false;
      page.SetTabVisible(false);
      continue;
    }
    const std::string name = concepts.FieldByName("abr_conc").AsString();
    const std::string date = "Fecha " + name;
    const std::string previous = name + " Anterior";
    NamedControl<ui::TLabel>(controls.AmountLabel).SetCaption(name);
    page.SetCaption(name);
    NamedControl<ui::TLabel>(controls.DateLabel).SetCaption(date);
    NamedControl<ui::TLabel>(controls.PreviousLabel).SetCaption(previous);
    contract.FieldByName(std::string(controls.AmountField)).SetDisplayLabel(name);
    contract.FieldByName(std::string(controls.DateField)).SetDisplayLabel(date);
    contract.FieldByName(std::string(controls.PreviousField)).SetDisplayLabel(previous);
  }
  concepts.Close();
}

}  // namespace module

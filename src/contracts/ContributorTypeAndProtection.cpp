// The contributor type typed as a combo item, and the other job protection
// that only the protection "FOT" offers.
#include "contracts/DtmNmContr.h"
#include "rt/Text.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

void TDtmNmContr::QryNmContrpen_tipoSetText(data::TField& sender, const std::string& text) {
  // The list's text is the code, a period and its name; a bare code stands
  // for itself.
  const size_t period = text.find('.');
  const std::string code = rt::Trim(std::string_view(text).substr(0, period));
  if (code.empty())
    sender.Clear();
  else
    sender.SetAsString(code);
}

void TDtmNmContr::HabilitaOtroFuero(const std::string& codFuero) {
  const bool other = codFuero == "FOT";
  ui::TForm& form = Window().Form();
  for (const char* name : {"LblOtrFuer", "DBEdtOtrFuer"})
    if (auto* control = dynamic_cast<ui::TControl*>(form.FindComponent(name)))
      control->SetEnabled(other);
  // Only a text to discard is written: a contract that merely shows another
  // protection is not changed by it.
  data::TField& otherText = QryNmContr().FieldByName("OTR_FUER");
  if (!other && QryNmContr().Editing() && !otherText.AsString().empty()) otherText.SetAsString("");
}

}  // namespace contracts

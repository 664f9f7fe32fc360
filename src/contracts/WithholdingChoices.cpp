// The withholding-procedure choices of the contract's tip_rete field: fixed
// entries per kind, kept in the in-memory set CdsTipRete that the window's
// lookup list shows.
#include "contracts/DtmNmContr.h"
#include "ui/Application.h"

namespace contracts {

namespace {

struct TWithholdingChoice {
  int16_t Kind;
  const char* Code;
  const char* Description;
};

constexpr TWithholdingChoice kWithholdingChoices[] = {
    {1, "1", "Simple de Tributación Con IVA"},
    {1, "2", "Ordinario Con IVA"},
    {1, "5", "Simple de Tributación Sin IVA"},
    {1, "6", "Ordinario Sin IVA"},
    {2, "2", "Procedimiento 2"},
    {3, "1", "Procedimiento 1"},
    {3, "2", "Procedimiento 2"},
    {4, "1", "General"},
    {5, "1", "Impuesto a la Renta"},
};

}  // namespace

void TDtmNmContr::AjustarTipRete(int16_t kind) {
  data::TClientDataSet& choices = CdsTipRete();
  if (choices.Active())
    choices.EmptyDataSet();
  else
    choices.CreateDataSet();
  // With the contract list open the window's lookup shows the choices: it is
  // kept out of the refill and told once at the end.
  const bool listOpen = QryNmContr().Active();
  if (listOpen) choices.DisableControls();
  for (const TWithholdingChoice& choice : kWithholdingChoices)
    if (choice.Kind == kind)
      LlenarCDS(choices, {rt::Variant(std::string(choice.Code)),
                          rt::Variant(std::string(choice.Description))});
  if (listOpen) {
    choices.EnableControls();
    ui::Application().ProcessMessages();
  }
}

void TDtmNmContr::LlenarCDS(data::TDataSet& dataSet, const std::vector<rt::Variant>& values) {
  dataSet.Append();
  for (size_t i = 0; i < values.size(); ++i)
    dataSet.Fields(static_cast<int>(i)).SetValue(values[i]);
  dataSet.Post();
}

}  // namespace contracts

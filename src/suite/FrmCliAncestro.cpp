/*
 * Replaces captions and field labels with texts read from the server. Both Traducir overloads ask
 * the virtual TranslationServer for a server, load the rows stored under one name into a map, and
 * look up each component or field in it; with no server or no rows they return and leave the texts
 * as they are.
 */
#include "suite/FrmCliAncestro.h"

#include <unordered_map>

#include "rt/Text.h"
#include "ui/Controls.h"

namespace suite {
namespace {

using TCaptions =
    std::unordered_map<std::string, std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>;

constexpr const char* kTranslations =
    "SELECT NOM_COMP, TEX_TRAD FROM GN_TRADU WHERE NOM_FORM = :PNOMFORM";

TCaptions ReadCaptions(data::IAppServer& server, const std::string& formName) {
  data::TParams params;
  params.CreateParam(data::TFieldType::String, "PNOMFORM").SetAsString(formName);
  const data::TDataPacket packet = server.GetRecords("DtsPTemporal", kTranslations, params);
  // Lookup ignores case and the names are trimmed, but the texts are not. When two rows have the
  // same name, the later one in the packet wins.
  TCaptions captions;
  for (size_t row = 0; row < packet.RowCount(); ++row)
    captions[rt::Trim(packet.At(row, 0).AsString())] = packet.At(row, 1).AsString();
  return captions;
}

void Translate(ui::TComponent& component, const TCaptions& captions) {
  const auto found = captions.find(component.Name());
  if (found == captions.end()) return;
  // A component that is neither a control nor a menu item is left alone, even when a row names it.
  if (auto* control = dynamic_cast<ui::TControl*>(&component))
    control->SetCaption(found->second);
  else if (auto* item = dynamic_cast<ui::TMenuItem*>(&component))
    item->SetCaption(found->second);
}

}  // namespace

void TFrmCliAncestro::Traducir(ui::TForm& form) {
  data::IAppServer* server = TranslationServer();
  if (!server) return;
  const TCaptions captions = ReadCaptions(*server, form.Name());
  if (captions.empty()) return;
  Translate(form, captions);
  for (int i = 0; i < form.ComponentCount(); ++i) Translate(form.Component(i), captions);
}

void TFrmCliAncestro::Traducir(const std::string& moduleName,
                               const std::vector<data::TDataSet*>& dataSets) {
  data::IAppServer* server = TranslationServer();
  if (!server) return;
  const TCaptions captions = ReadCaptions(*server, moduleName);
  if (captions.empty()) return;
  // The pointers must not be null. Only fields the data set holds at this moment are labelled.
  for (data::TDataSet* dataSet : dataSets) {
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
      data::TField& field = dataSet->Fields(i);
      const auto found = captions.find(dataSet->Name() + "." + field.FieldName());
      if (found != captions.end()) field.SetDisplayLabel(found->second);
    }
  }
}

}  // namespace suite

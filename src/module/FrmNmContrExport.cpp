// The contracts window's exports: the placeholders of the standard export's
// SELECT, the text and XML exports of the list, and the grid-column entries
// of the grid's pop-up menu.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "contracts/JobProtections.h"
#include "data/ClientDataSet.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "suite/ZSDBQbe.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

constexpr std::string_view kSuperiorPlaceholder = "/*CONSULTAFREP*/";
constexpr std::string_view kJobProtectionPlaceholder = "/*NOMBREFUELABO*/";

// The superior's column of BI_EMPLE and the alias it is exported as. The
// superior is an employee of the contract's own company.
constexpr struct {
  std::string_view Column;
  std::string_view Alias;
} kSuperiorColumns[] = {
    {"NOM_EMPL", "DTFNMBFREP"},
    {"APE_EMPL", "DTFAPEFREP"},
    {"COD_INTE", "DTFCODFREP"},
};

std::string SuperiorSelects() {
  std::string text;
  for (const auto& column : kSuperiorColumns) {
    const std::string condition =
        " FROM BI_EMPLE WHERE BI_EMPLE.COD_EMPR = C.COD_EMPR AND BI_EMPLE.COD_EMPL = C.COD_FREP";
    text += "{IF ORA} (SELECT ";
    text += column.Column;
    text += condition;
    text += " AND ROWNUM = 1){FI} {IF MSSQL} (SELECT TOP 1 ";
    text += column.Column;
    text += condition;
    text += ") {FI} AS ";
    text += column.Alias;
    text += ',';
  }
  return text;
}

// Other codes match no branch and export NULL.
std::string JobProtectionCase() {
  std::string text = " CASE ";
  // The union protection is the last branch of the export's CASE.
  auto branch = [&text](const contracts::TJobProtection& protection) {
    text += "      WHEN C.FUE_LABO = '";
    text += protection.Code;
    text += "' THEN '";
    text += protection.Name;
    text += '\'';
  };
  for (const contracts::TJobProtection& protection : contracts::kJobProtections)
    if (protection.Code != contracts::kUnionProtection) branch(protection);
  for (const contracts::TJobProtection& protection : contracts::kJobProtections)
    if (protection.Code == contracts::kUnionProtection) branch(protection);
  text += " END AS DTFNMBFUELABO, ";
  return text;
}

// Position of the first `placeholder` (ASCII) in `text` in any letter case.
size_t FindPlaceholder(std::string_view text, std::string_view placeholder) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  const auto found =
      std::search(text.begin(), text.end(), placeholder.begin(), placeholder.end(), same);
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// The person's choice must name a file in an existing folder; it is only ever
// opened as a file.
void CheckFilePath(const std::string& fileName) {
  namespace fs = std::filesystem;
  const fs::path path(fileName);
  std::error_code error;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!path.has_filename() || fs::is_directory(path, error) || !fs::is_directory(folder, error))
    throw rt::Exception("No es posible guardar el archivo " + fileName +
                        ": la ruta no es la de un archivo");
}

// The list as it stood: controls, scroll handlers and cursor come back when
// the export ends, also on the way out of an error.
class TListWalk {
 public:
  explicit TListWalk(data::TDataSet& list)
      : list_(list),
        after_scroll_(std::move(list.AfterScroll)),
        before_scroll_(std::move(list.BeforeScroll)) {
    list_.DisableControls();
    list_.AfterScroll = nullptr;
    list_.BeforeScroll = nullptr;
    ui::Screen().SetCursor(ui::TCursor::HourGlass);
  }
  ~TListWalk() {
    list_.AfterScroll = std::move(after_scroll_);
    list_.BeforeScroll = std::move(before_scroll_);
    ui::Screen().SetCursor(ui::TCursor::Default);
    list_.EnableControls();
  }
  TListWalk(const TListWalk&) = delete;
  TListWalk& operator=(const TListWalk&) = delete;

 private:
  data::TDataSet& list_;
  data::TDataSet::TDataSetNotifyEvent after_scroll_;
  data::TDataSet::TDataSetNotifyEvent before_scroll_;
};

void WriteText(data::TDataSet& list, const std::vector<data::TField*>& fields,
               const std::string& fileName) {
  std::string text;
  for (list.First(); !list.Eof(); list.Next()) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += '\t';
      text += fields[i]->Text();
    }
    text += "\r\n";
  }
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw rt::Exception("No es posible escribir el archivo " + fileName);
}

void WriteXml(data::TDataSet& list, const std::vector<data::TField*>& fields,
              const std::string& fileName) {
  data::TClientDataSet packet("CdsExportar");
  std::vector<data::TField*> targets;
  targets.reserve(fields.size());
  for (const data::TField* source : fields) {
    const bool text = source->DataType() == data::TFieldType::String ||
                      source->DataType() == data::TFieldType::WideString;
    data::TField& target =
        packet.AddField(source->FieldName(), source->DataType(), text ? source->Size() : 0);
    target.SetDisplayLabel(source->DisplayLabel());
    target.SetDisplayWidth(source->DisplayWidth());
    targets.push_back(&target);
  }
  packet.CreateDataSet();
  for (list.First(); !list.Eof(); list.Next()) {
    packet.Append();
    for (size_t i = 0; i < fields.size(); ++i) targets[i]->SetValue(fields[i]->Value());
    packet.Post();
  }
  packet.MergeChangeLog();
  packet.SaveToFile(fileName);
}

}  // namespace

void TFrmNmContr::CdsTmpExpExcelBeforeOpen(data::TDataSet&) {
  suite::SClientDataSet& exportSet = TfrmFormaMaestro::CdsTmpExpExcel;
  exportSet.SetCommandText(
      rt::ReplaceAllText(exportSet.CommandText(), kSuperiorPlaceholder, SuperiorSelects()));
  std::string sql = exportSet.CommandText();
  const size_t at = FindPlaceholder(sql, kJobProtectionPlaceholder);
  if (at == std::string::npos) return;
  sql.replace(at, kJobProtectionPlaceholder.size(), JobProtectionCase());
  exportSet.SetCommandText(std::move(sql));
}

void TFrmNmContr::ExportarCdsPermisos(ui::TComponent* sender) {
  data::TDataSet* list = TfrmFormaMaestro::dtsFrm.DataSet();
  if (!list) return;
  const TListWalk walk(*list);
  ui::IDialogService& dialogs = ui::Application().Dialogs();
  if (sender == &MnExportarTexto) {
    const std::string fileName =
        dialogs.SaveFile(MnExportarTexto.Caption(), "", "txt", "Texto|*.txt");
    if (!fileName.empty()) GuardarArchivo(1, fileName);
  } else if (sender == &MnExportarXML) {
    const std::string fileName =
        dialogs.SaveFile(MnExportarXML.Caption(), "", "xml", "Archivos XML|*.xml");
    if (!fileName.empty()) GuardarArchivo(2, fileName);
  }
}

bool TFrmNmContr::EsCampoExportable(const data::TField& field) const {
  if (!field.Visible()) return false;
  const std::string name = rt::UpperCase(field.FieldName());
  if (name == "CAS_CONT" || name == "ADJ_GUID") return false;
  return suite::gBoUsuaAudi || !suite::IsAuditField(name);
}

void TFrmNmContr::GuardarArchivo(int16_t kind, const std::string& fileName) {
  CheckFilePath(fileName);
  data::TDataSet& list = *TfrmFormaMaestro::dtsFrm.DataSet();
  std::vector<data::TField*> fields;
  for (int i = 0; i < list.FieldCount(); ++i)
    if (EsCampoExportable(list.Fields(i))) fields.push_back(&list.Fields(i));
  if (kind == 1)
    WriteText(list, fields, fileName);
  else if (kind == 2)
    WriteXml(list, fields, fileName);
}

void TFrmNmContr::GenerarListaCamposGrilla() {
  rt::TStringList titles;
  titles.SetSorted(true);
  titles.SetDuplicates(rt::TStringList::DuplicatesMode::Ignore);
  for (int i = 0; i < DBGFrm.ColumnCount(); ++i) titles.Add(DBGFrm.Column(i).Title());
  ui::TMenuItem& separator = Create<ui::TMenuItem>("");
  separator.SetCaption("-");
  PpMGrilla.Items().Add(separator);
  for (int i = 0; i < titles.Count(); ++i) {
    ui::TMenuItem& entry = Create<ui::TMenuItem>("");
    entry.SetCaption(titles.Strings(i));
    entry.OnClick = [this](ui::TMenuItem& item) { SetupColumnaGrilla(&item); };
    PpMGrilla.Items().Add(entry);
  }
}

}  // namespace module

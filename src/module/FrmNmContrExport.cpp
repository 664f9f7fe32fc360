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
#include "module/FrmExpExcel.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "suite/ZSDBQbe.h"
#include "suite/ZumbraControls.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

constexpr std::string_view kSuperiorPlaceholder = "/*CONSULTAFREP*/";
constexpr std::string_view kJobProtectionPlaceholder = "/*NOMBREFUELABO*/";
constexpr const char* kWritingFile = "Exportando, espere por favor.";

// The list's parameters the contract detail takes, with their types: the
// company and the audit-time range of the list's condition.
constexpr struct {
  const char* Name;
  data::TFieldType Type;
} kDetailParams[] = {
    {"P_COD_EMPR", data::TFieldType::SmallInt},
    {"PDT_ACT_HORA_INIC", data::TFieldType::DateTime},
    {"PDT_ACT_HORA_FINA", data::TFieldType::DateTime},
};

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

// The list as it stood: controls, scroll handlers, cursor and the current
// record come back when the export ends, also on the way out of an error. The
// handlers are still detached while the list returns to its record, so that
// the return drives nothing.
class TListWalk {
 public:
  explicit TListWalk(data::TDataSet& list)
      : list_(list),
        after_scroll_(std::move(list.AfterScroll)),
        before_scroll_(std::move(list.BeforeScroll)),
        current_(list.Active() ? list.GetBookmark() : data::TBookmark{}) {
    list_.DisableControls();
    list_.AfterScroll = nullptr;
    list_.BeforeScroll = nullptr;
    ui::Screen().SetCursor(ui::TCursor::HourGlass);
  }
  ~TListWalk() {
    if (current_.IsSet() && list_.Active() && list_.BookmarkValid(current_))
      list_.GotoBookmark(current_);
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
  data::TBookmark current_;
};

// A value of a text line: a tab, carriage return or line feed inside it would
// split or shift the record, so each becomes a blank.
std::string TextValue(const data::TField& field) {
  std::string text = field.Text();
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return text;
}

// A text XML 1.0 takes: bytes that are not UTF-8 become U+FFFD, and the
// characters it forbids (control characters other than tab, line feed and
// carriage return, U+FFFE and U+FFFF) are dropped.
std::string XmlText(std::string_view value) {
  const std::string valid = rt::ValidUtf8(value);
  std::string text;
  text.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (c == 0xEF && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0xBF &&
        static_cast<unsigned char>(valid[i + 2]) >= 0xBE) {
      i += 2;
      continue;
    }
    text += valid[i];
  }
  return text;
}

void WriteText(data::TDataSet& list, const std::vector<data::TField*>& fields,
               const std::string& fileName) {
  std::string text;
  const int total = list.RecordCount();
  int done = 0;
  for (list.First(); !list.Eof(); list.Next()) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += '\t';
      text += TextValue(*fields[i]);
    }
    text += "\r\n";
    suite::AvanceEspera(++done, total);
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
    target.SetDisplayLabel(XmlText(source->DisplayLabel()));
    target.SetDisplayWidth(source->DisplayWidth());
    targets.push_back(&target);
  }
  packet.CreateDataSet();
  const int total = list.RecordCount();
  int done = 0;
  for (list.First(); !list.Eof(); list.Next()) {
    packet.Append();
    for (size_t i = 0; i < fields.size(); ++i) {
      const data::TField& source = *fields[i];
      if (data::IsTextType(source.DataType()) && !source.IsNull())
        targets[i]->SetAsString(XmlText(source.AsString()));
      else
        targets[i]->SetValue(source.Value());
    }
    packet.Post();
    suite::AvanceEspera(++done, total);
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

void TFrmNmContr::SpBExcelClick(ui::TComponent* sender) {
  TFrmExpExcel dialog;
  if (dialog.ShowModal() != ui::mrOk) return;
  if (dialog.RdGrpTipExport.ItemIndex() == TFrmExpExcel::kDetalleContratos) {
    const std::string path = ui::Application().Dialogs().SaveFile(
        "Exportar a Excel", "Detalle de Contratos.xlsx", "xlsx", "Libro de Excel|*.xlsx");
    if (!path.empty()) ExportarDetalleContratos(dialog, path);
    return;
  }
  TfrmFormaMaestro::SpBExcelClick(sender);
}

void TFrmNmContr::ExportarDetalleContratos(TFrmExpExcel& dialog, const std::string& path) {
  dtm_.QryExpDetalContr();
  data::TClientDataSet& detail = dtm_.DataSet("QryExpDcon");
  const data::TParams& listParams = dtm_.QryNmContr().Params();
  data::TParams& params = detail.Params();
  params.Clear();
  // The rebuilt statement holds the list's condition, so it takes the
  // parameters the list has.
  for (const auto& param : kDetailParams)
    if (const data::TParam* source = listParams.FindParam(param.Name))
      params.CreateParam(param.Type, param.Name).Value = source->Value;
  detail.Open();
  dialog.gQryXLS = &detail;
  dialog.ExportarExcel(path);
}

void TFrmNmContr::ExportarCdsPermisos(ui::TComponent* sender) {
  data::TDataSet* list = TfrmFormaMaestro::dtsFrm.DataSet();
  if (!list) return;
  const TListWalk walk(*list);
  ui::IDialogService& dialogs = ui::Application().Dialogs();
  if (sender == &MnExportarTexto) {
    const std::string fileName =
        dialogs.SaveFile(MnExportarTexto.Caption(), "", "txt", "Texto|*.txt");
    if (fileName.empty()) return;
    const suite::TEsperaVisible wait(kWritingFile);
    GuardarArchivo(1, fileName);
  } else if (sender == &MnExportarXML) {
    const std::string fileName =
        dialogs.SaveFile(MnExportarXML.Caption(), "", "xml", "Archivos XML|*.xml");
    if (fileName.empty()) return;
    const suite::TEsperaVisible wait(kWritingFile);
    GuardarArchivo(2, fileName);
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

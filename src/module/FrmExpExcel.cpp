#include "module/FrmExpExcel.h"

#include <string_view>

#include "rt/Exception.h"
#include "rt/FormatSettings.h"
#include "rt/Text.h"

namespace module {
namespace {

constexpr const char* kExportando = "Exportando a Excel, espere por favor.";
constexpr const char* kErrorExportando = "Se produjo un error durante la exportación: ";

// A text column wider than this gets its own width.
constexpr int kAnchoTexto = 30;
// A memo cell takes at most this many characters.
constexpr size_t kMaxCaracteresMemo = 30000;
// The decimals of money amounts and the time format of the workstation (the
// settings object holds neither).
constexpr int kDecimalesMoneda = 2;
constexpr const char* kFormatoHoraCorta = "hh:nn";

// The workbook's date and time codes and separators: the invariant ones that
// a workbook file stores, which the spreadsheet program shows in the
// workstation's language and separators. They stand for the codes the
// running program reported. In the same way, number formats are stored with
// "." and "," and shown with the workstation's separators, so they are
// written as the fields give them.
struct TCodigoFecha {
  std::string_view Delphi;
  std::string_view Excel;
};
constexpr TCodigoFecha kCodigosHora[] = {{"h", "h"}, {"n", "m"}, {"s", "s"}};
constexpr TCodigoFecha kCodigosFecha[] = {{"y", "y"}, {"m", "m"}, {"d", "d"}};
constexpr char kSeparadorFechaExcel = '/';
constexpr char kSeparadorHoraExcel = ':';

// Code and identification columns are whole numbers whatever their type.
bool EsColumnaCodigo(const data::TField& field) {
  const std::string name = rt::UpperCase(field.FieldName());
  if (name == "COD_EMPL" || name == "COD_RESP" || name == "COD_FREP") return true;
  const std::string label = rt::UpperCase(field.DisplayLabel());
  return label.find("IDENTIFICACIÓN") != std::string::npos ||
         label.find("IDENTIFICACION") != std::string::npos;
}

std::string Decimales() {
  return "#,##0." + std::string(kDecimalesMoneda, '0');
}

std::string FormatoNumero(const data::TField& field) {
  const std::string shown = rt::Trim(field.DisplayFormat());
  if (!data::IsFloatType(field.DataType()) || EsColumnaCodigo(field))
    return shown.empty() ? "0" : shown;
  if (field.DataType() == data::TFieldType::Currency)
    return rt::GetFormatSettings().CurrencyString + " " + Decimales();
  return shown.empty() ? Decimales() : shown;
}

std::string FormatoFecha(const data::TField& field) {
  const std::string& shown = field.DisplayFormat();
  if (!shown.empty()) return FormatoFechaExcel(shown);
  const std::string& date = rt::GetFormatSettings().ShortDateFormat;
  switch (field.DataType()) {
    case data::TFieldType::Date:
      return FormatoFechaExcel(date);
    case data::TFieldType::Time:
      return FormatoFechaExcel(kFormatoHoraCorta);
    default: {
      // The current (first) record tells whether the column shows a time.
      const double value = field.IsNull() ? 0.0 : field.AsDateTime().Value;
      const bool hasTime = value != static_cast<double>(static_cast<int64_t>(value));
      return FormatoFechaExcel(hasTime ? date + " " + kFormatoHoraCorta : date);
    }
  }
}

}  // namespace

std::string FormatoFechaExcel(const std::string& displayFormat) {
  std::string format = displayFormat;
  const std::string upper = rt::UpperCase(format);
  size_t ampm = upper.find("AMPM");
  if (ampm == std::string::npos) ampm = upper.find("AM/PM");
  if (ampm != std::string::npos) format = rt::Trim(std::string_view(format).substr(0, ampm));
  for (const TCodigoFecha& code : kCodigosHora)
    format = rt::ReplaceAllText(format, code.Delphi, code.Excel);
  const rt::FormatSettings& settings = rt::GetFormatSettings();
  format = rt::ReplaceAll(format, std::string(1, settings.DateSeparator),
                          std::string(1, kSeparadorFechaExcel));
  format = rt::ReplaceAll(format, std::string(1, settings.TimeSeparator),
                          std::string(1, kSeparadorHoraExcel));
  for (const TCodigoFecha& code : kCodigosFecha)
    format = rt::ReplaceAllText(format, code.Delphi, code.Excel);
  if (ampm != std::string::npos) format += " AM/PM";
  return format;
}

TFrmExpExcel::TFrmExpExcel()
    : RdGrpTipExport(CreateIn<ui::TRadioGroup>("RdGrpTipExport", *this)),
      SpeedButton1(CreateIn<ui::TSpeedButton>("SpeedButton1", *this)),
      LstCdgDatos(CreateIn<suite::TZsListCodigo>("LstCdgDatos", *this)),
      scExcelExport1(Create<suite::TscExcelExport>("scExcelExport1")) {
  SetName("FrmExpExcel");
  SetCaption("Exportar a Excel");
  RdGrpTipExport.SetCaption("Exportar a Excel");
  RdGrpTipExport.Items().Add("Exportación estándar");
  RdGrpTipExport.Items().Add("Detalle de Contratos");
  RdGrpTipExport.SetItemIndex(kExportacionEstandar);
  SpeedButton1.SetCaption("Aceptar");
  SpeedButton1.OnClick = [this](ui::TControl& c) { SpeedButton1Click(&c); };
  LstCdgDatos.SetVisible(false);
  scExcelExport1.SetShowExcelAfterExport(true);
}

void TFrmExpExcel::SpeedButton1Click(ui::TComponent*) {
  SetModalResult(ui::mrOk);
}

suite::TscExcelExport::TFormatoColumna TFrmExpExcel::FormatoColumna(
    const data::TField& field) const {
  suite::TscExcelExport::TFormatoColumna format;
  const data::TFieldType type = field.DataType();
  if (data::IsTextType(type)) {
    format.NumberFormat = "@";
    format.Trim = true;
    if (type == data::TFieldType::Memo) format.MaxCharacters = kMaxCaracteresMemo;
  } else if (data::IsIntegerType(type) || data::IsFloatType(type)) {
    format.NumberFormat = FormatoNumero(field);
  } else if (data::IsDateType(type)) {
    format.NumberFormat = FormatoFecha(field);
  }
  const int width = type == data::TFieldType::String || type == data::TFieldType::WideString
                        ? field.Size()
                        : field.DisplayWidth();
  if (width > kAnchoTexto) format.Width = width;
  return format;
}

void TFrmExpExcel::ExportarExcel(const std::string& path) {
  if (!gQryXLS) throw rt::Exception(std::string(kErrorExportando) + "no hay datos para exportar");
  rt::TStringList& campos = scExcelExport1.CamposExportar();
  campos.Clear();
  LstCdgDatos.Clear();
  for (int i = 0; i < gQryXLS->FieldCount(); ++i) {
    const data::TField& field = gQryXLS->Fields(i);
    if (!field.Visible() || field.DataType() == data::TFieldType::Blob) continue;
    campos.Add(field.FieldName());
    LstCdgDatos.AddItem(field.DisplayLabel(), field.FieldName());
  }
  scExcelExport1.SetDataSet(gQryXLS);
  scExcelExport1.SetShowExcelAfterExport(true);
  scExcelExport1.FormatoColumna = [this](const data::TField& f) { return FormatoColumna(f); };
  const suite::TEsperaVisible wait(kExportando);
  try {
    scExcelExport1.Exportar(path, RdGrpTipExport.Items().Strings(RdGrpTipExport.ItemIndex()));
  } catch (const rt::Exception& error) {
    throw rt::Exception(kErrorExportando + error.Message());
  }
}

}  // namespace module

#include "suite/ScExcelExport.h"

#include <xlsxwriter.h>

#include <memory>
#include <vector>

#include "rt/Exception.h"
#include "suite/DtmGnLibre.h"

namespace suite {
namespace {

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw rt::Exception(lxw_strerror(error));
}

std::string SheetName(const std::string& name) {
  std::string clean;
  for (char c : name) clean += std::string("[]:*?/\\").find(c) == std::string::npos ? c : '_';
  clean = TDtmGnLibre().CorregirLongitud(31, clean, 'I', ' ', 'D');
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean.empty() ? "Hoja1" : clean;
}

// The most characters a cell of text takes.
constexpr size_t kMaxCellCharacters = 32767;

// `text` cut to the characters a cell takes, never inside a character.
std::string FitCell(std::string text) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > kMaxCellCharacters) {
      text.resize(i);
      break;
    }
  }
  return text;
}

lxw_datetime ExcelDate(rt::TDateTime value) {
  const rt::DateParts d = rt::DecodeDate(value);
  const rt::TimeParts t = rt::DecodeTime(value);
  return lxw_datetime{d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second + t.Millisecond / 1000.0};
}

}  // namespace

std::string TscExcelExport::TooManyColumnsMessage(int max) {
  return "No es posible exportar más de " + std::to_string(max) + " columnas";
}

void TscExcelExport::Exportar(const std::string& path, const std::string& sheetName) {
  if (!data_set_ || !data_set_->Active())
    throw rt::Exception("No hay datos abiertos para exportar");
  std::vector<data::TField*> fields;
  if (campos_.IsEmpty()) {
    for (int i = 0; i < data_set_->FieldCount(); ++i)
      if (data_set_->Fields(i).Visible()) fields.push_back(&data_set_->Fields(i));
  } else {
    for (int i = 0; i < campos_.Count(); ++i)
      fields.push_back(&data_set_->FieldByName(campos_.Strings(i)));
  }
  if (static_cast<int>(fields.size()) > kMaxColumns)
    throw rt::Exception(TooManyColumnsMessage(kMaxColumns));

  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(path.c_str()));
  if (!workbook) throw rt::Exception("No se pudo crear el libro " + path);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), SheetName(sheetName).c_str());
  if (!sheet) throw rt::Exception("No se pudo crear la hoja del libro " + path);
  lxw_format* bold = workbook_add_format(workbook.get());
  format_set_bold(bold);
  lxw_format* date = workbook_add_format(workbook.get());
  format_set_num_format(date, "dd/mm/yyyy");

  for (size_t c = 0; c < fields.size(); ++c)
    Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                 fields[c]->DisplayLabel().c_str(), bold));
  lxw_row_t row = 1;
  for (data_set_->First(); !data_set_->Eof(); data_set_->Next(), ++row) {
    if (row >= LXW_ROW_MAX) throw rt::Exception("Demasiados registros para una hoja de Excel");
    for (size_t c = 0; c < fields.size(); ++c) {
      const data::TField& field = *fields[c];
      const lxw_col_t col = static_cast<lxw_col_t>(c);
      if (field.IsNull()) continue;
      const data::TFieldType type = field.DataType();
      if (data::IsIntegerType(type) || data::IsFloatType(type)) {
        Check(worksheet_write_number(sheet, row, col, field.AsFloat(), nullptr));
      } else if (data::IsDateType(type)) {
        lxw_datetime when = ExcelDate(field.AsDateTime());
        Check(worksheet_write_datetime(sheet, row, col, &when, date));
      } else if (type == data::TFieldType::Boolean) {
        Check(worksheet_write_boolean(sheet, row, col, field.AsBoolean(), nullptr));
      } else {
        Check(worksheet_write_string(sheet, row, col, FitCell(field.AsString()).c_str(), nullptr));
      }
    }
  }
  lxw_workbook* raw = workbook.release();
  Check(workbook_close(raw));
}

}  // namespace suite

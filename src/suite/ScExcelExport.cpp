/*
 * Writes the open data set to an .xlsx workbook through libxlsxwriter, one row at a time. Exportar
 * picks the fields, settles each column's format once, writes the titles in row 0 and then walks
 * the records from the first, with WriteCell choosing the cell kind by field type. Library error
 * codes pass through Check and become exceptions. The data set must be open beforehand and is
 * closed afterwards, whether the export succeeds or raises.
 */
#include "suite/ScExcelExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/DtmGnLibre.h"
#include "suite/SharedValues.h"
#include "suite/ZSDBQbe.h"
#include "suite/ZumbraControls.h"

namespace suite {
namespace {

// Closes the workbook when an exception unwinds the export; the close result is dropped there,
// since an error is already on its way.
struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using TWorkbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw rt::Exception(lxw_strerror(error));
}

// Excel allows 31 characters in a sheet name and forbids []:*?/\, so "Ventas/2025" becomes
// "Ventas_2025". A name left empty after its trailing spaces go becomes "Hoja1".
std::string SheetName(const std::string& name) {
  std::string clean;
  for (char c : rt::ValidUtf8(name))
    clean += std::string("[]:*?/\\").find(c) == std::string::npos ? c : '_';
  clean = TDtmGnLibre().CorregirLongitud(31, clean, 'I', ' ', 'D');
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean.empty() ? "Hoja1" : clean;
}

// A cell's text: well-formed UTF-8, trimmed when the column says so, cut to
// `most` characters, never inside a character.
std::string CellText(const std::string& value, const TscExcelExport::TFormatoColumna& format) {
  std::string text = rt::ValidUtf8(value);
  if (format.Trim) text = rt::Trim(text);
  const size_t most = std::min(format.MaxCharacters, TscExcelExport::kMaxCellCharacters);
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and aren't counted. With a limit of 2,
    // "año" is cut at the byte where "o" starts, which keeps both bytes of "ñ".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > most) {
      text.resize(i);
      break;
    }
  }
  return text;
}

lxw_datetime ExcelDate(rt::TDateTime value) {
  const rt::DateParts d = rt::DecodeDate(value);
  const rt::TimeParts t = rt::DecodeTime(value);
  // Milliseconds go into the fraction of the seconds: 12 s and 500 ms give 12.5.
  return lxw_datetime{d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second + t.Millisecond / 1000.0};
}

TscExcelExport::TFormatoColumna DefaultFormat(const data::TField& field) {
  TscExcelExport::TFormatoColumna format;
  if (data::IsDateType(field.DataType())) format.NumberFormat = "dd/mm/yyyy";
  return format;
}

// One exported column: its field, how its cells are written and their style.
struct TColumn {
  // The field belongs to the data set and the style to the workbook, so a column is usable only
  // while both are open. A null style means the default cell format.
  const data::TField* Field;
  TscExcelExport::TFormatoColumna Format;
  lxw_format* Style;
};

void WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const TColumn& column) {
  const data::TField& field = *column.Field;
  // A null leaves the cell empty instead of writing 0 or an empty text.
  if (field.IsNull()) return;
  const data::TFieldType type = field.DataType();
  if (data::IsIntegerType(type) || data::IsFloatType(type)) {
    Check(worksheet_write_number(sheet, row, col, field.AsFloat(), column.Style));
  } else if (data::IsDateType(type)) {
    lxw_datetime when = ExcelDate(field.AsDateTime());
    Check(worksheet_write_datetime(sheet, row, col, &when, column.Style));
  } else if (type == data::TFieldType::Boolean) {
    Check(worksheet_write_boolean(sheet, row, col, field.AsBoolean(), column.Style));
  } else {
    // Always a string cell: a text that begins with "=" stays text.
    Check(worksheet_write_string(sheet, row, col, CellText(field.AsString(), column.Format).c_str(),
                                 column.Style));
  }
}

// The data set is closed when the export ends: its rows are not kept.
struct TCloseAfter {
  data::TDataSet& DataSet;
  ~TCloseAfter() { DataSet.Close(); }
};

}  // namespace

std::string TscExcelExport::TooManyColumnsMessage(int max) {
  return "No es posible exportar más de " + std::to_string(max) + " columnas";
}

void TscExcelExport::Exportar(const std::string& path, const std::string& sheetName) {
  if (!data_set_ || !data_set_->Active())
    throw rt::Exception("No hay datos abiertos para exportar");
  // Declared after the check, so a refused call closes nothing, and before the workbook, so on an
  // error the workbook is closed first.
  const TCloseAfter closeAfter{*data_set_};
  std::vector<data::TField*> fields;
  // Both ways of choosing fields pass through here, so naming an audit column in campos_ doesn't
  // export it for a user without gBoUsuaAudi.
  const auto take = [&fields](data::TField& field) {
    if (gBoUsuaAudi || !IsAuditField(field.FieldName())) fields.push_back(&field);
  };
  if (campos_.IsEmpty()) {
    for (int i = 0; i < data_set_->FieldCount(); ++i)
      if (data_set_->Fields(i).Visible()) take(data_set_->Fields(i));
  } else {
    for (int i = 0; i < campos_.Count(); ++i) take(data_set_->FieldByName(campos_.Strings(i)));
  }
  // Checked before the workbook is created, so too many columns leave no file behind.
  if (static_cast<int>(fields.size()) > kMaxColumns)
    throw rt::Exception(TooManyColumnsMessage(kMaxColumns));

  // Each row goes to the file as it is written (the writer's constant-memory
  // mode): the export's memory stays that of one row however long the list,
  // which is what trimming the process's working set did for the spreadsheet
  // program.
  lxw_workbook_options options{};
  // In this mode a finished row can't be revisited: rows must be written in ascending order,
  // titles first.
  options.constant_memory = LXW_TRUE;
  TWorkbook workbook(workbook_new_opt(path.c_str(), &options));
  if (!workbook) throw rt::Exception("No se pudo crear el libro " + path);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), SheetName(sheetName).c_str());
  if (!sheet) throw rt::Exception("No se pudo crear la hoja del libro " + path);
  lxw_format* bold = workbook_add_format(workbook.get());
  format_set_bold(bold);

  std::vector<TColumn> columns;
  columns.reserve(fields.size());
  for (const data::TField* field : fields) {
    // A FormatoColumna handler replaces the default entirely, so it must supply the number format
    // for date columns itself.
    TColumn column{field, FormatoColumna ? FormatoColumna(*field) : DefaultFormat(*field), nullptr};
    if (!column.Format.NumberFormat.empty()) {
      column.Style = workbook_add_format(workbook.get());
      format_set_num_format(column.Style, column.Format.NumberFormat.c_str());
    }
    const auto col = static_cast<lxw_col_t>(columns.size());
    if (column.Format.Width > 0)
      Check(worksheet_set_column(sheet, col, col, column.Format.Width, nullptr));
    columns.push_back(column);
  }

  for (size_t c = 0; c < columns.size(); ++c)
    Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                 rt::ValidUtf8(columns[c].Field->DisplayLabel()).c_str(), bold));
  const int total = data_set_->RecordCount();
  const int limit = std::min(limite_filas_, kLimiteFilasLibro);
  int done = 0;
  for (data_set_->First(); !data_set_->Eof(); data_set_->Next()) {
    // The limit includes the title row: with a limit of 10, nine records fit and the tenth raises.
    if (++done > limit - 1) throw rt::Exception(kMensajeLimiteFilas);
    const auto row = static_cast<lxw_row_t>(done);
    for (size_t c = 0; c < columns.size(); ++c)
      WriteCell(sheet, row, static_cast<lxw_col_t>(c), columns[c]);
    AvanceEspera(done, total);
  }
  // Closing is what assembles and saves the file, so failures such as a full disk appear here and
  // must be checked. release() keeps the deleter from closing the workbook a second time.
  Check(workbook_close(workbook.release()));
}

}  // namespace suite

/*
 * Stores files as hexadecimal text in rows keyed by program, table and record key, and lists,
 * writes out or removes them. Reads go through GetRecords with named parameters; writes go through
 * Run, which sends the server an array of SQL and values. Each operation takes the key from the
 * data set's current row, so the data set must be open and not empty. Adjuntar encodes with ToHex
 * and Abrir decodes with FromHex, so the two must stay inverses.
 */
#include "suite/AdjButton.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/Exception.h"
#include "suite/ZLogCampo.h"
#include "ui/Application.h"

namespace suite {
namespace {

constexpr const char* kList =
    "SELECT RMT_ADJU, NOM_ARCH FROM GN_ADJUN WHERE COD_PROG = :PCODPROG AND NOM_TABL = :PNOMTABL"
    " AND LLA_REGI = :PLLAREGI ORDER BY RMT_ADJU";
// Program, table and record key are tested along with the id, here and in kDelete, so an id that
// belongs to another record matches no row.
constexpr const char* kContent =
    "SELECT NOM_ARCH, CON_ARCH FROM GN_ADJUN WHERE RMT_ADJU = :PRMTADJU AND COD_PROG = :PCODPROG"
    " AND NOM_TABL = :PNOMTABL AND LLA_REGI = :PLLAREGI";
constexpr const char* kInsert =
    "INSERT INTO GN_ADJUN (COD_PROG, NOM_TABL, LLA_REGI, NOM_ARCH, CON_ARCH, ACT_USUA, ACT_HORA)"
    " VALUES (:PCODPROG, :PNOMTABL, :PLLAREGI, :PNOMARCH, :PCONARCH, :PACTUSUA, :PACTHORA)";
constexpr const char* kDelete =
    "DELETE FROM GN_ADJUN WHERE RMT_ADJU = :PRMTADJU AND COD_PROG = :PCODPROG"
    " AND NOM_TABL = :PNOMTABL AND LLA_REGI = :PLLAREGI";

// The file's bytes as hexadecimal text, so that any content travels as text.
std::string ToHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so that a byte above 127 does not become a negative index. Byte 175 gives 175 >> 4 =
  // 10 and 175 & 15 = 15, written AF.
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Expects upper-case digits, as ToHex writes them: AF gives 10 * 16 + 15 = 175. A last digit
// without a pair is ignored.
std::string FromHex(const std::string& hex) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return bytes;
}

}  // namespace

data::IAppServer& TAdjButton::Server() const {
  if (!server_) throw rt::Exception("Adjuntos: falta la conexión con el servidor");
  return *server_;
}

std::string TAdjButton::RecordKey() const {
  if (!data_set_ || !data_set_->Active() || data_set_->IsEmpty())
    throw rt::Exception("No hay un registro seleccionado para sus adjuntos");
  return TZLogCampo::KeyOf(*data_set_);
}

void TAdjButton::Run(const rt::Variant::Array& statement) const {
  // The arguments go by position: the statement first, and the third read back as the error text
  // when the result is not zero. The statement array holds the SQL, then its values in the order
  // of the placeholders, so a change to the SQL must be matched in the caller's list.
  std::vector<rt::Variant> args = {rt::Variant(statement), rt::Variant(), rt::Variant()};
  if (Server().CallMethod("EjecutarSQL", args).AsInteger() != 0)
    throw rt::Exception("Error en adjuntos: " + args[2].AsString());
}

std::vector<TAdjButton::TAdjunto> TAdjButton::Adjuntos() const {
  data::TParams params;
  params.CreateParam(data::TFieldType::String, "PCODPROG").SetAsString(programa_);
  params.CreateParam(data::TFieldType::String, "PNOMTABL").SetAsString(table_);
  params.CreateParam(data::TFieldType::String, "PLLAREGI").SetAsString(RecordKey());
  const data::TDataPacket rows = Server().GetRecords("DtsPTemporal", kList, params);
  std::vector<TAdjunto> result;
  for (size_t r = 0; r < rows.RowCount(); ++r)
    result.push_back({rows.At(r, 0).AsInteger(), rows.At(r, 1).AsString()});
  return result;
}

bool TAdjButton::Adjuntar() {
  if (!mod_adjuntos_) throw rt::Exception("No tiene permiso para modificar los adjuntos");
  // Taken before the dialog, so a missing record raises before the person chooses a file, and the
  // file goes to the record that was current at that point.
  const std::string key = RecordKey();
  const std::string path =
      ui::Application().Dialogs().OpenFile("Adjuntar archivo", "", "", filter_);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rt::Exception("No se pudo leer el archivo " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::vector<rt::Variant> none;
  const rt::Variant now = Server().CallMethod("BuscarFechaServidor", none);
  Run({kInsert, programa_, table_, key, std::filesystem::path(path).filename().string(),
       ToHex(bytes.str()), usuario_, now});
  return true;
}

std::string TAdjButton::Abrir(int64_t id) {
  data::TParams params;
  params.CreateParam(data::TFieldType::Integer, "PRMTADJU").SetAsInteger(id);
  params.CreateParam(data::TFieldType::String, "PCODPROG").SetAsString(programa_);
  params.CreateParam(data::TFieldType::String, "PNOMTABL").SetAsString(table_);
  params.CreateParam(data::TFieldType::String, "PLLAREGI").SetAsString(RecordKey());
  const data::TDataPacket rows = Server().GetRecords("DtsPTemporal", kContent, params);
  if (rows.RowCount() == 0) throw rt::Exception("El adjunto no existe");
  const std::string name = rows.At(0, 0).AsString();
  const std::string path = ui::Application().Dialogs().SaveFile("Abrir adjunto", name, "", filter_);
  if (path.empty()) return {};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = FromHex(rows.At(0, 1).AsString());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that did not open leaves the stream failed as well, so this one test also covers the
  // open.
  if (!out) throw rt::Exception("No se pudo escribir el archivo " + path);
  return path;
}

void TAdjButton::Eliminar(int64_t id) {
  if (!mod_adjuntos_) throw rt::Exception("No tiene permiso para modificar los adjuntos");
  Run({kDelete, id, programa_, table_, RecordKey()});
}

}  // namespace suite

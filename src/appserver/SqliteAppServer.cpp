#include "appserver/SqliteAppServer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "appserver/Database.h"
#include "appserver/PgConnection.h"
#include "appserver/SqlFunctions.h"
#include "appserver/SqliteConnection.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace appserver {
namespace {

std::string ReadFile(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw rt::Exception(std::string("Cannot read the ") + what + " " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Size in parentheses of a declared type ("CHAR(12)" gives 12), or 0.
int DeclaredSize(const std::string& type) {
  const size_t open = type.find('(');
  return open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
}

// Type, size and fixed width of a column from its declared type.
void DescribeDeclared(const std::string& declared, data::TColumnDesc& column) {
  const SqlType type = ClassifySqlType(declared);
  column.DataType = type.FieldType;
  column.FixedChar = type.FixedChar;
  if (type.FieldType == data::TFieldType::String) column.Size = DeclaredSize(declared);
}

bool ListHas(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (rt::SameText(n, name)) return true;
  return false;
}

// Column descriptions of a prepared statement, and how each column's cells
// are read. Only columns of the provider's main table are written back:
// joined and expression columns have InUpdate and InWhere off.
ResultShape DescribeColumns(Statement& statement, const Provider& provider) {
  const std::vector<ResultColumn>& origins = statement.Described();
  const size_t count = origins.size();
  ResultShape shape;
  shape.Columns.resize(count);
  std::vector<CellReading>& readings = shape.Readings;
  readings.resize(count);
  for (size_t c = 0; c < count; ++c) {
    data::TColumnDesc& column = shape.Columns[c];
    const ResultColumn& origin = origins[c];
    column.Name = origin.Name;
    const bool fromTable = !origin.Table.empty() && !origin.Column.empty();
    // Without a main table of its own the provider updates the client's.
    const bool mainTable =
        fromTable && (provider.MainTable.empty() || rt::SameText(origin.Table, provider.MainTable));
    if (!mainTable) column.Flags.InUpdate = column.Flags.InWhere = false;
    readings[c].Kind = StorageOf(origin.DeclaredType);
    if (origin.DeclaredType.empty()) continue;
    DescribeDeclared(origin.DeclaredType, column);
    readings[c].FixedChar = column.FixedChar;
    if (!fromTable) continue;
    column.Required = origin.NotNull && mainTable;  // only what is written back
    if (mainTable && !provider.MainTable.empty()) {
      column.Flags.InKey = ListHas(provider.KeyFields, origin.Column);
      column.AutoIncrement =
          rt::SameText(origin.Column, provider.IdentityField) || origin.AutoIncrement;
      // The server fills the identity in, so the client need not.
      if (column.AutoIncrement) column.Required = false;
    }
  }
  return shape;
}

// The packet's columns as `provider` answers the statement's results, and
// how each column's cells are read: described at the statement's first read
// through the provider (see Statement::Shapes).
const std::vector<CellReading>& ShapeOf(Statement& statement, const Provider& provider,
                                        data::TDataPacket& packet) {
  auto found = statement.Shapes.find(provider.Name);
  if (found == statement.Shapes.end())
    found = statement.Shapes.emplace(provider.Name, DescribeColumns(statement, provider)).first;
  packet.Columns = found->second.Columns;
  return found->second.Readings;
}

// An expression column has no declared type: integers read as integers,
// any float makes it a float column, text that is all dates makes it a date
// column, other text a string without a size limit (values set later may be
// longer than any read).
void TypeFromValues(data::TDataPacket& packet, size_t c) {
  using K = rt::Variant::Kind;
  const size_t columns = packet.ColumnCount(), rows = packet.RowCount();
  bool anyInt = false, anyDouble = false, anyText = false, allDates = true;
  for (size_t r = 0; r < rows; ++r) {
    const rt::Variant& v = packet.At(r, c);
    if (v.kind() == K::Int) anyInt = true;
    if (v.kind() == K::Double) anyDouble = true;
    if (v.kind() == K::String) {
      anyText = true;
      rt::TDateTime date;
      allDates = allDates && ParseDateText(v.StringRef(), date);
    }
  }
  data::TColumnDesc& column = packet.Columns[c];
  if (anyText && allDates && !anyInt && !anyDouble) {
    column.DataType = data::TFieldType::DateTime;
    for (size_t r = 0; r < rows; ++r) {
      const rt::Variant& v = packet.At(r, c);
      rt::TDateTime date;
      if (v.kind() == K::String && ParseDateText(v.StringRef(), date))
        packet.Pooled.Set(r * columns + c, rt::Variant(date));
    }
  } else if (anyText || (!anyInt && !anyDouble)) {
    column.DataType = data::TFieldType::String;
    column.Size = 0;
  } else {
    column.DataType = anyDouble ? data::TFieldType::Float : data::TFieldType::LargeInt;
  }
}

}  // namespace

SqliteAppServer::SqliteAppServer(ServerOptions options)
    : options_(std::move(options)), clock_(options_.Clock ? options_.Clock : rt::SystemNow) {
  std::unique_ptr<Connection> connection;
  if (options_.PostgresConnection.empty())
    connection =
        std::make_unique<SqliteConnection>(options_.DatabasePath, &clock_, options_.CreateMissing);
  else
    connection = std::make_unique<PgConnection>(options_.PostgresConnection, &clock_);
  db_ = std::make_unique<Database>(std::move(connection), options_.StatementCacheSize);
  if (!options_.SchemaPath.empty() && !db_->Driver().HasTables()) {
    // All tables or none: a schema that fails half-way leaves no tables.
    WriteScope scope(*db_);
    db_->Driver().RunSchemaScript(ReadFile(options_.SchemaPath, "schema"));
    scope.Commit();
  }
  for (const AttachedDatabase& attached : options_.Attached)
    db_->Attach(
        attached.Name, attached.Path,
        attached.SchemaPath.empty() ? std::string() : ReadFile(attached.SchemaPath, "schema"));
  if (!options_.ProvidersPath.empty()) providers_.LoadFile(options_.ProvidersPath);
  db_->GuardClientStatements();
}

SqliteAppServer::~SqliteAppServer() = default;

const Provider& SqliteAppServer::FindProvider(const std::string& name) const {
  const Provider* provider = providers_.Find(name);
  if (!provider) throw rt::Exception("Provider '" + name + "' not found on the application server");
  return *provider;
}

data::TDataPacket SqliteAppServer::GetRecords(const std::string& providerName,
                                              const std::string& commandText,
                                              const data::TParams& params) {
  const Provider& provider = FindProvider(providerName);
  const bool own = rt::Trim(commandText).empty();
  if (own && provider.Sql.empty())
    throw rt::Exception("Provider '" + provider.Name +
                        "' has no statement of its own and the client sent none");
  // Where a failed statement spoils its transaction, a read inside the
  // client's runs in a savepoint, so that its failure leaves that
  // transaction as it was.
  std::optional<WriteScope> readScope;
  if (db_->InClientTransaction() && db_->Driver().FailureSpoilsTransaction())
    readScope.emplace(*db_);
  const ClientReach reach{ClientReach::Kind::Read, "provider " + provider.Name};
  const StatementPtr prepared = db_->PrepareModule(own ? provider.Sql : commandText, reach);
  StatementUse use(prepared);
  Statement& statement = *use;
  for (size_t k = 0; k < prepared->ParamNames.size(); ++k) {
    const data::TParam* param = params.FindParam(prepared->ParamNames[k]);
    if (!param) throw rt::Exception("Parameter '" + prepared->ParamNames[k] + "' has no value");
    BindParam(statement, static_cast<int>(k + 1), *param);
  }

  data::TDataPacket packet;
  const std::vector<CellReading>& readings = ShapeOf(statement, provider, packet);
  const int columns = static_cast<int>(readings.size());
  // Each distinct value is kept once as the rows are read, so that a large
  // result never exists value by value; the data set takes the cells as they
  // are.
  while (db_->StepRow(statement))
    for (int c = 0; c < columns; ++c) packet.Pooled.Append(statement.Cell(c, readings[c]));
  packet.Pooled.ShrinkToFit();
  for (int c = 0; c < columns; ++c)
    if (packet.Columns[c].DataType == data::TFieldType::Unknown) TypeFromValues(packet, c);
  if (readScope) readScope->Commit();
  return packet;
}

void SqliteAppServer::BeginTransaction() {
  db_->BeginClient();
}
void SqliteAppServer::Commit() {
  db_->CommitClient();
}
void SqliteAppServer::Rollback() {
  db_->RollbackClient();
}
bool SqliteAppServer::InTransaction() const {
  return db_->InClientTransaction();
}

void SqliteAppServer::Execute(const std::string& sql) {
  ForgetSchema();
  db_->Driver().RunSchemaScript(sql);
}

void SqliteAppServer::RunScript(const std::string& script) {
  ForgetSchema();
  WriteScope scope(*db_);
  db_->Driver().RunSchemaScript(script);
  scope.Commit();
}

void SqliteAppServer::Execute(const std::string& sql, const std::vector<rt::Variant>& values) {
  ForgetSchema();
  const StatementPtr prepared = db_->Prepare(sql);
  StatementUse use(prepared);
  for (size_t k = 0; k < values.size(); ++k) BindVariant(*use, static_cast<int>(k + 1), values[k]);
  db_->Run(*use);
}

void SqliteAppServer::ForgetSchema() {
  db_->ForgetSchema();
  targets_.clear();
}

rt::TDateTime SqliteAppServer::Now() const {
  return clock_();
}

}  // namespace appserver

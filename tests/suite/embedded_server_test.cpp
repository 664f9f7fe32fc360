// The program's embedded server: the database file named by the connection
// alias, and the customer edition's second database beside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "appserver/SqliteAppServer.h"
#include "data/Params.h"
#include "fixtures/ServerFixture.h"
#include "rt/Exception.h"
#include "suite/EmbeddedServer.h"

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedServer, StatementsReachTheCustomerEditionDatabaseBesideTheMainOne) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string.
  std::string pattern = (fs::temp_directory_path() / "embedded_server_XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  const suite::TServerLocation location{folder, fixtures::SourceFile("db")};
  {
    // Create allows both files to be made. The enclosing block destroys the server before the
    // files are checked and the folder is removed.
    auto server = suite::OpenEmbeddedServer(location, "ZPRUEBA", suite::TMissingDatabase::Create);
    // The row is written with SQLite's own schema name and read back below with the three-part
    // name ZUMBRAQDV.dbo.GN_EMPRE. Finding it shows that the request path accepts that form and
    // reaches the same table.
    dynamic_cast<appserver::SqliteAppServer&>(*server).Execute(
        "INSERT INTO ZUMBRAQDV.GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (4, 'Cuarta S.A.')");
    const data::TDataPacket rows = server->GetRecords(
        "DtsPTemporal", "SELECT NOM_EMPR FROM ZUMBRAQDV.dbo.GN_EMPRE WHERE COD_EMPR = 4",
        data::TParams());
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.At(0, 0).AsString(), "Cuarta S.A.");
  }
  EXPECT_TRUE(fs::exists(folder + "/ZPRUEBA.db"));
  EXPECT_TRUE(fs::exists(folder + "/ZUMBRAQDV.db"));
  fs::remove_all(folder);
}

TEST(EmbeddedServer, AMissingDatabaseIsReportedByNameAndNotCreated) {
  std::string pattern = (fs::temp_directory_path() / "embedded_server_XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  const suite::TServerLocation location{folder, fixtures::SourceFile("db")};
  try {
    // Without the third argument a missing file is an error. The folder must stay empty, since a
    // mistyped alias would otherwise leave a new, empty database behind.
    suite::OpenEmbeddedServer(location, "demoo");
    ADD_FAILURE() << "a missing database opened";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(), "No existe la base de datos demoo (" + folder + "/demoo.db)");
  }
  EXPECT_TRUE(fs::is_empty(folder));
  // The second database beside it is required too.
  suite::OpenEmbeddedServer(location, "ZPRUEBA", suite::TMissingDatabase::Create);
  // The server returned above was dropped at the end of its statement, so the file is no longer in
  // use. Removing just the second database separates this case from a missing main one.
  fs::remove(folder + "/ZUMBRAQDV.db");
  EXPECT_THROW(suite::OpenEmbeddedServer(location, "ZPRUEBA"), rt::Exception);
  EXPECT_FALSE(fs::exists(folder + "/ZUMBRAQDV.db"));
  fs::remove_all(folder);
}

}  // namespace

// The server refuses a PostgreSQL connection string that carries the
// database's password: it would stand on a command line or in a log.
#include <gtest/gtest.h>

#include "appserver/PgConnection.h"

namespace {

TEST(PostgresConnectionString, APasswordIsFoundInKeywordsAndInAUri) {
  struct Case {
    const char* Connection;
    bool Carries;
  };
  const Case cases[] = {
      {"host=/tmp user=zn dbname=suite", false},
      {"host=db.local dbname=suite password=secreto", true},
      {"host=db.local dbname=suite password=''", false},
      {"postgresql://zn@db.local/suite", false},
      {"postgresql://zn:secreto@db.local/suite", true},
      {"postgresql://db.local/suite?password=secreto", true},
      {"service=suite", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(appserver::CarriesPassword(c.Connection), c.Carries) << c.Connection;
}

}  // namespace

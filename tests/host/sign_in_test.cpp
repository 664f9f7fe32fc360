// The host's sign-in against the users table: the right password of a known
// user only, and one password hash per attempt whoever signs in, so that an
// unknown name answers as slowly as a known one.
#include <gtest/gtest.h>

#include "fixtures/ServerFixture.h"
#include "host/SignIn.h"

namespace {

constexpr int kIterations = 1000;

class SignIn : public testing::Test {
 protected:
  SignIn() : server_(fixtures::MemoryServer()) {
    server_->Execute(
        "CREATE TABLE ZH_USUAR (COD_USUA CHAR(8) COLLATE ZN_CI NOT NULL PRIMARY KEY, "
        "SAL_USUA VARCHAR(64) NOT NULL, ITE_USUA INTEGER NOT NULL, HAS_USUA VARCHAR(64) NOT NULL)");
    // The hash is computed over this plain text, while the table keeps the salt as hex, so the
    // sign-in has to decode it first.
    const std::string salt = "sal-de-ana";
    fixtures::InsertRow(*server_, "ZH_USUAR",
                        {{"COD_USUA", "ANA"},
                         {"SAL_USUA", "73616c2d64652d616e61"},
                         {"ITE_USUA", kIterations},
                         {"HAS_USUA", host::Pbkdf2Hex("Clave.Buena1", salt, kIterations)}});
    // A damaged user: a salt that is not hex and a hash that is too short. Signing in must fail as
    // for a wrong password, still after one hash and without an exception.
    fixtures::InsertRow(*server_, "ZH_USUAR",
                        {{"COD_USUA", "ROTO"},
                         {"SAL_USUA", "no es hex"},
                         {"ITE_USUA", kIterations},
                         {"HAS_USUA", "corto"}});
  }

  // Signs in, counting the hash calls.
  bool Check(const std::string& user, const std::string& password, int& hashes) {
    hashes = 0;
    // The hash function is a parameter, so the test can count the calls and still pass them on to
    // the real one.
    return host::CheckPassword(*server_, user, password,
                               [&](const std::string& p, const std::string& s, int i) {
                                 ++hashes;
                                 return host::Pbkdf2Hex(p, s, i);
                               });
  }

  std::unique_ptr<appserver::SqliteAppServer> server_;
};

TEST_F(SignIn, EveryAttemptRunsTheHashOnceAndOnlyTheRightPasswordPasses) {
  struct Case {
    const char* User;
    const char* Password;
    bool Accepted;
  };
  // User names match in any case, as ana does, but passwords must match exactly. Unknown, empty
  // and damaged users are refused too.
  for (const Case& c : {Case{"ANA", "Clave.Buena1", true}, Case{"ana", "Clave.Buena1", true},
                        Case{"ANA", "clave.buena1", false}, Case{"ANA", "", false},
                        Case{"NADIE", "Clave.Buena1", false}, Case{"", "", false},
                        Case{"ROTO", "Clave.Buena1", false}}) {
    int hashes = -1;
    EXPECT_EQ(Check(c.User, c.Password, hashes), c.Accepted) << c.User << " / " << c.Password;
    EXPECT_EQ(hashes, 1) << c.User;
  }
}

TEST_F(SignIn, AnUnknownUserIsHashedWithTheIterationsOfTheStoredUsers) {
  int iterations = 0;
  host::CheckPassword(*server_, "NADIE", "x",
                      [&](const std::string& p, const std::string& s, int i) {
                        iterations = i;
                        // Only the requested count matters here, so the hash itself runs with a
                        // single iteration to keep the test quick.
                        return host::Pbkdf2Hex(p, s, 1);
                      });
  // The users in this table carry 1000 iterations, so the count asked for here is not simply
  // theirs.
  EXPECT_GE(iterations, 100000);
}

}  // namespace

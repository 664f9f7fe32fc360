// The small world of the module's tests: a temporary data folder whose
// database the window's connection opens by its alias, and the login values
// a host passes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/ServerFixture.h"
#include "fixtures/SuiteModules.h"
#include "suite/EmbeddedServer.h"
#include "ui/Component.h"

namespace moduletest {

// A folder of its own for each test, named as ZN_DATA_DIR while it lives, with
// ZN_DB_DIR naming the source tree's db folder, holding the empty database
// of the alias ZPRUEBA (the module opens existing databases only).
class TempDataFolder {
 public:
  TempDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "module_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    setenv("ZN_DATA_DIR", path_.c_str(), 1);
    setenv("ZN_DB_DIR", fixtures::SourceFile("db").c_str(), 1);
    suite::OpenEmbeddedServer({path_, fixtures::SourceFile("db")}, "ZPRUEBA",
                              suite::TMissingDatabase::Create);
  }
  ~TempDataFolder() {
    unsetenv("ZN_DATA_DIR");
    unsetenv("ZN_DB_DIR");
    std::filesystem::remove_all(path_);
  }
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The component `name` of `owner` as a T; fails the running test (and
// raises) when there is none.
template <class T>
T& ComponentOf(const ui::TComponent& owner, const std::string& name) {
  auto* component = dynamic_cast<T*>(owner.FindComponent(name));
  if (!component) {
    ADD_FAILURE() << "no component " << name;
    throw std::runtime_error("no component " + name);
  }
  return *component;
}

using fixtures::SuiteModules;

}  // namespace moduletest

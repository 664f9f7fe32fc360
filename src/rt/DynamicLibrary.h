// A shared library loaded by path at run time, and its entry points looked up
// by name. The library stays loaded while the object lives and is unloaded by
// its destructor; entry points taken from it must not be called afterwards.
// Movable (the moved-from object holds no library), not copyable.
#pragma once

#include <string>

#include "rt/Exception.h"

namespace rt {

// "missing library 'libx.so': <reason>"
class EMissingLibrary : public Exception {
 public:
  using Exception::Exception;
};

// "missing entry point 'Name' in library 'libx.so'"
class EMissingEntryPoint : public Exception {
 public:
  using Exception::Exception;
};

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  // Loads the library: a path with a '/' is used as it stands, a bare file
  // name is searched for as the system searches shared libraries. Raises
  // EMissingLibrary when it cannot be loaded.
  explicit DynamicLibrary(std::string path);
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }

  // The entry point's address; EMissingEntryPoint when the library has none
  // of that name (or no library is loaded).
  void* EntryPoint(const std::string& name) const;
  // The entry point's address, or nullptr.
  void* TryEntryPoint(const std::string& name) const;

  // Typed forms: library.Function<int(const char*)>("Name").
  template <class Signature>
  Signature* Function(const std::string& name) const {
    return reinterpret_cast<Signature*>(EntryPoint(name));
  }
  template <class Signature>
  Signature* TryFunction(const std::string& name) const {
    return reinterpret_cast<Signature*>(TryEntryPoint(name));
  }

 private:
  void Unload();

  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace rt

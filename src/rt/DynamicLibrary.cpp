/*
 * Wraps dlopen, dlsym and dlclose around a single owned handle. The constructor loads or throws,
 * lookups go through TryEntryPoint, and both the destructor and move assignment release the handle
 * through Unload. A null handle marks an object that holds no library.
 */
#include "rt/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace rt {

DynamicLibrary::DynamicLibrary(std::string path) : path_(std::move(path)) {
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw EMissingLibrary("missing library '" + path_ + "': " + (reason ? reason : "not found"));
  }
}

DynamicLibrary::~DynamicLibrary() {
  Unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void DynamicLibrary::Unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

void* DynamicLibrary::TryEntryPoint(const std::string& name) const {
  // A null handle passed to dlsym can mean the default search scope, which would find symbols
  // across the whole process.
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name.c_str());
}

void* DynamicLibrary::EntryPoint(const std::string& name) const {
  void* address = TryEntryPoint(name);
  if (address == nullptr)
    throw EMissingEntryPoint("missing entry point '" + name + "' in library '" + path_ + "'");
  return address;
}

}  // namespace rt

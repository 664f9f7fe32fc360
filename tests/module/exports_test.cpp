// libZNmContr.so as the host sees it: loaded with dlopen, its exports looked
// up by name and called with the host's texts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ModuleWorld.h"

namespace {

using TLoadW = intptr_t(int32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                        const char16_t*, const char16_t*, const char16_t*, const char16_t*);
using TLoad = intptr_t(int32_t, const char*, const char*, const char*, const char*, const char*,
                       const char*, const char*, const char*);
using TUnload = void();
using TGetter = const char*();
using TGetterW = void(const char16_t**);
using TResize = void(int32_t, int32_t);
using TResizeW = void(const char16_t*, const char16_t*);
using THeight = void(int32_t);

// The library, loaded afresh for each test.
class ModuleLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol here, so a missing dependency fails the load instead of a
    // later call. RTLD_LOCAL keeps the module's names out of the global lookup, so the tests reach
    // them only through this handle.
    handle_ = dlopen(ZN_LIB_DIR "/libZNmContr.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs after the fatal assertion in SetUp, when the handle is still null, hence
    // the test.
    if (handle_) dlclose(handle_);
  }
  // Looks an export up by its plain name and casts it to T. Nothing checks the signature, so T
  // must match the exported function exactly. A missing name is recorded as a failure but still
  // returns null, and the caller would then call through it.
  template <class T>
  T* Export(const char* name) {
    void* address = dlsym(handle_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<T*>(address);
  }
  // A load through the wide entry point in which only the alias and the host's parameters vary.
  // The result is the window as an integer, and 0 means that the load failed.
  intptr_t LoadW(const char16_t* alias, const char16_t* hostParameters = u"") {
    return Export<TLoadW>("ZOpLoadDllW")(12345, u"DCOM", alias, u"localhost", u"ANA",
                                         u"clave-secreta", u"1", hostParameters,
                                         u"5.2.1;2024-03-15");
  }

  // A member of the fixture, so it exists before SetUp loads the library and outlives the dlclose
  // in TearDown. Tests look in it for the database file named after an alias.
  moduletest::TempDataFolder folder_;
  void* handle_ = nullptr;
};

// A null pointer becomes an empty string, so a getter that sets nothing shows up as a text
// mismatch and not as a crash.
std::u16string Text(const char16_t* text) {
  return text ? std::u16string(text) : std::u16string();
}

TEST_F(ModuleLibrary, ExportsTheTwelveEntryPointsByName) {
  for (const char* name :
       {"ZOpLoadDll", "ZOpLoadDllW", "ZOpUnLoadDll", "getServerGuidNet", "getServerNameNet",
        "getServerPublicT", "getServerGuidNetW", "getServerNameNetW", "getServerPublicTW",
        "CambiarTamano", "CambiarTamanoW", "CambiarAltura"})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
}

TEST_F(ModuleLibrary, GettersAnswerBeforeALoadAndAfterAnUnload) {
  // The same checks run three times, before any load, with a window loaded and after the unload,
  // because the answers may not depend on the window.
  const auto check = [&] {
    EXPECT_STREQ(Export<TGetter>("getServerGuidNet")(), "{48389CC9-A144-492D-947C-11B8C7FB0DAB}");
    EXPECT_STREQ(Export<TGetter>("getServerNameNet")(), "ZNmContrBD.ZNmContr");
    const std::string token = Export<TGetter>("getServerPublicT")();
    EXPECT_EQ(token.size(), 16u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

    const char16_t* guid = nullptr;
    const char16_t* name = nullptr;
    const char16_t* publicToken = nullptr;
    Export<TGetterW>("getServerGuidNetW")(&guid);
    Export<TGetterW>("getServerNameNetW")(&name);
    Export<TGetterW>("getServerPublicTW")(&publicToken);
    EXPECT_EQ(Text(guid), u"{48389CC9-A144-492D-947C-11B8C7FB0DAB}");
    EXPECT_EQ(Text(name), u"ZNmContrBD.ZNmContr");
    // Widening the token one char at a time is exact because the checks above limit it to 16
    // hexadecimal digits, which are the same in both encodings.
    EXPECT_EQ(Text(publicToken), std::u16string(token.begin(), token.end()));
    // A pointer into the module's constants: the same on every call.
    const char16_t* again = nullptr;
    Export<TGetterW>("getServerGuidNetW")(&again);
    EXPECT_EQ(again, guid);
  };
  check();
  ASSERT_NE(LoadW(u"ZPRUEBA"), 0);
  check();
  Export<TUnload>("ZOpUnLoadDll")();
  check();
}

TEST_F(ModuleLibrary, ResizesDoNothingWithoutAWindow) {
  Export<TResize>("CambiarTamano")(800, 600);
  Export<THeight>("CambiarAltura")(600);
  Export<TResizeW>("CambiarTamanoW")(u"800", u"600");
  Export<TUnload>("ZOpUnLoadDll")();
  Export<TResize>("CambiarTamano")(800, 600);
}

TEST_F(ModuleLibrary, CambiarTamanoWRefusesANonNumberWithoutRaising) {
  ASSERT_NE(LoadW(u"ZPRUEBA"), 0);
  EXPECT_NO_THROW(Export<TResizeW>("CambiarTamanoW")(u"ancho", u"600"));
  // Twenty digits exceed even a signed 64-bit integer, so this covers overflow, and the null
  // height covers a missing text. Neither may let an exception out to the host.
  EXPECT_NO_THROW(Export<TResizeW>("CambiarTamanoW")(u"12345678901234567890", nullptr));
  Export<TResizeW>("CambiarTamanoW")(u" 1024 ", u"700");
  Export<TUnload>("ZOpUnLoadDll")();
}

TEST_F(ModuleLibrary, LoadUnloadAndLoadAgain) {
  const intptr_t first = LoadW(u"ZPRUEBA", u"ZNMCONTR \"AND C.COD_CCOS = 5\"");
  ASSERT_NE(first, 0);
  Export<TResize>("CambiarTamano")(1024, 700);
  Export<TUnload>("ZOpUnLoadDll")();
  Export<TUnload>("ZOpUnLoadDll")();  // a second unload does nothing
  // The second load takes the narrow entry point, so one test shows that both variants share the
  // unload and that a window can be made again after it.
  const intptr_t second = Export<TLoad>("ZOpLoadDll")(0, "DCOM", "ZPRUEBA", "localhost", "ANA",
                                                      "clave", "1", "", "5.2.1");
  EXPECT_NE(second, 0);
  Export<TUnload>("ZOpUnLoadDll")();
}

TEST_F(ModuleLibrary, ASecondLoadIsRefusedAndReturnsTheExistingWindow) {
  const intptr_t first = LoadW(u"ZPRUEBA");
  ASSERT_NE(first, 0);
  // The alias differs from the first one, yet the answer is the first window. The missing OTRA.db
  // then shows that the second alias was not even opened.
  EXPECT_EQ(LoadW(u"OTRA"), first);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/OTRA.db"))
      << "the refused load opened nothing";
  Export<TUnload>("ZOpUnLoadDll")();
}

TEST_F(ModuleLibrary, AFailedLoadAnswersZeroAndUnloadFreesWhatExists) {
  // Two ways to fail: an alias that steps out of the data folder, and one without a database,
  // which must not be created by the attempt. A valid load afterwards shows that the failures left
  // nothing in the way.
  EXPECT_EQ(LoadW(u"../fuera"), 0);
  EXPECT_EQ(LoadW(u"NOEXISTE"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/NOEXISTE.db"));
  Export<TResize>("CambiarTamano")(800, 600);  // no window: nothing happens
  Export<TUnload>("ZOpUnLoadDll")();
  EXPECT_NE(LoadW(u"ZPRUEBA"), 0);
  Export<TUnload>("ZOpUnLoadDll")();
}

}  // namespace

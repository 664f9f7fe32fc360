/* A host written in C that calls the module's exports with bad input. A C
 * program cannot catch a C++ exception: one leaving an export kills it. It
 * prints what each call returned and ends with "fin".
 *
 * Usage: c_boundary_host LIBRARY  (ZN_DATA_DIR holds ZPRUEBA.db and the
 * corrupt CORRUPTA.db). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <uchar.h>

/* These pointer types give dlsym's untyped addresses a signature. No compiler checks them against
   the library, so each must match its export exactly or the call is undefined. */
typedef intptr_t (*load_w_fn)(int32_t, const char16_t*, const char16_t*, const char16_t*,
                              const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                              const char16_t*);
typedef intptr_t (*load_fn)(int32_t, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*);
typedef void (*void_fn)(void);
typedef void (*resize_fn)(int32_t, int32_t);
typedef void (*resize_w_fn)(const char16_t*, const char16_t*);
typedef void (*height_fn)(int32_t);
typedef void (*getter_w_fn)(const char16_t**);

static void* library;

static void* entry(const char* name) {
  void* address = dlsym(library, name);
  if (!address) {
    fprintf(stdout, "falta %s\n", name);
    /* Flushed at once because stdout is a pipe under the test: a call through the null address
       would end the process with the line still buffered. */
    fflush(stdout);
  }
  return address;
}

static intptr_t load_alias(const char16_t* alias) {
  load_w_fn load = (load_w_fn)entry("ZOpLoadDllW");
  return load(0, u"DCOM", alias, u"localhost", u"ANA", u"clave", u"1", u"", u"5.2.1;2024-03-15");
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  /* RTLD_NOW resolves every symbol here, so an unresolved one shows up as a dlerror text and not
     in the middle of a later call. */
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stdout, "dlopen: %s\n", dlerror());
    return 2;
  }
  load_fn load = (load_fn)entry("ZOpLoadDll");
  void_fn unload = (void_fn)entry("ZOpUnLoadDll");
  resize_fn resize = (resize_fn)entry("CambiarTamano");
  resize_w_fn resize_w = (resize_w_fn)entry("CambiarTamanoW");
  height_fn height = (height_fn)entry("CambiarAltura");
  getter_w_fn guid_w = (getter_w_fn)entry("getServerGuidNetW");

  printf("todo nulo: %d\n", load(0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) != 0);
  /* Each load is followed by an unload even when it failed, so the next case starts with nothing
     loaded. */
  unload();
  printf("alias nulo: %d\n", load_alias(NULL) != 0);
  unload();
  printf("alias malo: %d\n", load_alias(u"../fuera") != 0);
  unload();
  printf("base que no existe: %d\n", load_alias(u"NOEXISTE") != 0);
  unload();
  printf("base corrupta: %d\n", load_alias(u"CORRUPTA") != 0);
  unload();

  guid_w(NULL);
  /* Nothing is loaded at this point; reaching the next printf shows that both calls returned. */
  resize_w(u"abc", u"600");
  printf("sin ventana: ok\n");
  printf("base buena: %d\n", load_alias(u"ZPRUEBA") != 0);
  resize_w(u"abc", u"600");
  /* Twenty digits exceed even a signed 64-bit integer, so this covers overflow where "abc" covers
     text that is no number. */
  resize_w(u"12345678901234567890", u"600");
  resize_w(NULL, NULL);
  resize_w(u"1024", u"700");
  resize(-5, 1 << 30);
  height(-1);
  unload();
  /* The second unload finds nothing left to unload and must still return. */
  unload();
  printf("fin\n");
  dlclose(library);
  return 0;
}

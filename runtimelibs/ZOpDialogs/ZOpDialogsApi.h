// The entry points of the suite's dialog library ZOpDialogs.so and how it
// reaches the program's dialog service.
//
// The library is loaded by file name from the module's own folder on every
// question and released right after it, so it keeps nothing between calls.
// It has no dialog code of its own: right after loading it, the caller hands
// it the service table (ZOpDialogsConectar), whose function asks the question
// through the application's dialog service of the caller's process; then the
// caller calls ZMessageDlg. Without a table the library shows nothing and
// answers kZOpDialogsNingunBoton.
//
// Texts are UTF-8. Exceptions of the service (a dialog the program cannot
// show) pass through the library to the caller of ZMessageDlg.
#pragma once

#include <cstdint>

extern "C" {

// The answer that is the position of no button.
inline constexpr uint16_t kZOpDialogsNingunBoton = 0xFFFF;

struct TZOpDialogService {
  void* Context;
  // Shows `message` with the `count` captions and returns the position (from
  // 0) of the pressed one, or -1 when the dialog closed without one.
  int32_t (*ChooseButton)(void* context, const char* message, int32_t dialogType,
                          const char* const* captions, int32_t count);
};

// Gives the library the service table for the questions that follow (not
// owned; it must outlive them). Null disconnects it.
using TZOpDialogsConectar = void(const TZOpDialogService* service);

// Asks `message` with the captions captions[0..lastIndex] and returns the
// position of the pressed caption, or kZOpDialogsNingunBoton.
using TZOpDialogsMessageDlg = uint16_t(const char* message, int32_t dialogType,
                                       const char* const* captions, int32_t lastIndex);

}  // extern "C"

// The suite's dialog library: asks a question through the service table the
// caller handed it (see ZOpDialogsApi.h).
#include "ZOpDialogsApi.h"

namespace {

const TZOpDialogService* gService = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ZOpDialogsConectar(const TZOpDialogService* service) {
  gService = service;
}

__attribute__((visibility("default"))) uint16_t ZMessageDlg(const char* message, int32_t dialogType,
                                                            const char* const* captions,
                                                            int32_t lastIndex) {
  if (!gService || !gService->ChooseButton || lastIndex < 0 || !captions)
    return kZOpDialogsNingunBoton;
  const int32_t count = lastIndex + 1;
  const int32_t pressed = gService->ChooseButton(gService->Context, message ? message : "",
                                                 dialogType, captions, count);
  if (pressed < 0 || pressed >= count) return kZOpDialogsNingunBoton;
  return static_cast<uint16_t>(pressed);
}

}  // extern "C"

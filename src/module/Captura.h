// The lookup capture dialog, created once at load after the window and freed
// at unload; the lookup buttons hand it their lookup to run.
#pragma once

#include "ui/Form.h"

namespace module {

class TCaptura : public ui::TForm {
 public:
  TCaptura() {
    SetName("Captura");
    SetCaption("Captura");
  }
};

extern TCaptura* Captura;

}  // namespace module

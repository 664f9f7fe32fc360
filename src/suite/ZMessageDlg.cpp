/*
 * Asks a question through the application's dialog service and turns its answer into a button
 * position.
 */
#include "suite/ZMessageDlg.h"

#include "ui/Application.h"

namespace suite {

uint16_t ZMessageDlg(const std::string& message, int32_t dialogType,
                     const std::vector<std::string>& captions) {
  ui::TMsgDlgType type = ui::TMsgDlgType::Custom;
  if (dialogType >= 0 && dialogType <= 3) type = static_cast<ui::TMsgDlgType>(dialogType);
  const int pressed = ui::Application().Dialogs().ChooseButton(message, type, captions);
  // An answer outside the captions, negative or too large, counts as no button.
  if (pressed < 0 || pressed >= static_cast<int>(captions.size())) return kZMessageDlgNoButton;
  return static_cast<uint16_t>(pressed);
}

}  // namespace suite

// The suite's dialog function: a question with buttons of the caller's own
// captions ("Aceptar", "Cancelar"), asked through the application's dialog
// service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suite {

// The result when the person closed the dialog without pressing a button: the
// position of no button.
inline constexpr uint16_t kZMessageDlgNoButton = 0xFFFF;

// Shows `message` with one button per caption and returns the position (from
// 0) of the pressed one, or kZMessageDlgNoButton. `dialogType` gives the icon:
// 0 warning, 1 error, 2 information, 3 confirmation, anything else none.
uint16_t ZMessageDlg(const std::string& message, int32_t dialogType,
                     const std::vector<std::string>& captions);

}  // namespace suite

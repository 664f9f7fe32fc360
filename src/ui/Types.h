// Small value types shared by the form model: colours, modal results, the
// buttons and kinds of message dialogs, cursors and keys.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ui {

// A colour: either a literal 0x00BBGGRR value (as the form texts write them,
// $E9E9E9) or one of the system colours below, which the view resolves to the
// platform's palette.
using TColor = uint32_t;
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clWindow = clSystemColor | 0x05;
inline constexpr TColor clWindowText = clSystemColor | 0x08;
inline constexpr TColor clHighlight = clSystemColor | 0x0D;
inline constexpr TColor clBtnFace = clSystemColor | 0x0F;
inline constexpr TColor clInfoBk = clSystemColor | 0x18;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr bool IsSystemColor(TColor c) {
  return (c & clSystemColor) == clSystemColor;
}

// The result of a modal form or a message dialog.
enum class TModalResult {
  None = 0,
  Ok = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  Close = 8,
};
inline constexpr TModalResult mrNone = TModalResult::None;
inline constexpr TModalResult mrOk = TModalResult::Ok;
inline constexpr TModalResult mrCancel = TModalResult::Cancel;
inline constexpr TModalResult mrAbort = TModalResult::Abort;
inline constexpr TModalResult mrRetry = TModalResult::Retry;
inline constexpr TModalResult mrIgnore = TModalResult::Ignore;
inline constexpr TModalResult mrYes = TModalResult::Yes;
inline constexpr TModalResult mrNo = TModalResult::No;
inline constexpr TModalResult mrClose = TModalResult::Close;

const char* ModalResultName(TModalResult result);

// The icon and title kind of a message dialog.
enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };
const char* MsgDlgTypeName(TMsgDlgType type);

enum class TMsgDlgBtn : uint8_t { Yes, No, OK, Cancel, Abort, Retry, Ignore, Close };

// A set of dialog buttons, shown in the order of TMsgDlgBtn.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
  }
  constexpr bool Has(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;
  constexpr uint32_t Bits() const { return bits_; }

 private:
  static constexpr uint32_t Bit(TMsgDlgBtn b) { return 1u << static_cast<uint32_t>(b); }
  uint32_t bits_ = 0;
};
// The result a button of a message dialog gives.
TModalResult ResultOf(TMsgDlgBtn button);

// The button sets the window's questions use.
inline constexpr TMsgDlgButtons mbYesNo{TMsgDlgBtn::Yes, TMsgDlgBtn::No};
inline constexpr TMsgDlgButtons mbOKNo{TMsgDlgBtn::OK, TMsgDlgBtn::No};
inline constexpr TMsgDlgButtons mbOKCancel{TMsgDlgBtn::OK, TMsgDlgBtn::Cancel};
inline constexpr TMsgDlgButtons mbOK{TMsgDlgBtn::OK};
inline constexpr TMsgDlgButtons mbCancelIgnore{TMsgDlgBtn::Cancel, TMsgDlgBtn::Ignore};

// The screen cursor.
enum class TCursor { Default, HourGlass, SQLWait };

// Keys as the key-press events pass them: one character, changed in place by
// the handler; 0 discards the key.
inline constexpr char kBackspace = 8;

}  // namespace ui

#include "ui/Types.h"

namespace ui {

const char* ModalResultName(TModalResult result) {
  switch (result) {
    case TModalResult::None:
      return "None";
    case TModalResult::Ok:
      return "OK";
    case TModalResult::Cancel:
      return "Cancel";
    case TModalResult::Abort:
      return "Abort";
    case TModalResult::Retry:
      return "Retry";
    case TModalResult::Ignore:
      return "Ignore";
    case TModalResult::Yes:
      return "Yes";
    case TModalResult::No:
      return "No";
    case TModalResult::Close:
      return "Close";
  }
  return "?";
}

const char* MsgDlgTypeName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Warning:
      return "Warning";
    case TMsgDlgType::Error:
      return "Error";
    case TMsgDlgType::Information:
      return "Information";
    case TMsgDlgType::Confirmation:
      return "Confirmation";
    case TMsgDlgType::Custom:
      return "Custom";
  }
  return "?";
}

TModalResult ResultOf(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::Yes:
      return mrYes;
    case TMsgDlgBtn::No:
      return mrNo;
    case TMsgDlgBtn::OK:
      return mrOk;
    case TMsgDlgBtn::Cancel:
      return mrCancel;
    case TMsgDlgBtn::Abort:
      return mrAbort;
    case TMsgDlgBtn::Retry:
      return mrRetry;
    case TMsgDlgBtn::Ignore:
      return mrIgnore;
    case TMsgDlgBtn::Close:
      return mrClose;
  }
  return mrNone;
}

}  // namespace ui

// What the contracts window serves the data module and its own handlers: the
// signed-in session's values, the company's country, the grid columns by the
// field they show, and the dialog function through the suite's dialog library.
#include <memory>

#include "ZOpDialogs/ZOpDialogsApi.h"
#include "module/FrmNmContr.h"
#include "module/ModuleFolder.h"
#include "rt/DynamicLibrary.h"
#include "rt/Exception.h"
#include "suite/SharedValues.h"
#include "suite/ZMessageDlg.h"
#include "ui/DBGrid.h"

namespace module {
namespace {

constexpr const char* kDialogLibrary = "ZOpDialogs.so";

// The dialog library's questions go to the application's dialog service.
int32_t AskThroughApplication(void*, const char* message, int32_t dialogType,
                              const char* const* captions, int32_t count) {
  const std::vector<std::string> texts(captions, captions + count);
  const uint16_t pressed = suite::ZMessageDlg(message, dialogType, texts);
  return pressed == suite::kZMessageDlgNoButton ? -1 : pressed;
}

constexpr TZOpDialogService kApplicationDialogs = {nullptr, &AskThroughApplication};

// Keeps the library connected to the service for one question.
class TDialogConnection {
 public:
  explicit TDialogConnection(TZOpDialogsConectar* connect) : connect_(connect) {
    if (connect_) connect_(&kApplicationDialogs);
  }
  ~TDialogConnection() {
    if (connect_) connect_(nullptr);
  }
  TDialogConnection(const TDialogConnection&) = delete;
  TDialogConnection& operator=(const TDialogConnection&) = delete;

 private:
  TZOpDialogsConectar* connect_;
};

}  // namespace

std::string TFrmNmContr::CodUsua() const {
  return suite::gStCodiUsua;
}

std::string TFrmNmContr::NomProg() const {
  return suite::gStNombProg;
}

std::string TFrmNmContr::GetDriver() const {
  return suite::gStDriver;
}

int16_t TFrmNmContr::PaisEmpresa() const {
  return static_cast<int16_t>(dtm_.QryGnEmpre().FieldByName("PAI_EMPR").AsInteger());
}

uint16_t TFrmNmContr::ZMessageDlg(const std::string& message, int32_t dialogType,
                                  const std::vector<std::string>& captions) {
  std::unique_ptr<rt::DynamicLibrary> library;
  try {
    const std::string folder = library_folder_.empty() ? ModuleFolder() : library_folder_;
    library = std::make_unique<rt::DynamicLibrary>(folder + "/" + kDialogLibrary);
  } catch (const rt::EMissingLibrary&) {
    return suite::kZMessageDlgNoButton;
  }
  auto* ask = library->TryFunction<TZOpDialogsMessageDlg>("ZMessageDlg");
  if (!ask) return suite::kZMessageDlgNoButton;
  // The library gets its own copy of the captions.
  const std::vector<std::string> copies = captions;
  std::vector<const char*> texts;
  texts.reserve(copies.size());
  for (const std::string& caption : copies) texts.push_back(caption.c_str());
  TDialogConnection connection(library->TryFunction<TZOpDialogsConectar>("ZOpDialogsConectar"));
  return ask(message.c_str(), dialogType, texts.data(), static_cast<int32_t>(texts.size()) - 1);
}

int TFrmNmContr::NumCol(const std::string& fieldName) const {
  for (int i = 0; i < DBGFrm.ColumnCount(); ++i)
    if (DBGFrm.Column(i).FieldName() == fieldName) return i;
  return -1;
}

void TFrmNmContr::SetColumnReadOnly(const std::string& fieldName, bool readOnly) {
  const int column = NumCol(fieldName);
  if (column >= 0) DBGFrm.Column(column).SetReadOnly(readOnly);
}

}  // namespace module

namespace module {

std::string TFrmNmContr::CodUsuaCreacion() const {
  return gStCodUsuaImagen;
}

void TFrmNmContr::AppException(const std::exception& error) {
  AppException(nullptr, error);
}

}  // namespace module

// zworkstation: one workstation of the contracts module as its own process,
// for the tests of several workstations on one application server. It loads
// the module as the host does (the login values, the remote server the login
// names, the window created on its headless form model), then reads steps from
// standard input, one a line, and runs each as a person's action on the
// window: the query button, a row chosen, text typed into the editor of a
// column, the navigator's save and refresh. What the person would see is
// written to standard output: each message shown ("mensaje: TEXT"), each
// question ("pregunta: TEXT", answered No), the answer of a step, and "listo"
// when the step is done.
//
//   zworkstation --servidor HOST:PORT --usuario USER --empresa N --biblioteca DIR
//
// The first line of standard input is the password (never an option). Steps:
//   consultar                 the query button, its dialog accepted empty
//   ir EMPLEADO CONTRATO      the row of that contract
//   escribir CAMPO TEXTO      TEXTO typed into the editor of CAMPO
//   grabar | refrescar        the navigator's buttons
//   valor CAMPO               "valor: TEXT", the field's text
//   pendientes                "pendientes: N", the contracts' change count
//   salir
#include <iostream>
#include <string>
#include <vector>

#include "contracts/DtmNmContr.h"
#include "module/FrmNmContr.h"
#include "module/ModuleEntry.h"
#include "module/ModuleInstances.h"
#include "remote/RemoteAppServer.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace {

// One line of output for a text that may hold line breaks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// What the person sees: every message and question written out; the query
// dialog accepted as it is, any other form closed.
class WrittenDialogs : public ui::IDialogService {
 public:
  ui::TModalResult MessageDlg(const std::string& text, ui::TMsgDlgType, ui::TMsgDlgButtons buttons,
                              const std::string&) override {
    return Show(text, buttons);
  }
  ui::TModalResult MessageBox(const std::string& text, const std::string&, ui::TMsgDlgType,
                              ui::TMsgDlgButtons buttons) override {
    return Show(text, buttons);
  }
  int ChooseButton(const std::string& text, ui::TMsgDlgType,
                   const std::vector<std::string>&) override {
    Show(text, ui::mbOK);
    return 0;
  }
  std::string SaveFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return {};
  }
  std::string OpenFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return {};
  }
  void RunModal(ui::TForm& form) override {
    form.SetModalResult(form.Name() == "FrmZQbe" ? ui::mrOk : ui::mrCancel);
  }

 private:
  // A question is answered No: the person saves what was typed and nothing
  // else.
  static ui::TModalResult Show(const std::string& text, ui::TMsgDlgButtons buttons) {
    const bool question = buttons.Has(ui::TMsgDlgBtn::No);
    std::cout << (question ? "pregunta: " : "mensaje: ") << OneLine(text) << std::endl;
    return question ? ui::mrNo : ui::mrOk;
  }
};

struct TOptions {
  std::string Server;
  std::string User;
  std::string Company = "1";
  std::string Library;
};

TOptions ReadOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--servidor")
      options.Server = value;
    else if (name == "--usuario")
      options.User = value;
    else if (name == "--empresa")
      options.Company = value;
    else if (name == "--biblioteca")
      options.Library = value;
    else
      throw rt::Exception("Opción desconocida: " + name);
  }
  return options;
}

// The module loaded as the host's load function loads it, on the server the
// login names.
void Load(const TOptions& options, std::string& password) {
  suite::SetRemoteConnector([](const std::string& address, const std::string& account,
                               const std::string& secret) {
    return std::make_unique<remote::RemoteAppServer>(
        remote::TRemoteServer{address, remote::TrustedServerCertificate(), {}}, account, secret);
  });
  module::TLoginValues login;
  login.Protocolo = "DCOM";
  login.Alias = "demo";
  login.Servidor = options.Server;
  login.Usuario = options.User;
  login.Clave.Assign(password);
  login.Empresa = options.Company;
  login.VersionFecha = "1.0;2026-01-01";
  password.assign(password.size(), '\0');
  module::LoadModule(login, options.Library);
}

module::TFrmNmContr& Window() {
  if (!module::FrmNmContr) throw rt::Exception("El módulo no creó su ventana");
  return *module::FrmNmContr;
}

suite::SClientDataSet& Contracts() {
  return contracts::DtmNmContr->QryNmContr();
}

ui::TDBNavigator& Navigator() {
  auto* navigator = dynamic_cast<ui::TDBNavigator*>(Window().FindComponent("ZNvgdrFrm"));
  if (!navigator) throw rt::Exception("La ventana no tiene su navegador");
  return *navigator;
}

// The window's editor of the contract's field `field`.
ui::TDBEdit& EditorOf(const std::string& field) {
  module::TFrmNmContr& window = Window();
  for (int i = 0; i < window.ComponentCount(); ++i) {
    auto* editor = dynamic_cast<ui::TDBEdit*>(&window.Component(i));
    if (editor && editor->DataSource() && editor->DataSource()->DataSet() == &Contracts() &&
        rt::SameText(editor->DataField(), field))
      return *editor;
  }
  throw rt::Exception("La ventana no tiene un editor de " + field);
}

// The rest of `line` after its first `count` words.
std::string After(const std::string& line, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find(' ', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return line.substr(at);
}

// Runs one step as the person's action; false at "salir".
bool Step(const std::string& line) {
  const std::vector<std::string> words = rt::Split(line, ' ');
  const std::string verb = words.empty() ? std::string() : words[0];
  if (verb == "salir") return false;
  ui::Application().RunUserAction([&] {
    if (verb == "consultar") {
      Window().DBQbe1Click(&Window().DBQbe1);
      std::cout << "filas: " << Contracts().RecordCount() << std::endl;
    } else if (verb == "ir" && words.size() == 3) {
      const bool found = Contracts().Locate("cod_empl;nro_cont",
                                            rt::Variant::Array{std::stod(words[1]), words[2]}, {});
      std::cout << (found ? "en el contrato" : "no está") << std::endl;
    } else if (verb == "escribir" && words.size() >= 2) {
      ui::TDBEdit& editor = EditorOf(words[1]);
      editor.EditText(After(line, 2));
      editor.EditDone();
    } else if (verb == "grabar") {
      Navigator().BtnClick(ui::TNavigateBtn::Post);
    } else if (verb == "refrescar") {
      Navigator().BtnClick(ui::TNavigateBtn::Refresh);
    } else if (verb == "valor" && words.size() == 2) {
      std::cout << "valor: " << rt::Trim(Contracts().FieldByName(words[1]).AsString()) << std::endl;
    } else if (verb == "pendientes") {
      std::cout << "pendientes: " << Contracts().ChangeCount() << std::endl;
    } else {
      throw rt::Exception("Paso desconocido: " + line);
    }
  });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  WrittenDialogs dialogs;
  ui::Application().SetDialogs(&dialogs);
  try {
    const TOptions options = ReadOptions(argc, argv);
    std::string password;
    std::getline(std::cin, password);
    Load(options, password);
    std::cout << "ingresó" << std::endl;
  } catch (const std::exception& error) {
    std::cout << "mensaje: " << OneLine(error.what()) << std::endl << "listo" << std::endl;
    module::UnloadModule();
    return 1;
  }
  std::cout << "listo" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!Step(line)) break;
    std::cout << "listo" << std::endl;
  }
  module::UnloadModule();
  ui::Application().SetDialogs(nullptr);
  return 0;
}

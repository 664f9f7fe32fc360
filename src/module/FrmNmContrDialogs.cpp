// The contracts window's small dialogs, and the window services that show
// them.
#include "module/FrmNmContrDialogs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <string_view>
#include <thread>

#include "contracts/AdHocQuery.h"
#include "contracts/CompanyConstants.h"
#include "module/DtmImagen.h"
#include "module/FrmNmContr.h"
#include "module/ModuleFolder.h"
#include "rt/Process.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"

namespace module {
namespace {

// The labour types in the order of the dialog's items, with their captions.
constexpr std::array<const char*, 5> kLabourTypes{"G", "D", "I", "V", "O"};
constexpr std::array<const char*, 5> kLabourTypeCaptions{"Gastos Admon", "MO Directa",
                                                         "MO Indirecta", "Ventas", "Otros"};

// The document service kind and the pages of the service's host.
constexpr const char* kDocumentService = "P";
constexpr std::string_view kConsultPage = "/tarvonix/aplic_ext_hl.asp?cod=";
constexpr std::string_view kAttachPage = "/tarvonix/aplic_add_hl.asp?cod=";
// The program that opens a web page in the person's browser.
constexpr const char* kWebBrowser = "xdg-open";
// The length of the scheme prefix "http://" of the configured address.
constexpr size_t kSchemePrefix = 7;

// The suite's image program, in the module's folder, and what it is told.
constexpr const char* kImageProgram = "zGnImage";
constexpr const char* kPictureKeyField = "RMT_IMAG";
constexpr const char* kModuleCode = "NM";
constexpr const char* kProgramName = "ZNmContr";
// The default contract picture: a blank PNG of one pixel.
constexpr unsigned char kDefaultPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// `text` with every byte but letters, digits and "-._~" as %XX, for a value
// inside a query.
std::string QueryValue(std::string_view text) {
  return rt::PercentEncoded(text, "-._~");
}

// The host of the configured address: what follows its scheme prefix up to
// the next "/".
// The scheme and host of the service's configured address: "https://" stays
// https; an address without a scheme of its own is read past its first
// seven characters and opened over http.
std::string ServiceAddress(const std::string& url) {
  std::string scheme = "http://";
  size_t hostStart = kSchemePrefix;
  if (rt::StartsText("https://", url)) {
    scheme = "https://";
    hostStart = scheme.size();
  }
  if (url.size() <= hostStart) return {};
  const std::string rest = url.substr(hostStart);
  return scheme + rest.substr(0, rest.find('/'));
}

// Starts `program` with `arguments` and writes `input` to its standard
// input, then closes it; the program gets it without a command line showing
// it. A program that cannot start is not reported.
void StartWithInput(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (failed == 0) {
    // A program that reads nothing must not stop the window.
    signal(SIGPIPE, SIG_IGN);
    for (size_t written = 0; written < input.size();) {
      const ssize_t n = write(pipeEnds[1], input.data() + written, input.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
  }
  close(pipeEnds[1]);
  // Its end is collected in the background, as for every started program.
  if (failed == 0) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

TFrmNmClaus::TFrmNmClaus()
    : Label1(CreateIn<ui::TLabel>("Label1", *this)),
      MmoClausula(CreateIn<ui::TMemo>("MmoClausula", *this)),
      BtnAceptar(CreateIn<ui::TButton>("BtnAceptar", *this)) {
  SetName("FrmNmClaus");
  SetCaption("Cláusulas Adicionales de Contrato");
  Label1.SetCaption("Cláusulas Necesarias para el cargo seleccionado");
  MmoClausula.SetReadOnly(true);
  BtnAceptar.SetCaption("Aceptar");
  BtnAceptar.OnClick = [this](ui::TControl&) { BtnAceptarClick(); };
}

void TFrmNmClaus::BtnAceptarClick() {
  SetModalResult(ui::mrOk);
}

TFrmTipMaObr::TFrmTipMaObr()
    : RdGrpTipManoObr(CreateIn<ui::TRadioGroup>("RdGrpTipManoObr", *this)),
      SpeedButton1(CreateIn<ui::TSpeedButton>("SpeedButton1", *this)) {
  SetName("FrmTipMaObr");
  SetCaption("Tipo Mano de Obra");
  SetWidth(245);
  RdGrpTipManoObr.SetCaption("Tipo Mano de Obra");
  RdGrpTipManoObr.SetColumns(2);
  RdGrpTipManoObr.Items().Assign(
      std::vector<std::string>(kLabourTypeCaptions.begin(), kLabourTypeCaptions.end()));
  SpeedButton1.SetCaption("Aceptar");
  SpeedButton1.OnClick = [this](ui::TControl&) { SpeedButton1Click(); };
}

void TFrmTipMaObr::SpeedButton1Click() {
  SetModalResult(ui::mrOk);
}

void TFrmTipMaObr::SetLabourType(const std::string& type) {
  int index = -1;
  for (size_t i = 0; i < kLabourTypes.size(); ++i)
    if (type == kLabourTypes[i]) index = static_cast<int>(i);
  RdGrpTipManoObr.SetItemIndex(index);
}

std::string TFrmTipMaObr::LabourType() const {
  const int chosen = RdGrpTipManoObr.ItemIndex();
  if (chosen < 0 || chosen >= static_cast<int>(kLabourTypes.size())) return {};
  return kLabourTypes[static_cast<size_t>(chosen)];
}

TFrmNmGesdo::TFrmNmGesdo()
    : RadioGroup1(CreateIn<ui::TRadioGroup>("RadioGroup1", *this)),
      Button1(CreateIn<ui::TButton>("Button1", *this)) {
  SetName("FrmNmGesdo");
  SetCaption("Gestión Documental");
  RadioGroup1.Items().Assign({"Consultar Documentación", "Adjuntar Documentación"});
  RadioGroup1.OnClick = [this](ui::TControl&) { RadioGroup1Click(); };
  Button1.SetCaption("&Aceptar");
  Button1.SetModalResult(ui::mrOk);
  Button1.SetEnabled(false);
}

void TFrmNmGesdo::RadioGroup1Click() {
  Button1.SetEnabled(RadioGroup1.ItemIndex() >= 0);
}

bool TFrmNmContr::AbrirGestionDocumental() {
  bool result = true;
  try {
    suite::SClientDataSet& contract = dtm_.QryNmContr();
    std::string url, service, setting, server, database, user, password, engine;
    const bool configured = contract.Active() && !contract.IsEmpty() &&
                            dtm_.ExisteWebService(kDocumentService, url, service, setting, server,
                                                  database, user, password, engine);
    // Only the address is used: the service's password is not kept.
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
    if (!configured ||
        contracts::CurrentCompanyCode() != contracts::CompanyConstants::kEmpresaGestionDocumental)
      return result;
    result = false;
    TFrmNmGesdo dialog;
    if (dialog.ShowModal() != ui::mrOk) return result;
    const int choice = dialog.RadioGroup1.ItemIndex();
    if (choice != TFrmNmGesdo::kConsultar && choice != TFrmNmGesdo::kAdjuntar) return result;
    const std::string_view page = choice == TFrmNmGesdo::kConsultar ? kConsultPage : kAttachPage;
    const std::string address = ServiceAddress(url) + std::string(page) +
                                QueryValue(contract.FieldByName("cod_empl").AsString());
    StartProgram(kWebBrowser, {address}, {});
  } catch (const std::exception&) {
    // The documents are a convenience: whatever failed, the result stands.
  }
  return result;
}

TFrmImagenes::TFrmImagenes() : ImgDefault(CreateIn<ui::TImage>("ImgDefault", *this)) {
  SetName("FrmImagenes");
  SetCaption("Zumbra - Documentación Gráfica ");
  ImgDefault.SetPicture(std::string(std::begin(kDefaultPicture), std::end(kDefaultPicture)));
}

void TFrmNmContr::BindDocumentButton() {
  auto& button = NamedControl<ui::TSpeedButton>("SpdBttnGrafica");
  button.SetVisible(false);
  button.OnClick = [this](ui::TControl& sender) { SpdBttnGraficaClick(sender); };
  StartProgram = [](const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input) {
    if (!input.empty()) return StartWithInput(program, arguments, input);
    try {
      rt::Process::Start(program, arguments);
    } catch (const rt::EProcessStart&) {
      // A program that cannot be started is not reported.
    }
  };
}

void TFrmNmContr::SpdBttnGraficaClick(ui::TControl&) {
  if (!AbrirGestionDocumental()) return;
  MostrarImagenesContrato(DCOMCnction(), dtm_.QryNmContr(), kPictureKeyField, kModuleCode,
                          gStCodUsuaImagen, suite::gStPassUsua, kProgramName);
}

void TFrmNmContr::MostrarImagenesContrato(data::IAppServer& server, data::TDataSet& dataSet,
                                          const std::string& keyField,
                                          const std::string& moduleCode,
                                          const std::string& userCode,
                                          const suite::TSecret& password,
                                          const std::string& programName) {
  TDtmImagen pictures;
  data::TField& key = dataSet.FieldByName(keyField);
  pictures.CurrentKey = key.IsNull() ? rt::Variant() : rt::Variant(key.AsInteger());
  pictures.User = userCode;
  pictures.AsignarTablaImagenes(server, moduleCode);
  pictures.AbrirImagenes();
  // Only a user who may modify gives the contract its first picture.
  if (key.IsNull() && suite::FlagGrants(suite::gpStPerMod)) {
    TFrmImagenes holder;
    pictures.AgregarImagen(holder.ImgDefault.Picture());
    dataSet.Edit();
    key.SetAsInteger(pictures.CurrentKey.AsInteger());
    dataSet.Post();
  }
  pictures.QryImagenes.Close();

  const std::string folder = library_folder_.empty() ? ModuleFolder() : library_folder_;
  StartProgram(folder + "/" + kImageProgram,
               {std::to_string(contracts::CurrentCompanyCode()),
                std::to_string(pictures.CurrentKey.IsNull() ? 0 : pictures.CurrentKey.AsInteger()),
                programName, "Z", moduleCode, userCode},
               password.Reveal());
}

void TFrmNmContr::MostrarClausulas(const std::string& clauses) {
  TFrmNmClaus dialog;
  dialog.MmoClausula.SetText(clauses);
  dialog.ShowModal();
}

}  // namespace module

/*
 * Turns the catalogue's text entries into live data sets and ties them to the window, the server
 * and the suite function library. Construction parses each entry's parameter and field lists,
 * builds the set, indexes it by name and then connects the data sources to sets that already
 * exist. The cached pointers behind the typed accessors are taken from that same index, so they
 * and a lookup by name reach the same object. Remote sets have no server until a window is
 * attached, which makes attachment a precondition for opening them.
 */
#include "contracts/DtmNmContr.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "contracts/DataSetCatalogue.h"
#include "rt/Exception.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

TDtmNmContr* DtmNmContr = nullptr;

namespace {

constexpr const char* kFunctionLibraryMissing =
    "La Librería ZOpGnFunci.dll no ha sido encontrada.\r"
    "Por favor valide con el Administrador del Sistema.";

// The suite function library, as it is found in the module's folder.
constexpr const char* kFunctionLibraryFile = "ZOpGnFunci.so";

// Holds one parsed item for both parameters and fields; a parameter uses just the name and the
// type, so size and marks in a parameter list have no effect.
struct TItemEntry {
  std::string Name;
  data::TFieldType Type = data::TFieldType::String;
  int Size = 0;
  bool Fixed = false;
  bool Required = false;
  bool Key = false;
};

// One "NAME:type[size][!][k]" item of a catalogue entry.
TItemEntry ParseItem(std::string_view item, std::string_view setName) {
  const size_t colon = item.find(':');
  if (colon == std::string_view::npos || colon + 1 >= item.size())
    throw rt::Exception("TDtmNmContr: malformed item '" + std::string(item) + "' of " +
                        std::string(setName));
  TItemEntry entry;
  entry.Name = std::string(item.substr(0, colon));
  std::string_view rest = item.substr(colon + 1);
  switch (rest.front()) {
    case 's':
      entry.Type = data::TFieldType::String;
      break;
    case 'c':
      entry.Type = data::TFieldType::String;
      entry.Fixed = true;
      break;
    case 'h':
      entry.Type = data::TFieldType::SmallInt;
      break;
    case 'i':
      entry.Type = data::TFieldType::Integer;
      break;
    case 'f':
      entry.Type = data::TFieldType::Float;
      break;
    case 't':
      entry.Type = data::TFieldType::DateTime;
      break;
    case 'd':
      entry.Type = data::TFieldType::Date;
      break;
    default:
      throw rt::Exception("TDtmNmContr: unknown type of '" + std::string(item) + "' of " +
                          std::string(setName));
  }
  rest.remove_prefix(1);
  // The size is optional: without digits it stays 0.
  const char* end = std::from_chars(rest.data(), rest.data() + rest.size(), entry.Size).ptr;
  // Drops the digits just read so that only the marks remain: "s90!" gives size 90 and leaves "!",
  // while "h!k" consumes no digit and leaves "!k".
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  // Marks may come in either order, and a character that is neither of the two is ignored without
  // an error.
  for (char mark : rest) {
    if (mark == '!') entry.Required = true;
    if (mark == 'k') entry.Key = true;
  }
  return entry;
}

template <class Visit>
void ForEachItem(std::string_view list, std::string_view setName, Visit visit) {
  while (!list.empty()) {
    const size_t semicolon = list.find(';');
    const std::string_view item = list.substr(0, semicolon);
    // Empty items are skipped, so a trailing or doubled ";" does no harm.
    if (!item.empty()) visit(ParseItem(item, setName));
    // The last item has no separator; without this exit, npos + 1 would wrap to 0, nothing would
    // be removed and the loop would never end.
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
}

// The folder of the shared object (or program) this code is linked into.
std::string OwnFolder() {
  Dl_info info{};
  // An empty result means the folder is unknown; LoadFunctionLibrary then reports the library as
  // missing.
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

// The installation's library folder: the setting kLibraryFolderSetting when
// it names one, else the folder of this code.
std::string InstallationLibraryFolder() {
  const char* setting = std::getenv(kLibraryFolderSetting);
  // A setting that is present but empty counts as not set.
  return setting != nullptr && *setting != '\0' ? std::string(setting) : OwnFolder();
}

}  // namespace

// The order of the steps matters: the data sources take pointers that CreateDataSets fills, and
// the creation handler comes last because it works on the finished sets and fields.
TDtmNmContr::TDtmNmContr(std::string libraryFolder)
    : library_folder_(libraryFolder.empty() ? InstallationLibraryFolder()
                                            : std::move(libraryFolder)) {
  CreateDataSets();
  DeclareContractFields();
  dts_nm_contr_.SetDataSet(qry_nm_contr_);
  dts_nm_decon_.SetDataSet(qry_nm_decon1_);
  ds_nm_disfa_.SetDataSet(qry_nm_disfa_);
  dts_tip_rete_.SetDataSet(cds_tip_rete_);
  DataModuleCreate();
}

TDtmNmContr::~TDtmNmContr() = default;

void TDtmNmContr::CreateDataSets() {
  for (const TDataSetEntry& entry : DataSetCatalogue()) {
    std::unique_ptr<data::TClientDataSet> set;
    const std::string name(entry.Name);
    if (entry.Kind == TDataSetKind::InMemory) {
      set = std::make_unique<data::TClientDataSet>(name);
    } else {
      auto remote = std::make_unique<suite::SClientDataSet>(name);
      remote->SetProviderName(ProviderNameOf(entry));
      remote->SetSMainTable(std::string(entry.MainTable));
      remote->SetSAuditFields(entry.AuditFields);
      remote->SetAutoApply(entry.AutoApply);
      if (!entry.Statement.empty()) remote->SetCommandText(std::string(entry.Statement));
      set = std::move(remote);
    }
    ForEachItem(entry.Params, entry.Name,
                [&](const TItemEntry& item) { set->Params().CreateParam(item.Type, item.Name); });
    // An entry without fields adds none here, which leaves the set to take them from the columns
    // it reads.
    ForEachItem(entry.Fields, entry.Name, [&](const TItemEntry& item) {
      data::TField& field = set->AddField(item.Name, item.Type, item.Size);
      field.SetFixedChar(item.Fixed);
      field.SetRequired(item.Required);
      data::TProviderFlags flags;
      flags.InKey = item.Key;
      field.SetProviderFlags(flags);
    });
    // The index keeps a plain pointer, taken before ownership moves into the vector. It stays
    // valid when the vector grows, since only the owning pointers move, not the sets.
    by_name_.emplace(name, set.get());
    sets_.push_back(std::move(set));
  }
  auto remote = [this](std::string_view name) {
    // The cast is unchecked, so each name passed here must belong to a Remote entry of the
    // catalogue; an in-memory set would be treated as a type it is not. A name missing from the
    // catalogue raises in DataSet, which stops construction.
    return static_cast<suite::SClientDataSet*>(&DataSet(name));
  };
  qry_nm_contr_ = remote("QryNmContr");
  qry_nm_decon1_ = remote("QryNmDecon1");
  qry_nm_varia_ = remote("QryNmVaria");
  qry_nm_disfa_ = remote("QryNmDisfa");
  qry_gn_pelmf_ = remote("QryGnPelmf");
  qry_gn_pelmf2_ = remote("QryGnPelmf2");
  qry_gn_empre_ = remote("QryGnEmpre");
  qry_nm_eparc_ = remote("QryNmEparc");
  qry_temporal_ = remote("QryTemporal");
  cds_tip_rete_ = &DataSet("CdsTipRete");
}

data::TClientDataSet* TDtmNmContr::FindDataSet(std::string_view name) const {
  const auto found = by_name_.find(std::string(name));
  return found == by_name_.end() ? nullptr : found->second;
}

data::TClientDataSet& TDtmNmContr::DataSet(std::string_view name) const {
  data::TClientDataSet* set = FindDataSet(name);
  if (set == nullptr)
    throw rt::Exception("TDtmNmContr: data set '" + std::string(name) + "' not found");
  return *set;
}

void TDtmNmContr::SetRemoteServer(data::IAppServer* server) {
  for (const TDataSetEntry& entry : DataSetCatalogue())
    if (entry.Kind == TDataSetKind::Remote) DataSet(entry.Name).SetRemoteServer(server);
}

void TDtmNmContr::AttachWindow(IContractWindow& window) {
  window_ = &window;
  SetRemoteServer(&window.DCOMCnction());
  suite::SClientDataSet& contract = QryNmContr();
  // The lookup field is added once; attaching another window only points it at that window's
  // company list, which avoids a second field of the same name.
  if (contract.FindField("DtfNmbEmpresa") == nullptr) {
    contract
        .AddLookupField("DtfNmbEmpresa", data::TFieldType::String, 90, window.CdsGnEmpre(),
                        "cod_empr", "COD_EMPR", "NOM_EMPR")
        .SetDisplayLabel("Nombre Empresa");
  } else {
    contract.FieldByName("DtfNmbEmpresa").SetLookupDataSet(&window.CdsGnEmpre());
  }
}

IContractWindow& TDtmNmContr::Window() const {
  if (window_ == nullptr) throw rt::Exception("TDtmNmContr: the contracts window is not attached");
  return *window_;
}

void TDtmNmContr::LoadFunctionLibrary() {
  const std::filesystem::path path = std::filesystem::path(library_folder_) / kFunctionLibraryFile;
  // The empty folder is tested separately because the path would otherwise be relative and be
  // searched for in the current working directory.
  if (library_folder_.empty() || !std::filesystem::is_regular_file(path))
    throw rt::Exception(kFunctionLibraryMissing);
  try {
    gHndle = rt::DynamicLibrary(path.string());
  } catch (const rt::EMissingLibrary&) {
    throw rt::Exception(kFunctionLibraryMissing);
  }
  // The handle must stay loaded as long as these two pointers are in use, and callers must test
  // them for null before calling.
  FStGn_DesencriptaClave = gHndle.TryFunction<const char*(const char*)>("FStGn_DesencriptaClave");
  FstGn_Desempaquetar = gHndle.TryFunction<const char*(const char*)>("FstGn_Desempaquetar");
}

}  // namespace contracts

// The names the contracts window shows beside the codes of a contract: each
// calculated field of QryNmContr reads its name from a small lookup data set
// on the server. The fields are computed for every row shown and after every
// change of a field being edited, so each name read is kept by its company
// and code, and read once until the contract list is read again (a query, a
// company change), when names changed on the server meanwhile are read anew.
// The module writes none of the names it shows. The classification of a
// lecturer's contract (CLA_CATE) is checked here too.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/JobProtections.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kNotInDatabase = "NO EXISTE EN BASE DE DATOS";
constexpr const char* kInvalidClassification =
    "El campo de clasificación catedra solo puede contener los valores de P,R,I,C,N";
constexpr std::string_view kClassifications = "PRICN";

struct TCachedLookupEntry {
  const char* CalcField;
  const char* DataSet;
  const char* CompanyParam;
  const char* CodeParam;
  TFieldType CodeType;
  const char* ContractField;
  const char* ShownColumn;
};

// The cached name lookups, in the order the calculation runs them.
constexpr TCachedLookupEntry kCachedLookups[] = {
    {"DtfMotDeja", "QryNmMdeja", "PSM_COD_EMPR", "PST_COD_MDEJ", TFieldType::String, "cod_mdej",
     "NOM_MDEJ"},
    {"DTfNmbTurno", "QryNmTurno", "PCODEMPR", "PSM_COD_TURN", TFieldType::SmallInt, "cod_turn",
     "nom_turn"},
    {"DtfNmbGrtur", "QryNmGrtur", "PSM_COD_EMPR", "PSM_COD_GTUR", TFieldType::SmallInt, "cod_gtur",
     "nom_gtur"},
    {"DtfNmbCarg", "QryBusCarg", "PSM_COD_EMPR", "PST_COD_CARG", TFieldType::String, "cod_carg",
     "NOM_CARG"},
    {"DtfEstCarg", "QryEStCarg", "PSM_COD_EMPR", "PST_COD_ESCA", TFieldType::String, "cod_esca",
     "NOM_ESCA"},
    {"DtfNmbCenp", "QryNmCentp", "PSM_COD_EMPR", "PSM_COD_CENP", TFieldType::SmallInt, "cod_cenp",
     "NOM_CENP"},
    {"DtfNmbCosto", "QryCenCost", "PSM_COD_EMPR", "PSM_COD_CCOS", TFieldType::SmallInt, "cod_ccos",
     "NOM_CCOS"},
    {"DtfTipNomi", "QryBusNomi", "PSM_COD_EMPR", "PSM_COD_TNOM", TFieldType::SmallInt, "cod_tnom",
     "NOM_TNOM"},
    {"DtfNmbArea", "QrySoAreas", "PSM_COD_EMPR", "PIN_COD_AREA", TFieldType::Integer, "cod_area",
     "NOM_AREA"},
    {"DtfNomGrupo", "QryBusGrup", "PSM_COD_EMPR", "PSM_COD_GPRO", TFieldType::SmallInt, "cod_gpro",
     "NOM_GPRO"},
};

// The cost-distribution names: tree type, then the contract's tree and node
// columns, searched in QryIcArbol.
struct TDistributionEntry {
  int64_t TreeType;
  const char* TreeField;
  const char* NodeField;
  const char* CalcField;
};
constexpr TDistributionEntry kDistribution[] = {
    {2, "ARB_SUCU", "ARB_CSUC", "DtfNmbSucu"},
    {4, "ARB_PROY", "ARB_CPRO", "DtfNmbProy"},
    {1, "ARB_AREA", "ARB_CARE", "DtfNmbArse"},
};

// The width of each level's piece of the level code, levels 2 to 7.
constexpr std::array<int, 6> kLevelWidths = {2, 3, 2, 2, 3, 3};

// The three name fields of a person (employee or boss).
struct TPersonFields {
  data::TField* Names;
  data::TField* Surnames;
  data::TField* InternalCode;
};

// A person's names as read from the server.
struct TPersonName {
  std::string Names;
  std::string Surnames;
  std::string InternalCode;
};

// A name is kept by its company and its code (as text).
using TNameKey = std::pair<int64_t, std::string>;
// A person is kept by company and code; no row is kept as nullopt.
using TPersonKey = std::pair<int64_t, double>;
using TPersonNames = std::map<TPersonKey, std::optional<TPersonName>>;

}  // namespace

// The fields of every lookup, resolved once when the data module binds the
// calculation, and the names read so far. The cached lookup sets declare
// their columns as persistent fields, so their shown fields survive every
// reopen.
struct TDtmNmContr::TNameLookups {
  struct TCached {
    const TCachedLookupEntry* Entry;
    data::TClientDataSet* Set;
    data::TField* Shown;
    data::TField* Code;
    data::TField* Target;
    // The shown text by company and code (empty when no row came back).
    std::map<TNameKey, std::string> Names;
  };
  struct TDistribution {
    int64_t TreeType;
    data::TField* Tree;
    data::TField* Node;
    data::TField* Target;
  };
  std::vector<TCached> Cached;
  std::vector<TDistribution> Distribution;
  data::TClientDataSet* People = nullptr;
  data::TClientDataSet* PeopleOfAnyCompany = nullptr;
  data::TClientDataSet* RelatedPositions = nullptr;
  data::TClientDataSet* DistributionTree = nullptr;
  data::TField* DistributionName = nullptr;
  data::TField* Company = nullptr;
  data::TField* Employee = nullptr;
  data::TField* Number = nullptr;
  data::TField* BonusPercentage = nullptr;
  data::TField* Boss = nullptr;
  data::TField* RelatedPosition = nullptr;
  data::TField* SalaryDate = nullptr;
  data::TField* Immunity = nullptr;
  data::TField* LevelCode = nullptr;
  data::TField* SalaryDateShown = nullptr;
  data::TField* ImmunityName = nullptr;
  data::TField* RelatedPositionName = nullptr;
  std::array<data::TField*, kLevelWidths.size()> Levels{};
  TPersonFields EmployeeName{};
  TPersonFields BossName{};
  // The people of the company (employees and bosses alike), the bosses found
  // in any company, and the related positions read so far.
  TPersonNames KnownPeople;
  std::map<double, std::optional<TPersonName>> KnownAnywhere;
  std::map<TNameKey, std::string> KnownRelatedPositions;

  void Forget() {
    for (TCached& lookup : Cached) lookup.Names.clear();
    KnownPeople.clear();
    KnownAnywhere.clear();
    KnownRelatedPositions.clear();
  }
};

void TDtmNmContr::ResolveNameLookups() {
  suite::SClientDataSet& contract = QryNmContr();
  auto lookups = std::make_shared<TNameLookups>();
  for (const TCachedLookupEntry& entry : kCachedLookups) {
    data::TClientDataSet& set = DataSet(entry.DataSet);
    lookups->Cached.push_back({&entry,
                               &set,
                               &set.FieldByName(entry.ShownColumn),
                               &contract.FieldByName(entry.ContractField),
                               &contract.FieldByName(entry.CalcField),
                               {}});
  }
  for (const TDistributionEntry& entry : kDistribution)
    lookups->Distribution.push_back({entry.TreeType, &contract.FieldByName(entry.TreeField),
                                     &contract.FieldByName(entry.NodeField),
                                     &contract.FieldByName(entry.CalcField)});
  lookups->People = &DataSet("QryBiEmple");
  lookups->PeopleOfAnyCompany = &DataSet("QryBiEmpleAux");
  lookups->RelatedPositions = &DataSet("QryNmCarel");
  lookups->DistributionTree = &DataSet("QryIcArbol");
  lookups->DistributionName = &lookups->DistributionTree->FieldByName("ARB_NOMB");
  lookups->Company = &contract.FieldByName("cod_empr");
  lookups->Employee = &contract.FieldByName("cod_empl");
  lookups->Number = &contract.FieldByName("nro_cont");
  lookups->BonusPercentage = &contract.FieldByName("DtfPorPrimAnti");
  lookups->Boss = &contract.FieldByName("cod_frep");
  lookups->RelatedPosition = &contract.FieldByName("COD_CARE");
  lookups->SalaryDate = &contract.FieldByName("fec_suel");
  lookups->Immunity = &contract.FieldByName("FUE_LABO");
  lookups->LevelCode = &contract.FieldByName("DtfCodNiveles");
  lookups->SalaryDateShown = &contract.FieldByName("DtfNmbFecSuel");
  lookups->ImmunityName = &contract.FieldByName("DtfNmbFueLabo");
  lookups->RelatedPositionName = &contract.FieldByName("DtfNmbCare");
  for (size_t i = 0; i < lookups->Levels.size(); ++i)
    lookups->Levels[i] = &contract.FieldByName("cod_niv" + std::to_string(i + 2));
  lookups->EmployeeName = {&contract.FieldByName("DtfNomEmpl"), &contract.FieldByName("DtfApeEmpl"),
                           &contract.FieldByName("DtfCodInte")};
  lookups->BossName = {&contract.FieldByName("DtfNmbFrep"), &contract.FieldByName("DtfApeFrep"),
                       &contract.FieldByName("DtfCodFrep")};
  name_lookups_ = std::move(lookups);
}

namespace {

// The names of the person found in `people` (QryBiEmple or QryBiEmpleAux),
// nullopt when it holds no row.
std::optional<TPersonName> PersonFound(const data::TClientDataSet& people) {
  if (people.IsEmpty()) return std::nullopt;
  return TPersonName{people.FieldByName("NOM_EMPL").AsString(),
                     people.FieldByName("APE_EMPL").AsString(),
                     people.FieldByName("COD_INTE").AsString()};
}

// A person found shows his names; one that exists nowhere says so.
void ShowPerson(const std::optional<TPersonName>& person, const TPersonFields& fields) {
  fields.Names->SetAsString(person ? person->Names : kNotInDatabase);
  fields.Surnames->SetAsString(person ? person->Surnames : kNotInDatabase);
  fields.InternalCode->SetAsString(person ? person->InternalCode : std::string());
}

// The code a name is kept by: the text of a text code, the integer of any
// other.
std::string CodeKey(const data::TField& code, TFieldType type) {
  return type == TFieldType::String ? code.AsString() : std::to_string(code.AsInteger());
}

rt::Variant CodeParameter(const data::TField& code, TFieldType type) {
  switch (type) {
    case TFieldType::String:
      return rt::Variant(code.AsString());
    case TFieldType::Float:
      return rt::Variant(code.AsFloat());
    default:
      return rt::Variant(code.AsInteger());
  }
}

// The value kept under `key`, read with `read` the first time it is asked for.
template <class TKey, class TValue, class TRead>
const TValue& Known(std::map<TKey, TValue>& known, const TKey& key, TRead read) {
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(key, read()).first;
  return found->second;
}

const suite::TDtmGnLibre& GeneralUtilities() {
  static const suite::TDtmGnLibre utilities;
  return suite::DtmGnLibre != nullptr ? *suite::DtmGnLibre : utilities;
}

}  // namespace

void TDtmNmContr::ForgetShownNames() {
  name_lookups_->Forget();
}

void TDtmNmContr::QryNmContrBeforeRefresh(data::TDataSet&) {
  ForgetShownNames();
}

void TDtmNmContr::QryNmContrCalcFields(data::TDataSet& dataSet) {
  (void)dataSet;
  TNameLookups& lookups = *name_lookups_;
  const int64_t companyCode = lookups.Company->AsInteger();
  const rt::Variant company(companyCode);

  // 1. The coded names: a null code names nothing.
  for (TNameLookups::TCached& lookup : lookups.Cached) {
    const TCachedLookupEntry& entry = *lookup.Entry;
    const data::TField& code = *lookup.Code;
    if (code.IsNull()) {
      lookup.Target->SetAsString(std::string());
      continue;
    }
    lookup.Target->SetAsString(
        Known(lookup.Names, TNameKey{companyCode, CodeKey(code, entry.CodeType)}, [&] {
          data::TClientDataSet& set = *lookup.Set;
          OpenWithParams(set,
                         {{entry.CompanyParam, TFieldType::SmallInt, company},
                          {entry.CodeParam, entry.CodeType, CodeParameter(code, entry.CodeType)}});
          return set.IsEmpty() ? std::string() : lookup.Shown->AsString();
        }));
  }

  // 2. and 3. The employee and the boss (who may belong to another company).
  auto personOfCompany = [&](double code) {
    return Known(lookups.KnownPeople, TPersonKey{companyCode, code}, [&] {
      OpenWithParams(*lookups.People, {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
                                       {"PFL_COD_EMPL", TFieldType::Float, rt::Variant(code)}});
      return PersonFound(*lookups.People);
    });
  };
  if (!lookups.Employee->IsNull())
    ShowPerson(personOfCompany(lookups.Employee->AsFloat()), lookups.EmployeeName);
  if (!lookups.Boss->IsNull()) {
    const double boss = lookups.Boss->AsFloat();
    std::optional<TPersonName> found = personOfCompany(boss);
    if (!found)
      found = Known(lookups.KnownAnywhere, boss, [&] {
        OpenWithParams(*lookups.PeopleOfAnyCompany,
                       {{"P_COD_EMPL", TFieldType::Float, rt::Variant(boss)}});
        return PersonFound(*lookups.PeopleOfAnyCompany);
      });
    ShowPerson(found, lookups.BossName);
  }

  // 4. The related position.
  if (!lookups.RelatedPosition->IsNull()) {
    const data::TField& related = *lookups.RelatedPosition;
    lookups.RelatedPositionName->SetAsString(
        Known(lookups.KnownRelatedPositions, TNameKey{companyCode, related.AsString()}, [&] {
          data::TClientDataSet& positions = *lookups.RelatedPositions;
          GeneralUtilities().ReConsultar(positions, {company, related.Value()});
          return positions.IsEmpty() ? std::string() : positions.FieldByName("NOM_CARE").AsString();
        }));
  }

  // 5. The cost distribution, when its module is installed.
  if (gBoDistri) {
    data::TClientDataSet& distribution = *lookups.DistributionTree;
    if (distribution.Active()) {
      const data::TField& name = *lookups.DistributionName;
      for (const TNameLookups::TDistribution& entry : lookups.Distribution) {
        const rt::Variant key(rt::Variant::Array{rt::Variant(entry.TreeType), entry.Tree->Value(),
                                                 entry.Node->Value()});
        if (distribution.Locate("TAR_CODI;ARB_CONT;ARB_CODI", key))
          entry.Target->SetAsString(name.AsString());
      }
    }
  }

  // 6. The level code: levels 2 to the tree's last, each at its width.
  const int levels = ObtMaxNivelArbol();
  std::string levelCode;
  for (int level = 2; level <= levels && level <= 7; ++level) {
    const size_t piece = static_cast<size_t>(level - 2);
    levelCode += GeneralUtilities().CorregirLongitud(
        kLevelWidths[piece], lookups.Levels[piece]->AsString(), 'D', '0', 'D');
  }
  lookups.LevelCode->SetAsString(levelCode);

  // 7. The salary date, the zero date when there is none.
  lookups.SalaryDateShown->SetAsDateTime(lookups.SalaryDate->AsDateTime());

  // 8. The names of the tree levels, through the suite's tree module.
  if (suite::DtmGnArbol != nullptr) CalculaNombresNiveles();

  // 9. The labour immunity.
  if (!lookups.Immunity->IsNull()) {
    const std::string code = lookups.Immunity->AsString();
    for (const TJobProtection& protection : kJobProtections)
      if (protection.Code == code) lookups.ImmunityName->SetAsString(std::string(protection.Name));
  }

  // 10. The seniority-bonus percentage that moving to the contract read.
  if (lookups.Company->AsInteger() == bonus_shown_.Company &&
      lookups.Employee->AsFloat() == bonus_shown_.Employee &&
      lookups.Number->AsString() == bonus_shown_.Number)
    lookups.BonusPercentage->SetAsFloat(bonus_shown_.Percentage);
}

void TDtmNmContr::QryNmContrCLA_CATEValidate(data::TField& sender) {
  const std::string value = sender.AsString();
  if (value.size() != 1 || kClassifications.find(value.front()) == std::string_view::npos)
    throw rt::Exception(kInvalidClassification);
}

}  // namespace contracts

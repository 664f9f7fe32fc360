// The names the contracts window shows beside the codes of a contract: each
// calculated field of QryNmContr reads its name from a small lookup data set,
// which stays open on the last code it was asked for and is only reopened when
// the contract's code differs. The classification of a lecturer's contract
// (CLA_CATE) is checked here too.
#include <array>
#include <string>
#include <string_view>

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

// How a lookup compares its key column with the contract's code.
enum class TKeyKind : uint8_t { Text, Integer };

struct TCachedLookupEntry {
  const char* CalcField;
  const char* DataSet;
  const char* CompanyParam;
  const char* CodeParam;
  TFieldType CodeType;
  const char* ContractField;
  const char* KeyColumn;
  TKeyKind Key;
  const char* ShownColumn;
  // The open data set is reused only when it also holds a row.
  bool ReuseNeedsRow;
};

// The cached name lookups, in the order the calculation runs them.
constexpr TCachedLookupEntry kCachedLookups[] = {
    {"DtfMotDeja", "QryNmMdeja", "PSM_COD_EMPR", "PST_COD_MDEJ", TFieldType::String, "cod_mdej",
     "COD_MDEJ", TKeyKind::Text, "NOM_MDEJ", false},
    {"DTfNmbTurno", "QryNmTurno", "PCODEMPR", "PSM_COD_TURN", TFieldType::SmallInt, "cod_turn",
     "cod_turn", TKeyKind::Integer, "nom_turn", false},
    {"DtfNmbGrtur", "QryNmGrtur", "PSM_COD_EMPR", "PSM_COD_GTUR", TFieldType::SmallInt, "cod_gtur",
     "COD_GTUR", TKeyKind::Integer, "nom_gtur", false},
    {"DtfNmbCarg", "QryBusCarg", "PSM_COD_EMPR", "PST_COD_CARG", TFieldType::String, "cod_carg",
     "COD_CARG", TKeyKind::Text, "NOM_CARG", false},
    {"DtfEstCarg", "QryEStCarg", "PSM_COD_EMPR", "PST_COD_ESCA", TFieldType::String, "cod_esca",
     "COD_ESCA", TKeyKind::Text, "NOM_ESCA", false},
    {"DtfNmbCenp", "QryNmCentp", "PSM_COD_EMPR", "PSM_COD_CENP", TFieldType::SmallInt, "cod_cenp",
     "COD_CENP", TKeyKind::Integer, "NOM_CENP", false},
    {"DtfNmbCosto", "QryCenCost", "PSM_COD_EMPR", "PSM_COD_CCOS", TFieldType::SmallInt, "cod_ccos",
     "COD_CCOS", TKeyKind::Integer, "NOM_CCOS", false},
    {"DtfTipNomi", "QryBusNomi", "PSM_COD_EMPR", "PSM_COD_TNOM", TFieldType::SmallInt, "cod_tnom",
     "COD_TNOM", TKeyKind::Integer, "NOM_TNOM", false},
    {"DtfNmbArea", "QrySoAreas", "PSM_COD_EMPR", "PIN_COD_AREA", TFieldType::Integer, "cod_area",
     "COD_AREA", TKeyKind::Integer, "NOM_AREA", true},
    {"DtfNomGrupo", "QryBusGrup", "PSM_COD_EMPR", "PSM_COD_GPRO", TFieldType::SmallInt, "cod_gpro",
     "COD_GPRO", TKeyKind::Integer, "NOM_GPRO", false},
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

}  // namespace

// The fields of every lookup, resolved once when the data module binds the
// calculation. The cached lookup sets declare their columns as persistent
// fields, so their key and shown fields survive every reopen.
struct TDtmNmContr::TNameLookups {
  struct TCached {
    const TCachedLookupEntry* Entry;
    data::TClientDataSet* Set;
    data::TField* CompanyKey;
    data::TField* Key;
    data::TField* Shown;
    data::TField* Code;
    data::TField* Target;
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
};

void TDtmNmContr::ResolveNameLookups() {
  suite::SClientDataSet& contract = QryNmContr();
  auto lookups = std::make_shared<TNameLookups>();
  for (const TCachedLookupEntry& entry : kCachedLookups) {
    data::TClientDataSet& set = DataSet(entry.DataSet);
    lookups->Cached.push_back(
        {&entry, &set, &set.FieldByName("COD_EMPR"), &set.FieldByName(entry.KeyColumn),
         &set.FieldByName(entry.ShownColumn), &contract.FieldByName(entry.ContractField),
         &contract.FieldByName(entry.CalcField)});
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

// The name of the person found in `people` (QryBiEmple or QryBiEmpleAux),
// or false when it holds no row.
bool TakePersonName(data::TClientDataSet& people, const TPersonFields& fields) {
  if (people.IsEmpty()) return false;
  fields.Names->SetAsString(people.FieldByName("NOM_EMPL").AsString());
  fields.Surnames->SetAsString(people.FieldByName("APE_EMPL").AsString());
  fields.InternalCode->SetAsString(people.FieldByName("COD_INTE").AsString());
  return true;
}

void MarkPersonMissing(const TPersonFields& fields) {
  fields.Names->SetAsString(kNotInDatabase);
  fields.Surnames->SetAsString(kNotInDatabase);
  fields.InternalCode->SetAsString("");
}

bool SameKey(const data::TField& key, const data::TField& code, TKeyKind kind) {
  if (kind == TKeyKind::Text) return key.AsString() == code.AsString();
  return key.AsInteger() == code.AsInteger();
}

rt::Variant CodeParameter(const data::TField& code, TFieldType type) {
  if (code.IsNull()) return rt::Variant::Null();
  switch (type) {
    case TFieldType::String:
      return rt::Variant(code.AsString());
    case TFieldType::Float:
      return rt::Variant(code.AsFloat());
    default:
      return rt::Variant(code.AsInteger());
  }
}

const suite::TDtmGnLibre& GeneralUtilities() {
  static const suite::TDtmGnLibre utilities;
  return suite::DtmGnLibre != nullptr ? *suite::DtmGnLibre : utilities;
}

}  // namespace

void TDtmNmContr::QryNmContrCalcFields(data::TDataSet& dataSet) {
  (void)dataSet;
  const TNameLookups& lookups = *name_lookups_;
  const rt::Variant company(lookups.Company->AsInteger());

  // 1. Names kept open on the last code asked for.
  for (const TNameLookups::TCached& lookup : lookups.Cached) {
    const TCachedLookupEntry& entry = *lookup.Entry;
    data::TClientDataSet& set = *lookup.Set;
    // The set holds the row of the contract's company and code, or it is
    // read again: two companies may give one code different names.
    const bool reusable = set.Active() && (!entry.ReuseNeedsRow || !set.IsEmpty()) &&
                          lookup.CompanyKey->AsInteger() == company.AsInteger() &&
                          SameKey(*lookup.Key, *lookup.Code, entry.Key);
    if (!reusable)
      OpenWithParams(
          set, {{entry.CompanyParam, TFieldType::SmallInt, company},
                {entry.CodeParam, entry.CodeType, CodeParameter(*lookup.Code, entry.CodeType)}});
    const bool named = !set.IsEmpty() && !lookup.Code->IsNull();
    lookup.Target->SetAsString(named ? lookup.Shown->AsString() : std::string());
  }

  // 2. and 3. The employee and the boss (who may belong to another company).
  data::TClientDataSet& people = *lookups.People;
  auto openPerson = [&](const data::TField& code) {
    OpenWithParams(people, {{"PSM_COD_EMPR", TFieldType::SmallInt, company},
                            {"PFL_COD_EMPL", TFieldType::Float, rt::Variant(code.AsFloat())}});
  };
  if (!lookups.Employee->IsNull()) {
    openPerson(*lookups.Employee);
    if (!TakePersonName(people, lookups.EmployeeName)) MarkPersonMissing(lookups.EmployeeName);
  }
  if (!lookups.Boss->IsNull()) {
    openPerson(*lookups.Boss);
    if (!TakePersonName(people, lookups.BossName)) {
      data::TClientDataSet& anyCompany = *lookups.PeopleOfAnyCompany;
      OpenWithParams(anyCompany,
                     {{"P_COD_EMPL", TFieldType::Float, rt::Variant(lookups.Boss->AsFloat())}});
      if (!TakePersonName(anyCompany, lookups.BossName)) MarkPersonMissing(lookups.BossName);
    }
  }

  // 4. The related position.
  if (!lookups.RelatedPosition->IsNull()) {
    data::TClientDataSet& related = *lookups.RelatedPositions;
    GeneralUtilities().ReConsultar(related, {company, lookups.RelatedPosition->Value()});
    lookups.RelatedPositionName->SetAsString(
        related.IsEmpty() ? std::string() : related.FieldByName("NOM_CARE").AsString());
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

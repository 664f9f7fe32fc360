// The catalogue check of a contract field: the field's lookup data set is
// reopened for the company and the proposed code and must hold that code. The
// lookup stays open on the last code asked, as the calculated names expect.
#pragma once

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"

namespace contracts {

struct TCatalogueCheck {
  const char* DataSet;
  const char* CompanyParam;
  const char* CodeParam;
  data::TFieldType CodeType;
  // The column the code is located in; null: the reopened set must hold a row.
  const char* LocatedBy;
  const char* Message;
};

// The proposed code as the lookup's parameter and locate value.
inline rt::Variant CatalogueCode(const data::TField& field, data::TFieldType type) {
  if (type == data::TFieldType::String) return rt::Variant(field.AsString());
  return rt::Variant(field.AsInteger());
}

// Reopens the lookup on the proposed code; whether it holds that code.
inline bool CatalogueHolds(TDtmNmContr& module, const TCatalogueCheck& check,
                           const data::TField& field) {
  data::TClientDataSet& lookup = module.DataSet(check.DataSet);
  const rt::Variant code = CatalogueCode(field, check.CodeType);
  OpenWithParams(
      lookup, {{check.CompanyParam, data::TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
               {check.CodeParam, check.CodeType, code}});
  if (check.LocatedBy == nullptr) return !lookup.IsEmpty();
  return lookup.Locate(check.LocatedBy, code);
}

// Refuses a code the company's catalogue lacks; an empty value passes
// unchecked.
inline void CheckCatalogue(TDtmNmContr& module, const TCatalogueCheck& check,
                           const data::TField& field) {
  if (field.IsNull()) return;
  if (!CatalogueHolds(module, check, field)) throw rt::Exception(check.Message);
}

}  // namespace contracts

// A small in-memory contract set for the data layer's tests: company,
// employee, contract number (fixed-char), name, salary and hiring date.
#pragma once

#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "rt/DateTime.h"

namespace datatest {

struct ContractRow {
  int company;
  double employee;
  std::string number;
  std::string name;
  double salary;
};

inline void DefineContractFields(data::TClientDataSet& ds) {
  ds.AddField("COD_EMPR", data::TFieldType::SmallInt);
  ds.AddField("COD_EMPL", data::TFieldType::Float);
  ds.AddField("NRO_CONT", data::TFieldType::String, 12).SetFixedChar(true);
  ds.AddField("NOM_EMPL", data::TFieldType::String, 10).SetDisplayLabel("Nombres");
  ds.AddField("SUE_BASI", data::TFieldType::Currency);
  ds.AddField("FEC_INGR", data::TFieldType::Date);
}

// Opens `ds` in memory with the rows given, every row unmodified.
inline void FillContracts(data::TClientDataSet& ds, const std::vector<ContractRow>& rows) {
  if (ds.FieldCount() == 0) DefineContractFields(ds);
  ds.CreateDataSet();
  for (const ContractRow& r : rows) {
    ds.Append();
    ds.FieldByName("COD_EMPR").SetAsInteger(r.company);
    ds.FieldByName("COD_EMPL").SetAsFloat(r.employee);
    ds.FieldByName("NRO_CONT").SetAsString(r.number);
    ds.FieldByName("NOM_EMPL").SetAsString(r.name);
    ds.FieldByName("SUE_BASI").SetAsFloat(r.salary);
    ds.FieldByName("FEC_INGR").SetAsDateTime(rt::EncodeDate(2024, 2, 1));
    ds.Post();
  }
  ds.MergeChangeLog();
  ds.First();
}

inline std::vector<ContractRow> ThreeContracts() {
  return {{1, 100, "1", "Ana", 1000}, {1, 200, "2", "Bruno", 2000}, {2, 100, "1", "Carmen", 3000}};
}

}  // namespace datatest

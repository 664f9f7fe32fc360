// The suite's client data set: a client data set on the application server
// with the suite's additions. Its provider is "DtsP" plus its name without the
// "Qry" or "Cds" prefix (QryNmContr uses DtsPNmContr) unless one is set; it
// applies each post and delete at once (AutoApply, on by default); SMainTable
// names the table its changes go to.
#pragma once

#include <string>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"

namespace suite {

class SClientDataSet : public data::TClientDataSet {
 public:
  explicit SClientDataSet(std::string name = {});

  // "DtsP" + the name without a leading "Qry" or "Cds" (any case).
  static std::string DefaultProviderName(const std::string& dataSetName);

  // The table the data set updates; empty: the provider's own.
  const std::string& SMainTable() const { return MainTable(); }
  void SetSMainTable(std::string table) { SetMainTable(std::move(table)); }
  // Carried as the stream gives them.
  bool SAuditFields() const { return audit_fields_; }
  void SetSAuditFields(bool on) { audit_fields_ = on; }
  int Company() const { return company_; }
  void SetCompany(int company) { company_ = company; }

 private:
  bool audit_fields_ = false;
  int company_ = 0;
};

// The suite's data source.
class SDataSource : public data::TDataSource {
 public:
  using data::TDataSource::TDataSource;
};

}  // namespace suite

// The catalogue of the contracts data module's client data sets: one entry per
// set with its provider, main table, statement, parameters and persistent
// fields. The data module creates its sets from this table (TDtmNmContr);
// nothing else declares a set.
//
// Fields and parameters are written as "NAME:type" items separated by ";".
// The type is a letter with an optional size: s string, c fixed-width string,
// h small integer, i integer, f float, t date-time, d date; "!" after it marks
// a required field and "k" a key field (flagged in-key for the apply), e.g.
// "COD_EMPR:h!k;NOM_EMPR:s90". A set whose entry lists no fields takes its
// fields from the columns it reads.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace contracts {

enum class TDataSetKind {
  Remote,    // a suite client data set on the application server
  InMemory,  // a client data set that lives in memory only
};

struct TDataSetEntry {
  std::string_view Name = {};
  TDataSetKind Kind = TDataSetKind::Remote;
  // Empty: "DtsP" plus the name without its "Qry", "Cds" or "Qr" prefix.
  std::string_view Provider = {};
  std::string_view MainTable = {};
  // Empty: the provider's own statement.
  std::string_view Statement = {};
  std::string_view Params = {};
  std::string_view Fields = {};
  // False: posted rows wait for the post-save propagation to apply them.
  bool AutoApply = true;
  // The suite component's audit-field switch.
  bool AuditFields = false;
};

// Every data set of the module, QryNmContr first.
std::span<const TDataSetEntry> DataSetCatalogue();

// The provider a set uses: its entry's provider, or the naming rule.
std::string ProviderNameOf(const TDataSetEntry& entry);

}  // namespace contracts

// The internal career record (BI_HVINT): a change of a contract closes the
// contract's current career row and appends a row copied from the contract.
#pragma once

#include <vector>

#include "contracts/DtmNmContr.h"
#include "rt/DateTime.h"

namespace contracts {

// Writes career rows copied from the current record of one source data set
// (InsertaHojaVidaInterna is one write of a new writer). The boss moves write
// a row for each subordinate they move: a writer kept across the loop looks up
// the columns of both sides by name once, while the source stays open and the
// career set is not opened again.
class TCareerRecordWriter {
 public:
  // REQUIRES: `source` is open and outlives the writer.
  TCareerRecordWriter(TDtmNmContr& module, data::TDataSet& source);
  // The record of the source's current row, with the module's flags as
  // InsertaHojaVidaInterna reads them.
  void Write();

 private:
  // The columns the new row is copied from, and those it fills in the open
  // career set, in the order of the row's columns (none where the value
  // comes from elsewhere).
  void ResolveSources();
  void ResolveTargets(data::TDataSet& career);
  // Closes the contract's current career row (QryActHvint), stamped `now`.
  void CloseCurrentRow(rt::TDateTime now);

  TDtmNmContr& module_;
  data::TDataSet& source_;
  const data::TField* employee_ = nullptr;
  const data::TField* contractNumber_ = nullptr;
  std::vector<const data::TField*> sources_;
  std::vector<data::TField*> columns_;
};

}  // namespace contracts

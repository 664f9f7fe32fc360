// What travels between a client data set and the application server: the
// columns and rows of a result (TDataPacket), the changes a client sends back
// (TDelta) and the server's per-record answer (TApplyResult). Packets are moved,
// not copied: a client data set takes the rows of its packet as its own storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CellStore.h"
#include "data/FieldType.h"
#include "rt/Variant.h"

namespace data {

// Provider flags of a column when changes are applied.
struct TProviderFlags {
  bool InUpdate = true;  // the column is written by updates and inserts
  bool InWhere = true;   // the column may serve to find the row
  bool InKey = false;    // the column is part of the key that finds the row
};

struct TColumnDesc {
  std::string Name;
  TFieldType DataType = TFieldType::Unknown;
  int Size = 0;            // declared width of text columns, 0 otherwise
  bool FixedChar = false;  // CHAR(n): stored without trailing blanks
  bool Required = false;
  bool ReadOnly = false;
  bool AutoIncrement = false;  // identity column assigned by the server
  TProviderFlags Flags;
};

struct TDataPacket {
  std::vector<TColumnDesc> Columns;
  // Row-major cells: row r, column c is Cells[r * Columns.size() + c].
  std::vector<rt::Variant> Cells;
  // The same cells with each distinct value kept once (CellStore.h), as the
  // server sends them, in place of Cells (which is then empty): a large
  // result never exists value by value. At and RowCount read either.
  TCellStore Pooled;

  size_t ColumnCount() const { return Columns.size(); }
  size_t CellCount() const { return Cells.empty() ? Pooled.size() : Cells.size(); }
  size_t RowCount() const { return Columns.empty() ? 0 : CellCount() / Columns.size(); }
  const rt::Variant& At(size_t row, size_t column) const {
    const size_t index = row * Columns.size() + column;
    return Cells.empty() ? Pooled[index] : Cells[index];
  }
  // Index of the column named (case-insensitive), or -1.
  int IndexOf(const std::string& name) const;
};

enum class TUpdateKind { Modify, Insert, Delete };

// One changed column of a record.
struct TDeltaChange {
  int Column = 0;  // index into TDelta::Columns
  rt::Variant OldValue;
  rt::Variant NewValue;
};

struct TDeltaRecord {
  TUpdateKind Kind = TUpdateKind::Modify;
  // Old values of the key columns (TDelta::KeyColumns order); Modify and Delete
  // find the row by them.
  std::vector<rt::Variant> KeyValues;
  // Modify: the columns that changed. Insert: every column with a value.
  std::vector<TDeltaChange> Changes;
};

// How an update finds its row: by the old key values only, or also by the
// old values of the columns it changes, so that a change another user made
// to one of those columns since the read is a conflict (the record is not
// found) instead of being overwritten; changes to other columns still merge.
enum class TUpdateMode { WhereKeyOnly, WhereChanged };

struct TDelta {
  std::string MainTable;  // empty: the provider's own main table
  TUpdateMode UpdateMode = TUpdateMode::WhereChanged;
  std::vector<TColumnDesc> Columns;
  std::vector<int> KeyColumns;  // indexes into Columns of the columns flagged InKey
  std::vector<TDeltaRecord> Records;
};

enum class TApplyErrorKind {
  KeyViolation,  // an insert or update collides with an existing key
  RowNotFound,   // the row to update or delete is not there by its old key
  Constraint,    // another database constraint failed
  Other,
};

struct TApplyError {
  size_t Record = 0;  // index into TDelta::Records
  TApplyErrorKind Kind = TApplyErrorKind::Other;
  int ErrorCode = 0;
  std::string Message;
};

struct TApplyResult {
  // Records that failed, in the order they were tried.
  std::vector<TApplyError> Errors;
  // Identity values the server assigned to inserted records (record index,
  // column index, value), for the client to show.
  struct Assigned {
    size_t Record = 0;
    int Column = 0;
    rt::Variant Value;
  };
  std::vector<Assigned> AssignedValues;
  int ErrorCount() const { return static_cast<int>(Errors.size()); }
};

}  // namespace data

/*
 * Converts the data layer's values to protobuf messages and back through overloads that build on
 * one another: params, deltas and apply results pass the values they carry to the Variant pair,
 * and a delta passes its columns to the column pair. The ToWire functions fill a message the
 * caller supplies and append to its repeated fields without clearing them, so they expect a fresh
 * message; the reading functions build a new object. Enumerations travel as their integer values,
 * so both ends must number them alike.
 */
#include "remote/Wire.h"

#include "rt/Exception.h"

namespace remote {

using zn::remote::Value;

// Selects the member of the message that matches the variant's kind, and FromWire decides by which
// member is set. An array calls this function again for each item, so arrays may nest.
void ToWire(const rt::Variant& value, Value& wire) {
  switch (value.kind()) {
    case rt::Variant::Kind::Empty:
      // Empty and Null have markers of their own so that they stay distinct; the reader looks at
      // which marker is set, not at its true value.
      wire.set_empty(true);
      return;
    case rt::Variant::Kind::Null:
      wire.set_null(true);
      return;
    case rt::Variant::Kind::Bool:
      wire.set_boolean(value.AsBoolean());
      return;
    case rt::Variant::Kind::Int:
      wire.set_integer(value.IntRef());
      return;
    case rt::Variant::Kind::Double:
      wire.set_real(value.DoubleRef());
      return;
    case rt::Variant::Kind::String:
      wire.set_text(value.StringRef());
      return;
    case rt::Variant::Kind::Date:
      // The date travels as its day number, a double like a real, but under its own member so that
      // it comes back as a date.
      wire.set_date(value.AsDateTime().Value);
      return;
    case rt::Variant::Kind::Array: {
      // Asking for the mutable array selects that member even if no item follows, so an array of
      // no items comes back as an array and not as Empty.
      zn::remote::Values* items = wire.mutable_array();
      for (const rt::Variant& item : value.AsArray()) ToWire(item, *items->add_items());
      return;
    }
  }
}

rt::Variant FromWire(const Value& wire) {
  switch (wire.kind_case()) {
    case Value::kEmpty:
    // A message in which nothing was set reads as Empty, the same as one marked empty.
    case Value::KIND_NOT_SET:
      return rt::Variant();
    case Value::kNull:
      return rt::Variant::Null();
    case Value::kBoolean:
      return rt::Variant(wire.boolean());
    case Value::kInteger:
      // The cast fixes the type the variant is built from, whatever integer type the generated
      // accessor returns on the platform.
      return rt::Variant(static_cast<long long>(wire.integer()));
    case Value::kReal:
      return rt::Variant(wire.real());
    case Value::kText:
      return rt::Variant(wire.text());
    case Value::kDate:
      return rt::Variant(rt::TDateTime(wire.date()));
    case Value::kArray: {
      rt::Variant::Array items;
      items.reserve(wire.array().items_size());
      for (const Value& item : wire.array().items()) items.push_back(FromWire(item));
      return rt::Variant(std::move(items));
    }
  }
  // Reached only with a kind that has no case above, which then reads as Empty.
  return rt::Variant();
}

void ToWire(const data::TParams& params,
            google::protobuf::RepeatedPtrField<zn::remote::Param>& wire) {
  for (const data::TParam& param : params) {
    zn::remote::Param& out = *wire.Add();
    out.set_name(param.Name);
    out.set_data_type(static_cast<int>(param.DataType));
    ToWire(param.Value, *out.mutable_value());
  }
}

data::TParams FromWire(const google::protobuf::RepeatedPtrField<zn::remote::Param>& wire) {
  data::TParams params;
  for (const zn::remote::Param& in : wire) {
    // The parameter is created inside the collection with its type and name, and its value is then
    // set through the returned reference. Order and repeated names are passed on as they come.
    data::TParam& param =
        params.CreateParam(static_cast<data::TFieldType>(in.data_type()), in.name());
    param.Value = FromWire(in.value());
  }
  return params;
}

// The three update flags are flattened beside the other properties and regrouped under Flags on
// reading. A property added here must also be added to the reader below, or it silently keeps its
// default on the other side.
void ToWire(const data::TColumnDesc& column, zn::remote::Column& wire) {
  wire.set_name(column.Name);
  wire.set_data_type(static_cast<int>(column.DataType));
  wire.set_size(column.Size);
  wire.set_fixed_char(column.FixedChar);
  wire.set_required(column.Required);
  wire.set_read_only(column.ReadOnly);
  wire.set_auto_increment(column.AutoIncrement);
  wire.set_in_update(column.Flags.InUpdate);
  wire.set_in_where(column.Flags.InWhere);
  wire.set_in_key(column.Flags.InKey);
}

data::TColumnDesc FromWire(const zn::remote::Column& wire) {
  data::TColumnDesc column;
  column.Name = wire.name();
  column.DataType = static_cast<data::TFieldType>(wire.data_type());
  column.Size = wire.size();
  column.FixedChar = wire.fixed_char();
  column.Required = wire.required();
  column.ReadOnly = wire.read_only();
  column.AutoIncrement = wire.auto_increment();
  column.Flags.InUpdate = wire.in_update();
  column.Flags.InWhere = wire.in_where();
  column.Flags.InKey = wire.in_key();
  return column;
}

// Key columns and changes name a column by its position in Columns, so the columns must travel in
// their order: with columns A and B, a change to B carries 1.
void ToWire(const data::TDelta& delta, zn::remote::ApplyRequest& wire) {
  wire.set_main_table(delta.MainTable);
  wire.set_update_mode(static_cast<int>(delta.UpdateMode));
  for (const data::TColumnDesc& column : delta.Columns) ToWire(column, *wire.add_columns());
  for (int key : delta.KeyColumns) wire.add_key_columns(key);
  for (const data::TDeltaRecord& record : delta.Records) {
    zn::remote::DeltaRecord& out = *wire.add_records();
    out.set_kind(static_cast<int>(record.Kind));
    for (const rt::Variant& key : record.KeyValues) ToWire(key, *out.add_key_values());
    for (const data::TDeltaChange& change : record.Changes) {
      zn::remote::Change& c = *out.add_changes();
      c.set_column(change.Column);
      ToWire(change.OldValue, *c.mutable_old_value());
      ToWire(change.NewValue, *c.mutable_new_value());
    }
  }
}

// Rebuilds a delta and checks each column position and change kind on the way. A bad one raises
// rt::Exception, so the caller never gets a half-read delta.
data::TDelta DeltaFromWire(const zn::remote::ApplyRequest& wire) {
  data::TDelta delta;
  delta.MainTable = wire.main_table();
  // A mode number other than that of WhereKeyOnly reads as WhereChanged; no mode raises.
  delta.UpdateMode = wire.update_mode() == static_cast<int>(data::TUpdateMode::WhereKeyOnly)
                         ? data::TUpdateMode::WhereKeyOnly
                         : data::TUpdateMode::WhereChanged;
  for (const zn::remote::Column& column : wire.columns()) delta.Columns.push_back(FromWire(column));
  // Counted once the columns are read, because the checks below depend on it: with 3 columns,
  // positions 0 to 2 pass and -1 or 3 raises; with none, any position raises.
  const int columns = static_cast<int>(delta.Columns.size());
  for (int key : wire.key_columns()) {
    if (key < 0 || key >= columns)
      throw rt::Exception("Columna de llave fuera de rango en el delta");
    delta.KeyColumns.push_back(key);
  }
  delta.Records.reserve(wire.records_size());
  for (const zn::remote::DeltaRecord& in : wire.records()) {
    data::TDeltaRecord& record = delta.Records.emplace_back();
    // The bound relies on Delete being the last kind and on the kinds running from 0 without gaps;
    // a kind added after it would be refused here.
    if (in.kind() < 0 || in.kind() > static_cast<int>(data::TUpdateKind::Delete))
      throw rt::Exception("Tipo de cambio no válido en el delta");
    record.Kind = static_cast<data::TUpdateKind>(in.kind());
    for (const Value& key : in.key_values()) record.KeyValues.push_back(FromWire(key));
    for (const zn::remote::Change& c : in.changes()) {
      if (c.column() < 0 || c.column() >= columns)
        throw rt::Exception("Columna fuera de rango en el delta");
      // The braces fill the change by position, so column, old value and new value must stay in
      // the order the structure declares them.
      record.Changes.push_back({c.column(), FromWire(c.old_value()), FromWire(c.new_value())});
    }
  }
  return delta;
}

// Errors and assigned values travel as separate lists, each entry with its record's number; a
// result with neither gives a message with nothing in it.
void ToWire(const data::TApplyResult& result, zn::remote::ApplyReply& wire) {
  for (const data::TApplyError& error : result.Errors) {
    zn::remote::ApplyError& out = *wire.add_errors();
    out.set_record(error.Record);
    out.set_kind(static_cast<int>(error.Kind));
    out.set_error_code(error.ErrorCode);
    out.set_message(error.Message);
  }
  for (const data::TApplyResult::Assigned& assigned : result.AssignedValues) {
    zn::remote::AssignedValue& out = *wire.add_assigned();
    out.set_record(assigned.Record);
    out.set_column(assigned.Column);
    ToWire(assigned.Value, *out.mutable_value());
  }
}

data::TApplyResult FromWire(const zn::remote::ApplyReply& wire) {
  data::TApplyResult result;
  for (const zn::remote::ApplyError& in : wire.errors())
    result.Errors.push_back({static_cast<size_t>(in.record()),
                             static_cast<data::TApplyErrorKind>(in.kind()), in.error_code(),
                             in.message()});
  for (const zn::remote::AssignedValue& in : wire.assigned())
    result.AssignedValues.push_back(
        {static_cast<size_t>(in.record()), in.column(), FromWire(in.value())});
  return result;
}

}  // namespace remote

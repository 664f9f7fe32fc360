// The plain XML data packet of client data sets:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD fieldname="NOM_EMPL" attrname="NOM_EMPL" fieldtype="string" WIDTH="25"
//            label="Nombres"/> ...
//   </FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW NOM_EMPL="Ana"/> ...</ROWDATA></DATAPACKET>
// Numbers are written with '.' whatever the workstation's separators; dates
// as yyyymmdd, times as hh:nn:ssmmm, date-times as both joined by 'T'; blobs
// as two hex digits per byte.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include <pugixml.hpp>

#include "data/ClientDataSet.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace data {
namespace {

// One row ties a field type to the fieldtype and SUBTYPE texts that stand for it in the packet.
// The table is read both ways: NameOf searches by type when writing, TypeOf by the two texts when
// reading.
struct TypeName {
  TFieldType type;
  const char* fieldType;
  const char* subType;  // "" for none
};

// The order of rows counts. The first one is NameOf's fallback, and where several rows share a
// fieldType, the earliest wins when the subtype is not recognised: "i4" gives Integer, "r8" gives
// Float, "bin.hex" gives Memo.
constexpr TypeName kTypeNames[] = {
    {TFieldType::String, "string", ""},     {TFieldType::WideString, "string.uni", ""},
    {TFieldType::SmallInt, "i2", ""},       {TFieldType::Integer, "i4", ""},
    {TFieldType::AutoInc, "i4", "Autoinc"}, {TFieldType::LargeInt, "i8", ""},
    {TFieldType::Float, "r8", ""},          {TFieldType::Currency, "r8", "Money"},
    {TFieldType::Boolean, "boolean", ""},   {TFieldType::Date, "date", ""},
    {TFieldType::Time, "time", ""},         {TFieldType::DateTime, "dateTime", ""},
    {TFieldType::Memo, "bin.hex", "Text"},  {TFieldType::Blob, "bin.hex", ""},
};

// A type without a row is described as "string", which agrees with the default case of FormatCell,
// where the value goes out as its text.
const TypeName& NameOf(TFieldType type) {
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return t;
  return kTypeNames[0];
}

// The first pass wants both texts to match, so "r8" with "Money" is Currency. The second ignores
// the subtype, so "r8" with an unfamiliar one still loads, as Float. An unknown fieldtype raises.
TFieldType TypeOf(const std::string& fieldType, const std::string& subType) {
  for (const TypeName& t : kTypeNames)
    if (fieldType == t.fieldType && subType == t.subType) return t.type;
  for (const TypeName& t : kTypeNames)
    if (fieldType == t.fieldType) return t.type;
  throw rt::Exception("Unknown field type '" + fieldType + "' in data packet");
}

// An XML name for a field: letters, digits, '_', '-', '.'; others become '_'.
std::string AttributeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    // Character classification functions are undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept, so the multi-byte letters of UTF-8 pass through whole.
    out += (std::isalnum(u) || c == '_' || c == '-' || c == '.' || u >= 0x80) ? c : '_';
  }
  // An XML name may not start with a digit, '-' or '.', nor be empty. "2DO PAGO" first becomes
  // "2DO_PAGO" and then "_2DO_PAGO"; an empty name becomes "_".
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '-' ||
      out[0] == '.')
    out.insert(out.begin(), '_');
  return out;
}

// Milliseconds follow the seconds without a separator: 9:05:07 and 30 ms give "09:05:07030".
// ParseTime reads by position, so the zero padding is part of the format.
std::string FormatTime(rt::TDateTime value) {
  const rt::TimeParts t = rt::DecodeTime(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d%03d", t.Hour, t.Minute, t.Second,
                t.Millisecond);
  return buffer;
}

std::string FormatDate(rt::TDateTime value) {
  const rt::DateParts d = rt::DecodeDate(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.Year, d.Month, d.Day);
  return buffer;
}

// Writes the text that ParseCell reads back for the same type; a change to one needs the matching
// change in the other. XMLData skips cells without a value before calling it.
std::string FormatCell(TFieldType type, const rt::Variant& value) {
  switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::LargeInt:
      return std::to_string(value.AsInteger());
    case TFieldType::Float:
    case TFieldType::Currency: {
      char buffer[32];
      // to_chars ignores the locale and gives the shortest text that reads back as the same
      // double, which fits well within 32 characters.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.AsFloat());
      return std::string(buffer, end);
    }
    case TFieldType::Boolean:
      return value.AsBoolean() ? "TRUE" : "FALSE";
    case TFieldType::Date:
      return FormatDate(value.AsDateTime());
    case TFieldType::Time:
      return FormatTime(value.AsDateTime());
    case TFieldType::DateTime:
      return FormatDate(value.AsDateTime()) + "T" + FormatTime(value.AsDateTime());
    case TFieldType::Blob: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const std::string bytes = value.AsString();
      std::string hex;
      hex.reserve(bytes.size() * 2);
      // Iterating as unsigned char keeps both table indexes within 0 to 15: byte 0x4F gives 4 and
      // 15, written "4F".
      for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
      }
      return hex;
    }
    default:
      return value.AsString();
  }
}

[[noreturn]] void BadValue(const std::string& text, const std::string& field) {
  throw rt::Exception("Invalid value '" + text + "' for field '" + field + "' in data packet");
}

// Reads exactly count characters as a number. The length is tested first so the pointers stay
// inside the text, and the parse must use up the whole span: "1:" stops at the colon and is
// refused.
int Digits(const std::string& text, size_t at, size_t count, const std::string& field) {
  int value = 0;
  if (at + count > text.size()) BadValue(text, field);
  auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + count, value);
  if (ec != std::errc() || end != text.data() + at + count) BadValue(text, field);
  return value;
}

// Looks at eight characters from at and leaves the rest alone, so it serves both a lone date and
// the front of a date-time. A date that is not in the calendar, such as 20230230, raises.
double ParseDate(const std::string& text, size_t at, const std::string& field) {
  rt::TDateTime date;
  if (!rt::TryEncodeDate(Digits(text, at, 4, field), Digits(text, at + 4, 2, field),
                         Digits(text, at + 6, 2, field), date))
    BadValue(text, field);
  return date.Value;
}

double ParseTime(const std::string& text, size_t at, const std::string& field) {
  // Milliseconds may be absent: "09:05:07" has 8 characters and gets 0, while "09:05:07030" has 11
  // and gets 30.
  const int ms = text.size() >= at + 11 ? Digits(text, at + 8, 3, field) : 0;
  return rt::EncodeTime(Digits(text, at, 2, field), Digits(text, at + 3, 2, field),
                        Digits(text, at + 6, 2, field), ms)
      .Value;
}

rt::Variant ParseCell(TFieldType type, const std::string& text, const std::string& field) {
  switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::LargeInt: {
      long long value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // Both tests are needed: ec reports text that is no number or is out of range, and end
      // reveals leftovers, as in "12x".
      if (ec != std::errc() || end != text.data() + text.size()) BadValue(text, field);
      return rt::Variant(value);
    }
    case TFieldType::Float:
    case TFieldType::Currency: {
      double value = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size()) BadValue(text, field);
      return rt::Variant(value);
    }
    case TFieldType::Boolean:
      if (text == "TRUE") return rt::Variant(true);
      if (text == "FALSE") return rt::Variant(false);
      // BadValue does not return, so control cannot fall through into the Date case.
      BadValue(text, field);
    case TFieldType::Date:
      return rt::Variant(rt::TDateTime(ParseDate(text, 0, field)));
    case TFieldType::Time:
      return rt::Variant(rt::TDateTime(ParseTime(text, 0, field)));
    case TFieldType::DateTime: {
      // The length test must come first, as it guards text[8]. The date fills positions 0 to 7,
      // 'T' stands at 8 and the time starts at 9.
      if (text.size() < 9 || text[8] != 'T') BadValue(text, field);
      return rt::Variant(rt::TDateTime(ParseDate(text, 0, field) + ParseTime(text, 9, field)));
    }
    case TFieldType::Blob: {
      // An even length guarantees that the last pair read below lies wholly inside the text.
      if (text.size() % 2 != 0) BadValue(text, field);
      std::string bytes(text.size() / 2, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        // Each pair must be consumed in full: "4F" gives 79, but "4G" stops after one character
        // and is refused.
        auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
        if (ec != std::errc() || end != text.data() + 2 * i + 2) BadValue(text, field);
        bytes[i] = static_cast<char>(value);
      }
      return rt::Variant(std::move(bytes));
    }
    default:
      return rt::Variant(text);
  }
}

}  // namespace

// Describes the stored fields under FIELDS first, remembering how each is to be written, then
// writes the rows from that list. Raises on a closed data set.
std::string TClientDataSet::XMLData() const {
  if (!Active()) RaiseError("Cannot perform this operation on a closed dataset");
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("standalone") = "yes";
  auto packet = doc.append_child("DATAPACKET");
  packet.append_attribute("Version") = "2.0";
  auto metadata = packet.append_child("METADATA");
  auto fieldsNode = metadata.append_child("FIELDS");

  // What the row loop needs of a field, worked out once so that it is not looked up again for each
  // cell.
  struct Column {
    int column;
    TFieldType type;
    std::string attribute;
  };
  std::vector<Column> columns;
  std::unordered_set<std::string> used;
  for (int i = 0; i < FieldCount(); ++i) {
    const TField& field = Fields(i);
    // Fields of other kinds appear neither in the metadata nor in the rows.
    if (field.FieldKind() != TFieldKind::Data) continue;
    // Attribute names must be unique within a ROW, yet two fields can map to the same one: "A B"
    // and "A_B" both give "A_B", so the second becomes "A_B_". The fieldname attribute keeps the
    // real name.
    std::string attribute = AttributeName(field.FieldName());
    while (!used.insert(attribute).second) attribute += '_';
    const TypeName& name = NameOf(field.DataType());
    auto node = fieldsNode.append_child("FIELD");
    node.append_attribute("fieldname") = field.FieldName().c_str();
    node.append_attribute("attrname") = attribute.c_str();
    node.append_attribute("fieldtype") = name.fieldType;
    std::string subType = name.subType;
    // Fixed-length text has no field type of its own, so it travels as a subtype of "string";
    // SetXMLData turns it back into the FixedChar flag.
    if (field.FixedChar() && field.DataType() == TFieldType::String) subType = "FixedChar";
    if (!subType.empty()) node.append_attribute("SUBTYPE") = subType.c_str();
    if (IsTextType(field.DataType()) && field.DataType() != TFieldType::Memo && field.Size() > 0)
      node.append_attribute("WIDTH") = field.Size();
    if (field.Required()) node.append_attribute("required") = "true";
    if (field.DisplayLabel() != field.FieldName())
      node.append_attribute("label") = field.DisplayLabel().c_str();
    node.append_attribute("DISPLAYWIDTH") = field.DisplayWidth();
    // The attribute text is moved away here, so this must stay after its last use in the node.
    columns.push_back({ColumnOf(field), field.DataType(), std::move(attribute)});
  }
  metadata.append_child("PARAMS");
  auto rowData = packet.append_child("ROWDATA");
  for (int64_t row : LiveRows()) {
    auto node = rowData.append_child("ROW");
    for (const Column& c : columns) {
      const rt::Variant& value = CellAt(row, c.column);
      // A cell without a value gets no attribute, and SetXMLData reads a missing attribute as
      // Null.
      if (value.IsNullOrEmpty()) continue;
      node.append_attribute(c.attribute.c_str()) = FormatCell(c.type, value).c_str();
    }
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// Builds the complete packet before handing it to SetData, so malformed XML, an unknown type or a
// bad cell raises while the data set still holds its former contents.
void TClientDataSet::SetXMLData(const std::string& xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_string(xml.c_str());
  if (!parsed) throw rt::Exception(std::string("Malformed data packet: ") + parsed.description());
  auto packetNode = doc.child("DATAPACKET");
  // Asking an empty pugixml node for a child gives another empty node, so the chain can be tested
  // once at its end.
  auto fieldsNode = packetNode.child("METADATA").child("FIELDS");
  if (!packetNode || !fieldsNode) throw rt::Exception("Malformed data packet: no METADATA FIELDS");

  TDataPacket packet;
  std::vector<std::string> attributes, labels;
  std::vector<int> widths;
  for (auto node : fieldsNode.children("FIELD")) {
    TColumnDesc c;
    const std::string attribute = node.attribute("attrname").as_string();
    c.Name = node.attribute("fieldname") ? node.attribute("fieldname").as_string() : attribute;
    const std::string subType = node.attribute("SUBTYPE").as_string();
    // FixedChar is no subtype in the type table, so it is blanked for the lookup and kept as a
    // flag instead.
    c.DataType =
        TypeOf(node.attribute("fieldtype").as_string(), subType == "FixedChar" ? "" : subType);
    c.FixedChar = subType == "FixedChar";
    c.Size = node.attribute("WIDTH").as_int(0);
    c.Required = node.attribute("required").as_bool(false);
    c.AutoIncrement = c.DataType == TFieldType::AutoInc;
    // Columns, attributes, labels and widths grow together and share one index; a FIELD must add
    // to all four.
    packet.Columns.push_back(std::move(c));
    attributes.push_back(attribute);
    labels.push_back(node.attribute("label").as_string());
    widths.push_back(node.attribute("DISPLAYWIDTH").as_int(0));
  }
  for (auto row : packetNode.child("ROWDATA").children("ROW")) {
    // Cells is one flat list, row after row, so each row must add exactly one entry per column,
    // Null included. With 3 columns, the second row starts at index 3.
    for (size_t c = 0; c < attributes.size(); ++c) {
      auto attribute = row.attribute(attributes[c].c_str());
      packet.Cells.push_back(attribute ? ParseCell(packet.Columns[c].DataType,
                                                   attribute.as_string(), packet.Columns[c].Name)
                                       : rt::Variant::Null());
    }
  }
  // Fields declared in code keep their own labels and widths; fields made
  // from the packet (also those of a previous load) take the packet's.
  const bool persistent = HasPersistentDataFields();
  SetData(std::move(packet));
  if (persistent) return;
  // Relies on field c being packet column c. An empty label or a width of 0 means the packet gave
  // none, and the field keeps what it has.
  for (size_t c = 0; c < labels.size(); ++c) {
    TField& field = Fields(static_cast<int>(c));
    if (!labels[c].empty()) field.SetDisplayLabel(labels[c]);
    if (widths[c] > 0) field.SetDisplayWidth(widths[c]);
  }
}

void TClientDataSet::SaveToFile(const std::string& path) const {
  // The text is made before the file is opened, since opening truncates it: an error in XMLData
  // leaves an existing file untouched.
  const std::string xml = XMLData();
  std::ofstream out(path, std::ios::binary);
  out << xml;
  // Flushing pushes out buffered bytes before the test, so this one check covers a failed open, a
  // failed write and a full disk.
  if (!out.flush()) throw rt::Exception("Cannot write file '" + path + "'");
}

void TClientDataSet::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rt::Exception("Cannot open file '" + path + "'");
  std::ostringstream text;
  // An empty file leaves the text empty, which SetXMLData refuses as malformed.
  text << in.rdbuf();
  SetXMLData(text.str());
}

}  // namespace data

/*
 * Exercises a client data set that has no server behind it: the change log it keeps, the copying
 * of another set's structure and rows, and the XML packet it writes and reads. The tests fill a
 * set through shared helpers, change it with Edit or Append followed by Post, or with Delete, and
 * then read the rows, ChangeCount or XMLData to see the outcome. Each test builds its own sets.
 * The format settings are the exception: they live outside the sets, so the test that changes them
 * sets them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MemorySet.h"
#include "data/ClientDataSet.h"
#include "rt/Exception.h"
#include "rt/FormatSettings.h"

namespace {

using data::TClientDataSet;
using data::TFieldType;

TEST(MemorySet, KeepsAChangeLogWithoutAServer) {
  TClientDataSet ds("CdsTipRete");
  datatest::FillContracts(ds, datatest::ThreeContracts());
  EXPECT_EQ(ds.ChangeCount(), 0);
  ds.Edit();
  ds.FieldByName("NOM_EMPL").SetAsString("Ana María");
  ds.Post();
  ds.Append();
  ds.FieldByName("NOM_EMPL").SetAsString("Dora");
  ds.Post();
  ds.Append();
  ds.FieldByName("NOM_EMPL").SetAsString("Efímero");
  ds.Post();
  // Post leaves the cursor on the record just appended, so this removes Efímero and not one of the
  // original rows.
  ds.Delete();  // an inserted record deleted again leaves no trace
  ds.First();
  ds.Next();
  ds.Delete();
  // The log counts records, not operations: Ana modified, Dora inserted and Bruno deleted make 3.
  EXPECT_EQ(ds.ChangeCount(), 3);
  ds.SetAutoApply(true);  // no server: posts stay local
  ds.Edit();
  ds.FieldByName("SUE_BASI").SetAsFloat(1);
  ds.Post();
  EXPECT_THROW(ds.ApplyUpdates(-1), rt::Exception);  // nowhere to send them
  ds.CancelUpdates();
  EXPECT_EQ(ds.ChangeCount(), 0);
  std::string names;
  for (ds.First(); !ds.Eof(); ds.Next()) names += ds.FieldByName("NOM_EMPL").AsString() + ",";
  // All three kinds of change are undone: Ana has her old name, Dora is gone and Bruno is back in
  // his old place between the others.
  EXPECT_EQ(names, "Ana,Bruno,Carmen,");
}

TEST(MemorySet, CreateNeedsFieldsAndEmptyClearsRowsAndLog) {
  TClientDataSet ds("Cds");
  EXPECT_THROW(ds.CreateDataSet(), rt::Exception);
  datatest::FillContracts(ds, datatest::ThreeContracts());
  // An edit is posted first so that the log holds something; otherwise a ChangeCount of 0 after
  // EmptyDataSet would prove nothing.
  ds.Edit();
  ds.FieldByName("NOM_EMPL").SetAsString("X");
  ds.Post();
  ds.EmptyDataSet();
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(MemorySet, OpeningWithoutServerOrProviderIsAClearError) {
  TClientDataSet ds("QryNmContr");
  try {
    ds.Open();
    FAIL() << "no error";
  } catch (const rt::Exception& e) {
    EXPECT_STREQ(e.what(), "QryNmContr: Missing remote server");
  }
  // A failed Open must leave the set closed, not half open.
  EXPECT_FALSE(ds.Active());
}

TEST(MemorySet, CopiesAnotherSetsRowsWithItsStructure) {
  TClientDataSet source("Cds");
  datatest::FillContracts(source, datatest::ThreeContracts());
  source.SetFilter("COD_EMPR = 1");
  source.SetFiltered(true);
  TClientDataSet copy("CdsTmp");
  copy.CopyDataSet(source);
  EXPECT_EQ(copy.RecordCount(), 2);  // what the source shows
  EXPECT_EQ(copy.FieldByName("NOM_EMPL").DisplayLabel(), "Nombres");
  copy.Last();
  EXPECT_EQ(copy.FieldByName("NOM_EMPL").AsString(), "Bruno");
  // Copied rows are the new set's starting point, not inserts waiting to be applied.
  EXPECT_EQ(copy.ChangeCount(), 0);
  // The copy is its own: changing it leaves the source as it was.
  copy.Edit();
  copy.FieldByName("NOM_EMPL").SetAsString("Otro");
  copy.Post();
  source.Last();
  EXPECT_EQ(source.FieldByName("NOM_EMPL").AsString(), "Bruno");
}

TEST(XmlPacket, RoundTripKeepsTypesNullsAndLabels) {
  rt::FormatSettings settings;
  settings.DecimalSeparator = ',';  // the file does not follow the workstation
  // The comma is in force before anything is written, so COD_EMPL would come out as 1234,5 if the
  // packet used these settings.
  rt::SetFormatSettings(settings);
  TClientDataSet ds("Cds");
  datatest::DefineContractFields(ds);
  ds.AddField("IND_SIND", TFieldType::Boolean);
  ds.AddField("ACT_HORA", TFieldType::DateTime);
  ds.AddField("OBS_ERVA", TFieldType::Memo);
  ds.AddField("CAS_CONT", TFieldType::LargeInt);
  ds.FieldByName("COD_EMPL").SetRequired(true);
  // The first name has quotes, angle brackets and an ampersand, which XML must escape, and the
  // second is empty. The four fields added above are filled in for the first row only, so the
  // second row carries them as nulls.
  datatest::FillContracts(ds, {{1, 1234.5, "A-1", "Ñoño \"<&>\"", 0.1}, {2, 7, "B", "", 2.5}});
  ds.First();
  ds.Edit();
  ds.FieldByName("IND_SIND").SetAsBoolean(true);
  ds.FieldByName("ACT_HORA")
      .SetAsDateTime(rt::TDateTime(rt::EncodeDate(2024, 3, 15) + rt::EncodeTime(10, 30, 15, 250)));
  ds.FieldByName("OBS_ERVA").SetAsString("línea 1\nlínea 2");
  // This is 2^53 + 1, which a double cannot hold: a detour through floating point would give
  // ...992.
  ds.FieldByName("CAS_CONT").SetAsInteger(9007199254740993LL);
  ds.Post();

  const std::string xml = ds.XMLData();
  EXPECT_NE(xml.find("<FIELD fieldname=\"NRO_CONT\" attrname=\"NRO_CONT\" fieldtype=\"string\" "
                     "SUBTYPE=\"FixedChar\" WIDTH=\"12\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("fieldtype=\"r8\" SUBTYPE=\"Money\""), std::string::npos);
  EXPECT_NE(xml.find("label=\"Nombres\""), std::string::npos);
  EXPECT_NE(xml.find("COD_EMPL=\"1234.5\""), std::string::npos);
  // The milliseconds follow the seconds with no separator: 15 s and 250 ms are written as 15250.
  EXPECT_NE(xml.find("ACT_HORA=\"20240315T10:30:15250\""), std::string::npos);

  const std::string path = ::testing::TempDir() + "/packet.xml";
  ds.SaveToFile(path);
  TClientDataSet loaded("Cargado");
  loaded.LoadFromFile(path);
  std::remove(path.c_str());
  // These two are assertions because the loop below reads both sets by the same field index and
  // record number.
  ASSERT_EQ(loaded.FieldCount(), ds.FieldCount());
  ASSERT_EQ(loaded.RecordCount(), 2);
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const data::TField& a = ds.Fields(i);
    const data::TField& b = loaded.Fields(i);
    EXPECT_EQ(a.FieldName(), b.FieldName());
    EXPECT_EQ(a.DataType(), b.DataType()) << a.FieldName();
    EXPECT_EQ(a.Size(), b.Size()) << a.FieldName();
    EXPECT_EQ(a.FixedChar(), b.FixedChar()) << a.FieldName();
    EXPECT_EQ(a.Required(), b.Required()) << a.FieldName();
    EXPECT_EQ(a.DisplayLabel(), b.DisplayLabel()) << a.FieldName();
    for (int rec = 1; rec <= 2; ++rec)
      EXPECT_TRUE(ds.FieldValueAt(rec, a) == loaded.FieldValueAt(rec, b))
          << a.FieldName() << " row " << rec << ": " << ds.FieldValueAt(rec, a).AsString() << " / "
          << loaded.FieldValueAt(rec, b).AsString();
  }
  // The loop only shows that both sets agree; this pins down that an empty text is held as null.
  EXPECT_TRUE(loaded.FieldValueAt(2, loaded.FieldByName("NOM_EMPL")).IsNull());
  EXPECT_EQ(loaded.ChangeCount(), 0);
  // Puts the default settings back so that later tests in the same process do not run with a
  // decimal comma.
  rt::SetFormatSettings(rt::FormatSettings{});
}

TEST(XmlPacket, LabelsWidthsAndBlobsSurviveEveryLoadAndCopy) {
  TClientDataSet source("Cds");
  source.AddField("NOM", TFieldType::String, 10).SetDisplayLabel("Nombre");
  source.FieldByName("NOM").SetDisplayWidth(25);
  source.AddField("FOTO", TFieldType::Blob);
  source.CreateDataSet();
  source.Append();
  source.FieldByName("NOM").SetAsString("Ana");
  // The length is passed because the data starts with a zero byte, at which a plain C string would
  // end.
  const std::string bytes("\x00\x01<\xFF\"", 5);
  source.FieldByName("FOTO").SetAsString(bytes);
  source.Post();
  const std::string xml = source.XMLData();
  // Two upper-case hex digits per byte, so the < (3C) and the quote (22) need no escaping.
  EXPECT_NE(xml.find("FOTO=\"00013CFF22\""), std::string::npos) << xml;

  TClientDataSet loaded("Cargado");
  // The second round loads into a set that already has fields from the first, and must give the
  // same labels, widths and bytes.
  for (int load = 1; load <= 2; ++load) {
    loaded.SetXMLData(xml);
    EXPECT_EQ(loaded.FieldByName("NOM").DisplayLabel(), "Nombre") << "load " << load;
    EXPECT_EQ(loaded.FieldByName("NOM").DisplayWidth(), 25) << "load " << load;
    EXPECT_EQ(loaded.FieldByName("FOTO").AsString(), bytes) << "load " << load;
  }
  TClientDataSet other("Otro");
  other.AddField("COD", TFieldType::Integer).SetDisplayLabel("Código");
  other.CreateDataSet();
  loaded.CopyDataSet(other);  // a set loaded before takes the new structure
  EXPECT_EQ(loaded.FieldCount(), 1);
  EXPECT_EQ(loaded.FieldByName("COD").DisplayLabel(), "Código");
  TClientDataSet copy("Copia");
  copy.CopyDataSet(source);
  EXPECT_EQ(copy.FieldByName("NOM").DisplayWidth(), 25);
  EXPECT_EQ(copy.FieldByName("FOTO").AsString(), bytes);
}

TEST(XmlPacket, BadPacketsAreRefused) {
  // In order: XML that is never closed, a wrong root element, an unknown field type, text in an
  // integer field, and a date with month 13 and day 32.
  const char* cases[] = {
      "<DATAPACKET><METADATA>",
      "<OTRO/>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"zzz\"/></FIELDS>"
      "</METADATA><ROWDATA/></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS>"
      "</METADATA><ROWDATA><ROW A=\"uno\"/></ROWDATA></DATAPACKET>",
      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS>"
      "</METADATA><ROWDATA><ROW A=\"20241332\"/></ROWDATA></DATAPACKET>",
  };
  for (const char* xml : cases) {
    TClientDataSet ds("Cds");
    EXPECT_THROW(ds.SetXMLData(xml), rt::Exception) << xml;
    // Holds even for the last two cases, where the structure is good and only a row value is bad.
    EXPECT_FALSE(ds.Active());
  }
}

}  // namespace

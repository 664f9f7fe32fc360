/*
 * Checks what a field does with a value on its way in and out. An assignment is validated, stored,
 * announced to the field's own handler and then to the data source; tests attach handlers to those
 * points and compare the sequence or the stored result. The fixture leaves the set in Edit on
 * Ana's row, so a test can assign at once, and one that needs another state cancels first. The
 * last test covers the parameter list, which needs no data set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemorySet.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "rt/Exception.h"
#include "rt/FormatSettings.h"

namespace {

using data::TClientDataSet;
using data::TField;
using data::TFieldType;

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    datatest::FillContracts(ds, datatest::ThreeContracts());
    ds.Edit();
  }
  TClientDataSet ds{"QryNmContr"};
};

TEST_F(FieldTest, ValidateSeesTheProposedValueThenStoreThenChangeThenDataSource) {
  std::vector<std::string> log;
  TField& name = ds.FieldByName("NOM_EMPL");
  name.OnValidate = [&](TField& f) { log.push_back("validate " + f.AsString()); };
  name.OnChange = [&](TField& f) { log.push_back("change " + f.AsString()); };
  // Attached after the fixture's Edit, so the log holds only what the two assignments cause.
  data::TDataSource source(&ds);
  source.OnDataChange = [&](data::TDataSource&, TField* f) {
    log.push_back("data " + (f ? f->FieldName() : std::string("-")));
  };

  name.SetAsString("Eva");
  name.SetAsString("Eva");  // the same value still runs every step

  EXPECT_EQ(log, (std::vector<std::string>{"validate Eva", "change Eva", "data NOM_EMPL",
                                           "validate Eva", "change Eva", "data NOM_EMPL"}));
}

TEST_F(FieldTest, ValidateThatRaisesKeepsTheOldValueAndReachesTheCaller) {
  TField& salary = ds.FieldByName("SUE_BASI");
  bool changed = false;
  salary.OnValidate = [](TField& f) {
    if (f.AsFloat() < 0) throw rt::Exception("El sueldo no puede ser negativo");
  };
  salary.OnChange = [&](TField&) { changed = true; };

  EXPECT_THROW(
      {
        try {
          salary.SetAsFloat(-5);
        } catch (const rt::Exception& e) {
          EXPECT_STREQ(e.what(), "El sueldo no puede ser negativo");
          // Thrown again so that the outer check also sees it: the inner one compares the message,
          // the outer one the type that reaches the caller.
          throw;
        }
      },
      rt::Exception);
  EXPECT_DOUBLE_EQ(salary.AsFloat(), 1000);
  EXPECT_FALSE(changed);
  // The value was refused before it was stored, so the record does not count as changed.
  EXPECT_FALSE(ds.Modified());
}

TEST_F(FieldTest, AssignmentsFromHandlersRunNestedAndAtOnce) {
  std::vector<std::string> log;
  TField& name = ds.FieldByName("NOM_EMPL");
  TField& number = ds.FieldByName("NRO_CONT");
  name.OnChange = [&](TField&) {
    log.push_back("name change begins");
    // The inner assignment runs all its steps, data source included, before it returns; the next
    // line therefore already reads 77.
    number.SetAsString("77");
    log.push_back("name change sees " + number.AsString());
  };
  number.OnValidate = [&](TField& f) { log.push_back("number validate " + f.AsString()); };
  number.OnChange = [&](TField&) { log.push_back("number change"); };
  data::TDataSource source(&ds);
  source.OnDataChange = [&](data::TDataSource&, TField* f) {
    // The test for the name field stops the recursion: writing 88 calls this handler again, now
    // for the number field, and goes straight to the log. That is also why the entry for NRO_CONT
    // comes before the one for NOM_EMPL.
    if (f == &name) number.SetAsString("88");  // re-entrant from the data source too
    log.push_back("data " + f->FieldName());
  };

  name.SetAsString("Eva");

  EXPECT_EQ(log,
            (std::vector<std::string>{"name change begins", "number validate 77", "number change",
                                      "data NRO_CONT", "name change sees 77", "number validate 88",
                                      "number change", "data NRO_CONT", "data NOM_EMPL"}));
  EXPECT_EQ(number.AsString(), "88");
}

TEST_F(FieldTest, TextIsCutToSizeAndFixedCharLosesTrailingBlanks) {
  // Size counts characters, not bytes: "Ñandúes áéí" has eleven and loses only the last. A
  // fixed-char field drops trailing blanks but keeps leading ones. Text that ends up empty is
  // stored as null in both kinds of field.
  struct Case {
    const char* field;
    std::string input;
    std::string stored;
    bool null;
  } cases[] = {
      {"NOM_EMPL", "Maximiliano José", "Maximilian", false},  // size 10
      {"NOM_EMPL", "Ñandúes áé", "Ñandúes áé", false},        // ten characters, more bytes
      {"NOM_EMPL", "Ñandúes áéí", "Ñandúes áé", false},
      {"NRO_CONT", "12   ", "12", false},
      {"NRO_CONT", "  12", "  12", false},
      {"NRO_CONT", "    ", "", true},
      {"NOM_EMPL", "", "", true},
  };
  for (const Case& c : cases) {
    TField& field = ds.FieldByName(c.field);
    field.SetAsString(c.input);
    EXPECT_EQ(field.AsString(), c.stored) << c.field << " <- '" << c.input << "'";
    EXPECT_EQ(field.IsNull(), c.null) << c.field << " <- '" << c.input << "'";
  }
  ds.FieldByName("NOM_EMPL").SetAsString("Ana");
  ds.FieldByName("NRO_CONT").SetAsString("5  ");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NRO_CONT").AsString(), "5");
  EXPECT_TRUE(ds.Locate("NRO_CONT", "5   "));  // blank-padded keys find the row
}

TEST_F(FieldTest, ConversionErrorsNameTheField) {
  TField& number = ds.FieldByName("NRO_CONT");
  // A text field accepts any text, so the error appears only when it is read as a number. The
  // salary field below refuses bad text on writing and keeps its 1000.
  number.SetAsString("abc");
  try {
    number.AsInteger();
    FAIL() << "no error";
  } catch (const rt::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value for field 'NRO_CONT'");
  }
  try {
    ds.FieldByName("SUE_BASI").SetAsString("mucho");
    FAIL() << "no error";
  } catch (const rt::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'mucho' is not a valid floating point value for field 'SUE_BASI'");
  }
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 1000);
  ds.FieldByName("SUE_BASI").SetAsString(" 1500.5 ");
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 1500.5);
  // Empty text clears a number field instead of failing to convert, and the null then reads as 0.
  // IsNull is what tells it from a real zero.
  ds.FieldByName("SUE_BASI").SetText("");
  EXPECT_TRUE(ds.FieldByName("SUE_BASI").IsNull());
  EXPECT_EQ(ds.FieldByName("SUE_BASI").AsInteger(), 0);
}

TEST_F(FieldTest, NullDateReadsAsZeroDate) {
  ds.FieldByName("FEC_INGR").Clear();
  EXPECT_TRUE(ds.FieldByName("FEC_INGR").IsNull());
  EXPECT_EQ(ds.FieldByName("FEC_INGR").AsDateTime().Value, 0.0);
  // As text a null date is empty; it does not show the date that the value 0 stands for.
  EXPECT_EQ(ds.FieldByName("FEC_INGR").AsString(), "");
}

TEST_F(FieldTest, WritingOutsideEditOrIntoReadOnlyFieldsRaises) {
  ds.Cancel();
  EXPECT_THROW(ds.FieldByName("NOM_EMPL").SetAsString("x"), rt::Exception);
  ds.Edit();
  // Editing is allowed again here, so the refusal comes from the field and not from the state of
  // the set.
  ds.FieldByName("COD_EMPR").SetReadOnly(true);
  try {
    ds.FieldByName("COD_EMPR").SetAsInteger(9);
    FAIL() << "no error";
  } catch (const rt::Exception& e) {
    EXPECT_STREQ(e.what(), "Field 'COD_EMPR' cannot be modified");
  }
}

TEST_F(FieldTest, RequiredFieldIsCheckedAfterBeforePostWithItsLabel) {
  ds.Cancel();
  ds.FieldByName("NOM_EMPL").SetRequired(true);
  bool beforePost = false;
  ds.BeforePost = [&](data::TDataSet&) { beforePost = true; };
  ds.Append();
  ds.FieldByName("COD_EMPR").SetAsInteger(1);
  try {
    ds.Post();
    FAIL() << "no error";
  } catch (const rt::Exception& e) {
    EXPECT_STREQ(e.what(), "Field 'Nombres' must have a value");
  }
  // Post failed, yet the event had run: the check comes after it. The set stays in Insert with the
  // row intact, so the same row can be completed and posted again.
  EXPECT_TRUE(beforePost);
  EXPECT_EQ(ds.State(), data::TDataSetState::Insert);
  // BeforePost may still fill it.
  ds.BeforePost = [](data::TDataSet& d) { d.FieldByName("NOM_EMPL").SetAsString("Dora"); };
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(FieldTest, TextEventsAndDisplayFormat) {
  rt::FormatSettings settings;
  settings.DecimalSeparator = ',';
  settings.ThousandSeparator = '.';
  // These settings are global to the program, so the last line of the test puts the defaults back
  // for the tests that follow.
  rt::SetFormatSettings(settings);
  TField& salary = ds.FieldByName("SUE_BASI");
  salary.SetAsFloat(1234.5);
  EXPECT_EQ(salary.DisplayText(), "$ 1.234,50");  // money by default
  salary.SetDisplayFormat("#,##0");
  // The mask is written with a comma for thousands whatever the settings; the output uses the
  // separators set above. 1234.5 rounds up to 1235.
  EXPECT_EQ(salary.DisplayText(), "1.235");
  ds.FieldByName("FEC_INGR").SetDisplayFormat("yyyymmdd");
  EXPECT_EQ(ds.FieldByName("FEC_INGR").DisplayText(), "20240201");

  TField& name = ds.FieldByName("NOM_EMPL");
  // The flag tells the two readers apart: true for DisplayText, false for Text. AsString bypasses
  // the handler.
  name.OnGetText = [](TField& f, std::string& text, bool display) {
    text = (display ? "[" : "(") + f.AsString() + (display ? "]" : ")");
  };
  // With this handler set, SetText leaves the storing to it. SetAsString does not come back here,
  // so a single mark is added.
  name.OnSetText = [](TField& f, const std::string& text) { f.SetAsString(text + "!"); };
  name.SetText("Eva");
  EXPECT_EQ(name.AsString(), "Eva!");
  EXPECT_EQ(name.DisplayText(), "[Eva!]");
  EXPECT_EQ(name.Text(), "(Eva!)");
  rt::SetFormatSettings(rt::FormatSettings{});
}

TEST(Params, ReferencesStayValidWhileOthersAreAdded) {
  data::TParams params;
  data::TParam& first = params.CreateParam(TFieldType::Integer, "PCODEMPR");
  data::TParam& second = params.Ensure("PCODEMPL");
  // None of these hundred names repeats an earlier one, so the count ends at 102. Both references,
  // taken before the list grew, must still reach their own parameters.
  for (int i = 0; i < 100; ++i) params.Ensure("P" + std::to_string(i));
  first.SetAsInteger(7);
  second.SetAsString("100");
  EXPECT_EQ(params.ParamByName("pcodempr").AsInteger(), 7);
  EXPECT_EQ(params.ParamByName("PCODEMPL").AsString(), "100");
  EXPECT_EQ(params.Count(), 102u);
}

}  // namespace

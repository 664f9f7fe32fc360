/*
 * Drives an in-memory client data set through its public calls and checks what comes out: event
 * order, cursor position, search, filters, bookmarks, original values, calculated fields, notices
 * to controls and fields made from rows. The fixture's cases start from three rows, Ana, Bruno and
 * Carmen, with no pending changes and the cursor on Ana, so the literal names, counts and record
 * numbers below depend on that data. Handlers write into logs or counters local to a test, which
 * then compares them with the exact sequence it expects. Within a test the steps build on each
 * other, so moving one changes what the later ones see.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MemorySet.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "rt/Exception.h"

namespace {

using data::TClientDataSet;
using data::TDataSet;
using data::TDataSetState;
using data::TField;
using data::TFieldType;

// Records every data-set event by name.
void Trace(TDataSet& ds, std::vector<std::string>& log) {
  struct Entry {
    TDataSet::TDataSetNotifyEvent TDataSet::*event;
    const char* name;
  };
  // Pointers to members let one loop hook these events. An event left out of this table would go
  // unlogged, and the exact comparisons could not notice it.
  static const Entry kEvents[] = {
      {&TDataSet::BeforeInsert, "BeforeInsert"}, {&TDataSet::AfterInsert, "AfterInsert"},
      {&TDataSet::BeforeEdit, "BeforeEdit"},     {&TDataSet::AfterEdit, "AfterEdit"},
      {&TDataSet::BeforePost, "BeforePost"},     {&TDataSet::AfterPost, "AfterPost"},
      {&TDataSet::BeforeCancel, "BeforeCancel"}, {&TDataSet::AfterCancel, "AfterCancel"},
      {&TDataSet::BeforeDelete, "BeforeDelete"}, {&TDataSet::AfterDelete, "AfterDelete"},
      {&TDataSet::BeforeScroll, "BeforeScroll"}, {&TDataSet::AfterScroll, "AfterScroll"},
      {&TDataSet::OnNewRecord, "OnNewRecord"},   {&TDataSet::BeforeOpen, "BeforeOpen"},
      {&TDataSet::AfterOpen, "AfterOpen"},       {&TDataSet::BeforeClose, "BeforeClose"},
      {&TDataSet::AfterClose, "AfterClose"},
  };
  for (const Entry& e : kEvents) {
    std::string name = e.name;
    // The log is captured by reference and so must outlive the events that are raised; the name is
    // captured by value because it ends with each turn of the loop.
    ds.*(e.event) = [&log, name](TDataSet&) { log.push_back(name); };
  }
}

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override { datatest::FillContracts(ds, datatest::ThreeContracts()); }
  // Walks the current view, so with a filter on it returns accepted rows only. It moves the cursor
  // and leaves it past the last Next, with Eof true; a test that needs a position afterwards has
  // to move there again.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("NOM_EMPL").AsString());
    return names;
  }
  TClientDataSet ds{"QryNmContr"};
};

TEST_F(DataSetTest, EventOrderOfEachOperation) {
  std::vector<std::string> log;
  Trace(ds, log);
  // Clearing first keeps events of the setup between two runs out of the result. The log is
  // returned by value, so the next run cannot alter it.
  const auto run = [&](auto&& operation) {
    log.clear();
    operation();
    return log;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(run([&] { ds.Insert(); }),
            (L{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
  // Cancelling an insert takes the cursor off the row that vanishes, hence the scroll pair.
  // Cancelling an edit, further down, stays on its row and raises none.
  EXPECT_EQ(run([&] { ds.Cancel(); }),
            (L{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  ds.Append();
  // Deleting a row that was never posted only drops it: the events are those of Cancel, and
  // BeforeDelete does not run.
  EXPECT_EQ(run([&] { ds.Delete(); }),
            (L{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  EXPECT_EQ(run([&] { ds.Edit(); }), (L{"BeforeEdit", "AfterEdit"}));
  EXPECT_EQ(run([&] { ds.Cancel(); }), (L{"BeforeCancel", "AfterCancel"}));
  ds.Edit();
  EXPECT_EQ(run([&] {
              ds.FieldByName("NOM_EMPL").SetAsString("Eva");
              ds.Post();
            }),
            (L{"BeforePost", "AfterPost"}));
  // The row is a posted one this time, so the delete is real and its own events enclose the
  // scroll.
  EXPECT_EQ(run([&] { ds.Delete(); }),
            (L{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  // A scroll posts a pending edit first.
  ds.Edit();
  ds.FieldByName("NOM_EMPL").SetAsString("Fede");
  EXPECT_EQ(run([&] { ds.Next(); }), (L{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
  // Appending while editing posts first, too.
  ds.Edit();
  ds.FieldByName("NOM_EMPL").SetAsString("Gala");
  EXPECT_EQ(run([&] { ds.Append(); }), (L{"BeforePost", "AfterPost", "BeforeInsert", "BeforeScroll",
                                          "OnNewRecord", "AfterInsert", "AfterScroll"}));
  ds.Cancel();
  // Locate scrolls before it searches; AfterScroll only when it finds.
  EXPECT_EQ(run([&] { ds.Locate("NOM_EMPL", rt::Variant("Nadie")); }), (L{"BeforeScroll"}));
  EXPECT_EQ(run([&] { ds.Locate("NOM_EMPL", rt::Variant("Gala")); }),
            (L{"BeforeScroll", "AfterScroll"}));
  EXPECT_EQ(run([&] { ds.Close(); }), (L{"BeforeClose", "AfterClose"}));
}

TEST_F(DataSetTest, BeforeEventThatRaisesChangesNothing) {
  // The exception leaves Edit before the state changes, which is how a handler refuses an
  // operation; the caller receives the same exception.
  ds.BeforeEdit = [](TDataSet&) {
    throw rt::Exception("Su cuenta de usuario no cuenta con permisos");
  };
  EXPECT_THROW(ds.Edit(), rt::Exception);
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  ds.BeforeDelete = [](TDataSet&) { rt::Abort(); };
  EXPECT_THROW(ds.Delete(), rt::EAbort);
  EXPECT_EQ(ds.RecordCount(), 3);
  // This handler runs after BeforeInsert and BeforeScroll, when the insert is already under way.
  // Its exception must therefore undo the new row, which the state and the count of 3 confirm.
  ds.OnNewRecord = [](TDataSet&) { throw rt::Exception("no"); };
  EXPECT_THROW(ds.Append(), rt::Exception);
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(DataSetTest, InsertCancelAndDeleteKeepTheCursorSound) {
  ds.Next();  // Bruno
  // Insert puts the new row ahead of the current one: it takes Bruno's number 2, and Bruno becomes
  // 3.
  ds.Insert();
  EXPECT_EQ(ds.RecNo(), 2);
  ds.FieldByName("NOM_EMPL").SetAsString("Nuevo");
  ds.Post();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "Nuevo", "Bruno", "Carmen"}));
  ds.Last();
  ds.Append();
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Carmen");
  // With the last row gone there is no following one to land on, so the cursor falls back to
  // Bruno, the row before.
  ds.Delete();
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Bruno");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "Nuevo", "Bruno"}));
  // An empty set is at both ends at once. Delete has no row to act on and raises, rather than
  // doing nothing.
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof() && ds.Bof());
  EXPECT_THROW(ds.Delete(), rt::Exception);
  ds.Edit();  // editing an empty set inserts
  EXPECT_EQ(ds.State(), TDataSetState::Insert);
}

TEST_F(DataSetTest, NavigationFlags) {
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_FALSE(ds.Eof());
  // Standing on the last row is not yet Eof. Only this third Next, which finds nowhere to go, sets
  // the flag, and the cursor stays on row 3. A loop that tests Eof relies on this to visit the
  // last row.
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 3);
  ds.First();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  ds.SetRecNo(2);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Bruno");
  // MoveBy returns the rows really moved: from row 2 of 3, a request for 5 gets 1, and running
  // into the end sets Eof.
  EXPECT_EQ(ds.MoveBy(5), 1);
  EXPECT_TRUE(ds.Eof());
}

TEST_F(DataSetTest, LocateByOneOrSeveralFields) {
  ds.FieldByName("NOM_EMPL").SetDisplayLabel("Nombres");
  // The first option ignores case and the second accepts a leading part: "bru" with both finds
  // Bruno, while "CAR" with the first alone fails because it is not the whole name. In a list of
  // fields the values must match within one row, so company 2 with employee 200 finds nothing
  // although each value exists. Dates are read day first: "02/01/2024" is 2 January and misses the
  // stored 1 February.
  struct Case {
    const char* fields;
    rt::Variant values;
    data::TLocateOptions options;
    const char* found;  // nullptr: not found
  } cases[] = {
      {"NOM_EMPL", "Bruno", {}, "Bruno"},
      {"NOM_EMPL", "bruno", {}, nullptr},  // case-sensitive by default
      {"NOM_EMPL", "Bru", {}, nullptr},    // exact by default
      {"NOM_EMPL", "bru", {true, true}, "Bruno"},
      {"NOM_EMPL", "CAR", {true, false}, nullptr},
      {"COD_EMPR;COD_EMPL", rt::Variant::Array{2, 100}, {}, "Carmen"},
      {"cod_empr ; nro_cont", rt::Variant::Array{1, "2"}, {}, "Bruno"},
      {"COD_EMPR;COD_EMPL", rt::Variant::Array{2, 200}, {}, nullptr},
      {"COD_EMPL", "200", {}, "Bruno"},  // text compared with a number field as a number
      {"SUE_BASI", 3000.0, {}, "Carmen"},
      // Text compared with a date field reads as a date, as in a filter.
      {"FEC_INGR;NOM_EMPL", rt::Variant::Array{"01/02/2024", "Carmen"}, {}, "Carmen"},
      {"FEC_INGR", "02/01/2024", {}, nullptr},
  };
  for (const Case& c : cases) {
    // A failed Locate leaves the cursor where it was. Starting each case on Ana makes "Ana" the
    // name expected after a miss.
    ds.First();
    const bool found = ds.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr) << c.fields << " " << c.values.AsString();
    EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), c.found ? c.found : "Ana") << c.fields;
  }
  // An unknown field raises; a result of false is kept for a search that ran and found no row.
  EXPECT_THROW(ds.Locate("NO_EXISTE", 1), rt::Exception);
  ds.First();
  EXPECT_EQ(ds.Lookup("COD_EMPR;COD_EMPL", rt::Variant::Array{1, 200}, "NOM_EMPL").AsString(),
            "Bruno");
  EXPECT_EQ(ds.RecNo(), 1);  // Lookup does not move
}

TEST_F(DataSetTest, FiltersOverFields) {
  // The first option ignores case, so 'b*' matches Bruno. The second turns off the trailing
  // asterisk as a wildcard, so 'B*' then matches nothing. In the third case Carmen passes by her
  // company and Ana by the negation, since 1000 is below 2000. A constant may also stand on the
  // left: 2000 > SUE_BASI keeps Ana and drops Carmen, who shares contract number 1.
  struct Case {
    const char* filter;
    data::TFilterOptions options;
    std::vector<std::string> names;
  } cases[] = {
      {"COD_EMPR = 1", {}, {"Ana", "Bruno"}},
      {"COD_EMPR = 1 AND SUE_BASI > 1500", {}, {"Bruno"}},
      {"COD_EMPR = 2 OR NOT (SUE_BASI >= 2000)", {}, {"Ana", "Carmen"}},
      {"NOM_EMPL = 'B*'", {}, {"Bruno"}},
      {"NOM_EMPL = 'b*'", {true, false}, {"Bruno"}},
      {"NOM_EMPL = 'B*'", {false, true}, {}},
      {"NOM_EMPL <> 'Ana'", {}, {"Bruno", "Carmen"}},
      {"NRO_CONT = '1' and 2000 > SUE_BASI", {}, {"Ana"}},
      {"FEC_INGR IS NULL", {}, {}},
      {"NOM_EMPL = NULL OR COD_EMPL = 200", {}, {"Bruno"}},
  };
  for (const Case& c : cases) {
    // Options and text are set while the filter is off, so each case takes effect in one step,
    // when the filter is switched on.
    ds.SetFilterOptions(c.options);
    ds.SetFilter(c.filter);
    ds.SetFiltered(true);
    EXPECT_EQ(Names(), c.names) << c.filter;
    // RecordCount counts the rows of the view, not all the rows held.
    EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.names.size())) << c.filter;
    ds.SetFiltered(false);
  }
  EXPECT_EQ(Names().size(), 3u);
  // Setting a faulty text is accepted while the filter is off; the error comes when it is switched
  // on. A field name that does not exist, below, behaves the same way.
  ds.SetFilter("COD_EMPR = = 1");
  EXPECT_THROW(ds.SetFiltered(true), rt::Exception);
  ds.SetFiltered(false);
  ds.SetFilter("NO_EXISTE = 1");
  EXPECT_THROW(ds.SetFiltered(true), rt::Exception);
}

TEST_F(DataSetTest, PostedRecordThatLeavesTheFilterDisappears) {
  ds.SetFilter("COD_EMPR = 1");
  ds.SetFiltered(true);
  ds.Edit();
  ds.FieldByName("COD_EMPR").SetAsInteger(3);
  // Ana now belongs to company 3. The row leaves the view at Post but not the set: it shows again
  // once the filter is off.
  ds.Post();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bruno"}));
  ds.Append();
  ds.FieldByName("COD_EMPR").SetAsInteger(1);
  ds.FieldByName("NOM_EMPL").SetAsString("Dora");
  ds.Post();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bruno", "Dora"}));
  ds.SetFiltered(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ana", "Bruno", "Carmen", "Dora"}));
  // The filter text is emptied before switching on, so the handler alone decides. Bruno with 2000
  // and Carmen with 3000 pass; Ana has 1000, and Dora was posted without a salary.
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) {
    accept = d.FieldByName("SUE_BASI").AsFloat() >= 2000;
  };
  ds.SetFilter("");
  ds.SetFiltered(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bruno", "Carmen"}));
}

TEST_F(DataSetTest, FilteredInsertsDeletesAndCancelledUpdatesKeepTheOrderOfAllRecords) {
  using Names_ = std::vector<std::string>;
  // Append adds at the end, Insert ahead of the current row. Post leaves the cursor on the new
  // row, which is why the next insert lands before it. The company is set to 1 so that the row
  // passes the filter.
  const auto add = [&](bool append, const char* name) {
    append ? ds.Append() : ds.Insert();
    ds.FieldByName("COD_EMPR").SetAsInteger(1);
    ds.FieldByName("NOM_EMPL").SetAsString(name);
    ds.Post();
  };
  ds.SetFilter("COD_EMPR = 1");
  ds.SetFiltered(true);
  ds.Last();
  // The last row of the filtered view is Bruno, since Carmen belongs to company 2. The bookmark is
  // used later with the filter off, where his number differs.
  const data::TBookmark bruno = ds.GetBookmark();
  ds.First();
  add(false, "Dora");  // before Ana
  add(false, "Eva");   // before Dora
  add(true, "Fede");   // at the end
  ASSERT_TRUE(ds.Locate("NOM_EMPL", rt::Variant("Ana")));
  ds.Delete();
  EXPECT_EQ(Names(), (Names_{"Eva", "Dora", "Bruno", "Fede"}));
  ds.SetFiltered(false);
  // Carmen, hidden during the inserts, reappears between Bruno and Fede: an append under a filter
  // goes after all rows, not just after the last visible one.
  EXPECT_EQ(Names(), (Names_{"Eva", "Dora", "Bruno", "Carmen", "Fede"}));
  ds.GotoBookmark(bruno);
  EXPECT_EQ(ds.RecNo(), 3);

  ds.SetFiltered(true);
  // The three added rows go, and the deleted Ana returns to her old place ahead of Bruno. The
  // filter still holds, so Carmen stays hidden.
  ds.CancelUpdates();
  EXPECT_EQ(Names(), (Names_{"Ana", "Bruno"}));
  ds.SetFiltered(false);
  EXPECT_EQ(Names(), (Names_{"Ana", "Bruno", "Carmen"}));

  // Unfiltered, the cursor stays on its record when deleted ones come back.
  ds.Last();
  ds.Delete();
  ds.First();
  ds.Delete();
  ASSERT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Bruno");
  ds.CancelUpdates();
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Bruno");
  // Bruno was row 1 of 1 after the two deletes. Ana comes back ahead of him, so the same record is
  // now number 2.
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(Names(), (Names_{"Ana", "Bruno", "Carmen"}));
}

TEST_F(DataSetTest, BookmarksSurviveOtherInsertsAndDeletes) {
  ds.Last();
  const data::TBookmark carmen = ds.GetBookmark();
  ds.First();
  const data::TBookmark ana = ds.GetBookmark();
  ds.Insert();
  ds.FieldByName("NOM_EMPL").SetAsString("Cero");
  ds.Post();
  // The insert moved Carmen from row 3 to row 4, so a bookmark that held a position would now land
  // on Bruno.
  ds.GotoBookmark(carmen);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Carmen");
  ds.GotoBookmark(ana);
  ds.Delete();
  // BookmarkValid answers for a deleted record without raising, whereas GotoBookmark raises; ask
  // first when the row may be gone.
  EXPECT_FALSE(ds.BookmarkValid(ana));
  EXPECT_THROW(ds.GotoBookmark(ana), rt::Exception);
  EXPECT_TRUE(ds.BookmarkValid(carmen));
}

TEST_F(DataSetTest, OldValueWhileEditingAndAfterPost) {
  ds.Edit();
  ds.FieldByName("SUE_BASI").SetAsFloat(1100);
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").OldValue().AsFloat(), 1000);
  ds.Post();
  EXPECT_EQ(ds.UpdateStatus(), data::TUpdateStatus::Modified);
  ds.Edit();
  ds.FieldByName("SUE_BASI").SetAsFloat(1200);
  ds.FieldByName("NOM_EMPL").SetAsString("Anabel");
  ds.Post();
  // The original value stays the one read, through several posts.
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").OldValue().AsFloat(), 1000);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").OldValue().AsString(), "Ana");
  // A field that was not changed gives its present value as the old one.
  EXPECT_EQ(ds.FieldByName("COD_EMPL").OldValue().AsInteger(), 100);
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 1200);
  ds.Append();
  EXPECT_EQ(ds.UpdateStatus(), data::TUpdateStatus::Inserted);
  // A row being inserted has no original, so its old values are null.
  EXPECT_TRUE(ds.FieldByName("SUE_BASI").OldValue().IsNull());
  ds.Cancel();
  // Undoes both posts at once, back to the row as it was filled in and not to the state after the
  // first post.
  ds.CancelUpdates();
  ds.First();
  EXPECT_DOUBLE_EQ(ds.FieldByName("SUE_BASI").AsFloat(), 1000);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Ana");
  EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(CalculatedFields, RecomputedOnFetchAndOnEveryChangeAndReadableAtAnyRow) {
  // Declared ahead of the set that looks names up in it, so it is destroyed later.
  TClientDataSet companies("CdsGnEmpre");
  companies.AddField("COD_EMPR", TFieldType::SmallInt);
  companies.AddField("NOM_EMPR", TFieldType::String, 90);
  companies.CreateDataSet();
  for (auto [code, name] : {std::pair{1, "Acme"}, std::pair{2, "Beta"}}) {
    companies.Append();
    companies.FieldByName("COD_EMPR").SetAsInteger(code);
    companies.FieldByName("NOM_EMPR").SetAsString(name);
    companies.Post();
  }

  TClientDataSet ds("QryNmContr");
  // The contract fields must be defined here: FillContracts defines them only when the set has no
  // fields, and the two added below would make it skip that step.
  datatest::DefineContractFields(ds);
  ds.AddCalcField("DtfSueDoble", TFieldType::Float);
  ds.AddLookupField("DtfNmbEmpresa", TFieldType::String, 90, companies, "COD_EMPR", "COD_EMPR",
                    "NOM_EMPR");
  int calcRuns = 0;
  // The state seen inside the handler is CalcFields, although the set is in Browse or Edit outside
  // it.
  ds.OnCalcFields = [&](TDataSet& d) {
    ++calcRuns;
    EXPECT_EQ(d.State(), TDataSetState::CalcFields);
    d.FieldByName("DtfSueDoble").SetAsFloat(d.FieldByName("SUE_BASI").AsFloat() * 2);
  };
  datatest::FillContracts(ds, datatest::ThreeContracts());

  TField& doubled = ds.FieldByName("DtfSueDoble");
  TField& company = ds.FieldByName("DtfNmbEmpresa");
  EXPECT_DOUBLE_EQ(doubled.AsFloat(), 2000);
  EXPECT_EQ(company.AsString(), "Acme");
  ds.Last();
  EXPECT_EQ(company.AsString(), "Beta");

  ds.Edit();
  calcRuns = 0;
  ds.FieldByName("SUE_BASI").SetAsFloat(10);
  // One assignment causes one run, and the result is ready as soon as the assignment returns.
  EXPECT_EQ(calcRuns, 1);
  EXPECT_DOUBLE_EQ(doubled.AsFloat(), 20);
  ds.FieldByName("COD_EMPR").SetAsInteger(1);
  EXPECT_EQ(company.AsString(), "Acme");
  ds.FieldByName("COD_EMPR").SetAsInteger(9);
  // No company has code 9, so the lookup gives null instead of keeping the earlier name or
  // raising.
  EXPECT_TRUE(company.IsNull());
  ds.Cancel();

  // A grid reads other rows without moving the cursor.
  EXPECT_DOUBLE_EQ(ds.FieldValueAt(2, doubled).AsFloat(), 4000);
  EXPECT_EQ(ds.DisplayTextAt(1, company), "Acme");
  EXPECT_EQ(ds.DisplayTextAt(2, ds.FieldByName("NOM_EMPL")), "Bruno");
  EXPECT_EQ(ds.RecNo(), 3);
  // Computing the other rows must not disturb the current one: Carmen still reads twice 3000.
  EXPECT_DOUBLE_EQ(doubled.AsFloat(), 6000);
  // A paint computes each other record once, however many columns it shows
  // (record 1, read last above, is kept; record 3 is the current one), and
  // again once the data changed.
  calcRuns = 0;
  for (int recNo = 1; recNo <= 3; ++recNo)
    for (const char* name : {"DtfSueDoble", "DtfNmbEmpresa", "NOM_EMPL", "SUE_BASI"})
      ds.DisplayTextAt(recNo, ds.FieldByName(name));
  EXPECT_EQ(calcRuns, 1);
  ds.First();
  ds.Edit();
  ds.FieldByName("SUE_BASI").SetAsFloat(1500);
  ds.Post();
  // Moving to the last row makes the next check read row 1 from a distance. It must give twice
  // 1500, not the 2000 computed before the change.
  ds.Last();
  EXPECT_DOUBLE_EQ(ds.FieldValueAt(1, doubled).AsFloat(), 3000);

  // Calculated and lookup fields take part in Locate and filters.
  EXPECT_TRUE(ds.Locate("DtfNmbEmpresa;DtfSueDoble", rt::Variant::Array{"Acme", 4000.0}));
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Bruno");
  // Company 2 is the only one named Beta, so this passes Carmen alone and the cursor, until now on
  // Bruno, moves to her.
  ds.SetFilter("DtfNmbEmpresa = 'Beta'");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.FieldByName("NOM_EMPL").AsString(), "Carmen");

  ds.SetAutoCalcFields(false);
  ds.SetFiltered(false);
  ds.First();
  ds.Edit();
  // Reset after First and Edit, so only runs caused by the assignment count.
  calcRuns = 0;
  ds.FieldByName("SUE_BASI").SetAsFloat(1);
  EXPECT_EQ(calcRuns, 0);
}

// A control's link, recording what it is told.
class RecordingLink : public data::TDataLink {
 public:
  std::vector<std::string> log;
  void ActiveChanged() override { log.push_back("active"); }
  void DataSetChanged() override { log.push_back("dataset"); }
  // A null field means that the record as a whole may have changed; it is logged as "-".
  void RecordChanged(TField* f) override { log.push_back("record " + (f ? f->FieldName() : "-")); }
  void EditingChanged() override { log.push_back("editing"); }
  void UpdateData() override { log.push_back("update"); }
};

TEST_F(DataSetTest, DataLinksHearEveryChangeAndDisableControlsHoldsThem) {
  data::TDataSource source(&ds);
  std::vector<std::string> states;
  source.OnStateChange = [&](data::TDataSource& s) {
    states.push_back(s.State() == TDataSetState::Edit ? "edit" : "other");
  };
  RecordingLink link;
  // The set is already open, so attaching the link reports that at once.
  link.SetDataSource(&source);
  EXPECT_EQ(link.log, (std::vector<std::string>{"active"}));

  link.log.clear();
  EXPECT_TRUE(link.Edit());  // AutoEdit on
  ds.FieldByName("NOM_EMPL").SetAsString("Eva");
  ds.Post();
  ds.Next();
  // Edit gives the first two entries and the assignment the third. Post first asks the control for
  // its pending content ("update"), then leaves editing and refreshes; the last entry is the Next.
  EXPECT_EQ(link.log, (std::vector<std::string>{"editing", "record -", "record NOM_EMPL", "update",
                                                "editing", "dataset", "dataset"}));
  EXPECT_EQ(states, (std::vector<std::string>{"edit", "other"}));

  source.SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());

  link.log.clear();
  // The calls are counted: the first EnableControls leaves the notices held, and the second
  // releases them. The whole walk then arrives as one "dataset".
  ds.DisableControls();
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  ds.EnableControls();
  EXPECT_TRUE(link.log.empty());
  ds.EnableControls();
  EXPECT_EQ(link.log, (std::vector<std::string>{"dataset"}));

  link.log.clear();
  ds.Close();
  EXPECT_EQ(link.log, (std::vector<std::string>{"active"}));
}

TEST(DataSourceLifetime, EitherSideMayGoFirst) {
  RecordingLink link;
  {
    // Held by pointer so that the set can be destroyed while its source is still in scope.
    auto ds = std::make_unique<TClientDataSet>("Cds");
    datatest::FillContracts(*ds, datatest::ThreeContracts());
    data::TDataSource source(ds.get());
    link.SetDataSource(&source);
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
  }
  // The source ended with the block, and the link, which outlives it, was cleared rather than left
  // pointing at it.
  EXPECT_EQ(link.DataSource(), nullptr);
}

TEST(DynamicFields, FilterIsCompiledAgainForTheFieldsOfTheNextOpen) {
  TClientDataSet source("Cds");
  datatest::FillContracts(source, datatest::ThreeContracts());
  TClientDataSet copy("Copia");
  copy.SetData(source.Data());
  copy.SetFilter("NOM_EMPL = 'Bruno'");
  copy.SetFiltered(true);
  ASSERT_EQ(copy.RecordCount(), 1);
  // The same rows with the columns in another order make new fields.
  TClientDataSet other("Otro");
  // NOM_EMPL follows SUE_BASI here but was at index 3 in the first rows, so a filter still bound
  // to the earlier fields would not find Bruno.
  other.AddField("SUE_BASI", TFieldType::Currency);
  other.AddField("NOM_EMPL", TFieldType::String, 10);
  other.CopyDataSet(source);
  copy.SetData(other.Data());
  EXPECT_EQ(copy.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(copy.FieldByName("SUE_BASI").AsFloat(), 2000);
}

TEST(DynamicFields, MadeFromTheRowsAndDroppedAtClose) {
  TClientDataSet source("Cds");
  datatest::FillContracts(source, datatest::ThreeContracts());
  TClientDataSet copy("Copia");
  // No field is defined on this set beforehand: the rows bring name, size, order and the
  // fixed-char mark with them.
  copy.SetData(source.Data());
  EXPECT_EQ(copy.FieldCount(), 6);
  EXPECT_EQ(copy.FieldByName("nom_empl").Size(), 10);
  EXPECT_TRUE(copy.FieldByName("NRO_CONT").FixedChar());
  EXPECT_EQ(copy.FieldByName("NOM_EMPL").Index(), 3);
  copy.Close();
  EXPECT_EQ(copy.FieldCount(), 0);
  // FindField reports a missing field with a null pointer, FieldByName by raising.
  EXPECT_EQ(copy.FindField("NOM_EMPL"), nullptr);
  EXPECT_THROW(copy.FieldByName("NOM_EMPL"), rt::Exception);
}

}  // namespace

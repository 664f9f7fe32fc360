// The rows of a data set cost close to their data: each distinct value is
// kept once, a null or empty cell costs its cell only, and what a field reads
// keeps its value while other cells change.
#include <gtest/gtest.h>

#include "data/CellStore.h"
#include "data/DataSet.h"

namespace {

// A list of `rows` contracts with 115 columns, most of them empty, as the
// contract list holds them: a few distinct codes, dates and amounts.
class ContractList : public data::TDataSet {
 public:
  explicit ContractList(int rows) : data::TDataSet("QryNmContr"), rows_(rows) {}

 protected:
  data::TDataPacket ReadRows() override {
    constexpr int kColumns = 115;
    data::TDataPacket packet;
    for (int c = 0; c < kColumns; ++c) {
      data::TColumnDesc& column = packet.Columns.emplace_back();
      column.Name = "C" + std::to_string(c);
      column.DataType = c < 3 ? data::TFieldType::Float : data::TFieldType::String;
    }
    packet.Cells.reserve(static_cast<size_t>(rows_) * kColumns);
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < kColumns; ++c) {
        if (c == 0)
          packet.Cells.emplace_back(1000.0 + r);
        else if (c == 1)
          packet.Cells.emplace_back(1300000.0 + (r % 977) * 10000);
        else if (c == 2)
          packet.Cells.emplace_back(rt::TDateTime(43000.0 + r % 1800));
        else if (c < 30)
          packet.Cells.emplace_back("CAR" + std::to_string((r + c) % 90));
        else
          packet.Cells.push_back(rt::Variant::Null());
      }
    return packet;
  }

 private:
  int rows_;
};

TEST(CellStore, AContractListHoldsUnderTwoKilobytesPerRow) {
  constexpr int kRows = 20000;
  ContractList list(kRows);
  list.Open();
  ASSERT_EQ(list.RecordCount(), kRows);
  EXPECT_LT(list.StorageBytes() / kRows, 2048u) << list.StorageBytes() / kRows;
  list.Last();
  EXPECT_EQ(list.FieldByName("C0").AsFloat(), 1000.0 + kRows - 1);
  EXPECT_EQ(list.FieldByName("C5").AsString(), "CAR" + std::to_string((kRows - 1 + 5) % 90));
  EXPECT_TRUE(list.FieldByName("C40").IsNull());
}

TEST(CellStore, ValuesKeepTheirKindAndAReadValueOutlivesLaterChanges) {
  data::TCellStore store;
  store.Assign({rt::Variant(1), rt::Variant(1.0), rt::Variant(rt::TDateTime(1.0)), rt::Variant("1"),
                rt::Variant::Null(), rt::Variant(), rt::Variant(true), rt::Variant(1)});
  using K = rt::Variant::Kind;
  const K kinds[] = {K::Int, K::Double, K::Date, K::String, K::Null, K::Empty, K::Bool, K::Int};
  for (size_t i = 0; i < store.size(); ++i) EXPECT_EQ(store[i].kind(), kinds[i]) << i;
  EXPECT_EQ(&store[0], &store[7]) << "one value, kept once";
  const rt::Variant& read = store[3];
  for (int i = 0; i < 1000; ++i) store.Set(3, rt::Variant("otro " + std::to_string(i)));
  EXPECT_EQ(read, rt::Variant("1"));
  EXPECT_EQ(store[3], rt::Variant("otro 999"));
}

}  // namespace

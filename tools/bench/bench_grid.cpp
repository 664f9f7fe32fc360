// Showing a grid over a large data set costs the rows on screen, not the rows
// of the set: this program shows, offscreen, a form with a grid over 100,000
// records and the same form over 100, and prints the ratio of the two times
// last ("ratio: X"; the target is at most 3).
#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "qtview/FormView.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"

namespace {

// A data set whose rows are handed over at Open, as a server's packet would be.
class MemoryDataSet : public data::TDataSet {
 public:
  explicit MemoryDataSet(int rows) : data::TDataSet("QryNmContr"), rows_(rows) {}

 protected:
  data::TDataPacket ReadRows() override {
    data::TDataPacket packet;
    auto column = [&packet](const char* name, data::TFieldType type, int size) {
      data::TColumnDesc& desc = packet.Columns.emplace_back();
      desc.Name = name;
      desc.DataType = type;
      desc.Size = size;
    };
    column("COD_EMPL", data::TFieldType::Integer, 0);
    column("NOM_EMPL", data::TFieldType::String, 30);
    column("FEC_INGR", data::TFieldType::Date, 0);
    column("SUE_BASI", data::TFieldType::Float, 0);
    column("IND_ACTI", data::TFieldType::String, 1);
    packet.Cells.reserve(static_cast<size_t>(rows_) * packet.Columns.size());
    for (int r = 0; r < rows_; ++r) {
      packet.Cells.emplace_back(r + 1);
      packet.Cells.emplace_back("Empleado " + std::to_string(r + 1));
      packet.Cells.emplace_back(rt::TDateTime(40000.0 + r % 5000));
      packet.Cells.emplace_back(1000.0 + r);
      packet.Cells.emplace_back(r % 7 ? "A" : "I");
    }
    return packet;
  }

 private:
  int rows_;
};

// Seconds to build the view of a form with a grid over `set`, lay it out and
// draw it once, and then move to the last record and draw again.
double ShowGrid(data::TDataSet& set) {
  data::TDataSource source(&set);
  ui::TForm form;
  auto& grid = form.CreateIn<ui::TDBGrid>("DBGFrm", form);
  grid.SetDataSource(&source);
  for (int i = 0; i < set.FieldCount(); ++i) grid.AddColumn(set.Fields(i).FieldName());

  auto start = std::chrono::steady_clock::now();
  {
    qtview::FormView view(form);
    view.Widget()->resize(800, 600);
    view.Widget()->show();
    QApplication::processEvents();
    view.Widget()->grab();
    set.Last();
    QApplication::processEvents();
    view.Widget()->grab();
    set.First();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(data::TDataSet& set, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(ShowGrid(set));
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  MemoryDataSet large(100000);
  MemoryDataSet small(100);
  large.Open();
  small.Open();
  ShowGrid(small);  // warms up fonts and styles

  double smallTime = Best(small, 7);
  double largeTime = Best(large, 7);
  std::printf("grid over %d rows: %.3f ms\n", small.RecordCount(), smallTime * 1000);
  std::printf("grid over %d rows: %.3f ms\n", large.RecordCount(), largeTime * 1000);
  std::printf("ratio: %.2f\n", largeTime / smallTime);
  std::fflush(stdout);
  return 0;
}

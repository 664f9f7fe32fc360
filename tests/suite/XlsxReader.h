// Reads back the cells of the first sheet of an .xlsx workbook, for tests:
// the parts are taken out with unzip and read with pugixml. Shared strings
// are resolved; numbers and Booleans come as the text the workbook holds.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace suitetest {

inline std::string ZipPart(const std::string& path, const std::string& part) {
  const std::string command = "unzip -p '" + path + "' '" + part + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, n);
  return text;
}

// Column index (from 0) of a cell reference such as "AB12".
inline int ColumnOf(const std::string& reference) {
  int column = 0;
  for (char c : reference) {
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
  }
  return column - 1;
}

// Rows of cell texts; missing cells are empty.
inline std::vector<std::vector<std::string>> ReadSheet(const std::string& path) {
  std::vector<std::string> shared;
  pugi::xml_document strings;
  const std::string sharedXml = ZipPart(path, "xl/sharedStrings.xml");
  if (strings.load_buffer(sharedXml.data(), sharedXml.size()))
    for (pugi::xml_node si : strings.child("sst").children("si"))
      shared.push_back(si.child("t").text().get());
  pugi::xml_document sheet;
  const std::string sheetXml = ZipPart(path, "xl/worksheets/sheet1.xml");
  std::vector<std::vector<std::string>> rows;
  if (!sheet.load_buffer(sheetXml.data(), sheetXml.size())) return rows;
  for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
    std::vector<std::string> cells;
    for (pugi::xml_node cell : row.children("c")) {
      const int column = ColumnOf(cell.attribute("r").value());
      if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
      std::string value = cell.child("v").text().get();
      if (std::string(cell.attribute("t").value()) == "s") value = shared.at(std::stoul(value));
      cells[column] = value;
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace suitetest

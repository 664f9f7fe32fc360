/*
 * Finds a column by scanning in order, so the first of duplicate names wins.
 */
#include "data/Packet.h"

#include "rt/Text.h"

namespace data {

int TDataPacket::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (rt::SameText(Columns[i].Name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace data

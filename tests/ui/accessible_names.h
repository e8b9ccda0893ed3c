#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "accessible_names_table.h"

// The rows of tests/ui/accessible_names.tsv, the one table of what each edition's windows tell
// a screen reader, built into the suite: under Wine no path of this machine need be open.
namespace pcm::test {

struct AccessibleName {
  std::string window, control, name, description;
};

inline std::vector<AccessibleName> AccessibleNames() {
  std::vector<AccessibleName> rows;
  std::istringstream lines(kAccessibleNamesTable);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // A row whose description is empty ends with its tab, which getline gives no field for.
    if (line.back() == '\t') fields.emplace_back();
    if (fields.size() != 4) throw std::runtime_error("accessible_names.tsv: a row of " + line);
    rows.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  if (rows.empty()) throw std::runtime_error("accessible_names.tsv: no rows");
  return rows;
}

}  // namespace pcm::test

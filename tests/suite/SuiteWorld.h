// The small world of the suite layer's tests: an in-memory server with the
// schema (the suite's own tables included), and the three-level organisation tree of
// company 1 that the tree tests walk.
#pragma once

#include <memory>
#include <string>

#include "fixtures/ServerFixture.h"

namespace suitetest {

inline std::unique_ptr<appserver::SqliteAppServer> SuiteServer() {
  return fixtures::MemoryServer();
}

// Company 1, tree 1 version "01" (active, taken by new records, three levels):
//   100 "10 - Gerencia General"
//     200 "4 - Finanzas"
//       300 "7 - Tesorería"
//       301 "8 - Contabilidad"
//     201 "5 - Operaciones"
// Tree 2 version "01" (inactive, capture level 2, two levels): node 400.
inline void InsertThreeLevelTree(appserver::SqliteAppServer& server) {
  using fixtures::InsertRow;
  InsertRow(server, "GN_ARBOL",
            {{"COD_EMPR", 1},
             {"COD_ARBO", 1},
             {"IDE_ARBO", "01"},
             {"NOM_ARBO", "Principal"},
             {"MOD_ARBO", "BI"},
             {"NUM_NIVE", 3},
             {"EST_ACTI", "S"},
             {"CAP_FIJA", "S"},
             {"NIV_CAPT", 1}});
  InsertRow(server, "GN_ARBOL",
            {{"COD_EMPR", 1},
             {"COD_ARBO", 2},
             {"IDE_ARBO", "01"},
             {"NOM_ARBO", "Antiguo"},
             {"MOD_ARBO", "BI"},
             {"NUM_NIVE", 2},
             {"EST_ACTI", "N"},
             {"CAP_FIJA", "N"},
             {"NIV_CAPT", 2}});
  const struct {
    int tree, node, parent, level, code;
    const char* name;
  } nodes[] = {
      {1, 100, 0, 1, 10, "Gerencia General"}, {1, 200, 100, 2, 4, "Finanzas"},
      {1, 300, 200, 3, 7, "Tesorería"},       {1, 301, 200, 3, 8, "Contabilidad"},
      {1, 201, 100, 2, 5, "Operaciones"},     {2, 400, 0, 1, 1, "Sede"},
  };
  for (const auto& n : nodes) {
    InsertRow(server, "GN_ANIVE",
              {{"COD_EMPR", 1},
               {"COD_ARBO", n.tree},
               {"IDE_ARBO", "01"},
               {"RMT_ANIV", n.node},
               {"RMT_ANTE", n.parent},
               {"NUM_NIVE", n.level},
               {"COD_NIVE", n.code}});
    InsertRow(server, "GN_NIVEL",
              {{"COD_EMPR", 1},
               {"COD_ARBO", n.tree},
               {"IDE_ARBO", "01"},
               {"NUM_NIVE", n.level},
               {"COD_NIVE", n.code},
               {"NOM_NIVE", n.name}});
  }
}

}  // namespace suitetest

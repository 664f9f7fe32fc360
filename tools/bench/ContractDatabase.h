// A database file of demo-like contracts for the benchmarks: company 1, its
// user ANA, and `contracts` contracts filled as the demo's are (type, salary
// class, dates, position, cost centre, payment, union, salary, audit stamp).
#pragma once

#include <string>

#include "appserver/SqliteAppServer.h"

namespace bench {

inline void BuildContractDatabase(const std::string& path, int contracts) {
  appserver::ServerOptions options;
  options.DatabasePath = path;
  options.SchemaPath = ZN_SOURCE_DIR "/db/schema.sql";
  options.ProvidersPath = ZN_SOURCE_DIR "/db/providers.txt";
  appserver::SqliteAppServer server(options);
  server.Execute(
      "INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, NIT_EMPR, PAI_EMPR) "
      "VALUES (1, 'Andina de Servicios S.A.', '900123456-1', 1);"
      "INSERT INTO GN_USUAR (COD_USUA, TIP_USUA) VALUES ('ANA', 'U');");
  server.Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(contracts) +
      ") INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, TIP_CONT, TIP_SALA, FEC_CONT, "
      "FEC_INGR, FEC_VENC, FEC_DEJA, IND_SIND, COD_CARG, COD_CCOS, FOR_PAGO, IND_ACTI, COD_TNOM, "
      "SUE_BASI, FEC_SUEL, ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT) "
      "SELECT 1, 1000 + i, '1', CASE i % 3 WHEN 0 THEN 'I' ELSE 'F' END, 'F', "
      "date('2019-02-01', '+' || (i % 1800) || ' days') || ' 00:00:00', "
      "date('2019-02-01', '+' || (i % 1800) || ' days') || ' 00:00:00', "
      "CASE i % 3 WHEN 0 THEN NULL ELSE date('2025-01-31', '+' || (i % 700) || ' days') || "
      "' 00:00:00' END, '2019-02-01 00:00:00', 'N', 'CAR' || (i % 90), i % 50, 'G', 'A', 1, "
      "1300000 + (i % 977) * 10000, '2024-01-01 00:00:00', 'DEMO', '2024-01-02 08:00:00', 'A', i "
      "FROM n");
}

}  // namespace bench

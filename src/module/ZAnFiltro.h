// The filter description of the contract list: the search condition of the
// list's statement as a Spanish sentence for the list report's summary
// ("Código Empresa Igual a 12 y Indicador Actividad = 'A'"). One object per
// request; the report frees it at once.
//
// The sentence is the text after the keyword up to ORDER BY, without a
// leading AND, without the prefixes of the statement's tables and aliases,
// with the SQL operators in words and the column names replaced by the
// fields' labels and the suite's names of the common codes. A company turns
// it off with configuration variable "Z0000241" = "N".
#pragma once

#include <cstdint>
#include <string>

#include "data/AppServer.h"
#include "data/ClientDataSet.h"
#include "sqlparser/ZSQLParser.h"
#include "suite/SClientDataSet.h"

namespace module {

class TZAnFiltro {
 public:
  TZAnFiltro();
  TZAnFiltro(const TZAnFiltro&) = delete;
  TZAnFiltro& operator=(const TZAnFiltro&) = delete;

  // The sentence for `pCdsQry`'s statement and fields; empty when the
  // company has no "Z0000241" row, its value is "N" or the statement has no
  // `pStWhere`. `pCSRemoteServer` (the list's own server) answers the
  // configuration query, which stays open afterwards. Errors of the query
  // and of the parser reach the caller.
  std::string AnalizarFiltro(data::IAppServer* pCSRemoteServer, const data::TClientDataSet& pCdsQry,
                             int16_t pSmCodEmpr, int16_t pSmPaiEmpr, const std::string& pStWhere);

 private:
  // Whether the company describes its filters.
  bool DescripcionActiva(data::IAppServer* server, int16_t company, int16_t country);
  // The text between the keyword and ORDER BY, upper case, without a leading
  // AND; nothing when the statement has no keyword.
  static std::string Condicion(const std::string& statement, const std::string& keyword);
  // The condition without the "ALIAS." and "TABLE." prefixes of the tables
  // the parser finds in `statement`.
  std::string SinPrefijos(const std::string& statement, std::string condition);

  suite::SClientDataSet FQryGnPelmf;
  sqlparser::TZSQLParser FZSQLParser;
};

}  // namespace module

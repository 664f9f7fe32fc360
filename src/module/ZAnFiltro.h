// The filter description of the contract list: the search condition of the
// list's statement as a sentence for the list report's summary. One object
// per request; the report frees it at once.
//
// For now the sentence is the condition as the list's statement has it: the
// text after the first `pStWhere` (upper case, as the statement is read) up to
// ORDER BY, trimmed, with a leading AND dropped.
#pragma once

#include <cstdint>
#include <string>

#include "data/AppServer.h"
#include "data/ClientDataSet.h"

namespace module {

class TZAnFiltro {
 public:
  // The sentence for `pCdsQry`'s statement; empty when the statement has no
  // `pStWhere`. `pCSRemoteServer` is the list's own remote server.
  std::string AnalizarFiltro(data::IAppServer* pCSRemoteServer, const data::TClientDataSet& pCdsQry,
                             int16_t pSmCodEmpr, int16_t pSmPaiEmpr, const std::string& pStWhere);
};

}  // namespace module

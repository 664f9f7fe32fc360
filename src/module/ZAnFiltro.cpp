#include "module/ZAnFiltro.h"

#include "rt/Text.h"

namespace module {

std::string TZAnFiltro::AnalizarFiltro(data::IAppServer*, const data::TClientDataSet& pCdsQry,
                                       int16_t, int16_t, const std::string& pStWhere) {
  const std::string statement = rt::UpperCase(rt::Trim(pCdsQry.StatementText()));
  const std::string keyword = rt::UpperCase(pStWhere);
  const size_t where = statement.find(keyword);
  if (keyword.empty() || where == std::string::npos) return {};
  const size_t begin = where + keyword.size();
  const size_t orderBy = statement.find("ORDER BY", begin);
  std::string condition = rt::Trim(
      statement.substr(begin, orderBy == std::string::npos ? std::string::npos : orderBy - begin));
  if (condition.starts_with("AND")) condition = rt::Trim(condition.substr(3));
  return condition;
}

}  // namespace module

/*
 * Checks at run time that a visitor has the Visit operations before an accepting class calls one.
 */
#include "qpsql/ParserVisitor.h"

#include <string>
#include <typeinfo>

#include "qpsql/Exceptions.h"

namespace qpsql {

TqpParserVisitor& AsParserVisitor(TqpParserVisitorBase& visitor) {
  auto* parserVisitor = dynamic_cast<TqpParserVisitor*>(&visitor);
  if (!parserVisitor) {
    // The base is polymorphic, so typeid gives the runtime class, spelled as the implementation
    // does.
    throw EqpAssertionFailed(std::string("Incorrect parser visitor class ") +
                             typeid(visitor).name());
  }
  return *parserVisitor;
}

}  // namespace qpsql

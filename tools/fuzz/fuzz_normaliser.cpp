// Differential: the normaliser's hand-written walks against the normaliser
// as its steps are defined, one regular expression after the other (the
// reference the tests use). A text on which the two differ, or the blank-line
// steps differ from their expressions, is a fault. SetText's two passes must
// give the text of the lines normalised again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ReferenceNormaliser.h"
#include "qpsql/BasicSQLParser.h"
#include "rt/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using P = qpsql::TqpBasicSQLParser;
  namespace ref = qpsql::reference;
  // Bytes become code units as they stand: the walks read units, and the
  // reference's expressions see the same text.
  std::u16string text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
  if (P::FixSQLtext(text) != ref::ReferenceFixSQLtext(text)) __builtin_trap();
  if (P::LimpiarSaltosDeLineaContinuos(text) != ref::ReferenceSaltosContinuos(text))
    __builtin_trap();
  if (P::LimpiarSaltoDeLineaInicioFinal(text) != ref::ReferenceSaltoInicioFinal(text))
    __builtin_trap();
  const std::u16string first = P::FixSQLtext(text);
  qpsql::TqpSQLLines lines;
  lines.SetText(first);
  const std::u16string expected = lines.Text() == first ? first : P::FixSQLtext(lines.Text());
  P parser;
  try {
    parser.SetText(text);
  } catch (const rt::Exception&) {
    // The first token may be malformed; the text is set before it is read.
  }
  if (parser.Text() != expected) __builtin_trap();
  return 0;
}

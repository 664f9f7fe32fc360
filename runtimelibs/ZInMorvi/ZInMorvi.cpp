// The accounting system's counterparties: CrearTerceros creates or updates
// the counterparty of an employee. With the service's address the call goes
// to the service, whose JSON answer gives "resultado" (1 is failure) and
// "mensaje"; without one it is recorded in the hand-over file (see
// HandOverCall.h).
#include <cstdint>
#include <string>

#include "HandOverCall.h"

extern "C" {

// Returns 0 when the counterparty was handed over, 1 on failure; `message`
// receives a text valid until the next call on the same thread.
int16_t CrearTerceros(const char* url, const char* service, const char* path, const char* code,
                      double employee, const char* surnames, const char* names,
                      const char* relation, const char* post, const char* sex,
                      const char* civilStatus, const char** message) {
  thread_local std::string text;
  const handover::Answer answer = handover::Call("ZInMorvi", "CrearTerceros")
                                      .Text("WES_SERV", service)
                                      .Text("WES_PEUR", path)
                                      .Text("codigo", code)
                                      .Number("cod_empl", employee)
                                      .Text("apellidos", surnames)
                                      .Text("nombres", names)
                                      .Text("COD_CREL", relation)
                                      .Text("cod_carg", post)
                                      .Text("SEX_EMPL", sex)
                                      .Text("EST_CIVI", civilStatus)
                                      .Deliver(url);
  int16_t result = answer.Done ? 0 : 1;
  std::string said = answer.Error;
  if (answer.Done) {
    const auto found = answer.Body.find("resultado");
    if (found != answer.Body.end() && found->is_number_integer())
      result = static_cast<int16_t>(found->get<int>());
    said = handover::TextOf(answer.Body, "mensaje");
  }
  if (message != nullptr) *message = handover::Hand(text, said);
  return result;
}

}  // extern "C"

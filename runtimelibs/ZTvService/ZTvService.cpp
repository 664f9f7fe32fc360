// The workflow product Tarvonix's employees: InsertarEmpleado and
// ActualizarEmpleado hand over a new or a changed employee. With the
// service's address the call goes to the service, whose JSON answer gives the
// status in "estado"; without one it is recorded in the hand-over file (see
// HandOverCall.h) and the status is that of a done call ("4" created, "5"
// updated). A call that fails returns the reason in words.
#include <string>

#include "HandOverCall.h"

namespace {

const char* Deliver(const handover::Call& call, const char* url, const char* doneStatus) {
  thread_local std::string status;
  const handover::Answer answer = call.Deliver(url);
  if (!answer.Done) return handover::Hand(status, answer.Error);
  if (answer.Recorded) return handover::Hand(status, doneStatus);
  return handover::Hand(status, handover::TextOf(answer.Body, "estado"));
}

handover::Call Employee(const char* function, const char* service, const char* path,
                        const char* employee, const char* name, int dependency, int state,
                        int office, const char* birthDate, const char* internalCode) {
  handover::Call call("ZTvService", function);
  call.Text("WES_SERV", service)
      .Text("WES_PEUR", path)
      .Text("cod_empl", employee)
      .Text("nombre", name)
      .Number("COD_CSAP", dependency)
      .Number("estado", state)
      .Number("COD_LOCA", office)
      .Text("FEC_NACI", birthDate)
      .Text("COD_INTE", internalCode);
  return call;
}

}  // namespace

extern "C" {

// Each returns the service's status text, valid until the next call on the
// same thread.
const char* InsertarEmpleado(const char* url, const char* service, const char* path,
                             const char* employee, const char* name, int dependency, int state,
                             int office, const char* birthDate, const char* internalCode) {
  return Deliver(Employee("InsertarEmpleado", service, path, employee, name, dependency, state,
                          office, birthDate, internalCode),
                 url, "4");
}

const char* ActualizarEmpleado(const char* url, const char* service, const char* path,
                               const char* employee, const char* document, const char* name,
                               int dependency, int state, int office, const char* birthDate,
                               const char* internalCode) {
  handover::Call call = Employee("ActualizarEmpleado", service, path, employee, name, dependency,
                                 state, office, birthDate, internalCode);
  call.Text("documento", document);
  return Deliver(call, url, "5");
}

}  // extern "C"

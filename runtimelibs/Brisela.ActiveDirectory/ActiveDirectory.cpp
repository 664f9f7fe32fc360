// The employee's entry in the directory of accounts: CrearEntradaDirectorio
// opens the directory with its domain and account, ModificarActiveDirectory
// writes the employee's mailbox, post, extension and cost centre. The
// directory is outside this installation: each call is recorded in the
// hand-over file (see HandOverCall.h). The account's password leaves this
// library as its length only.
#include <cstdint>
#include <string>

#include "HandOverCall.h"

extern "C" {

// Returns 0 when recorded, 1 otherwise.
int16_t CrearEntradaDirectorio(const char* domain, const char* account, const char* password) {
  const handover::Answer answer =
      handover::Call("Brisela.ActiveDirectory", "CrearEntradaDirectorio")
          .Text("dominio", domain)
          .Text("cuenta", account)
          .Password("clave", password)
          .Deliver(nullptr);
  return answer.Done ? 0 : 1;
}

// Returns the directory's answer: empty when the entry was written, the
// reason otherwise; valid until the next call on the same thread.
const char* ModificarActiveDirectory(const char* mailbox, const char* account, const char* post,
                                     const char* extension, const char* costCentre,
                                     const char* title, const char* department) {
  thread_local std::string output;
  const handover::Answer answer =
      handover::Call("Brisela.ActiveDirectory", "ModificarActiveDirectory")
          .Text("BOX_MAIL", mailbox)
          .Text("cuenta", account)
          .Text("NOM_CARG", post)
          .Text("extension", extension)
          .Text("DtfNmbCosto", costCentre)
          .Text("titulo", title)
          .Text("departamento", department)
          .Deliver(nullptr);
  return handover::Hand(output, answer.Error);
}

}  // extern "C"

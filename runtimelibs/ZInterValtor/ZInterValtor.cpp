// The external system Valtor's employees: InsertEmpl hands over a new or
// changed employee, with the settings of the service's database. With the
// service's address the call goes to the service; without one it is recorded
// in the hand-over file (see HandOverCall.h). The database password is used
// by the service alone: it leaves this library as its length only.
#include <cstdint>

#include "HandOverCall.h"

extern "C" {

// Returns 0 when the employee was handed over, 1 on failure.
int16_t InsertEmpl(const char* url, const char* service, const char* path, const char* kind,
                   const char* surnames, const char* names, const char* sex, const char* address,
                   const char* residenceCity, const char* mailbox, const char* homePhone,
                   const char* mobilePhone, const char* workPhone, const char* fax,
                   const char* extension, const char* birthCity, const char* state,
                   const char* boss, const char* civilStatus, const char* mail, const char* post,
                   const char* bloodGroup, const char* bloodFactor, const char* engine,
                   const char* server, const char* database, const char* user, const char* password,
                   const char* employee, double birthDate, double hiringDate, double endDate,
                   double changedAt) {
  const handover::Answer answer = handover::Call("ZInterValtor", "InsertEmpl")
                                      .Text("WES_SERV", service)
                                      .Text("WES_PEUR", path)
                                      .Text("tipo", kind)
                                      .Text("APE_EMPL", surnames)
                                      .Text("NOM_EMPL", names)
                                      .Text("SEX_EMPL", sex)
                                      .Text("DIR_RESI", address)
                                      .Text("ciudad_residencia", residenceCity)
                                      .Text("BOX_MAIL", mailbox)
                                      .Text("TEL_RESI", homePhone)
                                      .Text("TEL_MOVI", mobilePhone)
                                      .Text("TEL_TRAB", workPhone)
                                      .Text("TEL_FAXI", fax)
                                      .Text("extension", extension)
                                      .Text("ciudad_nacimiento", birthCity)
                                      .Text("ind_acti", state)
                                      .Text("cod_frep", boss)
                                      .Text("EST_CIVI", civilStatus)
                                      .Text("EEE_MAIL", mail)
                                      .Text("cod_carg", post)
                                      .Text("GRU_SANG", bloodGroup)
                                      .Text("FAC_SANG", bloodFactor)
                                      .Text("BDE_MOTO", engine)
                                      .Text("BDE_SERV", server)
                                      .Text("BDE_NOBD", database)
                                      .Text("BDE_USER", user)
                                      .Password("BDE_PASS", password)
                                      .Text("cod_empl", employee)
                                      .Number("FEC_NACI", birthDate)
                                      .Number("fec_ingr", hiringDate)
                                      .Number("fecha_fin", endDate)
                                      .Number("act_hora", changedAt)
                                      .Deliver(url);
  return answer.Done ? 0 : 1;
}

}  // extern "C"

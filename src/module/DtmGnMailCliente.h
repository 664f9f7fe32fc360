// The mail client data module: sends one message, with at most one attached
// file, from the mailbox of the signed-in suite user over SMTP. The mail
// server comes from the installation's mail settings file (section "CORREO":
// SERVIDOR, PORT, USEASSL, USEAEXCHANGE, USETLS; DOMINIO for the content
// identifier of the attachment; TIEMPOESPERA, the seconds any wait of the
// exchange may last, 30 by default; CERTIFICADOS, a file of the certificate
// authorities trusted for the server instead of the system's), the sender's
// name, address and mailbox password from GN_USUAR through the application
// server. The load function creates it before the window and frees it at
// unload; nothing is kept from one call to the next.
//
// The mailbox password is stored sealed (rt::SecretBox, under the
// installation's key): it is opened only to sign in to the SMTP server, over
// TLS only, and is never logged, shown or kept.
#pragma once

#include <string>

#include "data/AppServer.h"
#include "suite/SClientDataSet.h"
#include "suite/SharedValues.h"
#include "ui/Component.h"

namespace module {

class TDtmGnMailCliente : public ui::TComponent {
 public:
  TDtmGnMailCliente();

  // On the provider "DtsPTemporal", audit fields on; EnvCorreo gives it its
  // server before each use.
  suite::SClientDataSet& QryTemporal() { return qry_temporal_; }

  // The mail settings file: the environment setting ZN_MAIL_SETTINGS when it
  // is not empty, else "Textos.ini" in the installation's settings folder
  // "Version", beside the folder of the module's library; never a file of
  // the working folder.
  static std::string MailSettingsFile();

  // Sends `pStMensaje` with subject `pStAsunto` from the mailbox of user
  // `pStUsuario` (matched without regard to case; it must be the signed-in
  // user gStCodiUsua) to the addresses of `pStDestino`, with the copy
  // recipients of `pStTerMail` and the blind copies of `pStBcc` (lists
  // separated by "," or ";", each "address" or "name <address>"), attaching
  // the file `pStAdjunto` when it is not empty. `pSmCodEmpr` is not used.
  // Raises "Error Conectando al SMTP :\r" + the reason when the settings
  // name no server, the user is not the signed-in one or has no mailbox data,
  // the stored password does not open under the installation's key, or
  // connecting, TLS (also a server that offers no STARTTLS when the mailbox
  // signs in, or a certificate not trusted or not for the server) or
  // authentication fails, or the server keeps silent beyond the wait; nothing
  // is sent then. "El correo no tiene destinatarios." is raised before
  // connecting when no list names an address. Errors while building or
  // sending the message (an attachment that cannot be read, an address that
  // is not one, a recipient the server refuses) are raised with their own
  // message.
  void EnvCorreo(data::IAppServer* pRemoteServer, const std::string& pStUsuario,
                 const std::string& pStAsunto, const std::string& pStMensaje,
                 const std::string& pStAdjunto, const std::string& pStDestino, int pSmCodEmpr,
                 const std::string& pStTerMail, const std::string& pStBcc);

 private:
  struct TMailSettings {
    std::string Servidor;
    int64_t Port = 0;
    bool UseSsl = false;
    bool UseExchange = false;
    bool UseTls = false;
    int64_t TiempoEspera = 0;
    std::string Certificados;
    std::string Dominio;
  };
  struct TMailBox {
    std::string Nombre;
    std::string Direccion;
    // The password as stored: sealed.
    suite::TSecret Clave;
  };

  static TMailSettings LeerConfiguracion();
  // The mailbox of `user`, who must be the signed-in user, checked for
  // sending; raises the texts of a missing mailbox.
  TMailBox BuzonDelRemitente(const std::string& user, const TMailSettings& settings);
  // The user's name, address and password, trimmed; empty texts when the
  // user has no row.
  TMailBox LeerBuzonUsuario(const std::string& user);

  suite::SClientDataSet qry_temporal_{"QryTemporal"};
};

extern TDtmGnMailCliente* DtmGnMailCliente;

}  // namespace module

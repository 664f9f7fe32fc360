// What the contracts data module needs of the contracts window. The window
// (TFrmNmContr) implements this interface and hands itself to the data module
// once it exists; the data module never includes the window's headers.
//
// Every call runs on the user-interface thread, from data-set and field events
// or from rules the window starts. The values returned reflect the shared
// values at the moment of the call, not at the window's creation. References
// returned stay valid while the window exists.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "rt/DateTime.h"
#include "rt/Variant.h"

namespace data {
class TClientDataSet;
class TDataSet;
class TDataSource;
}  // namespace data
namespace suite {
class SDCOMConnection;
}
namespace ui {
class TForm;
class TTreeView;
class TControl;
}  // namespace ui

namespace contracts {

class IContractWindow {
 public:
  virtual ~IContractWindow() = default;

  // --- Values of the signed-in session --------------------------------------
  // The signed-in user's code (gStCodiUsua).
  virtual std::string CodUsua() const = 0;
  // The program name (gStNombProg), "ZNmContr" once the window exists.
  virtual std::string NomProg() const = 0;
  // The database driver name (gStDriver): "MSSQL" or "ORA".
  virtual std::string GetDriver() const = 0;
  // PAI_EMPR of the data module's open company row QryGnEmpre, as an integer.
  virtual int16_t PaisEmpresa() const = 0;

  // Asks the user through the suite's dialog library (loaded on every call)
  // and returns the position (from 0) of the pressed caption; without the
  // library or its export no dialog shows and the result is the position of
  // no button.
  virtual uint16_t ZMessageDlg(const std::string& message, int32_t dialogType,
                               const std::vector<std::string>& captions) = 0;

  // --- The window's own components ------------------------------------------
  // The server connection every client data set of the data module uses.
  virtual suite::SDCOMConnection& DCOMCnction() = 0;
  // The general-purpose client data set of the window, on DCOMCnction.
  virtual data::TClientDataSet& CdsTemporal() = 0;
  // The window's company list (COD_EMPR, NOM_EMPR, PAI_EMPR).
  virtual data::TDataSet& CdsGnEmpre() = 0;
  // The window's data source, bound to QryNmContr.
  virtual data::TDataSource& dtsFrm() = 0;
  // The text of the company selector's selected item (the company name).
  virtual std::string NombreEmpresaSeleccionada() const = 0;
  // Position (from 0) of the first column of the contract grid DBGFrm whose
  // field name equals `fieldName` exactly; -1 when none has it.
  virtual int NumCol(const std::string& fieldName) const = 0;
  // Makes the grid column of `fieldName` read-only; a missing column is
  // skipped.
  virtual void SetColumnReadOnly(const std::string& fieldName, bool readOnly) = 0;
  // The window's form: the data module reaches the plain controls it writes
  // (captions, visibility, enabled and read-only states) by name through it.
  virtual ui::TForm& Form() = 0;
  // The organisation tree VirtualStringTree1.
  virtual ui::TTreeView& VirtualStringTree1() = 0;

  // --- Window handlers the data module calls --------------------------------
  // Computes the fixed-term day count DIA_CONF of the contract when the
  // contract-days editor is writable and fec_venc is set.
  virtual void CalculaNroDias() = 0;
  // Shows, hides and locks the duration and expiry editors for the current
  // tip_cont (the handler of the contract-type radio group).
  virtual void DbRdGrpTIP_CONTChange() = 0;
  // The organisation tree's double-click handler, handed to the tree service.
  virtual void VirtualStringTree1DblClick(ui::TControl& sender) = 0;
  // Shows the clauses dialog TFrmNmClaus modally with `clauses` in its memo.
  virtual void MostrarClausulas(const std::string& clauses) = 0;

  // --- Values the window keeps for the company chosen -----------------------
  // Configuration variable "Z0000402" ("0" unless the company's country is 2).
  virtual std::string gStZ0000402() const = 0;
  virtual void SetgStZ0000402(const std::string& value) = 0;
  // The company's country code, as the window holds it.
  virtual int16_t gSmPaisEmpresa() const = 0;
  // Configuration variables read at the company change.
  virtual std::string gStPelmf036() const = 0;
  virtual std::string gStZ0000018() const = 0;
  virtual int gInZ0000019() const = 0;
  virtual std::string gStZ0000006() const = 0;
  // "S" once a company with "Z0000018" other than "0" was chosen.
  virtual std::string gStCalculaFecAnti() const = 0;
  // The visibility of the billing-distribution tab tbsDistFacturacion.
  virtual bool DistribucionFacturacionVisible() const = 0;

  // --- Values the company change keeps ---------------------------------------
  // Configuration variable "Z0000224" (the window's gStPelmfTQN).
  virtual std::string PelmfTQN() const = 0;
  // "S" when the company's "Z0000018" is not "0", else empty.
  virtual std::string gStFlagZ0000018() const = 0;
  // "Z0000017" is "S"; read only for a company whose "Z0000018" is not "0",
  // else it keeps the earlier company's value.
  virtual bool gBoZ0000017() const = 0;

  // --- Editors the date and field rules read ---------------------------------

  // --- New contract defaults and edit rights ---------------------------------
  // Sets the novelty date the window offers the pre-save rules (DtFecNove).
  virtual void SetDtFecNove(rt::TDateTime date) = 0;
  // The signed-in user's code as the window kept it when it was created.
  virtual std::string CodUsuaCreacion() const = 0;
  // Shows `error` through the window's exception handler, with no sender.
  virtual void AppException(const std::exception& error) = 0;

  // --- Save rules -------------------------------------------------------------
  // The novelty date the window offers the save rules (DtFecNove; 0 when none).
  virtual rt::TDateTime GetDtFecNove() const = 0;
  // Selects the contract's node rmt_nive in the organisation tree; false when
  // the contract has no node or the tree lacks it. The tree module's errors
  // reach the caller.
  virtual bool LocalizaNodoAct() = 0;

  // --- Hand-overs to other systems ----------------------------------------------
  // Calls the server function `name` with `params` through the server's
  // generic entry (the master form's ExecRemoteFunction): `result` receives
  // its results, `message` its error text. Returns the server's status (0
  // done). A failed call raises the connection's error.
  virtual int ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                                 rt::Variant& result, std::string& message) = 0;
};

}  // namespace contracts

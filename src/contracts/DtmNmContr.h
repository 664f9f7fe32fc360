// The contracts data module: every client data set through which the contracts
// program reads and writes the suite's database on the application server, the
// contract data set QryNmContr that the contracts window shows and edits, and
// the state the contract rules keep between one data-set event and the next.
//
// The load function creates the module first of all objects (the module-wide
// instance DtmNmContr) and frees it last, after the window. Creation opens no
// data set and reads no configuration variable: the client data sets reach the
// server through the window's connection, which exists only once the window
// is attached (AttachWindow). The module owns its data sets and data sources;
// the window is referred to, never owned, and must outlive its attachment.
//
// Single-threaded: everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contracts/WindowServices.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "rt/DateTime.h"
#include "rt/DynamicLibrary.h"
#include "rt/StringList.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/SClientDataSet.h"

namespace contracts {

// The contract as it stood when editing began (RegistroContrato). Dates hold
// the day only; obs_erva holds the observations OBS_ERV2, com_felx holds
// com_flex, and cod_ferp and COD_FREP both hold the boss cod_frep.
struct TContrato {
  double cod_empl = 0;
  std::string nro_cont, tip_cont, tip_remu;
  long double por_remu = 0;
  std::string man_turn, rot_turn;
  int16_t cod_turn = 0, cod_gtur = 0;
  std::string tip_sala, reg_sala;
  rt::TDateTime fec_cont, fec_ingr, fec_venc;
  std::string tip_rete, ind_sind, cod_carg, cod_esca;
  int16_t cod_cenp = 0, cod_ccos = 0;
  std::string for_pago, mar_tarj, ind_acti;
  rt::TDateTime fec_nomb;
  std::string res_nomb;
  rt::TDateTime fec_pose;
  std::string res_pose, cod_mdej, res_deja;
  rt::TDateTime fec_deja;
  int16_t cod_tnom = 0, cod_gpro = 0;
  std::string tip_pens, reg_cesa;
  rt::TDateTime fec_cesa, fec_vaca, fec_anti;
  long double sue_basi = 0;
  rt::TDateTime fec_suel;
  long double sue_ante = 0, con_fij1 = 0;
  rt::TDateTime fec_fij1;
  long double ant_fij1 = 0, con_fij2 = 0;
  rt::TDateTime fec_fij2;
  long double ant_fij2 = 0, con_fij3 = 0;
  rt::TDateTime fec_fij3;
  long double ant_fij3 = 0;
  int16_t cod_arbo = 0;
  std::string ide_arbo;
  int32_t cod_niv1 = 0, cod_niv2 = 0, cod_niv3 = 0, cod_niv4 = 0, cod_niv5 = 0, cod_niv6 = 0,
          cod_niv7 = 0, rmt_nive = 0;
  std::string obs_erva;
  int32_t rmt_imag = 0, cod_area = 0;
  std::string fol_cont, com_felx;
  long double val_comp = 0, cod_ferp = 0;
  rt::TDateTime fec_reso;
  int16_t pen_tipo = 0, cod_pens = 0;
  std::string pen_comp, est_pens, tip_coti;
  int32_t cas_cont = 0, rmt_plan = 0;
  int16_t csr_pamp = 0;
  long double por_ruaf = 0;
  rt::TDateTime fec_revi;
  std::string cod_care;
  int16_t dia_conf = 0, mod_pens = 0;
  int32_t arb_sucu = 0;
  std::string arb_csuc;
  rt::TDateTime fec_nove;
  int32_t arb_proy = 0, arb_area = 0;
  double COD_FREP = 0;
};

// The boss moves of CambioJefeCentroCosto, by their mode numbers (any other
// number acts as bmTakeBackCostCentres).
enum TBossMove : int {
  bmTakeCostCentreBoss = 1,      // the contract takes its cost centre's boss
  bmHandToCostCentreBosses = 2,  // a retiring boss's subordinates go to their centres' bosses
  bmHandToOwnBoss = 3,           // a retiring boss's subordinates go to his own boss
  bmTakeBackCostCentres = 4,     // a returning boss takes back the centres left without one
};

// The setting (an environment variable) that names the installation's
// library folder.
inline constexpr const char* kLibraryFolderSetting = "ZN_LIBRARY_DIR";

// An entry point of the suite function library: one single-byte text in, one
// out (valid until the next call on the same thread).
using TGnFunciEntry = const char* (*)(const char*);

class TDtmNmContr {
 public:
  // The one evaluator of the signed-in user's field rights (`QryNmPectr`,
  // opened for that user): the right `column` holds only when its flag is
  // exactly "S"; no rights row, no such column or any other value grants
  // nothing. The window and every rule of the data module ask here.
  bool RightGrants(std::string_view column) const;

  // Creates the data sets and their fields and runs DataModuleCreate.
  // `libraryFolder` is the installation's library folder, from which the
  // suite function library and the run-time libraries of the hand-overs are
  // loaded by absolute path; empty: the folder the setting
  // kLibraryFolderSetting names, or without it the folder of the library
  // this code lives in. Raises the creation's errors (see DataModuleCreate).
  explicit TDtmNmContr(std::string libraryFolder = {});
  ~TDtmNmContr();
  TDtmNmContr(const TDtmNmContr&) = delete;
  TDtmNmContr& operator=(const TDtmNmContr&) = delete;

  // The creation handler, run by the constructor: fills the withholding
  // choices (kind 1), gives the money fields their currency format, stores
  // gStQuery as QryNmContr's statement, binds every event of QryNmContr and
  // of its fields (BindContractEvents), clears gInTipEntidad, loads the suite
  // function library and takes its two entry points. Raises "La Librería ZOpGnFunci.dll no ha sido
  // encontrada.\rPor favor valide con el Administrador del Sistema." when the library is not in the
  // folder; a missing entry point leaves its field empty.
  void DataModuleCreate();

  // --- The window -------------------------------------------------------------
  // Makes the window's connection the remote server of every client data set
  // and the window's company list the source of DtfNmbEmpresa.
  void AttachWindow(IContractWindow& window);
  // REQUIRES: a window is attached.
  IContractWindow& Window() const;
  bool HasWindow() const { return window_ != nullptr; }
  // Gives every client data set `server` as remote server (AttachWindow does
  // so with the window's connection).
  void SetRemoteServer(data::IAppServer* server);

  // --- Data sets --------------------------------------------------------------
  // The data set of that name (without regard to case); raises rt::Exception
  // "TDtmNmContr: data set '<name>' not found" when there is none.
  data::TClientDataSet& DataSet(std::string_view name) const;
  // The data set, or nullptr.
  data::TClientDataSet* FindDataSet(std::string_view name) const;
  // Every data set, in catalogue order.
  const std::vector<std::unique_ptr<data::TClientDataSet>>& DataSets() const { return sets_; }

  suite::SClientDataSet& QryNmContr() const { return *qry_nm_contr_; }
  suite::SClientDataSet& QryNmDecon1() const { return *qry_nm_decon1_; }
  suite::SClientDataSet& QryNmVaria() const { return *qry_nm_varia_; }
  suite::SClientDataSet& QryNmDisfa() const { return *qry_nm_disfa_; }
  suite::SClientDataSet& QryGnPelmf() const { return *qry_gn_pelmf_; }
  suite::SClientDataSet& QryGnPelmf2() const { return *qry_gn_pelmf2_; }
  suite::SClientDataSet& QryGnEmpre() const { return *qry_gn_empre_; }
  suite::SClientDataSet& QryNmEparc() const { return *qry_nm_eparc_; }
  suite::SClientDataSet& QryTemporal() const { return *qry_temporal_; }
  data::TClientDataSet& CdsTipRete() const { return *cds_tip_rete_; }

  data::TDataSource& DtsNmContr() { return dts_nm_contr_; }
  data::TDataSource& DtsNmDecon() { return dts_nm_decon_; }
  data::TDataSource& dsNmDisfa() { return ds_nm_disfa_; }
  suite::SDataSource& DtsTipRete() { return dts_tip_rete_; }

  // --- Configuration variables and company parameters -------------------------
  // The trimmed value of configuration variable `pStCodVari` for the current
  // company, or "0" when it has none. Where several rows match, the most
  // specific wins: the company's group before all groups, then its country
  // before all countries. A read error is raised again as "Error leyendo
  // PELMFLAG '<code>': <message>" unless its text contains "nuevamente".
  // REQUIRES: QryGnEmpre is open on the current company (its PAI_EMPR is the
  // country).
  rt::Variant VerPelmFlags(const std::string& pStCodVari);
  // Sets the window's gStZ0000402: "0", or the value of "Z0000402" for a
  // company of country 2.
  void LeePelmFlagZ0000402();
  // CTR_VSCA and CTR_CCAO of the company's NM_EPARC row are "S"; any failure
  // reads as false. QryNmEparc stays open.
  bool ControlaSueldoCargo();
  bool ControlaCargosOcupados();
  bool ValidaSueldoPorCargo() { return ControlaSueldoCargo(); }
  bool ControlaCupoCargo() { return ControlaCargosOcupados(); }
  // VAL_CAAX of the company's NM_EPARC row is "S"; errors reach the caller.
  bool UsoOtrosSueldos();
  // 1 when TIP_ENTI of the company's NM_PARSS row is "U", else 0.
  int TipoEntidad();

  // --- Withholding choices -----------------------------------------------------
  // Refills CdsTipRete with the choices of `kind` (1 to 5; any other kind
  // leaves it empty). With QryNmContr open, the window's lookup is detached
  // around the refill.
  void AjustarTipRete(int16_t kind);
  // Appends a record to `dataSet`, assigns `values` to its fields in field
  // order and posts it.
  void LlenarCDS(data::TDataSet& dataSet, const std::vector<rt::Variant>& values);

  // --- Events of the contract data set ------------------------------------------
  void QryNmContrBeforeOpen(data::TDataSet& dataSet);
  void QryNmContrBeforeInsert(data::TDataSet& dataSet);
  void QryNmContrAfterInsert(data::TDataSet& dataSet);
  void QryNmContrBeforeEdit(data::TDataSet& dataSet);
  void QryNmContrAfterEdit(data::TDataSet& dataSet);
  void QryNmContrBeforePost(data::TDataSet& dataSet);
  void QryNmContrBeforeCancel(data::TDataSet& dataSet);
  void QryNmContrAfterCancel(data::TDataSet& dataSet);
  void QryNmContrBeforeDelete(data::TDataSet& dataSet);
  void QryNmContrAfterScroll(data::TDataSet& dataSet);
  void QryNmContrCalcFields(data::TDataSet& dataSet);
  // Reading the contract list again reads the names shown beside its codes
  // again.
  void QryNmContrBeforeRefresh(data::TDataSet& dataSet);
  void QryNmContrNewRecord(data::TDataSet& dataSet);
  void QryNmContrReconcileError(data::TDataSet& dataSet, const data::EReconcileError& error,
                                data::TUpdateKind updateKind, data::TReconcileAction& action);
  void QryNmContrAfterApplyUpdates(data::TDataSet& dataSet);

  // --- Contract rules the window and the field handlers call -------------------
  int16_t ContarOcupantesCargo(const std::string& nroCont, const std::string& codCarg,
                               double codEmpl);
  bool EnlazarCargoBiAcarg();
  void ValorConceptoFijo(const std::string& nroCont, const std::string& codCarg, double codEmpl,
                         rt::TDateTime fecNove, int16_t numConc, double& valor, double& cantidad,
                         std::string& observacion, rt::Variant& fecReso, rt::Variant& numReso,
                         std::string& tipNove);
  int16_t VerificarVacantes(const std::string& codCarg);
  void ActCargosOcup(const std::string& codCarg);
  // Whether `user` may modify the staffing-plan program (PER_MODI "S" of its
  // GN_PERMI row for "ZACPLANT"; codes match in any letter case).
  bool VerificarPermisosPlanta(const std::string& user);
  void ActualizarPlanta(const std::string& user);
  void SepararPrimeraPalabra(const std::string& text, std::string& first, std::string& rest);
  int16_t ObtMaxNivelArbol();
  std::string TipoCalendario(int16_t codGpro);
  // Recomputes fec_venc from fec_ingr and DIA_CONF in the calendar of the
  // payroll group; whether it set a date (a group without a calendar kind of
  // "C" or "A" sets none).
  bool ActualizaFechaVencimiento(const std::string& campo);
  void CalculaFecAnti(double codEmpl, double fecIngr);
  void CalculaPeriodoPrueba();
  void ValidaPeriodoPrueba();
  void ValidaPlantaEmpleado(double codEmpl);
  void ValidarLicenciaNoRemuQdv(bool insertando, rt::TDateTime fecha);
  void VerificaContrIndefinido();
  void ValidarFecVence();
  bool EsContratoDePensionados();
  void ValidarExtraPension();
  void HabilitaOtroFuero(const std::string& codFuero);
  // A related position that is not blank must exist for the company and be
  // active; otherwise its page shows and the position is refused.
  void ValidaCargoRelacionado();
  void ValidarCargoRelacionado() { ValidaCargoRelacionado(); }
  void AsignaDatosCargoCcosto(data::TField& cargo, data::TField& centroCosto);
  void CambiarCentrodePago();
  bool ValidarJefe(double codJefe, double codEmpl);
  bool EsJefeCentroCosto(int64_t codEmpl, int flag);
  void CambiarEstadoJefeCC(const std::string& estado, int64_t codCcos);
  bool CambioJefeCentroCosto(int modo);
  bool ExisteWebService(const std::string& tipo, std::string& urlServicio, std::string& servicio,
                        std::string& puerto, std::string& servidorBd, std::string& nombreBd,
                        std::string& usuarioBd, std::string& claveBd, std::string& motorBd);
  void GenerarPyZLogGeneral();
  void AjustarBotonVariable();
  void CalculaNiveles(data::TField& sender);
  void ActualizaSueldos();
  void ActualizaHistSueldos();
  void InsertaHistoricoCargos(data::TDataSet& dataSet);
  void InsertaHojaVidaInterna(data::TDataSet& dataSet);
  double BuscaValorRango(int64_t value);
  void ConsultarDistFacturacion();
  std::unique_ptr<rt::TStringList> ListaDireccionesIp();
  void QryExpDetalContr();

  // --- Pension novelties -------------------------------------------------------
  // The novelties a saved change of a pensioner's contract reports to the
  // affiliates register. Each writer compares the contract QryNmContr with
  // RegistroContrato and, when its kind of change happened, reopens
  // QryPnNorua and posts one row there (applied to the server at once) with
  // the common columns of AsignarPrincipalesRuaf and its own code:
  //   N03 pen_tipo, cod_pens, res_deja, fec_reso, pen_comp or MOD_PENS changed;
  //   N06 csr_pamp changed to 1..7 while est_pens is "S";
  //   N07 the contract went from "P", "B" or "J" to "I" (CRE_PENS "8" when the
  //       employee has a death date);
  //   N08 csr_pamp changed to 8..12 while est_pens is "A";
  //   N04 fec_suel, sue_basi or POR_RUAF changed (SUE_BASI whole); no rule
  //       calls it.
  // The post-save propagation calls N03, N06, N07 and N08 in this order when
  // the contract's state before the edit was "P", "B" or "J". N03, N04, N06
  // and N08 raise any failure; N07 shows its failure as a warning and returns.
  // REQUIRES: a window is attached, QryGnEmpre is open on the company.
  void NovedadN03();
  void NovedadN04();
  void NovedadN06();
  void NovedadN07();
  void NovedadN08();
  // Fills the common columns of the novelty row QryPnNorua is inserting from
  // the contract, the employee's personal data (QryDatEmpl; none when he has
  // no row), the company's tax number, his latest pension record's IDE_RUAF
  // (QryPnMapen), the server's date and the user's code.
  void AsignarPrincipalesRuaf();

  // --- Leaders' group and boss history ------------------------------------------
  // Every boss is a member of his company's leaders' group (the GN_WGRUP group
  // of type 2) in GN_WUGRU, with his employee code as the user code. That
  // company is always the one EmpresaEmpleadoActivo gives for the boss, so a
  // boss never lands in two companies' groups. A boss code of 0 or less is no
  // boss: it is never added nor removed.
  //
  // The COD_EMPR of the employee's first active contract ("A") in any company;
  // the current company when he has none.
  int EmpresaEmpleadoActivo(double pCodEmpl);
  // The boss's membership after a save (the frame calls it when module "PE" is
  // installed): for the company of the contract's boss cod_frep, shows "No se
  // puede actualizar el lider ya que no existe parametrizado grupo de lideres
  // en zgnwgrup" when that company has no leaders' group, else adds the boss
  // to it when he is not a member. Nothing for a contract without boss.
  void LeadersGroupForBoss();
  // A change of boss from `pOldCodFrep` to `pNewCodFrep`: the new boss joins
  // the group when he is not a member; the old one stays (or joins) while a
  // contract that is not retired ("I") in any company still reports to him,
  // else he leaves it. Raises "Problemas eliminando en GN_WUGRU " + the
  // server's message when the removal fails.
  void ProcesoLiderWgrup(double pOldCodFrep, double pNewCodFrep);
  // The boss history of the saved contract of QryNmContr (the boss
  // contract): for each employee in charge of it (CargueEmpleadosACargo), the
  // NM_HJEFE row of this program and start date fec_cont is replaced by one
  // that says he reports to this contract from that date. All rows or none:
  // one server transaction. Raises "Error Borrando de NM_HJEFE: " + message,
  // or the server's message for a refused row.
  void InsertaJefesContr();
  // Fills CdsEmpCarg with the employees in charge of the boss contract (one
  // row each, with the contract that first brought him): the active
  // contracts of the node the boss heads and the heads of the nodes under it;
  // when he heads none, his own contract on his node.
  void CargueEmpleadosACargo();
  // The organisation-tree node the employee heads, or 0: his own node
  // `pRmtNive` for a position from 50000 of level "5", else the node of his
  // pending designation (NM_PDJEF "P") or of his active assignment (NM_EASIG
  // "A") dated from `pFecContr`. A position code that is not a whole number
  // counts as below 50000.
  int EsJefeTQ(rt::TDateTime pFecContr, const std::string& pCodCarg, int pCodEmpr, int pRmtNive,
               double pCodEmpl);
  // The level COD_NIVE of the company's active position, as text; "0" when
  // there is none.
  std::string NivelCargo(int pCodEmpr, const std::string& pCodCarg);

  // --- Distribution history -------------------------------------------------------
  // Appends the distribution row of the contract in `dataSet` to QryNmConar
  // when a new contract is saved or gBoHisdistr is set, and clears
  // gBoHisdistr. The row stays pending until the caller applies it. Raises
  // "Problemas Insertando Registro en Historico Distribución !!!!" followed by
  // the cause, after dropping the row it was appending (rows pending from
  // before stay for their apply).
  void InsertaHistoricoDistribucion(data::TDataSet& dataSet);

  // --- Field handlers of the date and trial-period rules -----------------------
  // `fecha` goes in as the start of a period of `dias` days and comes out as
  // its last day, counted in calendar kind `tipo` ("C" 30-day months, "A"
  // actual days); any other kind leaves it unchanged.
  void FechaFinPorDias(rt::TDateTime& fecha, int16_t dias, const std::string& tipo);
  // The hiring date carries itself into the related dates, clears and
  // recomputes the expiry date.
  void QryNmContrfec_ingrChange(data::TField& sender);
  // A hiring date before the contract date or after the leaving date is
  // refused; an accepted one proposes the trial-period end.
  void QryNmContrfec_ingrValidate(data::TField& sender);
  void QryNmContrfec_contChange(data::TField& sender);
  void QryNmContrfec_nombChange(data::TField& sender);
  void QryNmContrfec_poseChange(data::TField& sender);
  void QryNmContrDIA_CONFChange(data::TField& sender);
  void QryNmContrDIA_CONFValidate(data::TField& sender);

  // --- Field handlers of the seniority and unpaid-leave rules ------------------
  // The seniority date of a new contract (CalculaFecAnti, declared above) sets
  // fec_anti and FEC_REVI from the employee's latest earlier contract when the
  // interruption since it is short enough, else from the external work
  // history, else from the contract's own fec_ingr; gBoFecant tells whether
  // the earlier seniority was continued. The mode is the first character of
  // the window's "Z0000018", the longest interruption its "Z0000019"; the
  // second argument is not read. Raises "No Existe Calendario Definido para
  // Calculo de Días Habiles!!!" when the working-day calendar ends too early;
  // fec_anti then keeps its value.
  //
  // The seniority and vacation dates of a contract being inserted, moved back
  // from `fecIngr` by the days of the employee's inactive contracts under the
  // window's "Z0000402" mode ("1" to "4"); any other mode, or a contract not
  // being inserted, gives `fecIngr` for both.
  void FechasContratosAnteriores(rt::TDateTime& fecAnti, rt::TDateTime& fecVaca,
                                 rt::TDateTime fecIngr);

  // --- Field handler of the contributor type ------------------------------------
  // Typed text of pen_tipo: the code before the first period of the text
  // ("12. Aprendices SENA en etapa lectiva" is 12), or the whole trimmed text
  // without a period ("12" is 12); a text empty after trimming clears the
  // field.
  void QryNmContrpen_tipoSetText(data::TField& sender, const std::string& text);

  // --- New contract defaults, edit rights, numbering and organisation levels --
  // The contract number a new contract of the current employee is proposed:
  // the text of one more than the highest number in use, "1" when none is,
  // the stored text itself when it is not a number, Null when it cannot be
  // read. The scheme is the company's: per employee from the internal career
  // records (MAN_VIST "S"), per company with pensioner contracts apart (the
  // window's "Z0000224" "S"; any failure there gives "0"), else per employee
  // from the contracts. QryTemporal stays open on the last query.
  rt::Variant SiguienteNroContrato();
  // Fills the names of the contract's tree levels through the suite's tree
  // module; returns what it returns. REQUIRES: QryNmContr is computing its
  // calculated fields.
  int CalculaNombresNiveles();
  // Whether `tree` is in the company's tree list and flagged active ("S").
  bool ValidarArbolActivo(const rt::Variant& tree);
  // The tree new contracts take (CAP_FIJA "S" in the tree list), 0 when none.
  rt::Variant BuscarArbolActivo();
  // The contract-number characters: only plain letters and digits.
  void QryNmContrnro_contChange(data::TField& sender);

  // --- Position, staffing-plan seat and pay centre ------------------------------
  // A change of position marks gBoCambioCargo and shows the clauses of the
  // new position, when it has any; a failure to read or show them is ignored.
  void QryNmContrcod_cargChange(data::TField& sender);
  // A chosen seat fills GAS_PERS from its seat type when "Z0000006" is "S";
  // otherwise a seat that does not exist is cleared and refused.
  void QryNmContrRMT_PLANValidate(data::TField& sender);
  // The audit columns of a staffing-plan row or a post row before it is
  // posted (user, server time, state).
  void QryInsAcPlantBeforePost(data::TDataSet& dataSet);
  void QryUpdBiCargoBeforePost(data::TDataSet& dataSet);

  // --- Staffing-plan seat update --------------------------------------------------
  // Whether `user`, of user type `userType`, may bring a seat into line with
  // the contract: the ACT_PLAN right of the user's rights row QryNmPectr
  // (opened by the window; no row grants nothing), and the user is of type
  // "D" or may modify the staffing-plan program.
  bool MayUpdateStaffingPlan(const std::string& user, const std::string& userType);

  // --- Calculated display fields and histories --------------------------------
  // The validation of CLA_CATE: only "P", "R", "I", "C" or "N" is accepted;
  // any other value, the empty one included, is refused with "El campo de
  // clasificación catedra solo puede contener los valores de P,R,I,C,N".
  void QryNmContrCLA_CATEValidate(data::TField& sender);

  // --- Contract browsing and field rules -----------------------------------------
  // Wording of the salary controls and labels: fee wording when TIP_CNFJ,
  // trimmed and upper-cased, starts with "H" or "S" (fee and service
  // contracts), salary wording otherwise (an empty TIP_CNFJ included).
  // REQUIRES: a window is attached.
  void LabelsSueldosHonorarios();
  // Recomputes the trial-period end, refuses a TIP_CNFJ (other than null or
  // "N") that is not a value of the window's DBRGTIP_CNFJ, without regard to
  // case, with "'<value>' No es un TIP_CNFJ válido.", then relabels.
  void QryNmContrTIP_CNFJValidate(data::TField& sender);
  // The contract type follows the first letter of TIP_CNFJ, in either case:
  // "A", "U" give "S"; "F", "H", "S" give "F"; "G" gives "I"; other letters,
  // "N" and an empty value leave it.
  void QryNmContrTIP_CNFJChange(data::TField& sender);
  // Shifts handled ("S") clear the shift and its group and turn rotation off.
  void QryNmContrman_turnChange(data::TField& sender);
  // Any change of rotation clears the shift and its group.
  void QryNmContrrot_turnChange(data::TField& sender);
  // The telework modality shows only for telework ("T"), where it starts as
  // "A"; otherwise it is cleared and its grid column is read-only.
  void QryNmContrEJE_CONTChange(data::TField& sender);
  // Only "P", "T", "C" and "R": "Valor No válido para Ejecución del Contrato ...".
  void QryNmContrEJE_CONTValidate(data::TField& sender);
  // Only "T", "L" and "N": "Campo <label> [<value>] no es valido.".
  void QryNmContrREG_PENSValidate(data::TField& sender);
  // Only "A" and "N": "Valor Invalido para este campo [ A , N ]". Bound to
  // no event.
  void QryNmContrREG_SALAValidate(data::TField& sender);
  // A node chosen fills the contract's tree levels (CalculaNiveles).
  void QryNmContrrmt_niveValidate(data::TField& sender);

  // --- Field validators of the contract record -----------------------------------
  // Each validator runs while its field already reads the proposed value; a
  // refusal raises its message and the field keeps the value it had. Change
  // handlers run once the value is stored. The binding of every field event
  // is the table beside the contract's fields (BindContractEvents).
  //
  // Terms and dates. The value lists accept their letters exactly (country 5
  // accepts anything where the list says so); the catalogues refuse a code
  // the company does not have and accept an empty one.
  void QryNmContrtip_contValidate(data::TField& sender);
  // "I" clears the expiry date; under per-type numbering a new contract with
  // an employee takes its next number.
  void QryNmContrtip_contChange(data::TField& sender);
  void QryNmContrtip_remuValidate(data::TField& sender);
  void QryNmContrman_turnValidate(data::TField& sender);
  void QryNmContrrot_turnValidate(data::TField& sender);
  void QryNmContrtip_salaValidate(data::TField& sender);
  void QryNmContrtip_reteValidate(data::TField& sender);
  void QryNmContrind_sindValidate(data::TField& sender);
  void QryNmContrtip_pensValidate(data::TField& sender);
  void QryNmContrSEN_JUDIValidate(data::TField& sender);
  void QryNmContrfor_pagoValidate(data::TField& sender);
  void QryNmContrreg_cesaValidate(data::TField& sender);
  void QryNmContrMOD_ALIDValidate(data::TField& sender);
  void QryNmContrcod_mdejValidate(data::TField& sender);
  void QryNmContrcod_turnValidate(data::TField& sender);
  void QryNmContrcod_gturValidate(data::TField& sender);
  // An expiry date before the contract or hiring date, or a "P" contract of
  // more than four months, is refused; other fixed-term kinds are not dated.
  void QryNmContrfec_vencValidate(data::TField& sender);
  void QryNmContrfec_poseValidate(data::TField& sender);
  void QryNmContrfec_dejaValidate(data::TField& sender);
  // A salary date before the contract's latest salary novelty is refused.
  void QryNmContrfec_suelValidate(data::TField& sender);

  // Organisation, position and people.
  void QryNmContrcod_escaValidate(data::TField& sender);
  void QryNmContrcod_cenpValidate(data::TField& sender);
  void QryNmContrcod_tnomValidate(data::TField& sender);
  void QryNmContrcod_areaValidate(data::TField& sender);
  // Only A, I, R, P, J and B (any value in country 5); the severance and
  // vacation date controls follow the pensioner state.
  void QryNmContrind_actiValidate(data::TField& sender);
  // Offers to clear the movement reason; a reactivated contract over its
  // position's quota keeps "A" and reports the excess.
  void QryNmContrind_actiChange(data::TField& sender);
  // The position must exist, be active and have a free place when the company
  // keeps quotas; a new contract takes the defaults of position and cost
  // centre.
  void QryNmContrcod_cargValidate(data::TField& sender);
  // The salary must lie within the position's bounds when the company checks
  // salaries against positions.
  void QryNmContrsue_basiValidate(data::TField& sender);
  // The cost centre must exist and be active; the contract takes the defaults
  // of position and cost centre and the cost centre's work centre.
  void QryNmContrcod_ccosValidate(data::TField& sender);
  // Outside the customer edition, a contract that is not indefinite takes its
  // expiry date from the new group's calendar.
  void QryNmContrcod_gproChange(data::TField& sender);
  void QryNmContrcod_gproValidate(data::TField& sender);
  // The employee of a contract proposes its number, its appointment and
  // taking-of-office resolutions and its seniority date.
  void QryNmContrcod_emplValidate(data::TField& sender);
  void QryNmContrcod_frepValidate(data::TField& sender);
  void QryNmContrcom_flexChange(data::TField& sender);
  void QryNmContrCOD_CAREValidate(data::TField& sender);
  // While the contract is edited its tree must exist and be active (also run
  // when the turn group changes).
  void QryNmContrcod_arboValidate(data::TField& sender);

  // --- Save rules ------------------------------------------------------------------
  // QryNmContrBeforePost (declared with the contract events) checks and
  // completes the contract before it is posted; a failed check raises its
  // message, a question answered No raises rt::EAbort. The writes it makes
  // before the contract is applied (the bosses per cost centre) run in one
  // server transaction that commits only when the contract is stored.

  // --- Handlers of the contract variables ----------------------------------------
  void QryNmDecon1BeforeInsert(data::TDataSet& dataSet);
  void QryNmDecon1NewRecord(data::TDataSet& dataSet);
  void QryNmDecon1BeforeEdit(data::TDataSet& dataSet);
  void QryNmDecon1AfterEdit(data::TDataSet& dataSet);
  void QryNmDecon1BeforePost(data::TDataSet& dataSet);
  void QryNmDecon1AfterScroll(data::TDataSet& dataSet);
  // A variable is inserted only with the program's insert right (gpStPerIns
  // "S"), edited and deleted only with its modify right (gpStPerMod "S"):
  // "Usuario no tiene permiso para realizar este movimiento." otherwise.
  void QryNmDecon1BeforeDelete(data::TDataSet& dataSet);
  void QryNmDecon1COD_VARIValidate(data::TField& sender);
  // For "SUB_CENC" the value must be the integer code of one of the company's
  // sub-cost centres; every other variable takes any value.
  void QryNmDecon1VAL_VARIValidate(data::TField& sender);
  // Writes a deletion audit row ("D") for the current variable row.
  void LogNmDecon();
  // Writes a change audit row ("E") for the current variable row against the
  // snapshot the last edit of a variable took.
  void EditDecon();

  // --- Record life cycle and audit rows ---------------------------------------------
  // Writes one audit row of GN_LOGBO for the current record of `dataSet`
  // (read only): kind `logType` ("I" insert, "E" edit, "D" delete), table
  // `tableName`, the signed-in user, the server's date and time, the
  // workstation's IPv4 addresses (cut to 20 characters) and its computer name
  // ("COMPUTERNAME"), and the record's image: per non-calculated field, in
  // field order, its display label, " = ", its value as text and "\r". The
  // row reaches the server when it is posted; any failure reaches the caller.
  // REQUIRES: a window is attached.
  void EscribeLogRegistro(data::TDataSet& dataSet, const std::string& tableName,
                          const std::string& logType);

  // --- Change-notification mails, leaving reason and exit record -------------------
  // Hands the mail of the open template (QryGnInfno, QryGnCorno) to the server
  // for the current contract. Non-empty `recipients` (one address per line)
  // replace the template's own: the employee's and the boss's mailbox and the
  // fixed recipients, as its flags choose. Raises the server's message when it
  // refuses the mail, and any data-set or server error as it comes.
  void NotificarCambioContrato(const std::string& recipients);
  // Reopens the mail templates of `kind` (QryGnInfno, QryGnCorno) for the
  // company and the program; whether one exists.
  bool OpenMailTemplates(const std::string& kind);
  // `lStCuerpo` with every known placeholder ("<<codempl>>", ...) replaced by
  // the current contract's values, as text; other text stays as it is.
  std::string MensajeCorreo(const std::string& lStCuerpo);
  // What a saved contract's leaving reason and its changes of salary, cost
  // centre, post and boss set off: the hiring, movement and change mails, the
  // retirement clearance and the rewritten exit record (BP_VENRE). Runs after
  // the histories of a modified or inserted contract; nothing is caught.
  void LeavingReasonAndChangeMails();
  // The termination clearance of the current contract of `source`, with a
  // workflow request when `conSolicitud`.
  void GenerarPazYSalvo(data::TDataSet& source, bool conSolicitud);

  // --- Hand-overs to other systems ---------------------------------------------
  // The academic system's codes of the suite's codes. Comparisons are exact.
  // The employee's document type: TIP_IDEO of the company's equivalence in
  // GN_HTTSE (Cdshttse, left open), empty when there is none.
  std::string HomologarTipoIdentificacion(const std::string& tipoIdentificacion);
  std::string HomologarTipoDocumento(const std::string& tipoDocumento) {
    return HomologarTipoIdentificacion(tipoDocumento);
  }
  // By the first letter: "S" "1", "C" "2", "D" "3", "U" "4", "V" "5", any
  // other "6"; an empty status gives an empty code.
  std::string HomologarEstadoCivil(const std::string& estadoCivil);
  // "A" "1", "I" "2", "R" "3"; anything else empty.
  std::string HomologarEstadoContrato(const std::string& estado);
  // "O", "M", "D" "3"; "T", "G" "7"; "B", "S" "6"; "R" "2"; anything else empty.
  std::string HomologarFormacionAcademica(const std::string& nivel);
  // "M" "1"; anything else "2".
  std::string HomologarSexo(const std::string& sexo);
  std::string HomologarGenero(const std::string& sexo) { return HomologarSexo(sexo); }
  // The blood type of the contract's employee (QryBi_datad, reopened): "A"
  // "1", "B" "3", "AB" "5", "O" "7", one more with factor "RH-"; empty for
  // an employee without blood group or of another group.
  std::string HomologarTipoSangre();
  // The city code of a department, municipality and locality: "%.2d%.3d%.3d"
  // (without the locality when it is negative) read as a number, 0 when it
  // is not one; a municipality of more than three figures keeps its last
  // three.
  int32_t CodigoCiudad(int32_t departamento, int32_t municipio, int32_t localidad);
  // The messages that say why a political division is not in GN_DIVIP
  // (QryGnDivip, left open); empty when it is. Codes beyond a small integer
  // are refused without querying; a locality of 0 or less is no locality.
  std::vector<std::string> ValidarDivisionPolitica(int32_t pais, int32_t departamento,
                                                   int32_t ciudad, int32_t localidad);
  // The contract's JSON text for the academic system: 28 string members of
  // the current contract and the current row of QryBiEmple; the server's
  // date is read three times. Raises the data sets' and the server's errors.
  std::string ArmarJsonQuorlan();

  // The saved contract's hand-overs after a save, each with its own guards
  // (a new contract is one gBoContratoNuevo marks). The post-save
  // propagation calls the first three, in this order, right after it has
  // checked that the record was modified or inserted, and the fourth after
  // the leaving reason and change mails.
  // Customer integration: when gStPelmZ257 is "S", IntegracionTessivar with
  // gSmTipNove.
  void HandOverToCustomerIntegration();
  // Academic system: for a contract of type "C", EnviarContratoQuorlan.
  void HandOverToAcademicSystem();
  // Counterparties (kind "X"): for a new contract or a changed boss, post,
  // cost centre or related post, the accounting system's CrearTerceros.
  // Raises "Problemas Creando Terceros MRV: " + the cause.
  void HandOverCounterparties();
  // The employee to the external system (kind "S"), to the workflow product
  // (kind "P", company 402) and to the directory (company 107), in this
  // order.
  void HandOverEmployeeAndDirectory();

  // The employee as a flat JSON object through the server function
  // "IntegraTessivar" (the window's ExecRemoteFunction); a failure the server
  // reports is shown as a warning with its message.
  void IntegracionTessivar(int16_t pSmTipNove);
  // The employee object IntegracionTessivar sends.
  std::string JsonEmpleadoTessivar(int16_t pSmTipNove);
  // The contract's JSON to the academic system when its module "QO" is
  // installed; a failure the server reports raises its message, a success
  // shows the service's answer.
  void EnviarContratoQuorlan();

  // The folder the run-time libraries are loaded from (absolute).
  std::string LibraryFolder() const;

  // --- State of the rules ----------------------------------------------------------
  // The fixed contract statement, QryNmContr's statement after creation.
  std::string gStQuery;
  // The loaded suite function library and its two entry points (nullptr when
  // the library lacks one).
  rt::DynamicLibrary gHndle;
  TGnFunciEntry FStGn_DesencriptaClave = nullptr;
  TGnFunciEntry FstGn_Desempaquetar = nullptr;
  TContrato RegistroContrato;

  int gInTipEntidad = 0;
  bool gBoPerMous = false;
  double gDbCodEmplUsua = 0;
  std::string gStPelmfQDV;
  bool gBoPelmZ209 = false;
  std::string gStPelmZ257;
  bool gBoCamFecNov = false;
  std::string gStTipReteAnt;
  std::string gStCargInic;
  bool gBoActFecVenc = false;
  int16_t gSmTipNove = 0;

  std::string lStCodMDejanterior;
  std::string lstjefe;
  double lStCodjefe = 0;
  bool gBoInsercion = false;
  std::string gStNroCont;
  double gExCodEmpl = 0;
  rt::Variant gDtFecIngr;
  bool gBoCambioSueldo = false;
  bool gBoHojaVida = false;
  rt::Variant gDtFechaSueldo;
  rt::Variant gFechaConcepto1, gFechaConcepto2, gFechaConcepto3;
  int gIntCod_arbo = 0;
  rt::Variant gVrCodCarg;
  bool gBoCambioCargo = false;
  bool gBoActualizaSueldoCargo = false;
  bool gBoAdiCont = false;
  bool gBoValActu = false;
  bool gBoDistri = false;
  bool gBoHisdistr = false;
  int pInCodGrpo = 0;
  bool gBoActualizaNoAcogido = false;
  std::string gStUsuAnte;
  std::string gStCodAnte;
  std::string gStValAnte;
  rt::TDateTime gDtFecAnte;
  std::string gStCargFina;
  bool gBoValRegEntr = false;
  bool gBoTblPrim = false;
  std::string gStWhere;
  int64_t gInRmtAnte = 0;
  std::string gStTipMObr;
  rt::TDateTime gDtFecRevi;
  int gInCodGpro = 0;
  rt::TDateTime gDtFecInDes;
  rt::TDateTime gDtFecInHas;
  bool gBoIdPlan = false;
  bool gBoFecant = false;
  bool gBoValidaJefe = false;
  // The save posts a new contract (insert state when the save began); every
  // "new contract" test after the save reads this, while gBoInsercion stays
  // the career record's own flag, which boss moves raise.
  bool gBoContratoNuevo = false;

  // --- After a save ----------------------------------------------------------------
  // Sends the history rows a failed post-save apply left pending for a stored
  // contract; when the server still refuses them they stay pending and a
  // warning says so. The company change calls it before it leaves the company.
  void ApplyLeftoverHistories();

 private:
  // --- Post-save propagation (private) ---
  // Binds QryNmContr's AfterApplyUpdates.
  void BindPostSavePropagation();
  // The frame: true when the server stored the contract's own row, after
  // committing the save's transaction; false (the transaction rolled back)
  // when it refused it.
  bool ContractStoredBySave();
  // The saved record was modified or inserted (not unchanged, not deleted).
  bool SavedChangeNeedsPropagation(const data::TDataSet& contract) const;
  // The steps, in the order QryNmContrAfterApplyUpdates runs them.
  void RecordPositionHistory();        // PositionHistory.cpp
  void RecordCareerAfterSave();        // CareerRecord.cpp
  void RecordDistributionAfterSave();  // DistributionHistory.cpp
  // Sends the pending rows of the salary, distribution, position and career
  // histories, each set all or none.
  void ApplyPendingHistories();
  // A salary history that could not be written keeps gBoCambioSueldo raised
  // for its own contract only: an edit or insert of another contract clears
  // it with a warning naming the contract (SalaryHistory.cpp).
  void ForgetSalaryChangeOfOtherContract(const data::TDataSet& contract);
  std::pair<double, std::string> unwritten_salary_of_;
  // Ends the open fixed-concept novelty `novelty` holds the day before
  // `fecNove` (FixedConcepts.cpp).
  void CloseOpenNovelty(const data::TDataSet& novelty, rt::TDateTime fecNove);
  // The pension novelties, guarded by the reopen of QryPnNorua and the
  // state before the edit.
  void WritePensionNovelties();
  // The boss's leaders' group, when module "PE" is installed.
  void UpdateLeadersGroup();
  void RunContractProcedure();  // SeniorityDates.cpp
  // A boss other than the snapshot's moves the leaders' group.
  void FollowBossChange();
  // The boss history when "Z0000017" is "S"; a failure carries "Error
  // Histórico de Jefes \r" in front.
  void RecordBossHistory();
  void RecordJobProtection();  // JobProtectionPeriods.cpp
  // The change counts of the history sets a cancel discards from, taken
  // when an edit or insert begins (EditRights.cpp).
  void MarkHistoriesAtEditStart();
  int history_marks_[5] = {};
  // A save starts from an empty career set: rows a stopped save stored in
  // its rolled-back transaction are not this save's.
  void ForgetCareerRowsOfLastSave();

  // Date and trial-period rules (private)
  // The trial-period end date: FechaFinPorDias from fec_ingr.
  rt::TDateTime FinPeriodoPrueba(int16_t dias, const std::string& tipo);

  // Seniority and unpaid-leave rules (private)
  // The employee's latest earlier contract in the previous-contract table:
  // its seniority date, end date and payroll group (1 when it has none);
  // also sets gDtFecIngr and gDtFecRevi.
  void ExisteContrato(bool& existe, rt::TDateTime& fecAnti, rt::TDateTime& fecFin,
                      int32_t& codGpro);
  // Continues the earlier seniority `fecAnti` (contract ended `fecFin`) for
  // the hiring date `fecIngr` when the interruption is short enough, else
  // falls back to the external work history.
  void BuscaFechaAnti(const std::string& tipoDias, const std::string& tipoSuma, double codEmpl,
                      const std::string& suma, rt::TDateTime fecAnti, rt::TDateTime fecFin,
                      rt::TDateTime fecIngr);
  // The seniority date of a public employer in the external work history,
  // unless one of the employee's contracts already has it; else `fecIngr`.
  void FechaAntiHistoriaExterna(double codEmpl, rt::TDateTime fecIngr);
  // Whether some contract of the employee has the seniority date `fecha`.
  bool BuscaFechaenContratos(double codEmpl, rt::TDateTime fecha);
  // The previous-contract table and its end column, chosen by the company's
  // MAN_VIST.
  std::string previous_table_ = "NM_CONTR";
  std::string previous_end_column_ = "FEC_DEJA";

  // Position, staffing-plan seat and pay centre (private)
  // Binds the audit handlers of the staffing-plan data sets.
  void BindStaffingPlanAudit();
  // The company's seats of post `codCarg` that hold an employee.
  int32_t OccupiedSeats(const std::string& codCarg);
  // The seat type of seat `seat`: from the plan for an active contract, else
  // from the seat history; empty when the seat has none.
  std::string SeatType(int32_t seat, bool active);
  // The employee's seat choice of the customer edition and of the others.
  void SeatFromQdvEdition();
  void SeatFromHolderOrReplacement(double codEmpl);
  // Gives the contract the seat `seat` (a row of the employee's seats) and,
  // when `holder` is the contract's employee, that seat's scale.
  void TakeSeat(data::TDataSet& seat, const data::TDataSet& holder);

  // Staffing-plan seat update (private)
  // Rewrites the employee's seat with the contract's position, cost centre,
  // tree and scale, and recounts the posts the seat left and joined.
  void RewriteSeat(const std::string& user, double codEmpl);
  // Frees the employee's seat on the contract's post, cost centre and node.
  void FreeSeat(double codEmpl);

  // Contract variables (private)
  // Binds QryNmDecon1's events and field checks and adds its variable name.
  void BindContractVariables();
  // Closes and reopens QryGnLogbo and posts one row of kind `logType` with
  // the record text `record` for the table NM_DECON.
  void WriteVariableLog(const std::string& logType, const std::string& record);
  // The audit row of a new variable lands only with the variable: both go in
  // one server transaction (unless one is open), begun before the audit row
  // and ended once the variable's post has applied it, committed only when
  // the server stored it.
  void BeginVariableTransaction();
  void EndVariableTransaction(bool commit);
  data::IAppServer* variable_transaction_ = nullptr;

  // Save rules (private)
  // Binds QryNmContr's BeforePost and AfterPost.
  void BindSaveRules();
  // The bosses per cost centre of a company that manages them.
  void KeepBossesPerCostCentre(data::TDataSet& contract);
  // The save's transaction: begun before the first write of a save (unless
  // one is open), committed as soon as the server stored the contract (before
  // the post-save steps), rolled back when it refused it, when the apply
  // failed as a whole and when a rule stops the save.
  void BeginSaveTransaction();
  void CommitSaveTransaction();
  void RollBackSaveTransaction();
  void EndSaveTransaction();
  void CloseSaveTransaction(bool commit);
  data::IAppServer* save_transaction_ = nullptr;
  // Boss moves write other contracts through their own data sets, so the
  // list's rows of those contracts are stale once the save is stored: the
  // save's end reads the list again, or a later edit of one of them would
  // be refused as changed by another user.
  void RefreshListAfterBossMoves();
  bool other_contracts_moved_ = false;
  // The boss moves of CambioJefeCentroCosto: mode 1, modes 2 and 3, mode 4.
  bool TakeBossOfCostCentre();
  bool HandOverSubordinates(bool toOwnBoss);
  bool TakeBackCostCentres();

  // Contract browsing and field rules (private)
  // Shows the seniority-bonus label and editor of the company's bonus
  // concept when the contract has a bonus percentage, and has the calculation
  // show that percentage; never raises.
  void MostrarPrimaAntiguedad();
  // The company's bonus concept (1 to 3; 0 when none is read) and the
  // contract's bonus percentage on it (0 when it has none), read on a data
  // set of their own.
  std::unique_ptr<data::TClientDataSet> BonusQuery() const;
  int64_t BonusConcept() const;
  double BonusPercentage(int64_t bonusConcept) const;
  // The bonus percentage the last scroll read, and for which contract.
  struct TBonusShown {
    int64_t Company = 0;
    double Employee = 0;
    std::string Number;
    double Percentage = 0;
  };
  TBonusShown bonus_shown_;

  // Hand-overs to other systems (private)
  // The three hand-overs of the employee after a save.
  void HandOverToValtor();
  void HandOverToTarvonix();
  void HandOverToDirectory();
  // The counterparty code of the accounting system for the contract.
  std::string CodigoTercero();
  // Whether the contract is new or any of boss, post, cost centre and
  // related post differs from the snapshot.
  bool CounterpartyFieldsChanged();
  // Reopens QryBiEmple on `company` and `employee`.
  void ReopenEmployee(int64_t company, double employee);

  // Export detail query (private)

  // Change-notification mails, leaving reason and exit record (private)
  // Leaves QryGnNivel open on the name of the contract's tree level `nivel`.
  void NombreNivel(int16_t nivel);
  // Whether the leaving reason, post, cost centre, work centre or branch
  // differ from the snapshot.
  bool MovementChanged() const;
  // Collects the approvers of the retirement workflow (one address per line)
  // and generates the contract's clearance.
  std::string RetirementApprovers();
  // Deletes the contract's exit record and writes it again, both or neither.
  void RewriteExitRecord();
  // The clearance header, its details and its workflow request.
  void WriteClearance(data::TDataSet& source, bool conSolicitud);
  // The clearance's detail rows for the header QryNmPazys holds.
  void GenerarDetallePazYSalvo(data::TDataSet& source);
  // --- Termination clearance (private) ---
  // The mailboxes of the approvers of the contract in state 1 of `flow`, one
  // per line; empty when that state does not ask for them (AUT_NIVE "S").
  std::string ApproversOf(const rt::Variant& company, const rt::Variant& flow,
                          const rt::Variant& employee, const rt::Variant& number);

  // Pension novelties (private)
  // Reopens QryPnNorua, inserts a row, fills its common columns, lets `own`
  // set the writer's columns, sets the code `code` and posts the row.
  void AppendPensionNovelty(const char* code, const std::function<void(data::TDataSet&)>& own);

  // Leaders' group and boss history (private)
  // The company's leaders' group COD_GUSW (the first GN_WGRUP group of type
  // 2), or nullopt when it has none.
  std::optional<int64_t> LeadersGroupOf(int company);
  // Whether `code` is a member of the company's leaders' group.
  bool EsMiembroGrupoLider(int company, double code);
  // Whether a contract that is not retired ("I") reports to `code`.
  bool TieneSubalternos(double code);
  // Adds `code` to the company's leaders' group `group` with the audit user
  // `user` and the server's time.
  void AppendLeader(int company, int64_t group, double code, const std::string& user);
  void AgregaMiembroGrupoLider(int company, double code);
  void EliminaMiembroGrupoLider(int company, double code);
  // Appends to CdsEmpCarg the employees of `source` not there yet (only the
  // employee `only` when given), each with the contract of his first row.
  void AgregaEmpleados(data::TDataSet& source, std::optional<double> only = std::nullopt);
  // The rows of the heads of node `node` under the boss contract's tree.
  void AddHeadsOfNode(int company, const rt::Variant& tree, const rt::Variant& treeId, int node);
  std::unordered_set<double> employees_in_charge_;

  // Field validators (private)
  // Binds every event of QryNmContr and of its fields, from the table beside
  // the contract's fields.
  void BindContractEvents();
  // Shows the severance and vacation dates of a pensioner's contract or the
  // ordinary ones (these only to a user whose rights let him see them).
  void MostrarFechasPensionados();
  // QryBusCarg holds the company's row of `position`, reopened when it holds
  // another; false when the position does not exist.
  bool HoldPosition(const data::TField& position);
  // The company keeps quotas and the other employees' active contracts fill
  // every place of `position`.
  bool QuotaExceeded(const data::TField& position);
  // The appointment and taking-of-office resolutions of the employee's seat.
  void TomarResolucionesPlanta(const data::TField& employee);

  void CreateDataSets();
  void DeclareContractFields();
  void LoadFunctionLibrary();
  // Reads one flag column of the company's NM_EPARC row; false on any failure.
  bool CompanyParameterFlag(const char* column);

  // New contract defaults and edit rights (private)
  // Copies the contract into RegistroContrato (and its trimmed position into
  // gStCargInic).
  void LlenarRegistroContrato();
  // The flag `column` of the signed-in user's rights row is "N".
  bool RightForbids(const char* column) const;

  // Calculated display fields and histories (private)
  // Resolves once the fields the calculation reads and writes.
  void ResolveNameLookups();
  // Shown names: forgets every name the calculation has read, so that the
  // next computation reads them from the server again (the contract list is
  // being read again).
  void ForgetShownNames();
  // The rows of the salary history (ActualizaSueldos without its flags).
  void WriteSalaryHistory();
  // The name lookups of the calculated fields, resolved by ResolveNameLookups.
  struct TNameLookups;
  std::shared_ptr<TNameLookups> name_lookups_;

  std::string library_folder_;
  IContractWindow* window_ = nullptr;
  std::vector<std::unique_ptr<data::TClientDataSet>> sets_;
  std::unordered_map<std::string, data::TClientDataSet*, rt::CaseInsensitiveHash,
                     rt::CaseInsensitiveEqual>
      by_name_;
  suite::SClientDataSet* qry_nm_contr_ = nullptr;
  suite::SClientDataSet* qry_nm_decon1_ = nullptr;
  suite::SClientDataSet* qry_nm_varia_ = nullptr;
  suite::SClientDataSet* qry_nm_disfa_ = nullptr;
  suite::SClientDataSet* qry_gn_pelmf_ = nullptr;
  suite::SClientDataSet* qry_gn_pelmf2_ = nullptr;
  suite::SClientDataSet* qry_gn_empre_ = nullptr;
  suite::SClientDataSet* qry_nm_eparc_ = nullptr;
  suite::SClientDataSet* qry_temporal_ = nullptr;
  data::TClientDataSet* cds_tip_rete_ = nullptr;
  // QryNmContr's fields copied into RegistroContrato, resolved once.
  std::vector<data::TField*> snapshot_fields_;

  // Declared after the data sets so that they leave before them.
  data::TDataSource dts_nm_contr_;
  data::TDataSource dts_nm_decon_;
  data::TDataSource ds_nm_disfa_;
  suite::SDataSource dts_tip_rete_;
};

// The module-wide instance, created and freed by the load and unload functions.
extern TDtmNmContr* DtmNmContr;

}  // namespace contracts

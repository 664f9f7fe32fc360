// What a saved contract's leaving reason and its changes set off: the hiring
// mail, the warning when no movement was chosen, the retirement workflow and
// clearance, the exit record, the movement mail and the mails on a change of
// salary, cost centre, post or boss.
#include <string_view>
#include <utility>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "suite/AuditStamp.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

constexpr const char* kCaption = "Definición de Contratos";

constexpr std::string_view kDeleteExitRecord =
    "DELETE BP_VENRE WHERE COD_EMPR = :P_COD_EMPR   AND COD_EMPL = :P_COD_EMPL   AND NRO_CONT "
    "= :P_NRO_CONT ";

// The mails a change of the contract sends after a question.
struct TChangeMail {
  const char* Field;
  const char* Kind;
  const char* Question;
};

// The mail kind of a movement: by the first letter of the reason's type.
std::string MovementKind(const std::string& reasonType) {
  switch (reasonType.front()) {
    case 'A':
      return "AS";
    case 'R':
      return "RT";
    case 'T':
      return "TR";
    default:
      return {};
  }
}

bool IsYes(const data::TDataSet& set, const char* field) {
  return set.FieldByName(field).AsString() == "S";
}

// The first row's column, empty when the set has no row.
std::string FirstRowText(const data::TDataSet& set, const char* field) {
  return set.IsEmpty() ? std::string() : set.FieldByName(field).AsString();
}

using TParamValues = std::initializer_list<std::pair<const char*, rt::Variant>>;

// Closes `set`, gives the parameters their values and opens it again.
void Reopen(data::TClientDataSet& set, TParamValues values) {
  // Closed first so that the new values take effect on opening. The parameters must already exist
  // in the set, as none are created here.
  set.Close();
  for (const auto& [name, value] : values) set.Params().ParamByName(name).Value = value;
  set.Open();
}

}  // namespace

// Opens two sets for one mail kind and leaves both open, on the kind asked last. Only the
// templates decide the result; an empty QryGnCorno does not stop a mail.
bool TDtmNmContr::OpenMailTemplates(const std::string& kind) {
  const int64_t company = ui::Application().Tag();
  const std::string program = Window().NomProg();
  data::TClientDataSet& templates = DataSet("QryGnInfno");
  Reopen(templates, {{"P_COD_EMPR", company}, {"P_COD_PROG", program}, {"P_TIP_MAIL", kind}});
  // This set is asked with the program name in upper case, the templates with the name as it
  // stands.
  Reopen(DataSet("QryGnCorno"),
         {{"P_COD_EMPR", company}, {"P_COD_PROG", rt::UpperCase(program)}, {"P_TIP_MAIL", kind}});
  return !templates.IsEmpty();
}

// Runs in two parts: first what the leaving reason sets off, then, for existing contracts only,
// the mails on single changes. The old values come from RegistroContrato, so it must still hold
// the contract as it was before the edit.
void TDtmNmContr::LeavingReasonAndChangeMails() {
  data::TDataSet& contract = QryNmContr();
  const int64_t company = ui::Application().Tag();
  const std::string reason = contract.FieldByName("cod_mdej").AsString();
  // Filled only by the retirement branch and passed on to the movement mail further down; for
  // other movements it stays empty.
  std::string approvers;

  if (reason.empty()) {
    data::TClientDataSet& templates = DataSet("QryGnInfno");
    Reopen(templates,
           {{"P_COD_EMPR", company}, {"P_COD_PROG", Window().NomProg()}, {"P_TIP_MAIL", "IG"}});
    // The warning appears only where hiring mails are set up; without templates no mail would have
    // been sent anyway.
    if (!templates.IsEmpty())
      ui::Application().Dialogs().MessageBox(
          "No ha seleccionado último Movimiento, No se enviará Correo", kCaption,
          ui::TMsgDlgType::Warning, ui::mbOK);
  } else {
    data::TClientDataSet& reasons = DataSet("QryNmMdeja");
    Reopen(reasons, {{"PSM_COD_EMPR", company}, {"PST_COD_MDEJ", reason}});
    // A reason missing from the table gives an empty type, and then none of the branches below
    // applies.
    const std::string type = FirstRowText(reasons, "TIP_MDEJ");

    if (type == "I" && gBoContratoNuevo && OpenMailTemplates("IG")) {
      data::TClientDataSet& salary = DataSet("QrySlParsl");
      suite::DtmGnLibre->ReConsultar(salary, {company});
      std::string recipients;
      // The employee's own mailbox is looked up only when both parameters are "S"; otherwise the
      // mail goes out with an empty recipient text.
      if (IsYes(salary, "MAN_PXCC") && IsYes(salary, "VIS_IPAC")) {
        data::TClientDataSet& mailboxes = DataSet("QryCorreo");
        Reopen(mailboxes, {{"P_COD_EMPR", company},
                           {"P_COD_EMPL", contract.FieldByName("cod_empl").AsFloat()}});
        recipients = FirstRowText(mailboxes, "EEE_MAIL");
      }
      NotificarCambioContrato(recipients);
    }

    // This set is not opened here, so it is tested for being active before its first row is read.
    const data::TDataSet& companyParameters = DataSet("QryNmPadef");
    // Starts only for an existing contract whose reason and state are both "R". It must come
    // before the movement mail, which takes the approvers.
    if (!gBoContratoNuevo && type == "R" && contract.FieldByName("ind_acti").AsString() == "R" &&
        companyParameters.Active() && FirstRowText(companyParameters, "GEN_PASA") == "S")
      approvers = RetirementApprovers();

    // Depends on the reason alone, so a new contract with such a reason gets its exit record too.
    if (type == "R" && FirstRowText(reasons, "ENT_RETI") == "S") RewriteExitRecord();

    // The order of the tests matters: an empty type is ruled out before MovementKind reads its
    // first letter, and templates are opened only once a real change is found.
    if (type != "I" && !type.empty() && !gBoContratoNuevo && MovementChanged() &&
        OpenMailTemplates(MovementKind(type)))
      NotificarCambioContrato(approvers);
  }

  // A new contract has no earlier values to compare with.
  if (gBoContratoNuevo) return;
  // The salary mail is sent without a question, unlike the three below.
  if (contract.FieldByName("sue_basi").AsFloat() !=
          static_cast<double>(RegistroContrato.sue_basi) &&
      OpenMailTemplates("CS"))
    NotificarCambioContrato({});

  const TChangeMail changeMails[] = {
      {"cod_ccos", "CC", "¿Desea notificar el cambio de Centro de Costos a RRHH?"},
      {"cod_carg", "CG", "¿Desea notificar el cambio de Cargo a RRHH?"},
      {"cod_frep", "CJ", "¿Desea notificar el cambio de Jefe a RRHH?"},
  };
  // In the same order as changeMails, because the loop pairs the two by index; a new mail needs an
  // entry in both.
  const bool changed[] = {
      contract.FieldByName("cod_ccos").AsInteger() != RegistroContrato.cod_ccos,
      contract.FieldByName("cod_carg").AsString() != RegistroContrato.cod_carg,
      contract.FieldByName("cod_frep").AsFloat() != static_cast<double>(RegistroContrato.cod_ferp),
  };
  for (size_t i = 0; i < std::size(changeMails); ++i) {
    // Templates are tried before the question, so the user is not asked about a mail that cannot
    // be sent. Each pass reopens the same two sets, so a mail has to go out before the next kind
    // is tried. With cost centre and boss changed, up to two questions appear, for "CC" and "CJ".
    if (!changed[i] || !OpenMailTemplates(changeMails[i].Kind)) continue;
    if (ui::Application().Dialogs().MessageBox(changeMails[i].Question, kCaption,
                                               ui::TMsgDlgType::Confirmation,
                                               ui::mbYesNo) == ui::mrYes)
      NotificarCambioContrato({});
  }
}

// Salary and boss are left out: a change of either alone does not count as a movement and is
// covered by its own mail.
bool TDtmNmContr::MovementChanged() const {
  const data::TDataSet& contract = QryNmContr();
  const TContrato& before = RegistroContrato;
  return contract.FieldByName("cod_mdej").AsString() != before.cod_mdej ||
         contract.FieldByName("cod_carg").AsString() != before.cod_carg ||
         contract.FieldByName("cod_ccos").AsInteger() != before.cod_ccos ||
         contract.FieldByName("cod_cenp").AsInteger() != before.cod_cenp ||
         contract.FieldByName("ARB_CSUC").AsString() != before.arb_csuc ||
         contract.FieldByName("ARB_SUCU").AsInteger() != before.arb_sucu;
}

// Returns the approvers of the first workflow of type "Y", or an empty text without one. It also
// has a side effect: the clearance is generated on every call.
std::string TDtmNmContr::RetirementApprovers() {
  data::TDataSet& contract = QryNmContr();
  const rt::Variant company = contract.FieldByName("cod_empr").Value();
  std::string approvers;
  data::TClientDataSet& flows = DataSet("QryGnEfluj");
  Reopen(flows, {{"P_TIP_FLUJ", "Y"}});
  if (!flows.IsEmpty()) {
    approvers = ApproversOf(company, flows.FieldByName("COD_FLUJ").Value(),
                            rt::Variant(contract.FieldByName("cod_empl").AsFloat()),
                            rt::Variant(contract.FieldByName("nro_cont").AsString()));
  }
  // Runs with or without a workflow; the second argument tells which of the two it was.
  GenerarPazYSalvo(contract, !flows.IsEmpty());
  return approvers;
}

// The old exit record is deleted and a new one entered within one InServerTransaction call, so
// saving the same retirement again replaces the record instead of adding a second.
void TDtmNmContr::RewriteExitRecord() {
  InServerTransaction(&Window().DCOMCnction(), [this] {
    data::TDataSet& contract = QryNmContr();
    data::IAppServer& server = Window().DCOMCnction();
    const int64_t company = contract.FieldByName("cod_empr").AsInteger();
    std::string message;
    // A failed delete throws out of the block before anything is inserted.
    if (EjecutarSQL(server, std::string(kDeleteExitRecord),
                    {company, contract.FieldByName("cod_empl").AsFloat(),
                     contract.FieldByName("nro_cont").AsString()},
                    message) != 0)
      throw rt::Exception("Error Borrando de BP_VENRE: " + message);

    data::TClientDataSet& exits = DataSet("QryBpVenre");
    exits.Close();
    exits.Open();
    exits.Append();
    const auto set = [&](const char* column, const rt::Variant& value) {
      exits.FieldByName(column).SetValue(value);
    };
    suite::StampAudit(exits, Window().CodUsua(), BuscarFechaServidor(server), "A");
    set("COD_EMPR", company);
    set("RMT_ENTR", GenerarRMT(server, static_cast<int>(company), "BP_VENRE", "RMT_ENTR"));
    // These columns share their name with the contract's; the two after the loop are stored under
    // another name.
    for (const char* column : {"COD_EMPL", "NRO_CONT", "FEC_INGR", "COD_CARG", "COD_MDEJ"})
      set(column, contract.FieldByName(column).Value());
    set("FEC_RETI", contract.FieldByName("fec_deja").Value());
    set("COD_JEFE", contract.FieldByName("cod_frep").Value());
    exits.Post();
    exits.Close();
  });
}

// --- Saving a contract with a leaving reason ---------------------------------
// A new retirement reason offers to make the contract inactive.
void OfferInactivationForRetirementReason(TDtmNmContr& m, data::TDataSet& c) {
  const std::string reason = c.FieldByName("cod_mdej").AsString();
  // Asks only when the reason differs from the one held before the edit, so saving again does not
  // repeat the question, and not at all for a contract that is already inactive.
  if (reason == m.lStCodMDejanterior || c.FieldByName("ind_acti").AsString() == "I") return;
  suite::SClientDataSet& temporal = m.QryTemporal();
  TCloseAtExit closeTemporal(temporal);
  OpenAdHoc(temporal,
            "SELECT COD_MDEJ FROM NM_MDEJA WHERE COD_EMPR = :PSM_COD_EMPR "
            "AND COD_MDEJ = :PST_COD_MDEJ AND TIP_MDEJ = 'R' ",
            {{"PSM_COD_EMPR", data::TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
             {"PST_COD_MDEJ", data::TFieldType::String, rt::Variant(reason)}});
  // The query finds the reason only if its type is 'R', so an empty result means another kind of
  // movement and no question.
  if (temporal.IsEmpty()) return;
  // Only the field is set here; the row must be open for editing, and posting it is left to the
  // caller.
  if (AskYesNo("Contrato Tiene Un Motivo de Retiro / Movimiento. Desea Inactivarlo ?"))
    c.FieldByName("ind_acti").SetAsString("I");
}

}  // namespace contracts

// The termination clearance of a retired contract: a pending header in
// NM_PAZYS, one pending detail in NM_DEPAZ for every area that signs off, and,
// when a workflow is wanted, its request row. A contract gets its header once;
// a header waiting for its workflow ("P") gets its details again.
//
// After the general-log view changed many contracts at once, every contract
// that the change retired (for a leaving reason of type "R") gets its
// clearance and its "RT" mail.
#include <string_view>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Regex.h"
#include "rt/Text.h"
#include "suite/AuditStamp.h"
#include "suite/DtmGnLibre.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

// A condition on the contract state joined by AND or OR and enclosed in
// parentheses: plain or inside UPPER(...), with "=", LIKE or IN and
// one-character values, quoted or not.
constexpr std::string_view kStateCondition =
    R"((?i)\b(?:AND|OR)\s*\(\s*(UPPER\()?C\.IND_ACTI(\))?\s*(=|LIKE|IN)\s*(UPPER\()?)"
    R"((\(?['"]?[A-Za-z0-9]['"]?(,\s*['"]?[A-Za-z0-9]['"]?)*\)?)\s*(\))?\s*\))";

// One instance serves the whole module. It is built at the first call and lives until the program
// ends, and callers get it as const.
const suite::TDtmGnLibre& Utilities() {
  static const suite::TDtmGnLibre utilities;
  return utilities;
}

// The list's statement, upper-cased and trimmed, without its first state
// condition.
std::string WithoutStateCondition(const std::string& statement) {
  // The whole statement is upper-cased, literals included, and this form is returned even when no
  // state condition is found.
  const std::string text = rt::Trim(rt::UpperCase(statement));
  const std::vector<rt::RegexMatch> matches =
      rt::TRegex::Cached(kStateCondition, rt::kRegexCaseless).FindAll(text);
  if (matches.empty()) return text;
  const rt::RegexMatch& first = matches.front();
  // Only the first match is cut. "WHERE X = 1 AND (C.IND_ACTI = 'A') ORDER BY Y" becomes "WHERE X
  // = 1 ORDER BY Y" with some extra blanks. The match takes its leading AND or OR along, so the
  // rest stays valid SQL, and the added space keeps the words on both sides of the cut apart.
  return text.substr(0, first.Offset()) + " " + text.substr(first.End());
}

// The list's controls off and the SQL-wait cursor while the clearances are
// generated; the list closed, its controls on and the default cursor after.
class TListPaused {
 public:
  // Keeps a reference only, so the list must outlive this object. The controls go off before the
  // list is closed, so that they do not follow the closing or the later moves through the records.
  explicit TListPaused(data::TDataSet& list) : list_(list) {
    ui::Screen().SetCursor(ui::TCursor::SQLWait);
    list_.DisableControls();
    list_.Close();
  }
  // Runs on each way out of the scope, whether by return or by exception. An exception that left a
  // destructor during unwinding would end the program, which is why closing has its own try and
  // the controls and cursor are restored after it.
  ~TListPaused() {
    try {
      list_.Close();
    } catch (...) {
      // Closing reads nothing from the server; the error on its way out stays.
    }
    list_.EnableControls();
    ui::Screen().SetCursor(ui::TCursor::Default);
  }
  // A copy would restore the same list and cursor a second time, so copying is ruled out.
  TListPaused(const TListPaused&) = delete;
  TListPaused& operator=(const TListPaused&) = delete;

 private:
  data::TDataSet& list_;
};

}  // namespace

// Header, details and request are written inside one InServerTransaction call on the window's
// connection. WriteClearance therefore relies on its caller for the transaction and should be
// reached through here.
void TDtmNmContr::GenerarPazYSalvo(data::TDataSet& source, bool conSolicitud) {
  InServerTransaction(&Window().DCOMCnction(), [&] { WriteClearance(source, conSolicitud); });
}

// Takes one of three ways: without a header it inserts header, details and, if asked, the request;
// with a header whose EST_FLUR is "P" it moves the header on and writes details; with another
// header it writes nothing. The source must stand on the contract's row, since its fields are read
// throughout.
void TDtmNmContr::WriteClearance(data::TDataSet& source, bool conSolicitud) {
  data::IAppServer& server = Window().DCOMCnction();
  const rt::Variant company = source.FieldByName("COD_EMPR").Value();
  data::TClientDataSet& header = DataSet("QryNmPazys");
  // The query is closed before its parameters change, so that Open fetches the header of this
  // contract and not the rows of the one before.
  header.Close();
  header.Params().ParamByName("P_COD_EMPR").Value = company;
  header.Params().ParamByName("P_COD_EMPL").Value = source.FieldByName("COD_EMPL").Value();
  header.Params().ParamByName("P_NRO_CONT").Value = source.FieldByName("NRO_CONT").AsString();
  header.Open();

  if (header.IsEmpty()) {
    // The number drawn here is used twice: as RMT_PAZY of the header and as COD_SOLI of the
    // request, which ties the two rows together.
    const int64_t id =
        GenerarRMT(server, static_cast<int>(company.AsInteger()), "NM_PAZYS", "RMT_PAZY");
    header.Append();
    suite::StampAudit(header, Window().CodUsua(), BuscarFechaServidor(server), "A");
    for (const char* column : {"COD_EMPR", "COD_EMPL", "NRO_CONT"})
      header.FieldByName(column).SetValue(source.FieldByName(column).Value());
    header.FieldByName("EST_PAZY").SetAsString("P");
    header.FieldByName("RMT_PAZY").SetAsInteger(id);
    header.FieldByName("FEC_NOTR").SetValue(source.FieldByName("FEC_RESO").Value());
    header.FieldByName("FEC_NOVE").SetValue(source.FieldByName("FEC_DEJA").Value());
    header.FieldByName("COD_MDEJ").SetValue(source.FieldByName("COD_MDEJ").Value());
    header.FieldByName("COD_JEIN").SetValue(source.FieldByName("COD_FREP").Value());
    header.Post();
    // Comes after the header's Post because the details take RMT_PAZY from the current row of
    // QryNmPazys.
    GenerarDetallePazYSalvo(source);
    // Without a workflow the clearance is complete with header and details. The second branch
    // below does not look at conSolicitud at all, so a request row is only written along with a
    // new header.
    if (!conSolicitud) return;
    data::TClientDataSet& request = DataSet("QryNmSoltr");
    request.Close();
    request.Open();
    request.Append();
    suite::StampAudit(request, Window().CodUsua(), BuscarFechaServidor(server), "A");
    request.FieldByName("COD_EMPR").SetValue(company);
    request.FieldByName("COD_SOLI").SetAsInteger(id);
    request.FieldByName("COD_ESTA").SetAsInteger(0);
    request.FieldByName("COD_RESP").SetValue(source.FieldByName("COD_EMPL").Value());
    request.FieldByName("TIP_APLI").SetAsString("Y");
    request.FieldByName("FEC_MODI").SetAsDateTime(BuscarFechaServidor(server));
    request.Post();
  } else if (header.FieldByName("EST_FLUR").AsString() == "P") {
    // The branch tests EST_FLUR, which is a different column from the EST_PAZY set to "P" on
    // insertion.
    header.Edit();
    suite::StampAudit(header, Window().CodUsua(), BuscarFechaServidor(server), "M");
    // Once EST_FLUR is "A", another call for this contract no longer enters the branch, so the
    // details are not written again as long as the value stays.
    header.FieldByName("EST_FLUR").SetAsString("A");
    header.Post();
    GenerarDetallePazYSalvo(source);
  }
}

// Writes one detail for each area found for the company and the source's COD_TNOM; without areas
// it writes none. QryNmPazys must already be open on the header the details belong to.
void TDtmNmContr::GenerarDetallePazYSalvo(data::TDataSet& source) {
  data::IAppServer& server = Window().DCOMCnction();
  const rt::Variant company = source.FieldByName("COD_EMPR").Value();
  data::TClientDataSet& areas = DataSet("QryNmRcnar");
  areas.Close();
  areas.Params().ParamByName("P_COD_EMPR").Value = company;
  areas.Params().ParamByName("P_COD_TNOM").Value = source.FieldByName("COD_TNOM").Value();
  areas.Open();
  data::TClientDataSet& details = DataSet("QryNmDepaz");
  details.Close();
  details.Open();
  const rt::Variant headerId = DataSet("QryNmPazys").FieldByName("RMT_PAZY").Value();
  for (areas.First(); !areas.Eof(); areas.Next()) {
    // An area with MAN_JEFI "S" is signed off by the COD_FREP of the contract itself, another area
    // by its own COD_EMAU. The value can thus differ from contract to contract for the same area.
    const rt::Variant authoriser = areas.FieldByName("MAN_JEFI").AsString() == "S"
                                       ? source.FieldByName("COD_FREP").Value()
                                       : areas.FieldByName("COD_EMAU").Value();
    // Drawn inside the loop, because each detail needs a number of its own while all share the
    // header's RMT_PAZY.
    const int64_t id =
        GenerarRMT(server, static_cast<int>(company.AsInteger()), "NM_DEPAZ", "RMT_DPAZ");
    details.Append();
    suite::StampAudit(details, Window().CodUsua(), BuscarFechaServidor(server), "A");
    for (const char* column : {"COD_EMPR", "COD_EMPL", "NRO_CONT"})
      details.FieldByName(column).SetValue(source.FieldByName(column).Value());
    details.FieldByName("RMT_DPAZ").SetAsInteger(id);
    details.FieldByName("RMT_PAZY").SetValue(headerId);
    details.FieldByName("COD_EMAU").SetValue(authoriser);
    details.FieldByName("VAL_OTRS").SetAsFloat(0);
    details.FieldByName("EST_DPAZ").SetAsString("P");
    details.FieldByName("COD_AREA").SetValue(areas.FieldByName("COD_AREA").Value());
    details.Post();
  }
}

// Walks the contracts as they were before the change (CdsTmpContrPyZAnt), reads each one again as
// it is now, and acts only where the two states show a retirement.
void TDtmNmContr::GenerarPyZLogGeneral() {
  data::TDataSet* bound = Window().dtsFrm().DataSet();
  // The statement can only be read and replaced on a client dataset. The cast gives null for
  // another kind of dataset and also when nothing is bound, and both end in the exception.
  auto* list = dynamic_cast<data::TClientDataSet*>(bound);
  if (!list) throw rt::Exception("dtsFrm: sin lista de contratos");
  // Declared before the settings are looked at, so the early return below also leaves the list
  // closed and its controls on.
  TListPaused paused(*list);
  data::TClientDataSet& settings = DataSet("QryNmPadef");
  if (settings.IsEmpty() || settings.FieldByName("GEN_PASA").AsString() != "S") return;

  data::TClientDataSet& flows = DataSet("QryGnEfluj");
  // Asked once for all contracts: whether a row comes back decides both the request row and the
  // search for approvers.
  Utilities().ReConsultar(flows, {rt::Variant("Y")});
  try {
    // A list filtered on, say, C.IND_ACTI = 'A' would no longer contain a contract that has just
    // become "R", and Locate below would miss it. That is why the state condition goes before the
    // list is opened.
    list->SetCommandText(WithoutStateCondition(list->StatementText()));
    list->Open();
  } catch (const std::exception&) {
    throw rt::Exception(
        "Se generó un error al validar la expresión regular para el siguiente campo: "
        "C\\.IND_ACTI");
  }

  data::TClientDataSet& before = DataSet("CdsTmpContrPyZAnt");
  data::TClientDataSet& retired = DataSet("QryNmContrRetPyZ");
  data::TClientDataSet& reason = DataSet("QryNmMdeja");
  // These references are taken once and follow the current row, so they give new values after each
  // Next.
  const data::TField& company = before.FieldByName("COD_EMPR");
  const data::TField& employee = before.FieldByName("COD_EMPL");
  const data::TField& number = before.FieldByName("NRO_CONT");
  const data::TField& state = before.FieldByName("IND_ACTI");
  for (before.First(); !before.Eof(); before.Next()) {
    Utilities().ReConsultar(retired,
                            {company.Value(), employee.Value(), number.Value(), rt::Variant("R")});
    if (retired.IsEmpty()) continue;
    // A contract that is not in the list gets neither clearance nor mail.
    if (!list->Locate("COD_EMPL;NRO_CONT",
                      rt::Variant(rt::Variant::Array{employee.Value(), number.Value()}),
                      {.CaseInsensitive = true}))
      continue;
    Utilities().ReConsultar(reason, {company.Value(), retired.FieldByName("COD_MDEJ").Value()});
    // The template only governs the mail; a clearance is generated without it too.
    const bool withTemplate = OpenMailTemplates("RT");
    const std::string previous = state.AsString();
    const std::string now = retired.FieldByName("IND_ACTI").AsString();
    // An empty earlier state counts as active. With a reason of type "R", "A" to "R" and empty to
    // "R" go on, while "I" to "R" is skipped because the contract had already left.
    const bool wasActive = previous.empty() || (previous[0] != 'I' && previous[0] != 'R');
    if (now == previous || !wasActive || now != "R" || reason.IsEmpty() ||
        reason.FieldByName("TIP_MDEJ").AsString() != "R")
      continue;
    // Comes before the mail, so an exception while writing the clearance prevents the notice about
    // it.
    GenerarPazYSalvo(retired, !flows.IsEmpty());
    const std::string approvers =
        flows.IsEmpty() ? std::string()
                        : ApproversOf(company.Value(), flows.FieldByName("COD_FLUJ").Value(),
                                      retired.FieldByName("COD_EMPL").Value(),
                                      retired.FieldByName("NRO_CONT").Value());
    if (withTemplate) NotificarCambioContrato(approvers);
  }
}

// Returns the mailboxes one to a line, or an empty text when the flow is not found, its AUT_NIVE
// is not "S" or no authoriser is found. The caller passes the empty text on, so the mail is still
// attempted.
std::string TDtmNmContr::ApproversOf(const rt::Variant& company, const rt::Variant& flow,
                                     const rt::Variant& employee, const rt::Variant& number) {
  data::TClientDataSet& flowState = DataSet("QryGnFlujo");
  Utilities().ReConsultar(flowState, {company, flow, rt::Variant(1)});
  if (flowState.IsEmpty() || flowState.FieldByName("AUT_NIVE").AsString() != "S") return {};
  data::TClientDataSet& authorisers = DataSet("QryGnAutni");
  Utilities().ReConsultar(authorisers, {company, employee, number, flow, rt::Variant(1)});
  std::string approvers;
  const data::TField& mailbox = authorisers.FieldByName("BOX_MAIL");
  // The line break goes before an address only if there is text already: "a" and "b" give
  // "a\r\nb", with no break at the end.
  for (authorisers.First(); !authorisers.Eof(); authorisers.Next())
    approvers += (approvers.empty() ? "" : "\r\n") + mailbox.AsString();
  return approvers;
}

}  // namespace contracts

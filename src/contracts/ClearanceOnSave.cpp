// The termination clearance of a retired contract: a pending header in
// NM_PAZYS, one pending detail in NM_DEPAZ for every area that signs off, and,
// when a workflow is wanted, its request row. A contract gets its header once;
// a header waiting for its workflow ("P") gets its details again.
#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "suite/SDCOMConnection.h"

namespace contracts {

// Runs the whole of WriteClearance as one server transaction, so that the header, its details and
// the request belong together.
void TDtmNmContr::GenerarPazYSalvo(data::TDataSet& source, bool conSolicitud) {
  InServerTransaction(&Window().DCOMCnction(), [&] { WriteClearance(source, conSolicitud); });
}

// Has three outcomes: no header yet, so everything is created; a header whose EST_FLUR is "P",
// which is updated and given details; any other header, which is left as it is. conSolicitud
// matters in the first case alone.
void TDtmNmContr::WriteClearance(data::TDataSet& source, bool conSolicitud) {
  data::IAppServer& server = Window().DCOMCnction();
  const rt::Variant company = source.FieldByName("COD_EMPR").Value();
  data::TClientDataSet& header = DataSet("QryNmPazys");
  header.Close();
  header.Params().ParamByName("P_COD_EMPR").Value = company;
  header.Params().ParamByName("P_COD_EMPL").Value = source.FieldByName("COD_EMPL").Value();
  header.Params().ParamByName("P_NRO_CONT").Value = source.FieldByName("NRO_CONT").AsString();
  header.Open();

  if (header.IsEmpty()) {
    // Taken before Append, so a failure here leaves no half-filled row in the set. The same number
    // later links the request to this header.
    const int64_t id =
        GenerarRMT(server, static_cast<int>(company.AsInteger()), "NM_PAZYS", "RMT_PAZY");
    header.Append();
    header.FieldByName("ACT_USUA").SetAsString(Window().CodUsua());
    header.FieldByName("ACT_ESTA").SetAsString("A");
    header.FieldByName("ACT_HORA").SetAsDateTime(BuscarFechaServidor(server));
    for (const char* column : {"COD_EMPR", "COD_EMPL", "NRO_CONT"})
      header.FieldByName(column).SetValue(source.FieldByName(column).Value());
    header.FieldByName("EST_PAZY").SetAsString("P");
    header.FieldByName("RMT_PAZY").SetAsInteger(id);
    // From here the names of source and target differ: FEC_NOTR takes FEC_RESO, FEC_NOVE takes
    // FEC_DEJA, and COD_JEIN takes COD_FREP.
    header.FieldByName("FEC_NOTR").SetValue(source.FieldByName("FEC_RESO").Value());
    header.FieldByName("FEC_NOVE").SetValue(source.FieldByName("FEC_DEJA").Value());
    header.FieldByName("COD_MDEJ").SetValue(source.FieldByName("COD_MDEJ").Value());
    header.FieldByName("COD_JEIN").SetValue(source.FieldByName("COD_FREP").Value());
    header.Post();
    // Comes after the header's Post, because the details read RMT_PAZY from the header's current
    // row.
    GenerarDetallePazYSalvo(source);
    if (!conSolicitud) return;
    data::TClientDataSet& request = DataSet("QryNmSoltr");
    request.Close();
    request.Open();
    request.Append();
    request.FieldByName("ACT_USUA").SetAsString(Window().CodUsua());
    request.FieldByName("ACT_HORA").SetAsDateTime(BuscarFechaServidor(server));
    request.FieldByName("ACT_ESTA").SetAsString("A");
    request.FieldByName("COD_EMPR").SetValue(company);
    // The request carries the header's RMT_PAZY as its own code; a header numbered 57 gets a
    // request with COD_SOLI 57.
    request.FieldByName("COD_SOLI").SetAsInteger(id);
    request.FieldByName("COD_ESTA").SetAsInteger(0);
    request.FieldByName("COD_RESP").SetValue(source.FieldByName("COD_EMPL").Value());
    request.FieldByName("TIP_APLI").SetAsString("Y");
    request.FieldByName("FEC_MODI").SetAsDateTime(BuscarFechaServidor(server));
    request.Post();
  } else if (header.FieldByName("EST_FLUR").AsString() == "P") {
    header.Edit();
    header.FieldByName("ACT_USUA").SetAsString(Window().CodUsua());
    header.FieldByName("ACT_HORA").SetAsDateTime(BuscarFechaServidor(server));
    header.FieldByName("ACT_ESTA").SetAsString("M");
    // Leaving "P" ends the waiting: a later save that finds "A" here falls through both branches
    // and adds no second set of details.
    header.FieldByName("EST_FLUR").SetAsString("A");
    header.Post();
    GenerarDetallePazYSalvo(source);
  }
}

// Requires QryNmPazys to be open on the header the details belong to; WriteClearance calls it
// right after posting that row. With no matching area it adds nothing.
void TDtmNmContr::GenerarDetallePazYSalvo(data::TDataSet& source) {
  data::IAppServer& server = Window().DCOMCnction();
  const rt::Variant company = source.FieldByName("COD_EMPR").Value();
  data::TClientDataSet& areas = DataSet("QryNmRcnar");
  areas.Close();
  areas.Params().ParamByName("P_COD_EMPR").Value = company;
  // The areas depend on the contract's COD_TNOM as well as on the company, so two contracts can
  // need different sign-offs.
  areas.Params().ParamByName("P_COD_TNOM").Value = source.FieldByName("COD_TNOM").Value();
  areas.Open();
  data::TClientDataSet& details = DataSet("QryNmDepaz");
  details.Close();
  details.Open();
  const rt::Variant headerId = DataSet("QryNmPazys").FieldByName("RMT_PAZY").Value();
  for (areas.First(); !areas.Eof(); areas.Next()) {
    // An area marked "S" is signed off by the contract's own COD_FREP, any other by the fixed
    // COD_EMAU of the area.
    const rt::Variant authoriser = areas.FieldByName("MAN_JEFI").AsString() == "S"
                                       ? source.FieldByName("COD_FREP").Value()
                                       : areas.FieldByName("COD_EMAU").Value();
    // Asked for inside the loop, since each detail needs an identifier of its own, while headerId
    // is shared by them all.
    const int64_t id =
        GenerarRMT(server, static_cast<int>(company.AsInteger()), "NM_DEPAZ", "RMT_DPAZ");
    details.Append();
    details.FieldByName("ACT_USUA").SetAsString(Window().CodUsua());
    details.FieldByName("ACT_HORA").SetAsDateTime(BuscarFechaServidor(server));
    details.FieldByName("ACT_ESTA").SetAsString("A");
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

}  // namespace contracts

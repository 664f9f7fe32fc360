// Change-notification mails: the body of a template filled with the values of
// the current contract, and its hand-over to the application server, which
// delivers it. Values only ever become text of the mail body.
#include <array>
#include <span>
#include <string_view>

#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/FormatSettings.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

// How a placeholder's value is written.
enum class TValue {
  // Read from the set that the row's Source names. The formatted kinds below take their field from
  // the contract whatever Source says, so a date or an amount of another set would need its own
  // case in ValueOf.
  Text,         // the field as text
  Date,         // "dd/mm/yyyy"
  ShortDate,    // the workstation's short date format
  Money,        // "$ #,##0.00"
  Currency,     // the workstation's currency symbol and " #,##0.00"
  BossName,     // the boss's first names, a blank and his surnames
  SalaryRaise,  // sue_basi minus sue_ante, as money
  CompanyName,  // the company chosen in the window
  UserCode,     // the signed-in user's code
};

// The data set a placeholder reads; the contract unless said otherwise. A
// row that names a set other than the previous row's reopens it first.
enum class TSource { Contract, Mailboxes, PreviousCareer, OfficeData, SalaryScale, Phones };

// One row of a replacement table. Rows that share a Source stand together, because a change of
// Source between neighbours opens a set again: the six PreviousCareer rows, one after the other,
// cost a single opening.
struct TPlaceholder {
  std::string_view Tag;
  TSource Source;
  // Empty where the kind finds its value by itself, as BossName, SalaryRaise, CompanyName and
  // UserCode do.
  std::string_view Field;
  TValue Value;
};

using enum TValue;
using enum TSource;

// The placeholders before the level names, in the order they are replaced.
constexpr std::array kPlaceholders{
    TPlaceholder{"<<codempl>>", Contract, "cod_empl", Text},
    TPlaceholder{"<<nrocont>>", Contract, "nro_cont", Text},
    TPlaceholder{"<<nomempl>>", Contract, "DtfNomEmpl", Text},
    TPlaceholder{"<<apeempl>>", Contract, "DtfApeEmpl", Text},
    TPlaceholder{"<<nom_empl>>", Contract, "DtfNomEmpl", Text},
    TPlaceholder{"<<ape_empl>>", Contract, "DtfApeEmpl", Text},
    TPlaceholder{"<<codcarg>>", Contract, "cod_carg", Text},
    TPlaceholder{"<<nomcarg>>", Contract, "DtfNmbCarg", Text},
    TPlaceholder{"<<codccos>>", Contract, "cod_ccos", Text},
    TPlaceholder{"<<nomccos>>", Contract, "DtfNmbCosto", Text},
    TPlaceholder{"<<jefinmd>>", Contract, "", BossName},
    TPlaceholder{"<<fecnove>>", Contract, "fec_deja", Date},
    TPlaceholder{"<<fcingrc>>", Contract, "fec_ingr", Date},
    TPlaceholder{"<<fecreso>>", Contract, "fec_reso", Date},
    TPlaceholder{"<<codmdej>>", Contract, "cod_mdej", Text},
    TPlaceholder{"<<nommdej>>", Contract, "DtfMotDeja", Text},
    TPlaceholder{"<<boxmail>>", Mailboxes, "BOX_MAIL", Text},
    TPlaceholder{"<<eeemail>>", Mailboxes, "EEE_MAIL", Text},
    TPlaceholder{"<<nomempr>>", Contract, "", CompanyName},
    TPlaceholder{"<<codcenp>>", Contract, "cod_cenp", Text},
    TPlaceholder{"<<nomcenp>>", Contract, "DtfNmbCenp", Text},
    TPlaceholder{"<<cctanth>>", PreviousCareer, "cod_cenp", Text},
    TPlaceholder{"<<nctanth>>", PreviousCareer, "nom_cenp", Text},
    TPlaceholder{"<<ccganth>>", PreviousCareer, "cod_carg", Text},
    TPlaceholder{"<<ncganth>>", PreviousCareer, "nom_carg", Text},
    TPlaceholder{"<<ccsanth>>", PreviousCareer, "cod_ccos", Text},
    TPlaceholder{"<<ncsanth>>", PreviousCareer, "nom_ccos", Text},
    TPlaceholder{"<<nomusua>>", Contract, "", UserCode},
    TPlaceholder{"<<telofic>>", OfficeData, "TEL_OFIC", Text},
    TPlaceholder{"<<extofic>>", OfficeData, "EXT_OFIC", Text},
    TPlaceholder{"<<dirofic>>", OfficeData, "DIR_OFIC", Text},
    TPlaceholder{"<<codtnom>>", Contract, "cod_tnom", Text},
    TPlaceholder{"<<nomtnom>>", Contract, "DtfTipNomi", Text},
    TPlaceholder{"<<suebasi>>", Contract, "sue_basi", Money},
    TPlaceholder{"<<sueante>>", Contract, "sue_ante", Money},
    TPlaceholder{"<<difsuel>>", Contract, "", SalaryRaise},
    TPlaceholder{"<<fecsuel>>", Contract, "fec_suel", Date},
    TPlaceholder{"<<confij1>>", Contract, "con_fij1", Currency},
    TPlaceholder{"<<confij2>>", Contract, "con_fij2", Currency},
    TPlaceholder{"<<confij3>>", Contract, "con_fij3", Currency},
    TPlaceholder{"<<fcvencc>>", Contract, "fec_venc", ShortDate},
    TPlaceholder{"<<codesca>>", SalaryScale, "nom_esca", Text},
};

// The placeholders after the level names.
constexpr std::array kClosingPlaceholders{
    TPlaceholder{"<<codcarn>>", Contract, "cod_carg", Text},
    TPlaceholder{"<<nomcarn>>", Contract, "DtfNmbCarg", Text},
    TPlaceholder{"<<fecreti>>", Contract, "fec_deja", Date},
    TPlaceholder{"<<telmovi>>", Phones, "TEL_MOVI", Text},
    TPlaceholder{"<<telresi>>", Phones, "TEL_RESI", Text},
};

// Shared by Money and SalaryRaise, so that both salaries and their difference look alike in one
// mail.
constexpr std::string_view kMoneyPattern = "$ #,##0.00";
// Run through QryNombres by OpenSalaryScale, which binds both parameters by these names; a
// parameter renamed here has to be renamed there too.
constexpr std::string_view kSalaryScaleStatement =
    "SELECT NOM_ESCA FROM NM_ESCAR WHERE COD_EMPR = :PCODEMPR AND COD_ESCA = :PCODESCA";

// Fills a template body from the contract; reopens each data set a
// placeholder reads right before its first placeholder.
class TMailBody {
 public:
  // The company and employee keys are read once, here, so the contract must already stand on the
  // row the mail is about, and one object serves one contract.
  explicit TMailBody(TDtmNmContr& module)
      : module_(module),
        contract_(module.QryNmContr()),
        company_(ui::Application().Tag()),
        employee_(contract_.FieldByName("cod_empl").AsFloat()) {}

  // Works in place and in table order. Sets are opened and values read even for tags the template
  // does not contain, so the set and field of each row must be available whatever the template
  // says.
  void Replace(std::string& text, std::span<const TPlaceholder> placeholders) {
    for (const TPlaceholder& placeholder : placeholders) {
      // source_ starts as Contract, so the leading contract rows open nothing. "<<boxmail>>" then
      // opens QryCorreo, "<<eeemail>>" reads the same row, and "<<nomempr>>" switches back to the
      // contract.
      if (placeholder.Source != source_) Reopen(placeholder.Source);
      text = rt::ReplaceAllText(text, placeholder.Tag, ValueOf(placeholder));
    }
    // Ends the pass on the contract, so that the next one starts from a known source; a table
    // ending in an OfficeData row would also get its set closed here.
    Reopen(Contract);
  }

 private:
  // Changes source_ and set_ together; FieldText relies on set_ being the open set that source_
  // stands for.
  void Reopen(TSource source) {
    // Must look at the source being left, so it comes before the assignment. QryBiDatad is closed
    // as soon as another source is wanted; the other sets stay open until their next use.
    if (source_ == OfficeData) module_.DataSet("QryBiDatad").Close();
    source_ = source;
    switch (source) {
      case Contract:
        // Pointed at, not closed and opened: the contract keeps its current row, from which the
        // remaining values are read.
        set_ = &contract_;
        return;
      case Mailboxes:
        set_ = &OpenFor(module_.DataSet("QryCorreo"), "P_COD_EMPR", "P_COD_EMPL");
        return;
      case OfficeData:
        set_ = &OpenFor(module_.DataSet("QryBiDatad"), "P_COD_EMPR", "P_COD_EMPL");
        return;
      case Phones:
        set_ = &OpenFor(module_.DataSet("QryBiEmple"), "PSM_COD_EMPR", "PFL_COD_EMPL");
        return;
      case PreviousCareer:
        set_ = &OpenPreviousCareer();
        return;
      case SalaryScale:
        set_ = &OpenSalaryScale();
        return;
    }
  }

  // The sets name their key parameters differently, so the caller passes the names. Closing first
  // makes Open fetch with the new keys instead of keeping the rows of an earlier employee.
  data::TClientDataSet& OpenFor(data::TClientDataSet& set, const char* company,
                                const char* employee) {
    set.Close();
    set.Params().ParamByName(company).Value = company_;
    set.Params().ParamByName(employee).Value = employee_;
    set.Open();
    return set;
  }

  // The internal career row that was active before this save.
  data::TClientDataSet& OpenPreviousCareer() {
    data::TClientDataSet& career = module_.DataSet("QryConsHvint");
    career.Close();
    data::TParams& params = career.Params();
    params.ParamByName("P_COD_EMPR").Value = company_;
    params.ParamByName("P_COD_EMPL").Value = employee_;
    params.ParamByName("P_NRO_CONT").Value = contract_.FieldByName("nro_cont").AsString();
    // The row is chosen by the identifier in QryActHvint. TCareerRecordWriter::CloseCurrentRow
    // opens that set and leaves it on the row it has just closed, so the value depends on what the
    // save did before the mail is composed.
    params.ParamByName("P_RMT_HVIN").Value =
        module_.DataSet("QryActHvint").FieldByName("rmt_hvin").Value();
    career.Open();
    return career;
  }

  data::TClientDataSet& OpenSalaryScale() {
    data::TClientDataSet& names = module_.DataSet("QryNombres");
    names.Close();
    // QryNombres has its statement set here at run time, while it is closed and before the
    // parameters of that statement are bound.
    names.SetCommandText(std::string(kSalaryScaleStatement));
    names.Params().ParamByName("PCODEMPR").Value = company_;
    names.Params().ParamByName("PCODESCA").Value = contract_.FieldByName("cod_esca").AsString();
    names.Open();
    return names;
  }

  // A row the set does not have reads as empty text.
  std::string FieldText(std::string_view field) const {
    // The tag is then replaced by nothing and disappears from the mail: an employee without a row
    // in QryBiEmple leaves a blank where "<<telmovi>>" stood.
    if (set_->IsEmpty()) return {};
    return set_->FieldByName(std::string(field)).AsString();
  }

  double Amount(const char* field) const { return contract_.FieldByName(field).AsFloat(); }

  // Text goes through set_; the other kinds read the contract or the window directly, so they do
  // not depend on which set is open.
  std::string ValueOf(const TPlaceholder& placeholder) const {
    const std::string field(placeholder.Field);
    switch (placeholder.Value) {
      case Text:
        return FieldText(placeholder.Field);
      case Date:
        return rt::FormatDateTime("dd/mm/yyyy", contract_.FieldByName(field).AsDateTime());
      case ShortDate:
        // Follows the workstation's settings, so the same template can show this date differently
        // on two machines, unlike the fixed pattern of Date.
        return rt::FormatDateTime(rt::GetFormatSettings().ShortDateFormat,
                                  contract_.FieldByName(field).AsDateTime());
      case Money:
        return rt::FormatFloat(kMoneyPattern, contract_.FieldByName(field).AsFloat());
      case Currency:
        return rt::FormatMoney(contract_.FieldByName(field).AsFloat());
      case BossName:
        // The blank is added even when one of the two names is empty.
        return contract_.FieldByName("DtfNmbFrep").AsString() + " " +
               contract_.FieldByName("DtfApeFrep").AsString();
      case SalaryRaise:
        // With sue_basi 1200000 and sue_ante 1000000 the amount is 200000; a lowered salary gives
        // a negative one. A null amount reads as 0, so without a previous salary the raise equals
        // the whole new salary.
        return rt::FormatFloat(kMoneyPattern, Amount("sue_basi") - Amount("sue_ante"));
      case CompanyName:
        return module_.Window().NombreEmpresaSeleccionada();
      case UserCode:
        return module_.Window().CodUsua();
    }
    // Reached by no listed kind, since each case returns; it gives the function a result for a
    // value outside the enumeration.
    return {};
  }

  TDtmNmContr& module_;
  // Must stay declared before employee_: members are initialised in declaration order, and
  // employee_ is read through this reference.
  data::TDataSet& contract_;
  int64_t company_;
  double employee_;
  TSource source_ = Contract;
  data::TDataSet* set_ = &contract_;
};

}  // namespace

// Works on a copy of the template in three passes: the main table, the level names, the closing
// table. The same TMailBody serves both tables, so both use the same company and employee.
std::string TDtmNmContr::MensajeCorreo(const std::string& lStCuerpo) {
  std::string text = lStCuerpo;
  TMailBody body(*this);
  body.Replace(text, kPlaceholders);
  for (int16_t level = 1; level <= 7; ++level) {
    const std::string tag = "<<nomniv" + std::to_string(level) + ">>";
    // Each level costs a query of its own, so a level the template does not mention is skipped
    // before NombreNivel is called.
    if (text.find(tag) == std::string::npos) continue;
    NombreNivel(level);
    text = rt::ReplaceAllText(text, tag, DataSet("QryGnNivel").FieldByName("NOM_NIVE").AsString());
  }
  body.Replace(text, kClosingPlaceholders);
  return text;
}

// Hands its result over through QryGnNivel, which it leaves open for the caller to read NOM_NIVE.
// Level 3, for example, sends the contract's cod_niv3 as PCODNIVE and 3 as PNUMNIVE.
void TDtmNmContr::NombreNivel(int16_t nivel) {
  const data::TDataSet& contract = QryNmContr();
  data::TClientDataSet& level = DataSet("QryGnNivel");
  level.Close();
  data::TParams& params = level.Params();
  params.ParamByName("PCODEMPR").Value = ui::Application().Tag();
  params.ParamByName("PCODARBO").Value = contract.FieldByName("cod_arbo").Value();
  params.ParamByName("PIDEARBO").Value = contract.FieldByName("ide_arbo").AsString();
  params.ParamByName("PCODNIVE").Value =
      contract.FieldByName("cod_niv" + std::to_string(nivel)).Value();
  params.ParamByName("PNUMNIVE").Value = nivel;
  level.Open();
}

// Recipients that are passed in replace the configured ones altogether. QryGnInfno is needed in
// both cases, because the subject and the body template come from it.
void TDtmNmContr::NotificarCambioContrato(const std::string& recipients) {
  rt::TStringList list;
  if (!recipients.empty()) {
    // Expects one recipient per line, as the text of a string list is split at line breaks.
    list.SetText(recipients);
  } else {
    const data::TDataSet& mail = DataSet("QryGnInfno");
    const data::TDataSet& contract = QryNmContr();
    data::TClientDataSet& mailboxes = DataSet("QryCorreo");
    // Uses QryCorreo once per call and copies the address into the list, so the next call may
    // reopen the set. MensajeCorreo opens it again later for the employee's own mailbox.
    const auto addMailboxOf = [&](const char* employeeField) {
      mailboxes.Close();
      mailboxes.Params().ParamByName("P_COD_EMPR").Value = ui::Application().Tag();
      mailboxes.Params().ParamByName("P_COD_EMPL").Value =
          contract.FieldByName(employeeField).AsFloat();
      mailboxes.Open();
      list.Add(mailboxes.FieldByName("BOX_MAIL").AsString());
    };
    if (mail.FieldByName("COR_EMPL").AsString() == "S") addMailboxOf("cod_empl");
    // A boss code of 0 or less is no boss, and no boss has no mailbox.
    if (mail.FieldByName("COR_JEIN").AsString() == "S" &&
        contract.FieldByName("cod_frep").AsFloat() > 0)
      addMailboxOf("cod_frep");
    // The three flags are independent and add up: a mail can go to the employee, the boss and the
    // fixed addresses at once.
    if (mail.FieldByName("COR_JEES").AsString() == "S") {
      data::TDataSet& fixed = DataSet("QryGnCorno");
      // The field is looked up once and gives the value of whichever row the loop stands on.
      const data::TField& address = fixed.FieldByName("DIR_MAIL");
      for (fixed.First(); !fixed.Eof(); fixed.Next())
        if (!address.AsString().empty()) list.Add(rt::Trim(address.AsString()));
    }
  }
  const data::TDataSet& mail = DataSet("QryGnInfno");
  const std::string body = MensajeCorreo(mail.FieldByName("CUE_RPOM").AsString());
  std::string message;
  // The subject goes out as stored, without placeholders replaced. On failure the text that
  // NotificarMail left in message becomes the exception's message.
  if (!NotificarMail(Window().DCOMCnction(), Window().CodUsua(),
                     mail.FieldByName("ASU_NTOM").AsString(), body, list.CommaText(), message))
    throw rt::Exception(message);
}

}  // namespace contracts

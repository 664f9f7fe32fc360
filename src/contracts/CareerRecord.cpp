// The closing of the current career row and the new row go together: both
// reach the server in one transaction (inside the save's own when a save rule
// writes them), and when the new row cannot be stored the closing is rolled
// back. A second row for the same contract in one save takes the place of
// the first.
#include "contracts/CareerRecord.h"

#include <iterator>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/CompanyConstants.h"
#include "contracts/ServerMethods.h"
#include "rt/Exception.h"
#include "suite/AuditStamp.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

namespace contracts {

namespace {

using data::TFieldType;

constexpr const char* kCareerRecordFailed =
    "Problemas Insertando Registro en Hoja de Vida Interna!!!!";
constexpr const char* kDefaultObservation = "MOVIMIENTO CONTRATOS";

// How a column of the new row is filled.
enum class TFill : uint8_t {
  Company,      // the company code
  Zero,         // 0: the server assigns the identifier
  Text,         // the source's text
  Number,       // the source's number, 0 when null
  Date,         // the source's date, the zero date when null
  DateOrNull,   // the source's date, null when null
  Observation,  // the source's text, the default observation when empty
  User,         // the user the window took at its creation
  ServerTime,   // the server's date and time
  Inserted,     // "A"
  LeavingDate,  // the source's date; during a boss move the saved contract's
  Boss,         // the source's boss; during a boss move the new boss
};

struct TCareerColumn {
  const char* Target;
  const char* Source;
  TFill Fill;
};

// The columns of the new row, in the order they are filled.
constexpr TCareerColumn kCareerColumns[] = {
    {"cod_empr", nullptr, TFill::Company},        {"rmt_hvin", nullptr, TFill::Zero},
    {"cod_empl", "cod_empl", TFill::Number},      {"nro_cont", "nro_cont", TFill::Text},
    {"tip_cont", "tip_cont", TFill::Text},        {"tip_remu", "tip_remu", TFill::Text},
    {"tip_sala", "tip_sala", TFill::Text},        {"REG_SALA", "reg_sala", TFill::Text},
    {"fec_cont", "fec_cont", TFill::Date},        {"fec_ingr", "fec_ingr", TFill::Date},
    {"FEC_ANTI", "fec_anti", TFill::Date},        {"FEC_VACA", "fec_vaca", TFill::Date},
    {"fec_venc", "fec_venc", TFill::DateOrNull},  {"cod_carg", "cod_carg", TFill::Text},
    {"cod_esca", "cod_esca", TFill::Text},        {"cod_cenp", "cod_cenp", TFill::Number},
    {"cod_ccos", "cod_ccos", TFill::Number},      {"ind_acti", "ind_acti", TFill::Text},
    {"fec_nomb", "fec_nomb", TFill::Date},        {"res_nomb", "res_nomb", TFill::Text},
    {"fec_pose", "fec_pose", TFill::Date},        {"res_pose", "res_pose", TFill::Text},
    {"cod_mdej", "cod_mdej", TFill::Text},        {"res_deja", "res_deja", TFill::Text},
    {"fec_deja", "fec_deja", TFill::LeavingDate}, {"sue_basi", "sue_basi", TFill::Number},
    {"fec_suel", "fec_suel", TFill::Date},        {"sue_ante", "sue_ante", TFill::Number},
    {"cod_arbo", "cod_arbo", TFill::Number},      {"ide_arbo", "ide_arbo", TFill::Text},
    {"cod_niv1", "cod_niv1", TFill::Number},      {"cod_niv2", "cod_niv2", TFill::Number},
    {"cod_niv3", "cod_niv3", TFill::Number},      {"cod_niv4", "cod_niv4", TFill::Number},
    {"cod_niv5", "cod_niv5", TFill::Number},      {"cod_niv6", "cod_niv6", TFill::Number},
    {"cod_niv7", "cod_niv7", TFill::Number},      {"rmt_nive", "rmt_nive", TFill::Number},
    {"obs_erva", "obs_erv2", TFill::Observation}, {"fec_reso", "fec_reso", TFill::DateOrNull},
    {"act_usua", nullptr, TFill::User},           {"act_hora", nullptr, TFill::ServerTime},
    {"act_esta", nullptr, TFill::Inserted},       {"COD_CARE", "COD_CARE", TFill::Text},
    {"COD_FREP", "COD_FREP", TFill::Boss},        {"COD_AREA", "COD_AREA", TFill::Number},
    {"COD_GPRO", "COD_GPRO", TFill::Number},      {"COD_TNOM", "COD_TNOM", TFill::Number},
    {"FEC_NOVE", "FEC_NOVE", TFill::Date},        {"ARB_SUCU", "ARB_SUCU", TFill::Number},
    {"ARB_CSUC", "ARB_CSUC", TFill::Text},        {"ARB_PROY", "ARB_PROY", TFill::Number},
    {"ARB_CPRO", "ARB_CPRO", TFill::Text},        {"ARB_AREA", "ARB_AREA", TFill::Number},
    {"ARB_CARE", "ARB_CARE", TFill::Text},
};

}  // namespace

TCareerRecordWriter::TCareerRecordWriter(TDtmNmContr& module, data::TDataSet& source)
    : module_(module), source_(source) {}

void TCareerRecordWriter::ResolveSources() {
  employee_ = &source_.FieldByName("cod_empl");
  contractNumber_ = &source_.FieldByName("nro_cont");
  sources_.reserve(std::size(kCareerColumns));
  for (const TCareerColumn& column : kCareerColumns)
    sources_.push_back(column.Source != nullptr ? &source_.FieldByName(column.Source) : nullptr);
}

void TCareerRecordWriter::ResolveTargets(data::TDataSet& career) {
  columns_.clear();
  columns_.reserve(std::size(kCareerColumns));
  for (size_t i = 0; i < std::size(kCareerColumns); ++i)
    columns_.push_back(&career.FieldByName(kCareerColumns[i].Target));
}

void TCareerRecordWriter::Write() {
  TDtmNmContr& m = module_;
  if (!m.gBoInsercion && !m.gBoHojaVida) {
    m.gBoHojaVida = false;
    return;
  }
  data::TClientDataSet& career = m.DataSet("QryBiHvint");
  try {
    suite::SDCOMConnection& server = m.Window().DCOMCnction();
    const rt::Variant company(CurrentCompanyCode());
    const bool bossMove = m.lstjefe == "S";
    InServerTransaction(&server, [&] {
      // One reading of the server's clock stamps both rows.
      const rt::TDateTime now = BuscarFechaServidor(server);
      // The source's columns are looked up inside the transaction, so that
      // a missing one is reported as the record's failure.
      if (employee_ == nullptr) ResolveSources();
      // 3. A contract written earlier in this save keeps its row, now with
      // these values; otherwise its current row is closed (2.) and a new one
      // appended.
      const bool replacing =
          career.Active() && career.ChangeCount() == 0 &&
          career.Locate("cod_empl;nro_cont",
                        rt::Variant(rt::Variant::Array{rt::Variant(employee_->AsFloat()),
                                                       rt::Variant(contractNumber_->AsString())}));
      if (replacing) {
        if (columns_.empty()) ResolveTargets(career);
        career.Edit();
      } else {
        CloseCurrentRow(now);
        if (!career.Active()) {
          OpenWithParams(career, {{"PCODEMPR", TFieldType::SmallInt, company}});
          columns_.clear();
        }
        if (columns_.empty()) ResolveTargets(career);
        career.Append();
      }
      for (size_t i = 0; i < columns_.size(); ++i) {
        data::TField& target = *columns_[i];
        const data::TField* source = sources_[i];
        switch (kCareerColumns[i].Fill) {
          case TFill::Company:
            if (!replacing) target.SetValue(company);
            break;
          case TFill::Zero:
            if (!replacing) target.SetAsInteger(0);
            break;
          case TFill::Text:
            target.SetAsString(source->AsString());
            break;
          case TFill::Number:
            target.SetAsFloat(source->AsFloat());
            break;
          case TFill::Date:
            target.SetAsDateTime(source->AsDateTime());
            break;
          case TFill::DateOrNull:
            if (!source->IsNull()) target.SetAsDateTime(source->AsDateTime());
            break;
          case TFill::Observation:
            target.SetAsString(source->AsString().empty() ? std::string(kDefaultObservation)
                                                          : source->AsString());
            break;
          case TFill::User:
            target.SetAsString(m.Window().CodUsuaCreacion());
            break;
          case TFill::ServerTime:
            target.SetAsDateTime(now);
            break;
          case TFill::Inserted:
            target.SetAsString("A");
            break;
          case TFill::LeavingDate:
            target.SetAsDateTime(bossMove ? m.QryNmContr().FieldByName("fec_deja").AsDateTime()
                                          : source->AsDateTime());
            break;
          case TFill::Boss:
            target.SetAsFloat(bossMove ? m.lStCodjefe : source->AsFloat());
            break;
        }
      }
      // 4. The row goes with the closing.
      career.Post();
      ApplyAllOrNone(career);
    });
  } catch (const std::exception& error) {
    m.gBoHojaVida = false;
    career.CancelUpdates();
    throw rt::Exception(kCareerRecordFailed + std::string(error.what()));
  }
  m.gBoHojaVida = false;
}

void TCareerRecordWriter::CloseCurrentRow(rt::TDateTime now) {
  TDtmNmContr& m = module_;
  data::TClientDataSet& current = m.DataSet("QryActHvint");
  OpenWithParams(current,
                 {{"PSMCOD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PFLCOD_EMPL", TFieldType::Float, rt::Variant(employee_->AsFloat())},
                  {"PSTNRO_CONT", TFieldType::String, rt::Variant(contractNumber_->AsString())}});
  if (current.IsEmpty()) return;
  current.First();
  current.Edit();
  suite::StampAudit(current, m.Window().CodUsua(), now, "M");
  current.FieldByName("ind_acti").SetAsString("I");
  current.Post();
}

void TDtmNmContr::ForgetCareerRowsOfLastSave() {
  data::TClientDataSet& career = DataSet("QryBiHvint");
  if (career.ChangeCount() == 0) career.Close();
}

void TDtmNmContr::InsertaHojaVidaInterna(data::TDataSet& dataSet) {
  TCareerRecordWriter(*this, dataSet).Write();
}

// --- After a save -------------------------------------------------------------
// A new contract, or any contract of the company that records every change,
// gets its career row without a question; any other change is asked about,
// when there is one to record.
void TDtmNmContr::RecordCareerAfterSave() {
  if (!gBoInsercion && !gBoHojaVida) return;
  if (CurrentCompanyCode() == CompanyConstants::kEmpresaHojaVidaSinPregunta || gBoContratoNuevo ||
      ui::MessageDlg("Está Modificando el Contrato.\r Desea Actualizar la Hoja de Vida Interna?",
                     ui::TMsgDlgType::Confirmation, ui::mbOKNo) == ui::mrOk)
    InsertaHojaVidaInterna(QryNmContr());
}

}  // namespace contracts

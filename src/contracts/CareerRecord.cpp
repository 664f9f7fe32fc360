// The internal career record: a change of a contract closes the contract's
// current career row at once and appends a new row copied from the contract,
// which stays pending until the post-save step applies it.
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "data/FieldType.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace contracts {

namespace {

using data::TFieldType;

data::IAppServer& ServerOf(const data::TClientDataSet& dataSet) {
  if (dataSet.RemoteServer() == nullptr)
    throw rt::Exception(dataSet.Name() + ": Missing remote server");
  return *dataSet.RemoteServer();
}

// Columns the new row fills from elsewhere than the source's column of the
// same name, or leaves null.
bool IsFilledApart(const std::string& column) {
  static constexpr const char* kApart[] = {"cod_empr", "rmt_hvin", "obs_erva", "act_usua",
                                           "act_hora", "act_esta", "ind_carg", "COD_EMAP"};
  for (const char* apart : kApart)
    if (rt::SameText(column, apart)) return true;
  return false;
}

// A null source date reads as the zero date, a null number as 0, except for
// the dates that stay null.
rt::Variant CopiedValue(const data::TField& target, const data::TField& source) {
  if (!source.IsNull()) return source.Value();
  const TFieldType type = target.DataType();
  if (data::IsDateType(type)) {
    if (rt::SameText(target.FieldName(), "fec_venc") ||
        rt::SameText(target.FieldName(), "fec_reso"))
      return rt::Variant::Null();
    return rt::Variant(rt::TDateTime());
  }
  if (data::IsIntegerType(type)) return rt::Variant(int64_t{0});
  if (data::IsFloatType(type)) return rt::Variant(0.0);
  return source.Value();
}

}  // namespace

void TDtmNmContr::InsertaHojaVidaInterna(data::TDataSet& dataSet) {
  if (!gBoInsercion && !gBoHojaVida) {
    gBoHojaVida = false;
    return;
  }
  data::TClientDataSet& career = DataSet("QryBiHvint");
  try {
    data::TClientDataSet& current = DataSet("QryActHvint");
    OpenWithParams(current,
                   {{"PSMCOD_EMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                    {"PFLCOD_EMPL", TFieldType::Float, dataSet.FieldByName("cod_empl").Value()},
                    {"PSTNRO_CONT", TFieldType::String, dataSet.FieldByName("nro_cont").Value()}});
    if (!current.IsEmpty()) {
      current.First();
      current.Edit();
      current.FieldByName("act_usua").SetAsString(Window().CodUsuaCreacion());
      current.FieldByName("act_hora").SetAsDateTime(BuscarFechaServidor(ServerOf(current)));
      current.FieldByName("act_esta").SetAsString("M");
      current.FieldByName("ind_acti").SetAsString("I");
      current.Post();
    }
    if (!career.Active() || career.ChangeCount() == 0) {
      OpenWithParams(career,
                     {{"PCODEMPR", TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())}});
    }
    career.Append();
    career.FieldByName("cod_empr").SetAsInteger(CurrentCompanyCode());
    career.FieldByName("rmt_hvin").SetAsInteger(0);
    const bool bossMove = lstjefe == "S";
    for (int i = 0; i < career.FieldCount(); ++i) {
      data::TField& target = career.Fields(i);
      if (IsFilledApart(target.FieldName())) continue;
      if (bossMove && rt::SameText(target.FieldName(), "fec_deja")) {
        target.SetValue(QryNmContr().FieldByName("fec_deja").Value());
      } else if (bossMove && rt::SameText(target.FieldName(), "COD_FREP")) {
        target.SetAsFloat(lStCodjefe);
      } else if (const data::TField* source = dataSet.FindField(target.FieldName())) {
        target.SetValue(CopiedValue(target, *source));
      }
    }
    const data::TField* remark = dataSet.FindField("obs_erv2");
    const std::string observation = remark != nullptr ? remark->AsString() : std::string();
    career.FieldByName("obs_erva")
        .SetAsString(observation.empty() ? "MOVIMIENTO CONTRATOS" : observation);
    career.FieldByName("act_usua").SetAsString(Window().CodUsuaCreacion());
    career.FieldByName("act_hora").SetAsDateTime(BuscarFechaServidor(ServerOf(career)));
    career.FieldByName("act_esta").SetAsString("A");
    career.Post();
  } catch (const std::exception& error) {
    gBoHojaVida = false;
    career.CancelUpdates();
    throw rt::Exception(std::string("Problemas Insertando Registro en Hoja de Vida Interna!!!!") +
                        error.what());
  }
  gBoHojaVida = false;
}

}  // namespace contracts

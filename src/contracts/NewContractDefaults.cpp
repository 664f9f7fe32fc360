// What a new contract starts with: the defaults of the new record, the mode
// fields the save reads, the thirteenth and fourteenth salary choices the
// window offers once a contract is being inserted, and the characters a
// contract number may hold.
#include <cmath>
#include <utility>
#include <vector>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/ServerMethods.h"
#include "rt/Clock.h"
#include "rt/Exception.h"
#include "suite/SDCOMConnection.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace contracts {

namespace {

// The country whose contracts take the severance regime "A".
constexpr int16_t kPaisCesantiasA = 4;

using TDefault = std::pair<const char*, rt::Variant>;

void AssignAll(data::TDataSet& dataSet, const std::vector<TDefault>& defaults) {
  for (const auto& [name, value] : defaults) dataSet.FieldByName(name).SetValue(value);
}

// Switches a data set's automatic recalculation off while it lives and on
// again afterwards, also when a default fails on the way.
class TCalcFieldsOff {
 public:
  explicit TCalcFieldsOff(data::TDataSet& dataSet) : data_set_(dataSet) {
    data_set_.SetAutoCalcFields(false);
  }
  ~TCalcFieldsOff() { data_set_.SetAutoCalcFields(true); }
  TCalcFieldsOff(const TCalcFieldsOff&) = delete;
  TCalcFieldsOff& operator=(const TCalcFieldsOff&) = delete;

 private:
  data::TDataSet& data_set_;
};

bool PlainLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void TDtmNmContr::QryNmContrNewRecord(data::TDataSet& dataSet) {
  gSmTipNove = 8;
  pInCodGrpo = -1;
  IContractWindow& window = Window();
  data::IAppServer& server = window.DCOMCnction();
  {
    // The calculated fields ask the server many times; the first defaults do
    // not recompute them.
    const TCalcFieldsOff calcOff(dataSet);
    dataSet.FieldByName("act_usua").SetAsString(window.CodUsua());
    dataSet.FieldByName("act_hora").SetAsDateTime(BuscarFechaServidor(server));
    data::TField& contractDate = dataSet.FieldByName("fec_cont");
    contractDate.SetAsDateTime(rt::TDateTime(std::floor(BuscarFechaServidor(server).Value)));
    const rt::TDateTime day = contractDate.AsDateTime();
    dataSet.FieldByName("fec_ingr").SetAsDateTime(day);
    dataSet.FieldByName("fec_nomb").SetAsDateTime(day);
    // Cleared first, so that the default taking-of-office date is not taken
    // for a typed one.
    gBoValRegEntr = false;
    dataSet.FieldByName("fec_pose").SetAsDateTime(day);
    AssignAll(dataSet,
              {
                  {"por_remu", rt::Variant(100)},
                  {"reg_cesa", rt::Variant(window.gSmPaisEmpresa() == kPaisCesantiasA ? "A" : "C")},
                  {"tip_sala", rt::Variant("F")},
                  {"REG_SALA", rt::Variant(gInTipEntidad == 0 ? "N" : "A")},
                  {"tip_cont", rt::Variant("I")},
                  {"tip_rete", rt::Variant("1")},
                  {"tip_remu", rt::Variant("C")},
                  {"act_esta", rt::Variant("A")},
                  {"ind_sind", rt::Variant("N")},
                  {"for_pago", rt::Variant("G")},
                  {"mar_tarj", rt::Variant("0")},
                  {"ind_acti", rt::Variant("A")},
                  {"man_turn", rt::Variant("N")},
                  {"tip_pens", rt::Variant("N")},
                  {"cod_empr", rt::Variant(CurrentCompanyCode())},
                  {"ide_arbo", rt::Variant("BI")},
                  {"fec_deja", rt::Variant(rt::Date())},
              });
    dataSet.FieldByName("cod_arbo").SetValue(BuscarArbolActivo());
    AssignAll(dataSet, {
                           {"pen_comp", rt::Variant("N")},
                           {"pen_tipo", rt::Variant(1)},
                           {"cod_pens", rt::Variant(0)},
                           {"csr_pamp", rt::Variant(0)},
                           {"tip_coti", rt::Variant("0")},
                           {"rot_turn", rt::Variant("N")},
                           {"SUS_PATR", rt::Variant("N")},
                       });
  }
  AssignAll(dataSet, {
                         {"EXN_NOCP", rt::Variant("N")},
                         {"PAG_DOLA", rt::Variant("N")},
                         {"CES_CONG", rt::Variant("N")},
                         {"BEN_FLEX", rt::Variant("N")},
                         {"com_flex", rt::Variant("N")},
                         {"SEN_JUDI", rt::Variant("N")},
                         {"EJE_CONT", rt::Variant("P")},
                         {"FUE_LABO", rt::Variant("FNO")},
                         {"REG_PENS", rt::Variant("N")},
                     });
}

void TDtmNmContr::QryNmContrAfterInsert(data::TDataSet&) {
  ui::TForm& form = Window().Form();
  for (const char* name : {"rgDecTercero", "rgDecCuarto"})
    if (auto* group = dynamic_cast<ui::TControl*>(form.FindComponent(name)))
      group->SetEnabled(true);
}

void TDtmNmContr::QryNmContrnro_contChange(data::TField& sender) {
  for (const char c : sender.AsString())
    if (!PlainLetterOrDigit(c))
      throw rt::Exception("Solo esta permitido letras o números en el contrato");
}

}  // namespace contracts

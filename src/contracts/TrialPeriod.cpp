// Trial period of a new contract: the end date FEC_PPRU proposed while the
// contract is filled in, and the check of that date before the contract is
// saved. Indefinite contracts, hourly lecturers and fixed-term contracts of
// class "F" have a trial period; it lasts at most 60 days, and at most a fifth
// of the contract's days where the contract has a fixed duration.
#include <algorithm>
#include <optional>
#include <string>

#include "contracts/DtmNmContr.h"
#include "rt/Exception.h"
#include "ui/Application.h"

namespace contracts {

namespace {

constexpr int16_t kLongestTrialDays = 60;

// The contract fields the trial-period rules read.
struct TTrialContract {
  std::string Type;   // tip_cont
  std::string Class;  // TIP_CNFJ
  bool Inserting = false;

  bool LimitedByDuration() const { return Class == "F" || Type == "C"; }
  bool HasTrialPeriod() const { return Inserting && (Type == "I" || LimitedByDuration()); }
};

TTrialContract ReadTrialContract(const data::TDataSet& contract) {
  return {contract.FieldByName("tip_cont").AsString(), contract.FieldByName("TIP_CNFJ").AsString(),
          contract.State() == data::TDataSetState::Insert};
}

// A fifth of the contract's days, never more than the longest trial period.
int16_t FifthOfDuration(const data::TDataSet& contract) {
  const int64_t days = contract.FieldByName("DIA_CONF").AsInteger() / 5;
  return static_cast<int16_t>(std::min<int64_t>(days, kLongestTrialDays));
}

}  // namespace

rt::TDateTime TDtmNmContr::FinPeriodoPrueba(int16_t dias, const std::string& tipo) {
  rt::TDateTime end = QryNmContr().FieldByName("fec_ingr").AsDateTime();
  FechaFinPorDias(end, dias, tipo);
  return end;
}

void TDtmNmContr::CalculaPeriodoPrueba() {
  suite::SClientDataSet& contract = QryNmContr();
  data::TField& trialEnd = contract.FieldByName("FEC_PPRU");
  const TTrialContract trial = ReadTrialContract(contract);
  if (!trial.HasTrialPeriod()) {
    trialEnd.Clear();
    return;
  }
  const data::TField& group = contract.FieldByName("cod_gpro");
  std::optional<std::string> kind;
  // Without a hiring date the period has no start, so it has no end either.
  auto propose = [&](int16_t days) {
    if (contract.FieldByName("fec_ingr").IsNull()) {
      trialEnd.Clear();
      return;
    }
    if (!kind) kind = TipoCalendario(static_cast<int16_t>(group.AsInteger()));
    trialEnd.SetAsDateTime(FinPeriodoPrueba(days, *kind));
  };
  if (!contract.FieldByName("DIA_CONF").IsNull() && !group.IsNull()) {
    if (trial.LimitedByDuration())
      propose(FifthOfDuration(contract));
    else if (trial.Class == "L")
      propose(kLongestTrialDays);
  }
  if (trial.Type == "I") propose(kLongestTrialDays);
}

void TDtmNmContr::ValidaPeriodoPrueba() {
  suite::SClientDataSet& contract = QryNmContr();
  const TTrialContract trial = ReadTrialContract(contract);
  if (!trial.HasTrialPeriod()) return;
  const std::string kind =
      TipoCalendario(static_cast<int16_t>(contract.FieldByName("cod_gpro").AsInteger()));
  rt::TDateTime limit = contract.FieldByName("fec_ingr").AsDateTime();
  int16_t days = kLongestTrialDays;
  if (trial.LimitedByDuration()) {
    days = FifthOfDuration(contract);
    limit = FinPeriodoPrueba(days, kind);
  }
  if (trial.Type == "I" || trial.Class == "L") limit = FinPeriodoPrueba(days, kind);

  const double trialEnd = contract.FieldByName("FEC_PPRU").AsDateTime();
  const std::string dayText = std::to_string(days) + " día(s) ";
  if (trialEnd > limit)
    throw rt::Exception("El periodo de prueba no puede ser mayor de " + dayText);
  if (trialEnd < limit &&
      ui::Application().Dialogs().MessageBox(
          "El tiempo para el periodo de prueba es menor a " + dayText + "\r" +
              "que es la quinta parte del tiempo del contrato,\r" +
              "Desea continuar de todas maneras?",
          "Definición de Contratos", ui::TMsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    rt::Abort();
}

}  // namespace contracts

// The query by example (the master form's DBQbe1): a person gives a condition
// per offered field of the bound client data set, in a filter form, and the
// component rebuilds the data set's statement with those conditions and opens
// it again.
//
// Fields offered: the data fields of the bound data set (not calculated or
// lookup ones) that the statement's select list names as plain columns, less
// ExcluirCampos, and less the audit columns (ACT_USUA, ACT_HORA, ACT_ESTA)
// unless Inicializar was told the user may see them. A condition on any other
// field is refused. Each person's entry becomes a typed literal on the field's
// column (see QbeCondition.h): the text a person types never becomes SQL.
//
// The statement: the one the data set held when Inicializar ran, with the
// company condition first ("C.COD_EMPR = 5", when a company code is stored and
// the data set has COD_EMPR) and then each person's condition, each joined as
// "AND (...)" (the first opening the WHERE part), followed by Zquery's text.
// The conditions stay readable SQL: the list report, the exports and the
// general change log read and reuse the statement.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/ClientDataSet.h"
#include "rt/StringList.h"
#include "rt/Text.h"
#include "suite/QbeCondition.h"
#include "suite/SqlText.h"
#include "ui/Component.h"

namespace suite {

// Whether `name` is one of the audit columns (ACT_USUA, ACT_HORA, ACT_ESTA),
// without regard to case; only a user with gBoUsuaAudi sees them.
bool IsAuditField(std::string_view name);

class TZSDBQbe : public ui::TComponent {
 public:
  TZSDBQbe();

  // Binds the data set whose statement the component extends (not owned) and
  // takes its current statement as the base (unless it is the statement this
  // component last gave it, whose base stays).
  void SetDataset(data::TClientDataSet* dataSet);
  data::TClientDataSet* Dataset() const { return data_set_; }

  // Prepares the component after binding: takes the data set's statement as
  // the base again (as SetDataset does), forgets the person's conditions, and
  // offers the audit columns only when `auditUser`.
  void Inicializar(bool auditUser);

  // The company code as text; empty or "0" for no company condition. Raises
  // rt::EConvertError at Zquery when it is not a whole number.
  const std::string& Empresa() const { return empresa_; }
  void SetEmpresa(std::string company) { empresa_ = std::move(company); }

  // Fields never offered (names, any case).
  rt::TStringList& ExcluirCampos() { return excluded_; }
  const rt::TStringList& ExcluirCampos() const { return excluded_; }

  // Carried as the streams give them.
  bool PermiteFiltro() const { return permite_filtro_; }
  void SetPermiteFiltro(bool on) { permite_filtro_ = on; }
  // Whether Zquery opens the data set after rebuilding its statement.
  bool Refrescar() const { return refrescar_; }
  void SetRefrescar(bool on) { refrescar_ = on; }
  // Whether text values are compared upper-cased.
  bool SQLUpperCase() const { return upper_case_; }
  void SetSQLUpperCase(bool on) { upper_case_ = on; }

  // The offered fields, in the data set's field order. Empty while the data
  // set has no fields (before its first open).
  std::vector<TQbeField> CamposOfrecidos() const;

  // The person's entry for a field (an empty text removes it). Raises
  // rt::Exception "El campo <name> no está disponible para la consulta" for a
  // field not offered, and rt::EConvertError for a value not of its type.
  void SetCondicion(const std::string& fieldName, const std::string& entry);
  std::string Condicion(const std::string& fieldName) const;
  void LimpiarCondiciones() { entries_.clear(); }

  // The company condition ("C.COD_EMPR = 5"); empty when no company is
  // stored or the statement has no COD_EMPR column.
  std::string CondicionEmpresa() const;
  // The conditions (company first) as Zquery writes them.
  std::vector<std::string> Condiciones() const;
  // The statement Zquery would send with `extra`. Raises rt::Exception
  // without a data set, and "El conjunto de datos <name> no tiene una
  // sentencia SQL para la Consulta por Ejemplo" when the base statement is
  // empty (the data set runs its provider's own): no condition can be added.
  std::string Statement(const std::string& extra) const;

  // Closes the data set, gives it Statement(extra) and, with Refrescar,
  // opens it. Callers pass " WHERE 1=0" or " AND 1=0" to open it empty and
  // "" to run the person's query. Raises as Statement does, before touching
  // the data set. When the open fails, the data set gets its previous
  // statement back and, if it was open, opens again with it; then the error
  // of the failed open reaches the caller.
  void Zquery(const std::string& extra);

  // Shows the filter form with the offered fields and the person's current
  // entries. On Aceptar the entries are taken and Zquery("") runs; returns
  // whether it ran. Cancelar changes nothing; a refused entry or a failed
  // query keeps the previous entries.
  bool Ejecutar();

 private:
  bool Offered(const data::TField& field, const TColumnExpressions& columns) const;
  void TakeBase();

  data::TClientDataSet* data_set_ = nullptr;
  std::string base_;
  std::string last_statement_;
  std::string empresa_;
  rt::TStringList excluded_;
  bool audit_user_ = false;
  bool permite_filtro_ = false;
  bool refrescar_ = true;
  bool upper_case_ = true;
  // The person's entries by field name, in the order given.
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace suite

// The field-change log: while enabled, every record the bound data set stores
// is logged in the server table GN_LOGCA, one row per changed data field with
// its old and new value as text ("M"), and one row for a stored insert ("A")
// or delete ("E"); each row carries the company, the program, the table, the
// record's key ("COD_EMPR=1;COD_EMPL=5;NRO_CONT=1", from the fields flagged as
// key), the user and the server's time. The master form's change-log views
// show these rows.
//
// Enabling puts the log in front of the data set's BeforePost, AfterPost,
// BeforeDelete and AfterDelete handlers bound at that moment (they still run,
// first); disabling puts them back. A change the server refused (the record
// still in the change log of an auto-applying data set) is not logged. The
// rows are written through the server method EjecutarSQL with every value
// bound.
#pragma once

#include <string>
#include <vector>

#include "data/AppServer.h"
#include "data/ClientDataSet.h"
#include "ui/Component.h"

namespace suite {

class TZLogCampo : public ui::TComponent {
 public:
  TZLogCampo();
  ~TZLogCampo() override;

  data::TClientDataSet* DataSet() const { return data_set_; }
  // REQUIRES: not enabled.
  void SetDataSet(data::TClientDataSet* dataSet);
  const std::string& Usuario() const { return usuario_; }
  void SetUsuario(std::string user) { usuario_ = std::move(user); }
  void SetRemoteServer(data::IAppServer* server) { server_ = server; }
  const std::string& Programa() const { return programa_; }
  void SetPrograma(std::string program) { programa_ = std::move(program); }
  // The table the rows name; empty: the data set's main table.
  const std::string& Tabla() const { return tabla_; }
  void SetTabla(std::string table) { tabla_ = std::move(table); }
  // The company the rows carry; 0 (the default): the record's COD_EMPR when
  // it has one, else the application's current company.
  int Empresa() const { return empresa_; }
  void SetEmpresa(int company) { empresa_ = company; }
  // Carried as the stream gives it.
  int CloseTime() const { return close_time_; }
  void SetCloseTime(int ms) { close_time_ = ms; }

  bool Enabled() const { return enabled_; }
  // Raises rt::Exception when enabling without a data set or a server.
  void SetEnabled(bool enabled);

  // The record key of a data set's current record as the rows write it: the
  // fields flagged as key, "NAME=value" separated by ";".
  static std::string KeyOf(const data::TDataSet& dataSet);

 private:
  struct TChange {
    std::string Field;
    std::string Old;
    std::string New;
  };
  void Capture(char operation);
  void Write();
  std::string TableName() const;
  int64_t CompanyOfRecord() const;

  data::TClientDataSet* data_set_ = nullptr;
  data::IAppServer* server_ = nullptr;
  std::string usuario_;
  std::string programa_;
  std::string tabla_;
  int empresa_ = 0;
  int close_time_ = 60000;
  bool enabled_ = false;

  data::TDataSet::TDataSetNotifyEvent before_post_, after_post_, before_delete_, after_delete_;
  char pending_operation_ = 0;
  std::string pending_key_;
  int64_t pending_company_ = 0;
  // Pending changes of the data set before the delete being logged.
  int changes_before_ = 0;
  std::vector<TChange> pending_;
};

}  // namespace suite

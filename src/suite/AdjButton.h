// The attachments button: files attached to the current record of a data set
// are stored on the server (GN_ADJUN, by program, table and record key) and
// can be listed and written out again. Adjuntar asks for a file with the open
// dialog (Filter) and stores it; Abrir asks where to write a stored file with
// the save dialog. Only the file's own name is stored, never its folder.
// Adding and removing need ModAdjuntos.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/AppServer.h"
#include "data/DataSet.h"
#include "ui/Controls.h"

namespace suite {

class TAdjButton : public ui::TSpeedButton {
 public:
  struct TAdjunto {
    int64_t Id = 0;
    std::string Nombre;
  };

  data::TDataSet* Dataset() const { return data_set_; }
  void SetDataset(data::TDataSet* dataSet) { data_set_ = dataSet; }
  const std::string& Table() const { return table_; }
  void SetTable(std::string table) { table_ = std::move(table); }
  const std::string& Programa() const { return programa_; }
  void SetPrograma(std::string program) { programa_ = std::move(program); }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string filter) { filter_ = std::move(filter); }
  bool ModAdjuntos() const { return mod_adjuntos_; }
  void SetModAdjuntos(bool on) { mod_adjuntos_ = on; }
  void SetRemoteServer(data::IAppServer* server) { server_ = server; }
  // The user the stored rows name.
  void SetUsuario(std::string user) { usuario_ = std::move(user); }

  // The files of the current record, oldest first.
  std::vector<TAdjunto> Adjuntos() const;
  // Asks for a file and stores it; false when the person cancelled. Raises
  // rt::Exception without ModAdjuntos, without a current record, or when the
  // file cannot be read.
  bool Adjuntar();
  // Asks where to write attachment `id` (of the current record) and writes
  // it; returns the path written, empty when the person cancelled.
  std::string Abrir(int64_t id);
  // Removes attachment `id` of the current record. Raises without ModAdjuntos.
  void Eliminar(int64_t id);

 private:
  std::string RecordKey() const;
  data::IAppServer& Server() const;
  void Run(const rt::Variant::Array& statement) const;

  data::TDataSet* data_set_ = nullptr;
  data::IAppServer* server_ = nullptr;
  std::string table_, programa_, usuario_;
  std::string filter_ = "Todos los archivos|*.*";
  bool mod_adjuntos_ = false;
};

}  // namespace suite

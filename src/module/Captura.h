// The lookup capture dialog, created once at load after the window and freed
// at unload; the lookup buttons hand it their lookup to run.
//
// Capturar runs a lookup button's statement on the application server through
// the temporary data set CdsTmp (provider "DtsPTemporal"), at once or after
// the query-by-example filter (the button's Tag other than 0), and shows the
// rows modally through the application's dialog service. A person finds a row
// by incremental search on the column chosen in CmbCampos or by value, and
// accepts it with Aceptar or a double click: the row's columns named by the
// button's Variables go, in order, into the destination fields named by its
// Destino (only while the destination data set is editing or inserting) and
// into its Valores.
//
// The statement is the button's own: only the query-by-example filter adds
// conditions, and those are typed literals on the statement's own columns.
#pragma once

#include <string>

#include "data/AppServer.h"
#include "data/DataSet.h"
#include "rt/StringList.h"
#include "suite/SClientDataSet.h"
#include "suite/ZSDBQbe.h"
#include "suite/ZumbraControls.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace module {

class TCaptura : public ui::TForm {
 public:
  TCaptura();
  ~TCaptura() override;

  // Runs the lookup of `button`: FBoAbrir := (Tag = 0), then EjecutarCaptura
  // with the button's server connection (the connection of the form that
  // owns the button, else the destination data set's server), DataSet, SQL,
  // Variables, Destino, Valores, Titulos and Titulo. True when a row was
  // accepted.
  bool Capturar(suite::TZPField& button);
  // Fills the dialog, shows it modally and returns whether a row was accepted
  // (OK or double click). `valores` receives the accepted row's values when
  // any was collected, else keeps what it held. A failure of the statement
  // while the data set is armed reaches the caller and the dialog does not
  // show. CdsTmp is closed at the end in every case.
  bool EjecutarCaptura(data::IAppServer* server, data::TDataSet* dataSet,
                       const rt::TStringList& sql, const rt::TStringList& variables,
                       const rt::TStringList& destino, rt::TStringList& valores,
                       const rt::TStringList& titulos, const std::string& titulo);

  // --- Handlers --------------------------------------------------------------
  void FormShow();
  // Titles of the columns; "[Error en TITULOS][Falta definicion de titulos]"
  // when the title list is not empty and its count differs from the columns.
  void CdsTmpAfterOpen();
  // Aceptar is enabled exactly when CdsTmp holds a row.
  void Datos1DataChange();
  void CmbCamposClick();
  void edtBusquedaKeyPress(char key);
  // Positions CdsTmp on the first row whose chosen column starts with the
  // text (any letter case); a text not of the column's type is undone
  // silently.
  void edtBusquedaChange();
  void SpeedButton1Click();
  void DBGrid1DblClick();
  // Copies the current row into FValores and the destination fields. Every
  // line of Variables and Destino is checked first: at the first fault a
  // message box shows it, nothing is written, FValores stays as it was and
  // the result is false.
  bool BitBtnAceptarClick();

  // --- State of the call -----------------------------------------------------
  bool FBoAbrir = true;
  rt::TStringList FVariables, FDestino, FValores;
  data::TDataSet* FDataSet = nullptr;

  // --- Components ------------------------------------------------------------
  suite::SClientDataSet CdsTmp{"CdsTmp"};
  suite::SDataSource Datos1;
  suite::TZSDBQbe& ZSDBQbe1;
  ui::TLabel& LblCampo;
  ui::TLabel& LblBusqueda;
  ui::TLabel& LblValor;
  suite::TZsCmbCodigo& CmbCampos;
  ui::TEdit& edtBusqueda;
  ui::TEdit& edtValor;
  ui::TSpeedButton& SpeedButton1;
  suite::TZumbraDBgrid& DBGrid1;
  suite::TZNavegador& ZNavegador1;
  ui::TPanel& PnlBotones;
  ui::TButton& BitBtnAceptar;
  ui::TButton& BitBtn2;
  // The query-by-example button: opens ZSDBQbe1's filter form.
  ui::TSpeedButton& SpBQbe;
  ui::TButton& BitBtn3;
  ui::TPanel& PnlInformacion;
  ui::TLabel& LblVersion;

 private:
  // The checks of every Variables and Destino line; shows the first fault.
  bool LineasValidas();
  void BuildForm();
  // The value of the chosen column that `text` stands for, of the type of
  // the current row's value; raises rt::EConvertError when it is not one.
  rt::Variant SearchValue(const data::TField& field, const std::string& text) const;

  // The lookup being served and its title list (during a call), and the
  // search text before the last key.
  suite::TZPField* button_ = nullptr;
  const rt::TStringList* titulos_ = nullptr;
  std::string previous_search_;
  bool accepted_by_double_click_ = false;
};

extern TCaptura* Captura;

}  // namespace module

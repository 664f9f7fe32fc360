// The suite's translating form: Traducir gives a form's components, and a data
// module's field labels, the installation's own captions from the translation
// table GN_TRADU (form or module name, component name, text). Where the table
// has no row, the program's Spanish texts stand. Each call reads the rows of
// one form once.
#pragma once

#include <string>
#include <vector>

#include "data/AppServer.h"
#include "data/DataSet.h"
#include "ui/Form.h"

namespace suite {

class TFrmCliAncestro : public ui::TForm {
 public:
  // The server the translations are read from; none: nothing is translated.
  virtual data::IAppServer* TranslationServer() { return nullptr; }

  // Captions of `form` (the row named after the form itself gives its own
  // caption) and of the components it owns: controls and menu entries.
  void Traducir(ui::TForm& form);
  // Display labels of the fields of a data module's data sets; the rows name
  // the module and, as component, "<data set>.<field>".
  void Traducir(const std::string& moduleName, const std::vector<data::TDataSet*>& dataSets);
};

}  // namespace suite

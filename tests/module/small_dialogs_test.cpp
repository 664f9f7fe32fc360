// The contracts window's small dialogs, each run through the scripted dialog
// service as a person would use it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContractWindowWorld.h"
#include "fixtures/ui_Dialogs.h"
#include "module/FrmNmContr.h"
#include "module/FrmNmContrDialogs.h"
#include "ui/Controls.h"

namespace {

using moduletest::ContractWindowWorld;

template <class T>
T& On(ui::TForm& form, const char* name) {
  auto* control = dynamic_cast<T*>(form.FindComponent(name));
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *control;
}

using SmallDialogs = ContractWindowWorld;

TEST_F(SmallDialogs, TheClausesDialogListsOneClausePerLineAndCannotBeEdited) {
  module::TFrmNmContr& window = Create();
  dialogs_.ExpectModal("FrmNmClaus", [](ui::TForm& form) {
    EXPECT_EQ(form.Caption(), "Cláusulas Adicionales de Contrato");
    EXPECT_EQ(On<ui::TLabel>(form, "Label1").Caption(),
              "Cláusulas Necesarias para el cargo seleccionado");
    auto& memo = On<ui::TMemo>(form, "MmoClausula");
    EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"Confidencialidad", "Exclusividad"}));
    EXPECT_TRUE(memo.ReadOnly());
    On<ui::TButton>(form, "BtnAceptar").Click();
    EXPECT_EQ(form.ModalResult(), ui::mrOk);
  });
  window.MostrarClausulas("Confidencialidad\r\nExclusividad\r\n");
}

TEST(LabourTypeDialog, PresetsAndReturnsTheLabourTypeOfTheChosenItem) {
  const struct {
    const char* current;
    int presetIndex;
    int chosen;
    const char* result;
  } cases[] = {
      {"G", 0, 1, "D"}, {"I", 2, 2, "I"}, {"V", 3, 4, "O"}, {"X", -1, -1, ""}, {"", -1, 0, "G"},
  };
  for (const auto& c : cases) {
    module::TFrmTipMaObr dialog;
    dialog.SetLabourType(c.current);
    EXPECT_EQ(dialog.RdGrpTipManoObr.ItemIndex(), c.presetIndex) << c.current;
    dialog.RdGrpTipManoObr.SetItemIndex(c.chosen);
    EXPECT_EQ(dialog.LabourType(), c.result) << c.current;
  }
  module::TFrmTipMaObr dialog;
  EXPECT_EQ(dialog.Caption(), "Tipo Mano de Obra");
  EXPECT_EQ(dialog.RdGrpTipManoObr.Columns(), 2);
  EXPECT_EQ(
      dialog.RdGrpTipManoObr.Items().Lines(),
      (std::vector<std::string>{"Gastos Admon", "MO Directa", "MO Indirecta", "Ventas", "Otros"}));
}

TEST(LabourTypeDialog, AcceptClosesWithOk) {
  fixtures::TestDialogs dialogs;
  module::TFrmTipMaObr dialog;
  dialogs.ExpectModal("FrmTipMaObr", [](ui::TForm& form) {
    On<ui::TRadioGroup>(form, "RdGrpTipManoObr").Choose(1);
    On<ui::TSpeedButton>(form, "SpeedButton1").Click();
  });
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.LabourType(), "D");
}

TEST(DocumentsDialog, OkStaysDisabledUntilAnItemIsChosen) {
  fixtures::TestDialogs dialogs;
  module::TFrmNmGesdo dialog;
  dialogs.ExpectModal("FrmNmGesdo", [](ui::TForm& form) {
    EXPECT_EQ(form.Caption(), "Gestión Documental");
    auto& items = On<ui::TRadioGroup>(form, "RadioGroup1");
    auto& ok = On<ui::TButton>(form, "Button1");
    EXPECT_EQ(items.Items().Lines(),
              (std::vector<std::string>{"Consultar Documentación", "Adjuntar Documentación"}));
    EXPECT_FALSE(ok.Enabled());
    ok.Click();
    EXPECT_EQ(form.ModalResult(), ui::mrNone) << "a disabled button does nothing";
    items.Choose(1);
    EXPECT_TRUE(ok.Enabled());
    ok.Click();
  });
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.RadioGroup1.ItemIndex(), module::TFrmNmGesdo::kAdjuntar);
}

}  // namespace

// Data-aware controls: each binds to a data source and a field name, shows
// the field of the current record, and writes a person's input back through
// the field, so that the field's OnValidate and OnChange and every data-change
// notification run as for any assignment. They refresh synchronously on every
// notification of their data source, also nested ones raised from a data-change
// handler.
//
// A control accepts input only when its field can be modified: the data set
// is open and not read-only, the field is not read-only, and the data set is
// in edit or insert state or its source is auto-edit (the first input then
// puts the data set in edit state). A refused value (OnValidate raised, or
// the text does not convert) leaves the field as it was, shows its value again
// and reaches the caller; input from the view goes to the application's
// exception handler.
#pragma once

#include <functional>
#include <string>

#include "data/DataSource.h"
#include "ui/Controls.h"

namespace ui {

// The link of one control to one field of its data source's data set. The
// field is found by name when the data set opens or the name changes.
class TFieldDataLink : public data::TDataLink {
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // The field, or null while the data set is closed or has no such field.
  data::TField* Field() const { return field_; }
  // Whether the field can take input now (see the header comment).
  bool CanModify() const;
  // Puts the data set in edit state when it browses and the source is
  // auto-edit; true when it is then editing.
  bool StartEdit();

  // Run on the notifications that concern the control.
  std::function<void()> OnDataChange;   // the field's value or the record changed
  std::function<void()> OnStateChange;  // active or editing state changed
  std::function<void()> OnUpdateData;   // the data set is about to post

  void ActiveChanged() override;
  void DataSetChanged() override;
  void RecordChanged(data::TField* field) override;
  void EditingChanged() override;
  void UpdateData() override;

 private:
  void Resolve();
  std::string fieldName_;
  data::TField* field_ = nullptr;
};

// The data source and field name of a data-aware control.
class TDataAware {
 public:
  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(std::string name) { link_.SetFieldName(std::move(name)); }
  data::TField* Field() const { return link_.Field(); }

 protected:
  TFieldDataLink link_;
};

// Edits and memos on a field. They show the field's display text, and its
// editing text while they have the focus or the data set is editing. While a
// person types, the text is pending; Enter, leaving the control (DoExit) or a
// post of the data set writes it to the field with SetText.
template <class Base>
class TDBTextControl : public Base, public TDataAware {
 public:
  TDBTextControl();
  bool Editable() const override { return !this->ReadOnly() && link_.CanModify(); }
  // A person changed the text: puts the data set in edit state (auto-edit)
  // and keeps the text pending; refused (the text is shown again unchanged)
  // when the field cannot be modified.
  void EditText(std::string text) override;
  // Writes the pending text to the field. On failure the field keeps its
  // value, the control shows it again and the exception reaches the caller.
  void EditDone() override { UpdateRecord(); }
  void UpdateRecord();
  // Whether typed text waits to be written.
  bool Modified() const { return modified_; }

 protected:
  void DoEnter() override;
  void DoExit() override;

 private:
  void Load();
  bool modified_ = false;
};

class TDBEdit : public TDBTextControl<TEdit> {};
class TDBMemo : public TDBTextControl<TMemo> {};

// A label showing the field's display text.
class TDBText : public TLabel, public TDataAware {
 public:
  TDBText();
};

// A combo whose text is the field's text; choosing an item writes its text.
class TDBComboBox : public TComboBox, public TDataAware {
 public:
  TDBComboBox();
  bool Editable() const override { return !ReadOnly() && link_.CanModify(); }
  void Choose(int index) override;

 protected:
  void ItemsChanged() override;

 private:
  void Load();
};

// A radio group storing Values[i] (or the item's text when Values is empty)
// for item i. The chosen item is the one whose value equals the field's text;
// -1 when none does (a null field included).
class TDBRadioGroup : public TRadioGroup, public TDataAware {
 public:
  TDBRadioGroup();
  TStrings& Values() { return values_; }
  const TStrings& Values() const { return values_; }
  // The value of the chosen item, or "" when none is chosen.
  std::string Value() const;
  bool Editable() const override { return !ReadOnly() && link_.CanModify(); }
  // A person chose item `index`: writes its value to the field, then runs OnClick.
  void Choose(int index) override;

 protected:
  void ItemsChanged() override;

 private:
  void Load();
  std::string ValueOf(int index) const;
  TStrings values_;
};

// A check box storing ValueChecked or ValueUnchecked; a null field (or any
// other value) shows greyed.
class TDBCheckBox : public TCheckBox, public TDataAware {
 public:
  TDBCheckBox();
  const std::string& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(std::string value);
  const std::string& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(std::string value);
  bool Editable() const override { return !ReadOnly() && link_.CanModify(); }
  // A person clicked: writes the other value (checked after unchecked or grey).
  void Click() override;

 private:
  void Load();
  std::string valueChecked_ = "True";
  std::string valueUnchecked_ = "False";
};

// The buttons of a navigator.
enum class TNavigateBtn { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// Buttons that move through and edit the data source's data set.
class TDBNavigator : public TControl {
 public:
  TDBNavigator();
  data::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
  bool ButtonVisible(TNavigateBtn button) const;
  void SetButtonVisible(TNavigateBtn button, bool visible);
  // Whether the button can act now (the data set's position and state;
  // Refresh not while editing nor while a client data set holds changes not
  // yet applied).
  bool ButtonEnabled(TNavigateBtn button) const;
  // Delete asks "Delete record?" (OK/Cancel) first when on (the default).
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
  // A person pressed the button: runs BeforeAction (which may abort), the
  // action, then OnClick. Does nothing when the button is not enabled.
  void BtnClick(TNavigateBtn button);
  std::function<void(TDBNavigator&, TNavigateBtn)> BeforeAction;
  std::function<void(TDBNavigator&, TNavigateBtn)> OnNavigate;

 private:
  class Link : public data::TDataLink {
   public:
    explicit Link(TDBNavigator& owner) : owner_(owner) {}
    void ActiveChanged() override { owner_.Changed(); }
    void DataSetChanged() override { owner_.Changed(); }
    void EditingChanged() override { owner_.Changed(); }

   private:
    TDBNavigator& owner_;
  };
  Link link_;
  uint32_t visibleButtons_ = 0x3FF;
  bool confirmDelete_ = true;
};

}  // namespace ui

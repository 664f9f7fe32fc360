/*
 * Passes changes of one data set on to registered links and event handlers, and carries a link's
 * edit request back the other way. Links and sources hold raw pointers to each other, so
 * registering, rebinding and destruction update both sides. SetDataSource and SetDataSet leave the
 * old partner, store and join the new one, and only then notify, so handlers already see the new
 * binding.
 */
#include "data/DataSource.h"

#include <algorithm>

namespace data {

// --- TDataLink --------------------------------------------------------------

TDataLink::~TDataLink() {
  if (data_source_) data_source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == data_source_) return;
  if (data_source_) data_source_->RemoveLink(this);
  data_source_ = source;
  if (data_source_) data_source_->AddLink(this);
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
  return data_source_ ? data_source_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active();
}

bool TDataLink::Editing() const {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Editing();
}

bool TDataLink::Edit() {
  if (data_source_ && !Editing()) data_source_->Edit();
  // The state is read again because the source may decline: with AutoEdit off, a browsing data set
  // stays as it is and the result is false.
  return Editing();
}

// --- TDataSource ------------------------------------------------------------

TDataSource::TDataSource(TDataSet* dataSet) {
  SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
  if (data_set_) std::erase(data_set_->sources_, this);
  // Cleared directly, without ActiveChanged; a stale pointer would make ~TDataLink call RemoveLink
  // on a destroyed source.
  for (TDataLink* link : links_) link->data_source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == data_set_) return;
  if (data_set_) std::erase(data_set_->sources_, this);
  data_set_ = dataSet;
  if (data_set_) data_set_->sources_.push_back(this);
  Notify(Change::Active, nullptr);
  StateChanged();
}

TDataSetState TDataSource::State() const {
  return data_set_ ? data_set_->State() : TDataSetState::Inactive;
}

void TDataSource::Edit() {
  if (auto_edit_ && data_set_ && data_set_->State() == TDataSetState::Browse) data_set_->Edit();
}

void TDataSource::AddLink(TDataLink* link) {
  // SetDataSource returns early for an unchanged source, which keeps a link from being listed
  // twice.
  links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
  auto it = std::find(links_.begin(), links_.end(), link);
  if (it != links_.end()) *it = nullptr;
  std::erase(links_, nullptr);
}

void TDataSource::StateChanged() {
  if (OnStateChange) OnStateChange(*this);
}

void TDataSource::Notify(Change change, TField* field) {
  // Links may come and go inside a handler: index, and re-read the size.
  for (size_t i = 0; i < links_.size(); ++i) {
    TDataLink* link = links_[i];
    switch (change) {
      case Change::Active:
        link->ActiveChanged();
        break;
      case Change::DataSet:
        link->DataSetChanged();
        break;
      case Change::Record:
        link->RecordChanged(field);
        break;
      case Change::Editing:
        link->EditingChanged();
        break;
      case Change::UpdateData:
        link->UpdateData();
        break;
    }
  }
  // The events come after the links, so OnUpdateData sees fields that already hold the controls'
  // pending input.
  switch (change) {
    case Change::Active:
      // Links hear of a close as well, but this event is held back unless the data set is open.
      if (OnDataChange && data_set_ && data_set_->Active()) OnDataChange(*this, nullptr);
      break;
    case Change::DataSet:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case Change::Record:
      if (OnDataChange) OnDataChange(*this, field);
      break;
    case Change::Editing:
      break;
    case Change::UpdateData:
      if (OnUpdateData) OnUpdateData(*this);
      break;
  }
}

}  // namespace data

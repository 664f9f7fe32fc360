// The link between a data set and the controls that show it. A data source
// refers to one data set (not owned) and passes every change of the data set
// on, synchronously and in the order they happen, to its OnStateChange and
// OnDataChange events and to each registered TDataLink (a control's link).
// Nothing is queued: a handler that changes the data set is told of that
// change at once, nested inside the first notification.
//
// Lifetime: a data source unregisters from its data set when destroyed or
// rebound, and a data set that is destroyed first leaves its sources without
// a data set. A link unregisters from its source when destroyed.
#pragma once

#include <functional>
#include <vector>

#include "data/DataSet.h"

namespace data {

class TDataSource;

// What a control registers with a data source to learn of changes. Each
// notification is a virtual function with an empty default.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return data_source_; }
  // Registers with `source` (nullptr: with none), leaving the previous one;
  // then ActiveChanged runs.
  void SetDataSource(TDataSource* source);
  // The source's data set, or nullptr.
  TDataSet* DataSet() const;
  // The source has an open data set.
  bool Active() const;
  // The source's data set is in edit or insert state.
  bool Editing() const;
  // Puts the data set in edit state through the source (which does so only
  // when AutoEdit is on); true when the data set is then editing.
  bool Edit();

  // The data set opened or closed, or the link moved to another source or
  // data set.
  virtual void ActiveChanged() {}
  // The whole set may look different: scroll, insert, delete, post, cancel,
  // refresh, EnableControls.
  virtual void DataSetChanged() {}
  // A field of the current record changed (`field`), or the whole record
  // (nullptr).
  virtual void RecordChanged(TField* /*field*/) {}
  // The data set went into or out of edit or insert state.
  virtual void EditingChanged() {}
  // The data set is about to post: a control writes its pending input into
  // its field now.
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  TDataSource* data_source_ = nullptr;
};

class TDataSource {
 public:
  using TNotifyEvent = std::function<void(TDataSource& sender)>;
  using TDataChangeEvent = std::function<void(TDataSource& sender, TField* field)>;

  explicit TDataSource(TDataSet* dataSet = nullptr);
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  TDataSet* DataSet() const { return data_set_; }
  // Rebinds; every link is told ActiveChanged.
  void SetDataSet(TDataSet* dataSet);
  // When on (the default), a control's edit puts the data set in edit state.
  bool AutoEdit() const { return auto_edit_; }
  void SetAutoEdit(bool autoEdit) { auto_edit_ = autoEdit; }
  // The data set's state; Inactive without a data set.
  TDataSetState State() const;
  // Edit() of the data set when AutoEdit is on and it is browsing.
  void Edit();

  // The state of the data set changed (open, close, edit, insert, post,
  // cancel).
  TNotifyEvent OnStateChange;
  // The data changed: `field` for a change of one field, nullptr for a
  // scroll or a change of the whole record or set.
  TDataChangeEvent OnDataChange;
  // Before a post, after the links wrote their pending input.
  TNotifyEvent OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;
  enum class Change { Active, DataSet, Record, Editing, UpdateData };

  // Called by the data set.
  void Notify(Change change, TField* field);
  void StateChanged();
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

  TDataSet* data_set_ = nullptr;
  bool auto_edit_ = true;
  std::vector<TDataLink*> links_;
};

}  // namespace data

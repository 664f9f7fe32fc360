#include "qpsql/LinkList.h"

#include <array>

namespace qpsql {

namespace {

constexpr const char* kSetPositionsWhat = "Can't set the start or end postions";

[[noreturn]] void NoCurrentItem() {
  throw EqpLinkListError("Either Bof or Eof is true - no current item for the operation");
}

// Restores a flag when the scope ends, also on an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

void TqpDestroyer::operator()(TqpListBaseObject* object) const {
  if (!object) return;
  object->BeforeDestruction();
  delete object;
}

void TqpListBaseObject::ListChanged(TdllNode*, TqpNodeOperation, TqpNodeRelation) {}

// ---- TqpSimpleDoubleList ------------------------------------------------

TqpSimpleDoubleList::TqpSimpleDoubleList() {
  CreateHeadTail();
}

TqpSimpleDoubleList::~TqpSimpleDoubleList() {
  while (dataUsers_) {
    TdllNotifyRecord* next = dataUsers_->dllNextNotifier;
    delete dataUsers_;
    dataUsers_ = next;
  }
  if (ownsSentinels_) {
    FreeNode(head_);
    FreeNode(tail_);
  }
  for (TdllNotifyRecord* record : removedDuringNotify_) delete record;
}

void TqpSimpleDoubleList::BeforeDestruction() {
  if (dataUsers_) DetachDataUsers();
  Clear();
}

void TqpSimpleDoubleList::CreateHeadTail() {
  head_ = new TdllNode;
  tail_ = new TdllNode;
  head_->dllnNext = tail_;
  tail_->dllnPrev = head_;
  ownsSentinels_ = true;
}

TdllNotifyRecord* TqpSimpleDoubleList::AddDataUser(TqpListBaseObject* listener,
                                                   TqpNotificationPass pass) {
  QpAssert(listener != this, "A list cannot listen to itself");
  return PushRecord(dataUsers_, listener, pass);
}

void TqpSimpleDoubleList::RemoveDataUser(TqpListBaseObject* listener) {
  for (TdllNotifyRecord* r = dataUsers_; r; r = r->dllNextNotifier) {
    if (r->dllRequester == listener) {
      DropRecord(r);
      return;
    }
  }
}

void TqpSimpleDoubleList::AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                          TqpNotificationPass pass) {
  if (!node) return;
  QpAssert(listener != nullptr);
  PushRecord(node->dllnNotifiers, listener, pass);
}

void TqpSimpleDoubleList::RemoveNodeDataUser(TdllNode* node, TqpListBaseObject* listener) {
  if (!node) return;
  QpAssert(node->dllnNotifiers != nullptr);
  for (TdllNotifyRecord* r = node->dllnNotifiers; r; r = r->dllNextNotifier) {
    if (r->dllRequester == listener) {
      DropRecord(r);
      return;
    }
  }
  QpAssert(false, "Listener is not registered on the node");
}

bool TqpSimpleDoubleList::MoveNodeDataUser(TdllNode* from, TdllNode* to,
                                           TqpListBaseObject* listener, TqpNotificationPass pass) {
  if (ChainOwner()->notifying_ > 0) return false;
  TdllNotifyRecord* record = from->dllnNotifiers;
  while (record && record->dllRequester != listener) record = record->dllNextNotifier;
  QpAssert(record != nullptr, "Listener is not registered on the node");
  *record->dllLinkToThis = record->dllNextNotifier;
  if (record->dllNextNotifier) record->dllNextNotifier->dllLinkToThis = record->dllLinkToThis;
  record->dllNextNotifier = to->dllnNotifiers;
  record->dllNotifyPass = pass;
  record->dllLinkToThis = &to->dllnNotifiers;
  if (to->dllnNotifiers) to->dllnNotifiers->dllLinkToThis = &record->dllNextNotifier;
  to->dllnNotifiers = record;
  return true;
}

TdllNotifyRecord* TqpSimpleDoubleList::PushRecord(TdllNotifyRecord*& chain,
                                                  TqpListBaseObject* listener,
                                                  TqpNotificationPass pass) {
  auto* record = new TdllNotifyRecord{chain, listener, pass, &chain};
  if (chain) chain->dllLinkToThis = &record->dllNextNotifier;
  chain = record;
  return record;
}

void TqpSimpleDoubleList::DropRecord(TdllNotifyRecord* record) {
  *record->dllLinkToThis = record->dllNextNotifier;
  if (record->dllNextNotifier) record->dllNextNotifier->dllLinkToThis = record->dllLinkToThis;
  TqpSimpleDoubleList* owner = ChainOwner();
  if (owner->notifying_ > 0) {
    record->dllRequester = nullptr;
    owner->removedDuringNotify_.push_back(record);
  } else {
    delete record;
  }
}

void TqpSimpleDoubleList::FreeNode(TdllNode* node) {
  if (!node) return;
  while (node->dllnNotifiers) DropRecord(node->dllnNotifiers);
  delete node;
}

void TqpSimpleDoubleList::ItemNotification(void*, TqpItemAction) {}

template <typename Call>
void TqpSimpleDoubleList::NotifyChain(TdllNotifyRecord* chain, Call call) {
  if (!chain) return;
  std::array<TdllNotifyRecord*, 8> few;
  std::vector<TdllNotifyRecord*> many;
  size_t count = 0;
  for (TdllNotifyRecord* r = chain; r; r = r->dllNextNotifier, ++count) {
    if (count < few.size()) {
      few[count] = r;
    } else {
      if (many.empty()) many.assign(few.begin(), few.end());
      many.push_back(r);
    }
  }
  if (count == 0) return;
  TdllNotifyRecord* const* snapshot = count <= few.size() ? few.data() : many.data();
  ++notifying_;
  auto finish = [this] {
    if (--notifying_ > 0) return;
    for (TdllNotifyRecord* record : removedDuringNotify_) delete record;
    removedDuringNotify_.clear();
  };
  try {
    for (TqpNotificationPass pass : {npFirstPass, npSecondPass}) {
      for (size_t i = 0; i < count; ++i) {
        TdllNotifyRecord* r = snapshot[i];
        if (r->dllRequester && r->dllNotifyPass == pass) call(r->dllRequester);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TqpSimpleDoubleList::NotifyNodeUsers(TdllNode* node, TqpNodeOperation operation,
                                          TqpNodeRelation relation) {
  QpAssert(node != nullptr);
  NotifyChain(node->dllnNotifiers, [&](TqpListBaseObject* listener) {
    listener->ListChanged(node, operation, relation);
  });
}

void TqpSimpleDoubleList::NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) {
  if (operation == noCleared) {
    NotifyChain(dataUsers_, [&](TqpListBaseObject* listener) {
      listener->ListChanged(nullptr, noCleared, nrChangedNode);
    });
    return;
  }
  QpAssert(node != nullptr);
  TdllNode* next = node->dllnNext;
  TdllNode* prev = node->dllnPrev;
  NotifyNodeUsers(node, operation, nrChangedNode);
  NotifyNodeUsers(next, operation, nrNextNode);
  NotifyNodeUsers(prev, operation, nrPreviousNode);
}

void TqpSimpleDoubleList::SetHead(TdllNode*) {
  QpAssert(false, "Changing Head node not allowed");
}

void TqpSimpleDoubleList::SetTail(TdllNode*) {
  QpAssert(false, "Changing Tail node not allowed");
}

void TqpSimpleDoubleList::Clear() {
  if (!head_) return;
  NotifyDataUsers(nullptr, noCleared);
  TdllNode* node = head_->dllnNext;
  TdllNode* const end = tail_;
  head_->dllnNext = tail_;
  tail_->dllnPrev = head_;
  while (node != end) {
    TdllNode* next = node->dllnNext;
    void* item = node->dllnData;
    FreeNode(node);
    if (item) ItemNotification(item, iaRemoved);
    node = next;
  }
}

TdllNode* TqpSimpleDoubleList::InsertNodeAfter(void* item, TdllNode* node) {
  QpAssert(node != nullptr && head_ != nullptr);
  TdllNode* after = node == tail_ ? tail_->dllnPrev : node;
  auto* inserted = new TdllNode{after->dllnNext, after, item, nullptr};
  after->dllnNext = inserted;
  inserted->dllnNext->dllnPrev = inserted;
  NotifyDataUsers(inserted, noInserted);
  if (item) ItemNotification(item, iaAdded);
  return inserted;
}

void TqpSimpleDoubleList::DeleteNode(TdllNode* node) {
  if (node == head_ || node == tail_) throw EqpLinkListError("Can't delete Head or Tail node");
  void* item = node->dllnData;
  node->dllnPrev->dllnNext = node->dllnNext;
  node->dllnNext->dllnPrev = node->dllnPrev;
  NotifyDataUsers(node, noDeleted);
  FreeNode(node);
  if (item) ItemNotification(item, iaRemoved);
}

TdllNode* TqpSimpleDoubleList::FindNode(void* item) const {
  if (!head_) throw EqpLinkListError("Invalid link list - no head node");
  for (TdllNode* n = head_->dllnNext; n && n != tail_; n = n->dllnNext) {
    if (n->dllnData == item) return n;
  }
  return nullptr;
}

void TqpSimpleDoubleList::SetNodeData(TdllNode* node, void* item) {
  QpAssert(node != head_ && node != tail_ && IsNodeInList(node), "Node is not an item of the list");
  void* old = node->dllnData;
  if (old == item) return;
  node->dllnData = item;
  DataChanged(old, item);
}

void TqpSimpleDoubleList::DataChanged(void* oldItem, void* newItem) {
  if (oldItem) ItemNotification(oldItem, iaRemoved);
  if (newItem) ItemNotification(newItem, iaAdded);
}

bool TqpSimpleDoubleList::IsValidList(const TdllNode* head, const TdllNode* tail) {
  for (const TdllNode* n = head; n; n = n->dllnNext) {
    if (n == tail) return true;
  }
  return false;
}

bool TqpSimpleDoubleList::IsNodeInList(const TdllNode* node) const {
  if (!node || !head_) return false;
  for (const TdllNode* n = head_; n; n = n->dllnNext) {
    if (n == node) return true;
    if (n == tail_) break;
  }
  return false;
}

void TqpSimpleDoubleList::DetachDataUsers() {
  while (dataUsers_) {
    TdllNotifyRecord* first = dataUsers_;
    TqpListBaseObject* listener = first->dllRequester;
    QpAssert(listener != this);
    listener->DetachFromList();
    QpAssert(dataUsers_ != first, "Detached listener kept its record");
  }
}

// ---- TqpDoubleListBookmark ------------------------------------------------

TqpDoubleListBookmark::TqpDoubleListBookmark(TqpSimpleDoubleList* ownerList, TdllNode* node)
    : ownerList_(ownerList) {
  QpAssert(ownerList != nullptr);
  ownerList_->AddDataUser(this, npSecondPass);
  try {
    SetCursor(node);
  } catch (...) {
    ownerList_->RemoveDataUser(this);
    throw;
  }
  isValid_ = node != nullptr;
}

void TqpDoubleListBookmark::BeforeDestruction() {
  if (!ownerList_) return;
  MoveToNode(nullptr);
  ownerList_->RemoveDataUser(this);
  ownerList_ = nullptr;
}

void TqpDoubleListBookmark::SetCursor(TdllNode* node) {
  if (node == cursor_) return;
  if (node && !ownerList_->IsNodeInList(node)) {
    throw EqpLinkListError("New cursor is not part of the list");
  }
  MoveToNode(node);
}

void TqpDoubleListBookmark::MoveToNode(TdllNode* node) {
  if (node == cursor_) return;
  if (cursor_ && node && ownerList_->MoveNodeDataUser(cursor_, node, this, npSecondPass)) {
    cursor_ = node;
    return;
  }
  if (cursor_) ownerList_->RemoveNodeDataUser(cursor_, this);
  cursor_ = node;
  if (node) ownerList_->AddNodeDataUser(node, this, npSecondPass);
}

void* TqpDoubleListBookmark::GetItem() const {
  if (!isValid_)
    throw EqpListBookmarkError(FormatMessage("Invalid bookmark: %s", "Can't get the item"));
  if (cursor_ == ownerList_->Head() || cursor_ == ownerList_->Tail()) return nullptr;
  return cursor_->dllnData;
}

void TqpDoubleListBookmark::SetItem(void* item) {
  if (!isValid_)
    throw EqpListBookmarkError(FormatMessage("Invalid bookmark: %s", "Can't set the item"));
  ownerList_->SetNodeData(cursor_, item);
}

bool TqpDoubleListBookmark::Bof() const {
  QpAssert(isValid_, "Invalid bookmark");
  return cursor_ == ownerList_->Head();
}

bool TqpDoubleListBookmark::Eof() const {
  QpAssert(isValid_, "Invalid bookmark");
  return cursor_ == ownerList_->Tail();
}

void TqpDoubleListBookmark::First() {
  QpAssert(isValid_, "Invalid bookmark");
  MoveToNode(ownerList_->Head()->dllnNext);
}

void TqpDoubleListBookmark::Last() {
  QpAssert(isValid_, "Invalid bookmark");
  MoveToNode(ownerList_->Tail()->dllnPrev);
}

void TqpDoubleListBookmark::Next() {
  if (!Eof()) MoveToNode(cursor_->dllnNext);
}

void TqpDoubleListBookmark::Previous() {
  if (!Bof()) MoveToNode(cursor_->dllnPrev);
}

void TqpDoubleListBookmark::Reset() {
  QpAssert(isValid_, "Invalid bookmark");
  MoveToNode(ownerList_->Head());
}

bool TqpDoubleListBookmark::IsValidForList(TqpSimpleDoubleList* list) const {
  if (list == ownerList_) return isValid_;
  if (!isValid_ || !list) return false;
  auto* mine = ownerList_ ? ownerList_->AsSharedList() : nullptr;
  auto* theirs = list->AsSharedList();
  const bool shareData = (mine && theirs && mine->DataOwner() == theirs->DataOwner()) ||
                         (theirs && theirs->DataOwner() == ownerList_) ||
                         (mine && mine->DataOwner() == list);
  return shareData && list->IsNodeInList(cursor_);
}

void TqpDoubleListBookmark::Syncronize(const TqpDoubleListBookmark& bookmark) {
  QpAssert(isValid_, "Invalid bookmark");
  if (!bookmark.IsValidForList(ownerList_)) {
    throw EqpLinkListError("Bookmark does not belong to the list");
  }
  MoveToNode(bookmark.cursor_);
}

void TqpDoubleListBookmark::DetachFromList() {
  if (!ownerList_) return;
  MoveToNode(nullptr);
  isValid_ = false;
  ownerList_->RemoveDataUser(this);
  ownerList_ = nullptr;
}

void TqpDoubleListBookmark::ListChanged(TdllNode* node, TqpNodeOperation operation,
                                        TqpNodeRelation relation) {
  if (operation == noDeleted && relation == nrChangedNode && node == cursor_) {
    // The deleted node keeps its links: Next lands on the node that followed.
    if (Eof()) {
      Previous();
    } else {
      Next();
    }
  } else if (operation == noCleared) {
    Reset();
  }
}

// ---- TqpDoubleList --------------------------------------------------------

TqpDoubleList::TqpDoubleList() {
  CreateCursor();
}

void TqpDoubleList::CreateCursor() {
  cursorObj_ = Make<TqpDoubleListBookmark>(this, head_);
}

void TqpDoubleList::BeforeDestruction() {
  cursorObj_.reset();
  TqpSimpleDoubleList::BeforeDestruction();
}

void* TqpDoubleList::GetCurrentItem() const {
  if (Bof() || Eof()) NoCurrentItem();
  return GetCursorNode()->dllnData;
}

void TqpDoubleList::SetCurrentItem(void* item) {
  cursorObj_->SetItem(item);
}

void* TqpDoubleList::GetFirstItem() const {
  if (IsEmpty()) throw EqpLinkListError("There is no items in the list");
  return head_->dllnNext->dllnData;
}

void TqpDoubleList::SetFirstItem(void* item) {
  if (IsEmpty()) throw EqpLinkListError("There is no items in the list");
  SetNodeData(head_->dllnNext, item);
}

void* TqpDoubleList::GetLastItem() const {
  if (IsEmpty()) throw EqpLinkListError("There is no items in the list");
  return tail_->dllnPrev->dllnData;
}

void TqpDoubleList::SetLastItem(void* item) {
  if (IsEmpty()) throw EqpLinkListError("There is no items in the list");
  SetNodeData(tail_->dllnPrev, item);
}

void TqpDoubleList::Add(void* item) {
  InsertNodeAfter(item, tail_);
}

void TqpDoubleList::InsertAfterCurrent(void* item, bool moveCursorToNewItem) {
  TdllNode* inserted = InsertNodeAfter(item, GetCursorNode());
  if (moveCursorToNewItem) cursorObj_->MoveToNode(inserted);
}

void TqpDoubleList::DeleteCurrent() {
  if (Bof() || Eof()) NoCurrentItem();
  DeleteNode(GetCursorNode());
}

void TqpDoubleList::Remove(void* item) {
  if (TdllNode* node = FindNode(item)) DeleteNode(node);
}

bool TqpDoubleList::Locate(void* item) {
  TdllNode* node = FindNode(item);
  if (!node) return false;
  cursorObj_->MoveToNode(node);
  return true;
}

void TqpDoubleList::Pack() {
  TdllNode* node = head_->dllnNext;
  while (node != tail_) {
    TdllNode* next = node->dllnNext;
    if (!node->dllnData) DeleteNode(node);
    node = next;
  }
}

Owned<TqpDoubleListBookmark> TqpDoubleList::GetBookmark() {
  return Make<TqpDoubleListBookmark>(this, GetCursorNode());
}

void TqpDoubleList::GotoBookmark(const TqpDoubleListBookmark& bookmark) {
  cursorObj_->Syncronize(bookmark);
}

void TqpDoubleList::CopyListContest(TqpDoubleList& copyList) {
  Clear();
  for (copyList.First(); !copyList.Eof(); copyList.Next()) Add(copyList.GetCurrentItem());
}

void TqpDoubleList::NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) {
  TqpSimpleDoubleList::NotifyDataUsers(node, operation);
  switch (operation) {
    case noInserted:
      ++count_;
      break;
    case noDeleted:
      --count_;
      break;
    case noCleared:
      count_ = 0;
      break;
  }
}

bool TqpDoubleList::IsCursorInList() const {
  return IsValidList(head_, tail_) && IsNodeInList(GetCursorNode());
}

// ---- TqpSharedDoubleList --------------------------------------------------

TqpSharedDoubleList::TqpSharedDoubleList() : dataOwner_(this) {}

TqpSharedDoubleList::TqpSharedDoubleList(MirrorOf mirrored) : TqpDoubleList(NoSentinels{}) {
  QpAssert(mirrored.list != nullptr);
  count_ = -1;
  isDataOwner_ = false;
  if (auto* shared = mirrored.list->AsSharedList()) {
    dataOwner_ = shared->dataOwner_;
    strictStartPos_ = shared->strictStartPos_;
    strictEndPos_ = shared->strictEndPos_;
  } else {
    dataOwner_ = mirrored.list;
  }
  QpAssert(dataOwner_ != nullptr, "Mirrored list has no data owner");
  dataOwner_->AddDataUser(this, npFirstPass);
  SetHead(mirrored.list->Head());
  SetTail(mirrored.list->Tail());
  CreateCursor();
  cursorObj_->MoveToNode(mirrored.list->GetCursorNode());
}

TqpSimpleDoubleList* TqpSharedDoubleList::ChainOwner() {
  if (isDataOwner_ || !dataOwner_) return this;
  return dataOwner_;
}

void TqpSharedDoubleList::BeforeDestruction() {
  if (!isDataOwner_) {
    DetachDataUsers();
    if (dataOwner_) dataOwner_->RemoveDataUser(this);
    SetTail(nullptr);
    SetHead(nullptr);
    dataOwner_ = nullptr;
  }
  TqpDoubleList::BeforeDestruction();
}

void TqpSharedDoubleList::DetachFromList() {
  if (isDataOwner_) return;
  DetachDataUsers();
  SetHead(nullptr);
  SetTail(nullptr);
  strictStartPos_ = strictEndPos_ = false;
  if (dataOwner_) dataOwner_->RemoveDataUser(this);
  dataOwner_ = nullptr;
}

void TqpSharedDoubleList::CheckPositionedList(TqpDoubleList* positionedList) const {
  if (isDataOwner_) {
    throw EqpLinkListError(FormatMessage("List is not a mirroring list: %s", kSetPositionsWhat));
  }
  if (positionedList == dataOwner_) return;
  auto* shared = positionedList ? positionedList->AsSharedList() : nullptr;
  if (!shared || shared->dataOwner_ != dataOwner_) {
    throw EqpLinkListError(FormatMessage("Lists do not share data: %s", kSetPositionsWhat));
  }
}

void TqpSharedDoubleList::MoveBookmarks(TdllNode* from, TdllNode* to) {
  for (TdllNotifyRecord* r = dataUsers_; r; r = r->dllNextNotifier) {
    TqpDoubleListBookmark* bookmark = r->dllRequester ? r->dllRequester->AsBookmark() : nullptr;
    if (bookmark && bookmark->OwnerList() == this && bookmark->Cursor() == from) {
      bookmark->MoveToNode(to);
    }
  }
}

void TqpSharedDoubleList::ResetCursorIfOutside() {
  if (!IsNodeInList(GetCursorNode())) cursorObj_->MoveToNode(head_);
  // Other bookmarks on the window that the move left outside go to its head
  // too: a cursor outside its window would walk off the chain.
  for (TdllNotifyRecord* r = dataUsers_; r; r = r->dllNextNotifier) {
    TqpDoubleListBookmark* bookmark = r->dllRequester ? r->dllRequester->AsBookmark() : nullptr;
    if (bookmark && bookmark->OwnerList() == this && bookmark->IsValid() &&
        !IsNodeInList(bookmark->Cursor())) {
      bookmark->MoveToNode(head_);
    }
  }
}

bool TqpSharedDoubleList::BordersInOrder() const {
  return head_ != tail_ && IsValidList(head_, tail_);
}

void TqpSharedDoubleList::SetStartPos(TqpDoubleList* positionedList, bool strictStartPos) {
  CheckPositionedList(positionedList);
  TdllNode* cursor = positionedList->GetCursorNode();
  SetHead(positionedList->Bof() ? cursor : cursor->dllnPrev);
  if (!BordersInOrder()) SetEndPos(positionedList, strictEndPos_);
  ResetCursorIfOutside();
  strictStartPos_ = strictStartPos;
  QpAssert(BordersInOrder(), "Window borders out of order");
}

void TqpSharedDoubleList::SetEndPos(TqpDoubleList* positionedList, bool strictEndPos) {
  CheckPositionedList(positionedList);
  TdllNode* cursor = positionedList->GetCursorNode();
  SetTail(positionedList->Eof() ? cursor : cursor->dllnNext);
  // An end before the start: the window starts with the positioned item too,
  // as a start after the end ends with it.
  if (!BordersInOrder()) SetHead(positionedList->Bof() ? cursor : cursor->dllnPrev);
  ResetCursorIfOutside();
  strictEndPos_ = strictEndPos;
  QpAssert(BordersInOrder(), "Window borders out of order");
}

void TqpSharedDoubleList::Add(void* item) {
  FlagScope change(changeInThisList_);
  TqpDoubleList::Add(item);
}

void TqpSharedDoubleList::InsertAfterCurrent(void* item, bool moveCursorToNewItem) {
  FlagScope change(changeInThisList_);
  TqpDoubleList::InsertAfterCurrent(item, moveCursorToNewItem);
}

void TqpSharedDoubleList::Clear() {
  if (isDataOwner_) {
    TqpDoubleList::Clear();
    return;
  }
  if (!head_) return;
  while (head_->dllnNext != tail_) DeleteNode(head_->dllnNext);
  QpAssert(head_->dllnNext == tail_ && tail_->dllnPrev == head_);
}

TdllNotifyRecord* TqpSharedDoubleList::AddDataUser(TqpListBaseObject* listener,
                                                   TqpNotificationPass pass) {
  if (listener == dataOwner_) {
    throw EqpLinkListError("Can't add master list to the data users list");
  }
  TdllNotifyRecord* record = TqpDoubleList::AddDataUser(listener, pass);
  if (!isDataOwner_ && dataOwner_) dataOwner_->AddDataUser(listener, pass);
  return record;
}

void TqpSharedDoubleList::RemoveDataUser(TqpListBaseObject* listener) {
  TqpDoubleList::RemoveDataUser(listener);
  if (!isDataOwner_ && dataOwner_) dataOwner_->RemoveDataUser(listener);
}

void TqpSharedDoubleList::AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                          TqpNotificationPass pass) {
  if (isDataOwner_) {
    TqpDoubleList::AddNodeDataUser(node, listener, pass);
  } else if (dataOwner_) {
    dataOwner_->AddNodeDataUser(node, listener, pass);
  }
}

bool TqpSharedDoubleList::MoveNodeDataUser(TdllNode* from, TdllNode* to,
                                           TqpListBaseObject* listener, TqpNotificationPass pass) {
  if (isDataOwner_) return TqpDoubleList::MoveNodeDataUser(from, to, listener, pass);
  return !dataOwner_ || dataOwner_->MoveNodeDataUser(from, to, listener, pass);
}

void TqpSharedDoubleList::RemoveNodeDataUser(TdllNode* node, TqpListBaseObject* listener) {
  if (isDataOwner_) {
    TqpDoubleList::RemoveNodeDataUser(node, listener);
  } else if (dataOwner_) {
    dataOwner_->RemoveNodeDataUser(node, listener);
  }
}

void TqpSharedDoubleList::ItemNotification(void* item, TqpItemAction action) {
  if (isDataOwner_) {
    TqpDoubleList::ItemNotification(item, action);
  } else if (dataOwner_) {
    dataOwner_->ItemNotification(item, action);
  }
}

void TqpSharedDoubleList::NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) {
  if (isDataOwner_) {
    TqpDoubleList::NotifyDataUsers(node, operation);
  } else if (dataOwner_) {
    dataOwner_->NotifyDataUsers(node, operation);
  }
}

void TqpSharedDoubleList::SetHead(TdllNode* node) {
  if (isDataOwner_) {
    TqpDoubleList::SetHead(node);
    return;
  }
  if (node == head_) return;
  QpAssert(dataOwner_ != nullptr, "Mirror has no data owner");
  if (head_) dataOwner_->RemoveNodeDataUser(head_, this);
  head_ = node;
  if (node) dataOwner_->AddNodeDataUser(node, this, npFirstPass);
}

void TqpSharedDoubleList::SetTail(TdllNode* node) {
  if (isDataOwner_) {
    TqpDoubleList::SetTail(node);
    return;
  }
  if (node == tail_) return;
  QpAssert(dataOwner_ != nullptr, "Mirror has no data owner");
  if (tail_) dataOwner_->RemoveNodeDataUser(tail_, this);
  tail_ = node;
  if (node) dataOwner_->AddNodeDataUser(node, this, npFirstPass);
}

void TqpSharedDoubleList::ListChanged(TdllNode* node, TqpNodeOperation operation,
                                      TqpNodeRelation relation) {
  if (isDataOwner_) return;
  switch (operation) {
    case noInserted: {
      if (changeInThisList_) return;
      TdllNode* afterHead = head_->dllnNext;
      // A new node that the end border already kept out is not taken again
      // (an empty window with both borders pinned would otherwise collapse).
      // Bookmarks at Bof or Eof of the window move with the border they
      // stand on, so none is left outside.
      if (strictStartPos_ && node == head_ && relation == nrPreviousNode && afterHead != tail_ &&
          afterHead->dllnNext != tail_) {
        SetHead(afterHead);
        MoveBookmarks(node, afterHead);
      } else if (strictEndPos_ && node == tail_ && relation == nrNextNode) {
        SetTail(tail_->dllnPrev);
        MoveBookmarks(node, tail_);
      }
      break;
    }
    case noDeleted:
      if (relation != nrChangedNode) return;
      if (node == head_) {
        SetHead(node->dllnPrev);
      } else if (node == tail_) {
        SetTail(node->dllnNext);
      }
      break;
    case noCleared:
      SetHead(dataOwner_->Head());
      SetTail(dataOwner_->Tail());
      break;
  }
}

}  // namespace qpsql

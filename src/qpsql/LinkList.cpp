#include "qpsql/LinkList.h"

#include <algorithm>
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

inline TdllNotifyRecord* TqpSimpleDoubleList::PushRecord(TdllNotifyRecord*& chain,
                                                         TqpListBaseObject* listener,
                                                         TqpNotificationPass pass) {
  auto* record = new TdllNotifyRecord{chain, listener, pass, listener->ListenerKind(), 0, &chain};
  if (chain) chain->dllLinkToThis = &record->dllNextNotifier;
  chain = record;
  return record;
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

TdllNotifyRecord* TqpSimpleDoubleList::AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                                       TqpNotificationPass pass) {
  if (!node) return nullptr;
  QpAssert(listener != nullptr);
  return PushNodeRecord(node, listener, pass);
}

TdllNotifyRecord* TqpSimpleDoubleList::PushNodeRecord(TdllNode* node, TqpListBaseObject* listener,
                                                      TqpNotificationPass pass) {
  TdllNotifyRecord* record = PushRecord(
      pass == npFirstPass ? node->dllnNotifiers : node->dllnLateNotifiers, listener, pass);
  TqpSimpleDoubleList* owner = ChainOwner();
  record->dllStamp = owner->NextStamp();
  if (pass == npFirstPass) {
    ++owner->earlyNodeRecords_;
  } else if (record->dllKind == lkOther) {
    ++owner->lateOtherRecords_;
  }
  return record;
}

void TqpSimpleDoubleList::RemoveNodeDataUser(TdllNode* node, TqpListBaseObject* listener) {
  if (!node) return;
  auto firstOf = [listener](TdllNotifyRecord* r) {
    while (r && r->dllRequester != listener) r = r->dllNextNotifier;
    return r;
  };
  TdllNotifyRecord* early = firstOf(node->dllnNotifiers);
  TdllNotifyRecord* late = firstOf(node->dllnLateNotifiers);
  QpAssert(early || late, "Listener is not registered on the node");
  // The listener's first record among the node's listeners: the newer one.
  DropRecord(early && (!late || static_cast<int32_t>(early->dllStamp - late->dllStamp) > 0) ? early
                                                                                            : late);
}

void TqpSimpleDoubleList::DropRecord(TdllNotifyRecord* record) {
  *record->dllLinkToThis = record->dllNextNotifier;
  if (record->dllNextNotifier) record->dllNextNotifier->dllLinkToThis = record->dllLinkToThis;
  TqpSimpleDoubleList* owner = ChainOwner();
  // Only node records have a stamp.
  if (record->dllStamp != 0) {
    if (record->dllNotifyPass == npFirstPass) {
      --owner->earlyNodeRecords_;
    } else if (record->dllKind == lkOther) {
      --owner->lateOtherRecords_;
    }
  }
  if (owner->notifying_ > 0) {
    record->dllRequester = nullptr;
    owner->removedDuringNotify_.push_back(record);
  } else {
    delete record;
  }
}

void TqpSimpleDoubleList::LetGoOfNode(TdllNode* node) {
  while (node->dllnNotifiers) DropRecord(node->dllnNotifiers);
  while (node->dllnLateNotifiers) DropRecord(node->dllnLateNotifiers);
  // A border or bookmark still on the node leaves the node's chain with it.
  for (TdllBorderLink* l = node->dllnBorders; l;) {
    TdllBorderLink* next = l->next;
    l->next = nullptr;
    l->linkToThis = nullptr;
    l = next;
  }
  for (TqpDoubleListBookmark* b = node->dllnBookmarks; b;) {
    TqpDoubleListBookmark* next = b->nextOnNode_;
    b->nextOnNode_ = nullptr;
    b->linkToThis_ = nullptr;
    b = next;
  }
}

void TqpSimpleDoubleList::ItemNotification(void*, TqpItemAction) {}

template <typename Wanted, typename Call, typename EarlyInLate>
void TqpSimpleDoubleList::NotifyChain(TdllNotifyRecord* chain, TdllNotifyRecord* lateChain,
                                      Wanted wanted, Call call, EarlyInLate earlyInLate) {
  if (!chain && !lateChain) return;
  std::array<TdllNotifyRecord*, 8> few;
  std::vector<TdllNotifyRecord*> many;
  size_t count = 0;
  for (TdllNotifyRecord* from : {chain, lateChain}) {
    for (TdllNotifyRecord* r = from; r; r = r->dllNextNotifier) {
      if (!wanted(r)) continue;
      if (count < few.size()) {
        few[count] = r;
      } else {
        if (many.empty()) many.assign(few.begin(), few.end());
        many.push_back(r);
      }
      ++count;
    }
  }
  if (count == 0) return;
  NotifySnapshot(count <= few.size() ? few.data() : many.data(), count, call, earlyInLate);
}

template <typename Call, typename EarlyInLate>
void TqpSimpleDoubleList::NotifySnapshot(TdllNotifyRecord* const* snapshot, size_t count, Call call,
                                         EarlyInLate earlyInLate) {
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
        if (!r->dllRequester) continue;
        if (r->dllNotifyPass == pass) {
          call(r);
        } else if (pass == npSecondPass) {
          earlyInLate(r);
        }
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
  if (node->dllnNotifiers || node->dllnLateNotifiers) {
    NotifyInOrder(node, operation, relation);
    return;
  }
  // Only window borders and bookmarks are here. Told of a change, a window
  // moves its own borders (and its own bookmarks) elsewhere, a bookmark
  // itself, so each is told straight from its chain, the next one taken
  // before. A window hears of an insertion only at a pinned border it may
  // move, and of a deletion only of its border's node, as bookmarks do.
  if (operation == noInserted) {
    TellBordersOfInsertion(node, relation);
    return;
  }
  if (relation != nrChangedNode) return;
  for (TdllBorderLink* l = node->dllnBorders; l;) {
    TdllBorderLink* next = l->next;
    l->window->ListChanged(node, operation, relation);
    l = next;
  }
  // Bookmarks come last, as the second pass.
  for (TqpDoubleListBookmark* b = node->dllnBookmarks; b;) {
    TqpDoubleListBookmark* next = b->nextOnNode_;
    b->ListChanged(node, operation, relation);
    b = next;
  }
}

void TqpSimpleDoubleList::TellBordersOfInsertion(TdllNode* node, TqpNodeRelation relation) {
  for (TdllBorderLink* l = node->dllnBorders; l;) {
    TdllBorderLink* next = l->next;
    if (l->window->MovesBorderOnInsertion(node, relation))
      l->window->ListChanged(node, noInserted, relation);
    l = next;
  }
}

void TqpSimpleDoubleList::NotifyInOrder(TdllNode* node, TqpNodeOperation operation,
                                        TqpNodeRelation relation) {
  // Windows and bookmarks do nothing at a neighbour of a deleted node, and
  // bookmarks nothing on an insertion; the others get a record for this
  // notification only, stamped with their arrival. Node records stand
  // newest first, and so, once sorted, do these.
  size_t borders = 0;
  size_t bookmarks = 0;
  if (operation == noInserted || relation == nrChangedNode) {
    for (TdllBorderLink* l = node->dllnBorders; l; l = l->next) ++borders;
  }
  if (operation == noDeleted && relation == nrChangedNode) {
    for (TqpDoubleListBookmark* b = node->dllnBookmarks; b; b = b->nextOnNode_) ++bookmarks;
  }
  std::vector<TdllNotifyRecord> arrivals;
  std::vector<TdllBorderLink*> borderOf;
  arrivals.reserve(borders + bookmarks);
  if (borders > 0) {
    for (TdllBorderLink* l = node->dllnBorders; l; l = l->next) {
      arrivals.push_back({nullptr, l->window, npFirstPass, lkWindow, l->stamp, nullptr});
      l->pending = &arrivals.back();
      borderOf.push_back(l);
    }
  }
  if (bookmarks > 0) {
    for (TqpDoubleListBookmark* b = node->dllnBookmarks; b; b = b->nextOnNode_) {
      arrivals.push_back({nullptr, b, npSecondPass, lkBookmark, b->stamp_, nullptr});
      b->pendingRecord_ = &arrivals.back();
    }
  }
  auto newer = [](const TdllNotifyRecord* a, const TdllNotifyRecord* b) {
    return static_cast<int32_t>(a->dllStamp - b->dllStamp) > 0;
  };
  // Of an insertion, bookmarks hear nothing, nor do second-pass listeners
  // while no plain one is on the chain.
  auto wanted = [operation](const TdllNotifyRecord* r) {
    return operation != noInserted || r->dllKind != lkBookmark;
  };
  std::vector<TdllNotifyRecord*> snapshot;
  auto merge = [&](TdllNotifyRecord* chain, size_t from, size_t to) {
    std::vector<TdllNotifyRecord*> entries;
    for (size_t i = from; i < to; ++i) entries.push_back(&arrivals[i]);
    std::stable_sort(entries.begin(), entries.end(), newer);
    auto e = entries.begin();
    for (TdllNotifyRecord* r = chain; r; r = r->dllNextNotifier) {
      if (!wanted(r)) continue;
      for (; e != entries.end() && newer(*e, r); ++e) snapshot.push_back(*e);
      snapshot.push_back(r);
    }
    snapshot.insert(snapshot.end(), e, entries.end());
  };
  merge(node->dllnNotifiers, 0, borders);
  merge(operation != noInserted || lateOtherRecords_ > 0 ? node->dllnLateNotifiers : nullptr,
        borders, borders + bookmarks);
  // An entry not told (an exception cut the notification short) is
  // forgotten before the records go.
  auto forget = [&] {
    for (size_t i = 0; i < arrivals.size(); ++i) {
      if (!arrivals[i].dllRequester) continue;
      if (i < borders) {
        borderOf[i]->pending = nullptr;
      } else {
        static_cast<TqpDoubleListBookmark*>(arrivals[i].dllRequester)->pendingRecord_ = nullptr;
      }
    }
  };
  try {
    // Whether a window still may move a border is asked when its turn comes.
    NotifySnapshot(
        snapshot.data(), snapshot.size(),
        [&](const TdllNotifyRecord* r) {
          if (operation == noInserted && r->dllKind == lkWindow &&
              !static_cast<TqpSharedDoubleList*>(r->dllRequester)
                   ->MovesBorderOnInsertion(node, relation)) {
            return;
          }
          r->dllRequester->ListChanged(node, operation, relation);
        },
        [](const TdllNotifyRecord*) {});
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

void TqpSimpleDoubleList::NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) {
  if (operation == noCleared) {
    NotifyChain(
        dataUsers_, nullptr, [](const TdllNotifyRecord*) { return true; },
        [&](const TdllNotifyRecord* r) {
          r->dllRequester->ListChanged(nullptr, noCleared, nrChangedNode);
        },
        [](const TdllNotifyRecord* r) {
          if (r->dllKind == lkWindow)
            static_cast<TqpSharedDoubleList*>(r->dllRequester)->TellCursorOfClear(r);
        });
    return;
  }
  QpAssert(node != nullptr);
  TdllNode* next = node->dllnNext;
  TdllNode* prev = node->dllnPrev;
  // Only the data owner announces node changes, so its own count holds.
  const bool lateHeed = operation != noInserted || lateOtherRecords_ > 0;
  auto heeds = [lateHeed](const TdllNode* n) {
    return !n || n->dllnNotifiers || n->dllnBorders || (lateHeed && n->dllnLateNotifiers);
  };
  if (heeds(node) || (operation == noDeleted && node->dllnBookmarks))
    NotifyNodeUsers(node, operation, nrChangedNode);
  if (heeds(next)) NotifyNodeUsers(next, operation, nrNextNode);
  if (heeds(prev)) NotifyNodeUsers(prev, operation, nrPreviousNode);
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
  FreeItemNodes([this](void* item) { ItemNotification(item, iaRemoved); });
}

// No class overrides NotifyDataUsers beyond the lists here: a mirror passes
// node changes to its data owner, which tells its listeners and then counts.
inline void TqpSimpleDoubleList::AnnounceNodeChange(TdllNode* node, TqpNodeOperation operation) {
  if (HasChain()) chainOwner_->TellNodeChange(node, operation);
}

inline void TqpSimpleDoubleList::TellNodeChange(TdllNode* node, TqpNodeOperation operation) {
  TdllNode* next = node->dllnNext;
  TdllNode* prev = node->dllnPrev;
  // An insertion is heard on a neighbour's first-pass records or borders,
  // or by a plain second-pass listener. Without records and plain listeners
  // only the borders there hear, told as NotifyDataUsers tells them: the
  // new node has none, then the next node's, then the previous one's.
  if (operation == noInserted && lateOtherRecords_ == 0 && !next->dllnNotifiers &&
      !prev->dllnNotifiers) {
    if (next->dllnBorders) TellBordersOfInsertion(next, nrNextNode);
    if (prev->dllnBorders) TellBordersOfInsertion(prev, nrPreviousNode);
  } else {
    TqpSimpleDoubleList::NotifyDataUsers(node, operation);
  }
  count_ += operation == noInserted ? 1 : -1;
}

TdllNode* TqpSimpleDoubleList::LinkNodeAfter(void* item, TdllNode* node) {
  QpAssert(node != nullptr && head_ != nullptr);
  TdllNode* after = node == tail_ ? tail_->dllnPrev : node;
  auto* inserted = new TdllNode{after->dllnNext, after, item, nullptr};
  after->dllnNext = inserted;
  inserted->dllnNext->dllnPrev = inserted;
  AnnounceNodeChange(inserted, noInserted);
  return inserted;
}

// The list holds its own chain: no owner to look for, and the new node's
// neighbours are the last node and the tail.
TdllNode* TqpSimpleDoubleList::LinkOwnNodeLast(void* item) {
  TdllNode* last = tail_->dllnPrev;
  auto* inserted = new TdllNode{tail_, last, item, nullptr};
  last->dllnNext = inserted;
  tail_->dllnPrev = inserted;
  TellNodeChange(inserted, noInserted);
  return inserted;
}

TdllNode* TqpSimpleDoubleList::InsertNodeAfter(void* item, TdllNode* node) {
  TdllNode* inserted = LinkNodeAfter(item, node);
  if (item) ItemNotification(item, iaAdded);
  return inserted;
}

void TqpSimpleDoubleList::DeleteNode(TdllNode* node) {
  if (node == head_ || node == tail_) throw EqpLinkListError("Can't delete Head or Tail node");
  void* item = node->dllnData;
  node->dllnPrev->dllnNext = node->dllnNext;
  node->dllnNext->dllnPrev = node->dllnPrev;
  AnnounceNodeChange(node, noDeleted);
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
  Register(ownerList, node, false);
}

TqpDoubleListBookmark::TqpDoubleListBookmark(TqpDoubleList* list, AtCursor) : ownerList_(list) {
  QpAssert(list != nullptr);
  Register(list, list->GetCursorNode(), true);
}

// The list hears what its cursor must hear (a clear, a detach) and passes
// it on in the cursor's turn, so the cursor makes no record.
TqpDoubleListBookmark::TqpDoubleListBookmark(TqpDoubleList* list, TdllNode* node, OwnCursor)
    : ownerList_(list) {
  listenerKind_ = lkBookmark;
  chain_ = list->HasChain() ? list->ChainOwner() : nullptr;
  MoveToNode(node);
  isValid_ = node != nullptr;
}

void TqpDoubleListBookmark::Register(TqpSimpleDoubleList* listenOn, TdllNode* node, bool inList) {
  listenerKind_ = lkBookmark;
  chain_ = ownerList_->HasChain() ? ownerList_->ChainOwner() : nullptr;
  // What the lists' AddDataUser does for a bookmark, keeping the records: a
  // mirror passes its listeners on to its data owner.
  listRecord_ = listenOn->TqpSimpleDoubleList::AddDataUser(this, npSecondPass);
  if (listenOn->ListenerKind() == lkWindow) {
    auto* window = static_cast<TqpSharedDoubleList*>(listenOn);
    if (!window->IsDataOwner() && window->DataOwner())
      dataOwnerRecord_ = window->DataOwner()->TqpSimpleDoubleList::AddDataUser(this, npSecondPass);
  }
  if (inList) {
    MoveToNode(node);
    isValid_ = node != nullptr;
    return;
  }
  try {
    SetCursor(node);
  } catch (...) {
    Unregister();
    throw;
  }
  isValid_ = node != nullptr;
}

void TqpDoubleListBookmark::Unregister() {
  // Both records lie on the chain owner's lists, so the owner list drops
  // them as their own lists would.
  if (listRecord_) ownerList_->DropRecord(listRecord_);
  if (dataOwnerRecord_) ownerList_->DropRecord(dataOwnerRecord_);
  listRecord_ = dataOwnerRecord_ = nullptr;
  chain_ = nullptr;
}

void TqpDoubleListBookmark::BeforeDestruction() {
  if (!ownerList_) return;
  MoveToNode(nullptr);
  Unregister();
  ownerList_ = nullptr;
}

void TqpDoubleListBookmark::SetCursor(TdllNode* node) {
  if (node == cursor_) return;
  if (node && !ownerList_->IsNodeInList(node)) {
    throw EqpLinkListError("New cursor is not part of the list");
  }
  MoveToNode(node);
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
  Unregister();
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
  cursorObj_.emplace(this, head_, TqpDoubleListBookmark::OwnCursor{});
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
  return Make<TqpDoubleListBookmark>(this, TqpDoubleListBookmark::AtCursor{});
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
  // Only a list that owns its chain is told of its clear here; its cursor is
  // gone once the list is being destroyed.
  if (operation == noCleared && cursorObj_)
    cursorObj_->ListChanged(nullptr, noCleared, nrChangedNode);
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

TqpSharedDoubleList::TqpSharedDoubleList() : dataOwner_(this) {
  listenerKind_ = lkWindow;
}

TqpSharedDoubleList::TqpSharedDoubleList(MirrorOf mirrored) : TqpDoubleList(NoSentinels{}) {
  StartMirroring(mirrored.list);
  SetHead(mirrored.list->Head());
  SetTail(mirrored.list->Tail());
  // The mirrored list's cursor stands between the borders just copied.
  cursorObj_.emplace(this, mirrored.list->GetCursorNode(), TqpDoubleListBookmark::OwnCursor{});
}

// The start goes where SetStartPos would put it; the cursor, on the mirrored
// list's cursor node, stands inside, and the new window has no other
// bookmark, so nothing is left to check or to move. The borders, still on no
// node, link straight onto theirs, the end first, as a MirrorOf's do.
TqpSharedDoubleList::TqpSharedDoubleList(MirrorFromCursorOf mirrored)
    : TqpDoubleList(NoSentinels{}) {
  StartMirroring(mirrored.list);
  strictStartPos_ = true;
  TdllNode* cursor = mirrored.list->GetCursorNode();
  tail_ = mirrored.list->Tail();
  MoveBorderLink(tailLink_, tail_, strictEndPos_);
  head_ = cursor == mirrored.list->Head() ? cursor : cursor->dllnPrev;
  MoveBorderLink(headLink_, head_, true);
  cursorObj_.emplace(this, cursor, TqpDoubleListBookmark::OwnCursor{});
}

void TqpSharedDoubleList::StartMirroring(TqpDoubleList* mirrored) {
  listenerKind_ = lkWindow;
  headLink_.window = tailLink_.window = this;
  QpAssert(mirrored != nullptr);
  count_ = -1;
  isDataOwner_ = false;
  if (auto* shared = mirrored->AsSharedList()) {
    dataOwner_ = shared->dataOwner_;
    strictStartPos_ = shared->strictStartPos_;
    strictEndPos_ = shared->strictEndPos_;
  } else {
    dataOwner_ = mirrored;
  }
  QpAssert(dataOwner_ != nullptr, "Mirrored list has no data owner");
  chainOwner_ = dataOwner_;
  // A data owner's AddDataUser adds nothing to the plain list's.
  dataOwnerRecord_ = dataOwner_->TqpSimpleDoubleList::AddDataUser(this, npFirstPass);
}

void TqpSharedDoubleList::BeforeDestruction() {
  if (!isDataOwner_) LeaveChain();
  TqpDoubleList::BeforeDestruction();
}

void TqpSharedDoubleList::DetachFromList() {
  if (isDataOwner_) return;
  LeaveChain();
  strictStartPos_ = strictEndPos_ = false;
}

// Borders leave their nodes' chains as SetHead and SetTail take them off.
// A mirror without a data owner has left already (every mirror is made with
// one): its cursor is detached and its borders are off, so only bookmarks
// made on it since may be left.
void TqpSharedDoubleList::LeaveChain() {
  if (!dataOwner_) {
    if (dataUsers_) DetachDataUsers();
    return;
  }
  DetachListeners();
  dataOwner_->DropRecord(dataOwnerRecord_);
  dataOwnerRecord_ = nullptr;
  if (headLink_.linkToThis) MoveBorderLink(headLink_, nullptr, false);
  if (tailLink_.linkToThis) MoveBorderLink(tailLink_, nullptr, false);
  head_ = tail_ = nullptr;
  dataOwner_ = nullptr;
  chainOwner_ = this;
}

namespace {

[[noreturn]] void NotAMirror() {
  throw EqpLinkListError(FormatMessage("List is not a mirroring list: %s", kSetPositionsWhat));
}

[[noreturn]] void NoSharedData() {
  throw EqpLinkListError(FormatMessage("Lists do not share data: %s", kSetPositionsWhat));
}

}  // namespace

// Inline, as every border move asks; the refusals are raised out of line.
inline void TqpSharedDoubleList::CheckPositionedList(TqpDoubleList* positionedList) const {
  if (isDataOwner_) NotAMirror();
  if (positionedList == dataOwner_) return;
  auto* shared = positionedList && positionedList->ListenerKind() == lkWindow
                     ? static_cast<TqpSharedDoubleList*>(positionedList)
                     : nullptr;
  if (!shared || shared->dataOwner_ != dataOwner_) NoSharedData();
}

void TqpSharedDoubleList::DetachListeners() {
  if (dataUsers_) DetachDataUsers();
  // The cursor, newer than every bookmark of the window, comes last; it is
  // a plain bookmark, so its own detach is called straight.
  if (cursorObj_) cursorObj_->TqpDoubleListBookmark::DetachFromList();
}

void TqpSharedDoubleList::TellCursorOfClear(const TdllNotifyRecord* record) {
  if (record == dataOwnerRecord_ && cursorObj_ && cursorObj_->OwnerList())
    cursorObj_->ListChanged(nullptr, noCleared, nrChangedNode);
}

void TqpSharedDoubleList::MoveBookmarks(TdllNode* from, TdllNode* to) {
  for (TdllNotifyRecord* r = dataUsers_; r; r = r->dllNextNotifier) {
    if (r->dllKind != lkBookmark || !r->dllRequester) continue;
    auto* bookmark = static_cast<TqpDoubleListBookmark*>(r->dllRequester);
    if (bookmark->OwnerList() == this && bookmark->Cursor() == from) bookmark->MoveToNode(to);
  }
  // The cursor, the window's first bookmark, comes last.
  if (cursorObj_->OwnerList() == this && cursorObj_->Cursor() == from) cursorObj_->MoveToNode(to);
}

void TqpSharedDoubleList::ResetCursorIfOutside() {
  if (!IsNodeInList(GetCursorNode())) cursorObj_->MoveToNode(head_);
  ResetBookmarksIfOutside();
}

void TqpSharedDoubleList::ResetBookmarksIfOutside() {
  // Other bookmarks on the window that the move left outside go to its head
  // too: a cursor outside its window would walk off the chain.
  for (TdllNotifyRecord* r = dataUsers_; r; r = r->dllNextNotifier) {
    if (r->dllKind != lkBookmark || !r->dllRequester) continue;
    auto* bookmark = static_cast<TqpDoubleListBookmark*>(r->dllRequester);
    if (bookmark->OwnerList() == this && bookmark->IsValid() && !IsNodeInList(bookmark->Cursor()))
      bookmark->MoveToNode(head_);
  }
}

bool TqpSharedDoubleList::BordersInOrder() const {
  return head_ != tail_ && IsValidList(head_, tail_);
}

// Every operation keeps a mirror's borders in order and its bookmarks between
// them (both borders included). So a border that stays, or moves outwards by
// one node, leaves nothing to check: the window only widens. A window
// positioned by its own cursor moves a border to that cursor, which stands
// between the borders: they stay in order and the cursor inside, so only its
// other bookmarks may be left outside.
void TqpSharedDoubleList::SetStartPos(TqpDoubleList* positionedList, bool strictStartPos) {
  CheckPositionedList(positionedList);
  TdllNode* cursor = positionedList->GetCursorNode();
  TdllNode* start = positionedList->Bof() ? cursor : cursor->dllnPrev;
  const bool widens = start == head_ || start == head_->dllnPrev;
  PlaceBorder(headLink_, head_, strictStartPos_, start, strictStartPos);
  if (!widens && positionedList == this) {
    ResetBookmarksIfOutside();
  } else if (!widens) {
    // Borders found in order stay so (nothing below moves them); SetEndPos
    // checks the order it makes itself.
    if (!BordersInOrder()) SetEndPos(positionedList, strictEndPos_);
    ResetCursorIfOutside();
  }
}

void TqpSharedDoubleList::SetEndPos(TqpDoubleList* positionedList, bool strictEndPos) {
  CheckPositionedList(positionedList);
  TdllNode* cursor = positionedList->GetCursorNode();
  TdllNode* end = positionedList->Eof() ? cursor : cursor->dllnNext;
  const bool widens = end == tail_ || end == tail_->dllnNext;
  PlaceBorder(tailLink_, tail_, strictEndPos_, end, strictEndPos);
  bool headMoved = false;
  if (!widens && positionedList == this) {
    ResetBookmarksIfOutside();
  } else if (!widens) {
    // An end before the start: the window starts with the positioned item
    // too, as a start after the end ends with it. Borders found in order
    // stay so.
    headMoved = !BordersInOrder();
    if (headMoved) SetHead(positionedList->Bof() ? cursor : cursor->dllnPrev);
    ResetCursorIfOutside();
  }
  QpAssert(!headMoved || BordersInOrder(), "Window borders out of order");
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

TdllNotifyRecord* TqpSharedDoubleList::AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                                       TqpNotificationPass pass) {
  if (isDataOwner_) return TqpDoubleList::AddNodeDataUser(node, listener, pass);
  return dataOwner_ ? dataOwner_->AddNodeDataUser(node, listener, pass) : nullptr;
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

inline bool TqpSharedDoubleList::BorderHeeds(const TdllNode* node, bool strict) const {
  return node && (strict || (node != dataOwner_->Head() && node != dataOwner_->Tail()));
}

inline void TqpSharedDoubleList::MoveBorderLink(TdllBorderLink& link, TdllNode* to, bool strict) {
  if (link.linkToThis) {
    // Only a border on a node's chain has an entry in a change's order.
    if (link.pending) {
      link.pending->dllRequester = nullptr;
      link.pending = nullptr;
    }
    *link.linkToThis = link.next;
    if (link.next) link.next->linkToThis = link.linkToThis;
    link.linkToThis = nullptr;
  }
  if (!BorderHeeds(to, strict)) return;
  link.next = to->dllnBorders;
  if (link.next) link.next->linkToThis = &link.next;
  to->dllnBorders = &link;
  link.linkToThis = &to->dllnBorders;
  if (dataOwner_->earlyNodeRecords_ > 0) link.stamp = dataOwner_->NextStamp();
}

// Border records follow every border move with the pinning in force: a
// border that moves links with its new pinning, and one that stays needs a
// change only when its pinning changes.
inline void TqpSharedDoubleList::PlaceBorder(TdllBorderLink& link, TdllNode*& border, bool& pinned,
                                             TdllNode* to, bool strict) {
  const bool pinningChanged = pinned != strict;
  pinned = strict;
  if (to != border) {
    QpAssert(dataOwner_ != nullptr, "Mirror has no data owner");
    MoveBorderLink(link, to, strict);
    border = to;
  } else if (pinningChanged) {
    SyncBorderRecords();
  }
}

inline void TqpSharedDoubleList::MoveHead(TdllNode* node) {
  QpAssert(dataOwner_ != nullptr, "Mirror has no data owner");
  MoveBorderLink(headLink_, node, strictStartPos_);
  head_ = node;
}

inline void TqpSharedDoubleList::MoveTail(TdllNode* node) {
  QpAssert(dataOwner_ != nullptr, "Mirror has no data owner");
  MoveBorderLink(tailLink_, node, strictEndPos_);
  tail_ = node;
}

void TqpSharedDoubleList::SetHead(TdllNode* node) {
  if (isDataOwner_) {
    TqpDoubleList::SetHead(node);
    return;
  }
  if (node != head_) MoveHead(node);
}

void TqpSharedDoubleList::SetTail(TdllNode* node) {
  if (isDataOwner_) {
    TqpDoubleList::SetTail(node);
    return;
  }
  if (node != tail_) MoveTail(node);
}

void TqpSharedDoubleList::SyncBorderRecords() {
  if (BorderHeeds(head_, strictStartPos_) != (headLink_.linkToThis != nullptr))
    MoveBorderLink(headLink_, head_, strictStartPos_);
  if (BorderHeeds(tail_, strictEndPos_) != (tailLink_.linkToThis != nullptr))
    MoveBorderLink(tailLink_, tail_, strictEndPos_);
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
        MoveHead(afterHead);
        MoveBookmarks(node, afterHead);
      } else if (strictEndPos_ && node == tail_ && relation == nrNextNode) {
        MoveTail(tail_->dllnPrev);
        MoveBookmarks(node, tail_);
      }
      break;
    }
    case noDeleted:
      if (relation != nrChangedNode) return;
      if (node == head_) {
        MoveHead(node->dllnPrev);
      } else if (node == tail_) {
        MoveTail(node->dllnNext);
      }
      break;
    case noCleared:
      SetHead(dataOwner_->Head());
      SetTail(dataOwner_->Tail());
      break;
  }
}

}  // namespace qpsql

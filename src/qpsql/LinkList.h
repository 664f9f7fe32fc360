// The one container of the SQL statement parser: a doubly linked list of
// untyped item pointers between a head and a tail sentinel node.
//
// - TqpSimpleDoubleList: the node chain and its listeners. Listeners register
//   on the whole list (told of a clear) or on single nodes (told when that
//   node, or a neighbour, is inserted or deleted), in the first pass (windows)
//   or the second (bookmarks), so a window has moved its borders before any
//   cursor reacts.
// - TqpDoubleListBookmark: a cursor on a node of a list, borders included; it
//   follows deletions (onto the node that followed) and clears (onto the head).
// - TqpDoubleList: a list with its own cursor and count.
// - TqpSharedDoubleList: either a data owner (it owns its chain), or a mirror:
//   a window on the data owner's chain whose borders are nodes of that chain and
//   whose items are the nodes strictly between them. Inserting or deleting
//   through any window is seen by every window at once. A window's start and
//   end may be pinned (strict): nodes inserted just outside a pinned border by
//   others stay outside.
//
// Ownership: a list owns its nodes and listener records, never its items;
// lists that own their items free them in ItemNotification (token holder
// lists, lists of lists). A mirror owns no node. Listeners are never owned by
// the list they listen to; destroying a data owner detaches every remaining
// listener (mirrors drop their borders, bookmarks become invalid), so nothing
// is left dangling.
//
// Creation and release: create every list object with Make<T>(...) and hold it
// in Owned<T>. Releasing runs BeforeDestruction() while the object is still its
// most derived class, so a list's clearing reaches the derived Clear and
// ItemNotification (and so frees owned items) before the derived parts are torn
// down; the destructor itself is protected.
//
// Listeners are told from a snapshot of the records taken when the change is
// announced; a record removed meanwhile is skipped, so a listener may remove
// its own or another listener's record during a notification. Window borders
// and bookmarks stand on their nodes without records, linked through
// themselves; with records on the node they take part in the snapshot, and
// without, they are told straight from their chains (told, each moves only
// itself).
//
// One thread uses a list, its mirrors and bookmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qpsql/Exceptions.h"
#include "qpsql/ObjectPool.h"

namespace qpsql {

class TqpListBaseObject;
class TqpSharedDoubleList;
class TqpDoubleListBookmark;
class TqpDoubleList;

enum TqpNotificationPass : uint8_t { npFirstPass, npSecondPass };

// Node operations told to listeners.
enum TqpNodeOperation : uint8_t { noInserted = 0, noDeleted = 1, noCleared = 2 };
// Where the listener's node stands to the changed node.
enum TqpNodeRelation : uint8_t { nrChangedNode = 0, nrNextNode = 1, nrPreviousNode = 2 };
// What a listener is, as far as notifications go: bookmarks ignore
// insertions, and a window reacts to one only at a pinned border.
enum TqpListenerKind : uint8_t { lkOther = 0, lkBookmark = 1, lkWindow = 2 };
// Item actions passed to ItemNotification.
enum TqpItemAction : uint8_t { iaAdded = 0, iaRemoved = 2 };

// One listener on a chain of records (a list's or a node's). Each record knows
// the link that points at it, so it leaves its chain without a walk.
struct TdllNotifyRecord {
  TdllNotifyRecord* dllNextNotifier = nullptr;
  TqpListBaseObject* dllRequester = nullptr;  // none once removed during a notification
  TqpNotificationPass dllNotifyPass = npFirstPass;
  TqpListenerKind dllKind = lkOther;
  // Node records: the chain owner's pushes count up from 1, so of two
  // records on a node the later stands first among the node's listeners;
  // 0 for a list-level record.
  uint32_t dllStamp = 0;
  TdllNotifyRecord** dllLinkToThis = nullptr;  // the chain head or the previous record's link

  static void* operator new(std::size_t size) { return PoolAllocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept {
    PoolRelease(storage, size);
  }
};

// A window border's place on its node's chain of borders; the window holds
// one for each border.
struct TdllBorderLink {
  TqpSharedDoubleList* window = nullptr;
  TdllBorderLink* next = nullptr;
  TdllBorderLink** linkToThis = nullptr;  // none while off every chain
  // The chain owner's stamp at the arrival on the node, taken only while a
  // first-pass node record is on the chain (see the bookmark's stamp).
  uint32_t stamp = 0;
  // While a change is told in order of arrival: this border's entry in it.
  TdllNotifyRecord* pending = nullptr;
};

// A node's listeners are kept in two chains by pass, each newest first, so
// that an insertion walks only the first. The window borders and the
// bookmarks standing on a node are chains of their own, linked through the
// windows and bookmarks themselves: they hear only what happens at their
// node, so a border move or a cursor step relinks and makes no record.
struct TdllNode {
  TdllNode* dllnNext = nullptr;
  TdllNode* dllnPrev = nullptr;
  void* dllnData = nullptr;
  TdllNotifyRecord* dllnNotifiers = nullptr;       // first pass
  TdllNotifyRecord* dllnLateNotifiers = nullptr;   // second pass
  TqpDoubleListBookmark* dllnBookmarks = nullptr;  // newest first
  TdllBorderLink* dllnBorders = nullptr;           // newest first

  static void* operator new(std::size_t size) { return PoolAllocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept {
    PoolRelease(storage, size);
  }
};

// Releases a list object: BeforeDestruction, then delete.
struct TqpDestroyer {
  void operator()(TqpListBaseObject* object) const;
};

template <typename T>
using Owned = std::unique_ptr<T, TqpDestroyer>;

// Creates a list object and runs its after-construction step.
template <typename T, typename... Args>
Owned<T> Make(Args&&... args) {
  Owned<T> object(new T(std::forward<Args>(args)...));
  object->AfterConstruction();
  return object;
}

// A class reference: a class's name and its factory, as parser classes are
// chosen at run time (the part class of a clause list, the statement class of
// a keyword). ClassRefOf<T, Base, Args...>("TName") makes one for T.
template <typename Base, typename... Args>
struct TqpClassRef {
  const char* name;
  Owned<Base> (*create)(Args...);
  Owned<Base> Create(Args... args) const { return create(args...); }
};

template <typename T, typename Base, typename... Args>
constexpr TqpClassRef<Base, Args...> ClassRefOf(const char* name) {
  return {name, [](Args... args) -> Owned<Base> { return Make<T>(args...); }};
}

class TqpListBaseObject : public TqpPooled {
 public:
  TqpListBaseObject() = default;
  TqpListBaseObject(const TqpListBaseObject&) = delete;
  TqpListBaseObject& operator=(const TqpListBaseObject&) = delete;

  // The class name used in messages ("TqpSQLTokenList").
  virtual const char* ClassName() const { return "TqpListBaseObject"; }

  // The list this object listens to is going away: forget it.
  virtual void DetachFromList() {}
  // `node` (the listener's node, none for a clear) saw `operation`; `relation`
  // says where it stands to the changed node.
  virtual void ListChanged(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation);

  // The object as a shared list or as a bookmark; none when it is not one.
  virtual TqpSharedDoubleList* AsSharedList() { return nullptr; }
  virtual TqpDoubleListBookmark* AsBookmark() { return nullptr; }
  // lkBookmark for a bookmark, lkWindow for a shared list, lkOther else: what
  // AsBookmark and AsSharedList tell, kept so that records need no call.
  TqpListenerKind ListenerKind() const { return listenerKind_; }

  // Run by Make after the constructor, and by Owned before the destructor,
  // with the object still its most derived class. Overrides call the base.
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

 protected:
  virtual ~TqpListBaseObject() = default;
  friend struct TqpDestroyer;
  // Set by the bookmark and shared list constructors before they register.
  TqpListenerKind listenerKind_ = lkOther;
};

// Releases a list object held in its owner's storage: BeforeDestruction, then
// the destructor without freeing.
template <typename T>
void ReleaseEmbedded(T* object) {
  TqpListBaseObject* base = object;
  base->BeforeDestruction();
  object->~T();
}

// A list object held inside the object that owns it, used as Owned is: made
// with emplace (then its after-construction step), released with reset or
// with its owner (first BeforeDestruction). Every list has a cursor, so the
// cursor lives in the list's own storage instead of a slot of its own.
template <typename T>
class TqpEmbedded {
 public:
  TqpEmbedded() = default;
  TqpEmbedded(const TqpEmbedded&) = delete;
  TqpEmbedded& operator=(const TqpEmbedded&) = delete;
  ~TqpEmbedded() { reset(); }

  template <typename... Args>
  void emplace(Args&&... args) {
    reset();
    T* object = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    object_ = object;
    static_cast<TqpListBaseObject*>(object)->AfterConstruction();
  }
  void reset() {
    T* object = object_;
    if (!object) return;
    object_ = nullptr;
    ReleaseEmbedded(object);
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* object_ = nullptr;
};

// A cursor's interface; TqpDoubleListBookmark is the one implementation.
class TqpListBookmark : public TqpListBaseObject {
 public:
  const char* ClassName() const override { return "TqpListBookmark"; }
  virtual bool GetIsValid() const = 0;
  virtual void* GetItem() const = 0;
  virtual void SetItem(void* item) = 0;
  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  bool IsValid() const { return GetIsValid(); }
};

// The node chain and its listeners. Node operations are for the containers
// and their bookmarks; callers use TqpDoubleList.
class TqpSimpleDoubleList : public TqpListBaseObject {
 public:
  TqpSimpleDoubleList();
  const char* ClassName() const override { return "TqpSimpleDoubleList"; }

  // Prepends a list-level record; the list may not listen to itself.
  virtual TdllNotifyRecord* AddDataUser(TqpListBaseObject* listener, TqpNotificationPass pass);
  // Removes the first record of `listener`; nothing when it has none.
  virtual void RemoveDataUser(TqpListBaseObject* listener);
  // Prepends a record to `node`'s listeners and returns it (none: nothing,
  // and no record).
  virtual TdllNotifyRecord* AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                            TqpNotificationPass pass);
  // REQUIRES: `listener` is registered on `node`. Removes its record.
  virtual void RemoveNodeDataUser(TdllNode* node, TqpListBaseObject* listener);
  // Unlinks `record` from its chain and frees it, or, during a notification,
  // marks it removed and frees it when the notification ends.
  void DropRecord(TdllNotifyRecord* record);
  // Does nothing here; lists that own their items free them on iaRemoved.
  virtual void ItemNotification(void* item, TqpItemAction action);
  // Tells the listeners of `node` and its neighbours (inserted, deleted), or
  // the list-level listeners (cleared), first pass then second.
  virtual void NotifyDataUsers(TdllNode* node, TqpNodeOperation operation);
  // Always an assertion failure on a list that owns its sentinels.
  virtual void SetHead(TdllNode* node);
  virtual void SetTail(TdllNode* node);
  // Removes every item node; listeners see one clear.
  virtual void Clear();

  TdllNode* Head() const { return head_; }
  TdllNode* Tail() const { return tail_; }
  // New node holding `item` after `node` (before the tail when `node` is the
  // tail); listeners are told, then ItemNotification(item, iaAdded).
  TdllNode* InsertNodeAfter(void* item, TdllNode* node);
  // Unlinks and frees an item node; raises EqpLinkListError for a sentinel.
  void DeleteNode(TdllNode* node);
  // First item node holding `item`, or none.
  TdllNode* FindNode(void* item) const;
  // REQUIRES: `node` is an item node of this list. Replaces its item; the old
  // one gets iaRemoved, the new one iaAdded; no listener is told.
  void SetNodeData(TdllNode* node, void* item);
  // Following next links from `head` reaches `tail`.
  static bool IsValidList(const TdllNode* head, const TdllNode* tail);
  // `node` is one of the nodes from Head() to Tail(), both included.
  bool IsNodeInList(const TdllNode* node) const;
  void DataChanged(void* oldItem, void* newItem);
  // Detaches every list-level listener (each must remove its own record).
  void DetachDataUsers();

 protected:
  // A list without sentinels (mirrors set their borders themselves).
  struct NoSentinels {};
  explicit TqpSimpleDoubleList(NoSentinels) {}
  ~TqpSimpleDoubleList() override;
  void BeforeDestruction() override;

  void CreateHeadTail();
  // InsertNodeAfter without the item notification, for a list whose
  // notification of an added item does nothing.
  TdllNode* LinkNodeAfter(void* item, TdllNode* node);
  // REQUIRES: a list that owns its sentinels. LinkNodeAfter(item, tail_),
  // for the list that announces its own changes.
  TdllNode* LinkOwnNodeLast(void* item);
  // The list whose chain holds the nodes: itself, or a mirror's data owner.
  TqpSimpleDoubleList* ChainOwner() const { return chainOwner_; }
  void NotifyNodeUsers(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation);
  // An insertion next to `node`, which has no node records, told to the
  // windows whose borders there it may move.
  void TellBordersOfInsertion(TdllNode* node, TqpNodeRelation relation);
  // A change at `node`, which has node records, told to them and to the
  // borders and bookmarks there together, in the order of their arrival.
  void NotifyInOrder(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation);
  // A new record first on `chain`.
  static TdllNotifyRecord* PushRecord(TdllNotifyRecord*& chain, TqpListBaseObject* listener,
                                      TqpNotificationPass pass);
  // Whether the nodes this list hands out lie on a chain: false only for a
  // mirror whose data owner is gone.
  bool HasChain() const { return chainOwner_ != this || ownsSentinels_; }
  // A new record first on `node`'s chain of `pass`.
  TdllNotifyRecord* PushNodeRecord(TdllNode* node, TqpListBaseObject* listener,
                                   TqpNotificationPass pass);
  // Frees a node and whatever records are still on it. Inline, as most
  // nodes go with nobody on them.
  void FreeNode(TdllNode* node) {
    if (!node) return;
    if (node->dllnNotifiers || node->dllnLateNotifiers || node->dllnBorders || node->dllnBookmarks)
      LetGoOfNode(node);
    delete node;
  }
  // Drops the records on `node` and takes its borders and bookmarks off it.
  void LetGoOfNode(TdllNode* node);
  // What Clear does once the listeners heard of it: every item node goes,
  // and `release(item)` runs for each item in place of its item
  // notification.
  template <typename Release>
  void FreeItemNodes(Release release) {
    TdllNode* node = head_->dllnNext;
    TdllNode* const end = tail_;
    head_->dllnNext = tail_;
    tail_->dllnPrev = head_;
    while (node != end) {
      TdllNode* next = node->dllnNext;
      void* item = node->dllnData;
      FreeNode(node);
      if (item) release(item);
      node = next;
    }
  }

  TdllNotifyRecord* dataUsers_ = nullptr;
  // Items of a data owner, as TqpDoubleList counts them; -1 for a mirror.
  int32_t count_ = 0;
  // What ChainOwner answers; a mirror keeps it with its data owner.
  TqpSimpleDoubleList* chainOwner_ = this;
  TdllNode* head_ = nullptr;
  TdllNode* tail_ = nullptr;
  bool ownsSentinels_ = false;

 private:
  // Tells the listeners of `chain` and then of `lateChain` that `wanted`
  // keeps, first pass then second.
  // `earlyInLate` sees, in the second pass, the first-pass records still live.
  template <typename Wanted, typename Call, typename EarlyInLate>
  void NotifyChain(TdllNotifyRecord* chain, TdllNotifyRecord* lateChain, Wanted wanted, Call call,
                   EarlyInLate earlyInLate);
  // What NotifyDataUsers does for an insertion or deletion of `node` on this
  // list, told and counted on the chain owner without its dispatch.
  void AnnounceNodeChange(TdllNode* node, TqpNodeOperation operation);
  // The same on the list that holds the chain.
  void TellNodeChange(TdllNode* node, TqpNodeOperation operation);
  // Tells the `count` records of `snapshot` that are still live, first pass
  // then second; `earlyInLate` sees the live first-pass ones again in the
  // second pass.
  template <typename Call, typename EarlyInLate>
  void NotifySnapshot(TdllNotifyRecord* const* snapshot, size_t count, Call call,
                      EarlyInLate earlyInLate);
  // Bookmarks and windows link themselves onto the chain's nodes.
  friend class TqpDoubleListBookmark;
  friend class TqpSharedDoubleList;
  int notifying_ = 0;
  // Second-pass node records of listeners other than bookmarks and windows
  // on this chain: while there are none, an insertion tells no second-pass
  // listener, and a bookmark's arrival on a node needs no stamp.
  int lateOtherRecords_ = 0;
  // First-pass node records on this chain: while there are none, a border's
  // arrival on a node needs no stamp.
  int earlyNodeRecords_ = 0;
  uint32_t recordStamp_ = 0;
  // The stamp of a new node record of this chain (never 0).
  uint32_t NextStamp() { return ++recordStamp_ != 0 ? recordStamp_ : ++recordStamp_; }
  std::vector<TdllNotifyRecord*> removedDuringNotify_;
};

// A cursor on a node of its list (borders included): Bof at the head, Eof at
// the tail. It follows deletions onto the node that followed and clears onto
// the head. Valid from creation on a node until its list detaches it.
class TqpDoubleListBookmark : public TqpListBookmark {
 public:
  // Registers on `ownerList` (second pass) and on `node`.
  TqpDoubleListBookmark(TqpSimpleDoubleList* ownerList, TdllNode* node);
  // The same on `list`'s cursor node, which needs no check that it is in
  // the list.
  struct AtCursor {};
  TqpDoubleListBookmark(TqpDoubleList* list, AtCursor);
  // A list's own cursor: it makes no record, as the list itself tells its
  // cursor what the cursor would hear (a window what it would hear on the
  // data owner).
  // REQUIRES: `node` is a node of the list (borders included).
  struct OwnCursor {};
  TqpDoubleListBookmark(TqpDoubleList* list, TdllNode* node, OwnCursor);
  // REQUIRES: `node` is a node of the list (borders included). Moves the
  // cursor there without walking the list to check.
  void MoveToNode(TdllNode* node);
  const char* ClassName() const override { return "TqpDoubleListBookmark"; }
  TqpDoubleListBookmark* AsBookmark() override { return this; }

  bool GetIsValid() const override { return isValid_; }
  // The item under the cursor (none at a border). An invalid bookmark raises
  // EqpListBookmarkError.
  void* GetItem() const override;
  // Replaces the item under the cursor through the list.
  void SetItem(void* item) override;
  // REQUIRE (also First..Reset, Syncronize): IsValid().
  bool Bof() const override;
  bool Eof() const override;
  void First() override;
  void Last() override;
  void Next() override;
  void Previous() override;
  void Reset();
  // Whether this bookmark's cursor may be used on `list`: the same list, or a
  // list sharing its data whose window holds the cursor node.
  virtual bool IsValidForList(TqpSimpleDoubleList* list) const;
  // Moves to `bookmark`'s node; raises EqpLinkListError when it does not fit.
  void Syncronize(const TqpDoubleListBookmark& bookmark);
  // Raises EqpLinkListError when `node` is not in the list.
  void SetCursor(TdllNode* node);
  TdllNode* Cursor() const { return cursor_; }
  TqpSimpleDoubleList* OwnerList() const { return ownerList_; }

  void DetachFromList() override;
  // Insertions never move a cursor, so the lists do not tell bookmarks of
  // them.
  void ListChanged(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation) final;

 protected:
  void BeforeDestruction() override;

 private:
  // Registers on `listenOn` (second pass), on a mirror's data owner too,
  // and on `node`, which is checked to be in the list unless `inList`.
  void Register(TqpSimpleDoubleList* listenOn, TdllNode* node, bool inList);
  // Drops the records Register made.
  void Unregister();
  // The lists link bookmarks onto their nodes and tell them of deletions.
  friend class TqpSimpleDoubleList;

  TdllNode* cursor_ = nullptr;
  // The owner list's chain owner, none when it has no chain: set by Register;
  // a list changes its chain owner only after detaching its bookmarks.
  TqpSimpleDoubleList* chain_ = nullptr;
  // The records Register made: on the list listened to, and on a mirror's
  // data owner. Kept, so that leaving takes no walk.
  TdllNotifyRecord* listRecord_ = nullptr;
  TdllNotifyRecord* dataOwnerRecord_ = nullptr;
  // This bookmark's place in cursor_'s chain of bookmarks: the next one and
  // the link that points at it (none while off every chain).
  TqpDoubleListBookmark* nextOnNode_ = nullptr;
  TqpDoubleListBookmark** linkToThis_ = nullptr;
  // The chain owner's stamp at the arrival on cursor_, taken only while a
  // plain second-pass listener is on the chain: it orders this bookmark
  // among such listeners of a deleted node (an older stamp is older than
  // every such listener, as none was there when it arrived).
  uint32_t stamp_ = 0;
  // While a deletion is told in order of arrival: this bookmark's entry in
  // it, which a move cancels, as a record moved off its node would be.
  TdllNotifyRecord* pendingRecord_ = nullptr;
  bool isValid_ = false;
  TqpSimpleDoubleList* ownerList_ = nullptr;
};

// A list with its own cursor and count. The usual walk:
//   for (list->First(); !list->Eof(); list->Next()) use(list->CurrentItem());
class TqpDoubleList : public TqpSimpleDoubleList {
 public:
  // An empty list; the cursor is at Bof.
  TqpDoubleList();
  const char* ClassName() const override { return "TqpDoubleList"; }

  // The cursor is a plain bookmark, so its steps are called straight.
  void First() { cursorObj_->TqpDoubleListBookmark::First(); }
  void Last() { cursorObj_->TqpDoubleListBookmark::Last(); }
  void Next() { cursorObj_->TqpDoubleListBookmark::Next(); }
  void Previous() { cursorObj_->TqpDoubleListBookmark::Previous(); }
  bool Bof() const { return cursorObj_->TqpDoubleListBookmark::Bof(); }
  bool Eof() const { return cursorObj_->TqpDoubleListBookmark::Eof(); }
  bool IsEmpty() const { return head_->dllnNext == tail_; }
  // Number of items of a data owner; -1 for a mirror.
  int32_t Count() const { return count_; }

  // The item under the cursor; raises EqpLinkListError at Bof or Eof.
  virtual void* GetCurrentItem() const;
  virtual void SetCurrentItem(void* item);
  // Raise EqpLinkListError on an empty list.
  void* GetFirstItem() const;
  void SetFirstItem(void* item);
  void* GetLastItem() const;
  void SetLastItem(void* item);

  // Appends; the cursor does not move.
  virtual void Add(void* item);
  // Inserts after the cursor (first at Bof, last at Eof); the cursor moves to
  // the new item when asked.
  virtual void InsertAfterCurrent(void* item, bool moveCursorToNewItem);
  // Deletes the item under the cursor, which then stands on the following
  // node; raises EqpLinkListError at Bof or Eof.
  void DeleteCurrent();
  // Deletes the first node holding `item`; nothing when there is none.
  void Remove(void* item);
  // Moves the cursor to the first node holding `item`; false (cursor kept)
  // when there is none.
  virtual bool Locate(void* item);
  // Deletes every node whose item is none.
  void Pack();
  // A new bookmark at the cursor; the caller owns it.
  virtual Owned<TqpDoubleListBookmark> GetBookmark();
  void GotoBookmark(const TqpDoubleListBookmark& bookmark);
  // Clear, then Add of every item of `copyList` walked with its cursor (which
  // ends at Eof).
  virtual void CopyListContest(TqpDoubleList& copyList);

  void NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) override;
  TdllNode* GetCursorNode() const { return cursorObj_->Cursor(); }
  bool IsCursorInList() const;
  TqpDoubleListBookmark& Cursor() { return *cursorObj_; }

 protected:
  explicit TqpDoubleList(NoSentinels) : TqpSimpleDoubleList(NoSentinels{}) {}
  void BeforeDestruction() override;
  // Creates the cursor at the head. It hears a clear of the list after every
  // listener, in the turn a record of its own would have had (made first, it
  // would stand last).
  void CreateCursor();

  TqpEmbedded<TqpDoubleListBookmark> cursorObj_;
};

// A data owner, or a mirror: a window on a data owner's chain.
class TqpSharedDoubleList : public TqpDoubleList {
 public:
  // A data owner (it owns its chain).
  TqpSharedDoubleList();
  // A mirror of `mirroredList`'s window (with its strict flags when it is a
  // shared list), cursor on `mirroredList`'s cursor node.
  struct MirrorOf {
    TqpDoubleList* list;
  };
  explicit TqpSharedDoubleList(MirrorOf mirrored);
  // A mirror of `mirroredList`'s window that starts, pinned, with
  // `mirroredList`'s current item (its head at Bof): the window that
  // SetStartPos(list, true) makes of a MirrorOf, born at those borders.
  struct MirrorFromCursorOf {
    TqpDoubleList* list;
  };
  explicit TqpSharedDoubleList(MirrorFromCursorOf mirrored);
  const char* ClassName() const override { return "TqpSharedDoubleList"; }
  TqpSharedDoubleList* AsSharedList() override { return this; }

  TqpDoubleList* DataOwner() const { return dataOwner_; }
  bool IsDataOwner() const { return isDataOwner_; }
  bool StrictStartPos() const { return strictStartPos_; }
  bool StrictEndPos() const { return strictEndPos_; }

  // The window starts with `positionedList`'s current item (its head at Bof).
  // Bookmarks of the window left outside it go to its head. Raises
  // EqpLinkListError on a data owner and for a list of other data.
  void SetStartPos(TqpDoubleList* positionedList, bool strictStartPos);
  // The window ends with `positionedList`'s current item (its tail at Eof).
  // An end before the window's start moves the start onto that item as well.
  void SetEndPos(TqpDoubleList* positionedList, bool strictEndPos);

  void Add(void* item) override;
  void InsertAfterCurrent(void* item, bool moveCursorToNewItem) override;
  // A mirror deletes its items from the chain one by one.
  void Clear() override;
  TdllNotifyRecord* AddDataUser(TqpListBaseObject* listener, TqpNotificationPass pass) override;
  void RemoveDataUser(TqpListBaseObject* listener) override;
  TdllNotifyRecord* AddNodeDataUser(TdllNode* node, TqpListBaseObject* listener,
                                    TqpNotificationPass pass) override;
  void RemoveNodeDataUser(TdllNode* node, TqpListBaseObject* listener) override;
  void ItemNotification(void* item, TqpItemAction action) override;
  void NotifyDataUsers(TdllNode* node, TqpNodeOperation operation) override;
  void SetHead(TdllNode* node) override;
  void SetTail(TdllNode* node) override;
  void DetachFromList() override;
  // The lists tell a window of an insertion only when it MovesBorderOnInsertion.
  void ListChanged(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation) final;
  // Whether an insertion with `node` in `relation` to the new node can move a
  // pinned border of this window.
  bool MovesBorderOnInsertion(const TdllNode* node, TqpNodeRelation relation) const {
    return !isDataOwner_ && !changeInThisList_ &&
           ((strictStartPos_ && node == head_ && relation == nrPreviousNode) ||
            (strictEndPos_ && node == tail_ && relation == nrNextNode));
  }

 protected:
  void BeforeDestruction() override;

 private:
  // A mirror's data owner, pinning and record on it, taken from `mirrored`;
  // no border yet.
  void StartMirroring(TqpDoubleList* mirrored);
  void CheckPositionedList(TqpDoubleList* positionedList) const;
  // The tail follows the head in the chain.
  bool BordersInOrder() const;
  void ResetCursorIfOutside();
  // The same for the window's bookmarks other than its cursor.
  void ResetBookmarksIfOutside();
  // Whether a border on `node` must hear of changes there: an item node
  // may be deleted, and a pinned border moves on an insertion next to it;
  // a free border on one of the data owner's sentinels hears nothing.
  bool BorderHeeds(const TdllNode* node, bool strict) const;
  // `link` leaves its node's chain and joins `to`'s when the border there
  // heeds.
  void MoveBorderLink(TdllBorderLink& link, TdllNode* to, bool strict);
  // REQUIRES: a mirror with a data owner, and `node` another node than the
  // border's. The border moves there, its link with it.
  void MoveHead(TdllNode* node);
  void MoveTail(TdllNode* node);
  // The border `border` (with its `link` and its pinning `pinned`) goes to
  // `to`, pinned when `strict`. REQUIRES: a mirror.
  void PlaceBorder(TdllBorderLink& link, TdllNode*& border, bool& pinned, TdllNode* to,
                   bool strict);
  // Links or unlinks the borders after a pinning changed.
  void SyncBorderRecords();
  // Moves this window's bookmarks standing on `from` to `to`.
  void MoveBookmarks(TdllNode* from, TdllNode* to);
  // Detaches this window's bookmarks, its cursor last.
  void DetachListeners();
  // A mirror lets go of its data owner's chain: its listeners are detached,
  // its record dropped and its borders taken off their nodes.
  void LeaveChain();
  // A clear told in the second pass at `record`: when it is this mirror's
  // record on its data owner, the cursor hears it, in the turn a record of
  // its own would have had (made just after the window's, it would stand
  // just before it).
  void TellCursorOfClear(const TdllNotifyRecord* record);
  friend class TqpSimpleDoubleList;

  TqpDoubleList* dataOwner_ = nullptr;
  // A mirror's record on its data owner, kept so that leaving takes no walk.
  TdllNotifyRecord* dataOwnerRecord_ = nullptr;
  // A mirror's places on its borders' chains.
  TdllBorderLink headLink_;
  TdllBorderLink tailLink_;
  bool changeInThisList_ = false;
  bool isDataOwner_ = true;
  bool strictEndPos_ = false;
  bool strictStartPos_ = false;
};

// Inline: every cursor step comes here.
inline void TqpDoubleListBookmark::MoveToNode(TdllNode* node) {
  if (node == cursor_) return;
  if (linkToThis_) {
    // Only a bookmark on a node's chain has an entry in a deletion's order.
    if (pendingRecord_) {
      pendingRecord_->dllRequester = nullptr;
      pendingRecord_ = nullptr;
    }
    *linkToThis_ = nextOnNode_;
    if (nextOnNode_) nextOnNode_->linkToThis_ = linkToThis_;
    linkToThis_ = nullptr;
  }
  cursor_ = node;
  if (!node || !chain_) return;
  nextOnNode_ = node->dllnBookmarks;
  if (nextOnNode_) nextOnNode_->linkToThis_ = &nextOnNode_;
  node->dllnBookmarks = this;
  linkToThis_ = &node->dllnBookmarks;
  if (chain_->lateOtherRecords_ > 0) stamp_ = chain_->NextStamp();
}

// Inline, as every list's walk takes these steps.
inline bool TqpDoubleListBookmark::Bof() const {
  QpAssert(isValid_, "Invalid bookmark");
  return cursor_ == ownerList_->Head();
}

inline bool TqpDoubleListBookmark::Eof() const {
  QpAssert(isValid_, "Invalid bookmark");
  return cursor_ == ownerList_->Tail();
}

inline void TqpDoubleListBookmark::First() {
  QpAssert(isValid_, "Invalid bookmark");
  MoveToNode(ownerList_->Head()->dllnNext);
}

inline void TqpDoubleListBookmark::Last() {
  QpAssert(isValid_, "Invalid bookmark");
  MoveToNode(ownerList_->Tail()->dllnPrev);
}

inline void TqpDoubleListBookmark::Next() {
  if (!Eof()) MoveToNode(cursor_->dllnNext);
}

inline void TqpDoubleListBookmark::Previous() {
  if (!Bof()) MoveToNode(cursor_->dllnPrev);
}

}  // namespace qpsql

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qpsql/LinkList.h"

namespace qpsql {
namespace {

// Items are letters; a list reads as the string of its items ("-" for none).
char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
void* It(char c) {
  return &kLetters[c - 'A'];
}

std::string Items(const TqpSimpleDoubleList& list) {
  std::string out;
  for (const TdllNode* n = list.Head()->dllnNext; n != list.Tail(); n = n->dllnNext) {
    out += n->dllnData ? *static_cast<char*>(n->dllnData) : '-';
  }
  return out;
}

char At(const TqpListBookmark& bookmark) {
  void* item = bookmark.GetItem();
  return item ? *static_cast<char*>(item) : '-';
}

Owned<TqpSharedDoubleList> ListOf(const std::string& letters) {
  auto list = Make<TqpSharedDoubleList>();
  for (char c : letters) list->Add(It(c));
  return list;
}

Owned<TqpSharedDoubleList> MirrorOf(TqpDoubleList* list) {
  return Make<TqpSharedDoubleList>(TqpSharedDoubleList::MirrorOf{list});
}

template <typename E>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

TEST(LinkList, NewListAndTheReportLoop) {
  auto list = Make<TqpDoubleList>();
  EXPECT_TRUE(list->Bof());
  EXPECT_FALSE(list->Eof());
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->GetCurrentItem(); }),
            "Either Bof or Eof is true - no current item for the operation");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->GetFirstItem(); }),
            "There is no items in the list");
  list->First();
  EXPECT_TRUE(list->Eof());
  int visits = 0;
  for (list->First(); !list->Eof(); list->Next()) ++visits;
  EXPECT_EQ(visits, 0);

  for (char c : std::string("ABC")) list->Add(It(c));
  std::string seen;
  for (list->First(); !list->Eof(); list->Next())
    seen += *static_cast<char*>(list->GetCurrentItem());
  EXPECT_EQ(seen, "ABC");
  EXPECT_EQ(list->Count(), 3);
  list->Next();
  EXPECT_TRUE(list->Eof()) << "Next at Eof stays";
}

TEST(LinkList, CursorOperations) {
  auto list = ListOf("ABC");
  list->InsertAfterCurrent(It('X'), false);  // at Bof: first
  EXPECT_EQ(Items(*list), "XABC");
  list->Last();
  list->InsertAfterCurrent(It('Y'), true);
  EXPECT_EQ(Items(*list), "XABCY");
  EXPECT_EQ(list->GetCurrentItem(), It('Y'));
  list->Next();
  list->InsertAfterCurrent(It('Z'), false);  // at Eof: last
  EXPECT_EQ(Items(*list), "XABCYZ");
  EXPECT_TRUE(list->Locate(It('B')));
  EXPECT_FALSE(list->Locate(It('Q')));
  EXPECT_EQ(list->GetCurrentItem(), It('B'));
  list->SetCurrentItem(It('b' - 'a' + 'A' + 20));
  EXPECT_EQ(Items(*list), "XAVCYZ");
  list->Remove(It('X'));
  list->Remove(It('Q'));
  EXPECT_EQ(Items(*list), "AVCYZ");
  list->SetFirstItem(It('F'));
  list->SetLastItem(It('L'));
  EXPECT_EQ(Items(*list), "FVCYL");

  auto copy = Make<TqpDoubleList>();
  copy->Add(It('Q'));
  copy->CopyListContest(*list);
  EXPECT_EQ(Items(*copy), "FVCYL");
  EXPECT_TRUE(list->Eof()) << "the copied list's cursor ends at Eof";

  auto packed = ListOf("A");
  packed->Add(nullptr);
  packed->Add(nullptr);
  packed->Add(It('B'));
  packed->Pack();
  EXPECT_EQ(Items(*packed), "AB");
  EXPECT_EQ(packed->Count(), 2);
}

TEST(LinkList, DeletingTheCursorItemMovesEveryBookmarkOn) {
  auto list = ListOf("ABC");
  list->Locate(It('B'));
  auto second = list->GetBookmark();
  list->DeleteCurrent();
  EXPECT_EQ(Items(*list), "AC");
  EXPECT_EQ(list->GetCurrentItem(), It('C'));
  EXPECT_EQ(At(*second), 'C');
  list->DeleteCurrent();
  EXPECT_TRUE(list->Eof());
  EXPECT_TRUE(second->Eof());
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->DeleteCurrent(); }),
            "Either Bof or Eof is true - no current item for the operation");

  second->First();
  list->GotoBookmark(*second);
  EXPECT_EQ(list->GetCurrentItem(), It('A'));
  list->Clear();
  EXPECT_TRUE(second->Bof()) << "a clear resets bookmarks to the head";
  EXPECT_EQ(list->Count(), 0);
}

TEST(LinkList, StrictStartKeepsInsertionsAtTheHeadOutside) {
  for (bool strict : {true, false}) {
    SCOPED_TRACE(strict);
    auto list = ListOf("ABC");
    list->Locate(It('B'));
    auto mirror = MirrorOf(list.get());
    mirror->SetStartPos(list.get(), strict);
    EXPECT_EQ(Items(*mirror), "BC");
    list->Locate(It('A'));
    list->InsertAfterCurrent(It('X'), false);
    EXPECT_EQ(Items(*list), "AXBC");
    EXPECT_EQ(Items(*mirror), strict ? "BC" : "XBC");
    EXPECT_EQ(mirror->Count(), -1);
  }
}

TEST(LinkList, AnAddThroughAWindowJoinsItButNotAStrictNeighbour) {
  auto list = ListOf("AB");
  auto mine = MirrorOf(list.get());
  auto other = MirrorOf(list.get());
  for (auto* window : {mine.get(), other.get()}) {
    list->Locate(It('B'));
    window->SetStartPos(list.get(), true);
    list->Last();
    list->Next();
    window->SetEndPos(list.get(), true);
  }
  mine->Add(It('X'));
  EXPECT_EQ(Items(*list), "ABX");
  EXPECT_EQ(Items(*mine), "BX");
  EXPECT_EQ(Items(*other), "B");
}

TEST(LinkList, AnEmptyWindowPinnedAtBothEndsStaysEmptyAndWalkable) {
  auto list = ListOf("AB");
  list->Locate(It('A'));
  auto window = MirrorOf(list.get());
  window->SetStartPos(list.get(), true);
  window->SetEndPos(list.get(), true);
  window->First();
  window->DeleteCurrent();  // window A..A emptied: head and tail now adjacent
  EXPECT_EQ(Items(*window), "");
  list->First();
  list->Previous();
  list->InsertAfterCurrent(It('X'), false);
  EXPECT_EQ(Items(*list), "XB");
  EXPECT_NE(window->Head(), window->Tail());
  EXPECT_TRUE(TqpSimpleDoubleList::IsValidList(window->Head(), window->Tail()));
  window->First();
  EXPECT_TRUE(window->Eof());
}

TEST(LinkList, BookmarksOfAWindowFollowItsBorders) {
  auto list = ListOf("ABC");
  auto window = MirrorOf(list.get());
  window->Last();
  auto onC = window->GetBookmark();
  list->Locate(It('A'));
  window->SetEndPos(list.get(), false);
  EXPECT_EQ(Items(*window), "A");
  EXPECT_TRUE(onC->Bof());
  onC->Next();
  onC->Next();
  EXPECT_TRUE(onC->Eof());
}

TEST(LinkList, ClearingAWindowDeletesItsItemsOneByOne) {
  auto list = ListOf("ABCD");
  list->Locate(It('B'));
  auto window = MirrorOf(list.get());
  window->SetStartPos(list.get(), true);
  list->Locate(It('C'));
  window->SetEndPos(list.get(), true);
  EXPECT_EQ(Items(*window), "BC");
  auto outer = MirrorOf(list.get());
  auto onD = list->GetBookmark();
  onD->Last();
  window->Clear();
  EXPECT_EQ(Items(*list), "AD");
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(Items(*outer), "AD");
  EXPECT_EQ(At(*onD), 'D');

  window->Add(It('X'));
  EXPECT_EQ(Items(*list), "AXD");
  list->Clear();
  EXPECT_EQ(window->Head(), list->Head());
  EXPECT_EQ(window->Tail(), list->Tail());
  EXPECT_TRUE(onD->Bof());
}

TEST(LinkList, TheOwnerFreedBeforeItsMirrorsLeavesThemDetached) {
  auto list = ListOf("ABC");
  auto window = MirrorOf(list.get());
  auto onList = list->GetBookmark();
  window->First();
  auto onWindow = window->GetBookmark();
  list.reset();
  EXPECT_EQ(window->DataOwner(), nullptr);
  EXPECT_FALSE(onList->IsValid());
  EXPECT_FALSE(onWindow->IsValid());
  EXPECT_EQ(MessageOf<EqpListBookmarkError>([&] { onWindow->GetItem(); }),
            "Invalid bookmark: Can't get the item");
  EXPECT_EQ(MessageOf<EqpListBookmarkError>([&] { onList->SetItem(nullptr); }),
            "Invalid bookmark: Can't set the item");
  onWindow.reset();
  // A bookmark made on the window once it is detached lets go of it with
  // the window.
  auto late = window->GetBookmark();
  EXPECT_FALSE(late->IsValid());
  window.reset();
  EXPECT_EQ(late->OwnerList(), nullptr);
  late.reset();
  onList.reset();

  auto kept = ListOf("AB");
  MirrorOf(kept.get()).reset();
  EXPECT_EQ(Items(*kept), "AB");
}

TEST(LinkList, Errors) {
  auto list = ListOf("AB");
  auto other = ListOf("C");
  auto window = MirrorOf(list.get());
  auto plain = Make<TqpDoubleList>();
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->DeleteNode(list->Head()); }),
            "Can't delete Head or Tail node");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->SetStartPos(list.get(), true); }),
            "List is not a mirroring list: Can't set the start or end postions");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { window->SetEndPos(other.get(), true); }),
            "Lists do not share data: Can't set the start or end postions");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { window->SetStartPos(plain.get(), true); }),
            "Lists do not share data: Can't set the start or end postions");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { window->AddDataUser(list.get(), npFirstPass); }),
            "Can't add master list to the data users list");
  EXPECT_EQ(MessageOf<EqpAssertionFailed>([&] { list->SetHead(nullptr); }),
            "Changing Head node not allowed");
  EXPECT_EQ(MessageOf<EqpAssertionFailed>([&] { list->SetTail(nullptr); }),
            "Changing Tail node not allowed");
  EXPECT_EQ(MessageOf<EqpLinkListError>([&] { list->Cursor().SetCursor(other->Tail()); }),
            "New cursor is not part of the list");
  auto foreign = other->GetBookmark();
  EXPECT_THROW(list->GotoBookmark(*foreign), EqpLinkListError);
  EXPECT_EQ(Items(*list), "AB") << "a failed operation leaves the list unchanged";

  // A bookmark of a window fits the owner and the other way round.
  window->First();
  auto inWindow = window->GetBookmark();
  list->GotoBookmark(*inWindow);
  EXPECT_EQ(list->GetCurrentItem(), It('A'));
}

// A listener that releases another listener when it is told of a change.
class Releaser : public TqpListBaseObject {
 public:
  Owned<TqpDoubleListBookmark>* victim = nullptr;
  Owned<TqpSharedDoubleList>* window = nullptr;
  int told = 0;
  void ListChanged(TdllNode*, TqpNodeOperation, TqpNodeRelation) override {
    ++told;
    if (victim) victim->reset();
    if (window) window->reset();
  }
};

TEST(LinkList, AListenerMayReleaseAnotherDuringANotification) {
  auto list = ListOf("AB");
  list->First();
  auto kept = list->GetBookmark();
  auto released = list->GetBookmark();
  auto releaser = Make<Releaser>();
  releaser->victim = &released;
  list->AddNodeDataUser(list->Head()->dllnNext, releaser.get(), npFirstPass);
  list->DeleteCurrent();
  EXPECT_EQ(releaser->told, 1);
  EXPECT_EQ(released, nullptr);
  EXPECT_EQ(At(*kept), 'B');

  // A window released while the owner announces a clear.
  auto window = MirrorOf(list.get());
  auto clearer = Make<Releaser>();
  clearer->window = &window;
  list->AddDataUser(clearer.get(), npFirstPass);
  list->Clear();
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(kept->Bof());
  list->RemoveDataUser(clearer.get());
}

// A random run of list operations: a data owner, up to six windows on it
// (or on each other) and up to eight bookmarks. Items are ints holding their
// own place in the pool.
struct RandomLists {
  explicit RandomLists(unsigned seed, size_t items) : random(seed), pool(items) {
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<int>(i);
  }
  size_t Pick(size_t n) { return static_cast<size_t>(random() % n); }
  TqpDoubleList* AnyList() {
    const size_t k = Pick(windows.size() + 1);
    return k == windows.size() ? static_cast<TqpDoubleList*>(list.get()) : windows[k].get();
  }
  void MoveSomewhere(TqpDoubleList* l) {
    l->First();
    for (size_t steps = Pick(6); steps > 0; --steps) l->Next();
  }
  // Operation `op` (0 to 10) on `target`; `beforeDelete` sees the node about
  // to be deleted, `beforeClear` runs before a clear, done once in
  // `clearOneIn` times.
  void Step(size_t op, TqpDoubleList* target, size_t clearOneIn,
            const std::function<void(TdllNode*)>& beforeDelete = {},
            const std::function<void()>& beforeClear = {}) {
    switch (op) {
      case 0:
      case 1:
        target->Add(&pool[nextItem++]);
        break;
      case 2:
      case 3:
        MoveSomewhere(target);
        target->InsertAfterCurrent(&pool[nextItem++], Pick(2) == 0);
        break;
      case 4:
      case 5:
        MoveSomewhere(target);
        if (target->Bof() || target->Eof()) break;
        if (beforeDelete) beforeDelete(target->GetCursorNode());
        target->DeleteCurrent();
        break;
      case 6:
        if (windows.size() < 6) {
          windows.push_back(MirrorOf(target));
        } else {
          // Bookmarks of a freed window become invalid; drop them with it.
          const auto gone = windows.begin() + Pick(windows.size());
          std::erase_if(bookmarks, [&](const auto& b) { return b->OwnerList() == gone->get(); });
          windows.erase(gone);
        }
        break;
      case 7:
        if (!windows.empty()) {
          auto& w = windows[Pick(windows.size())];
          MoveSomewhere(list.get());
          if (Pick(2))
            w->SetStartPos(list.get(), Pick(2) == 0);
          else
            w->SetEndPos(list.get(), Pick(2) == 0);
        }
        break;
      case 8:
        if (bookmarks.size() < 8) {
          MoveSomewhere(target);
          bookmarks.push_back(target->GetBookmark());
        } else {
          bookmarks.erase(bookmarks.begin() + Pick(bookmarks.size()));
        }
        break;
      case 9:
        if (Pick(clearOneIn) == 0) {
          if (beforeClear) beforeClear();
          target->Clear();
        }
        break;
      case 10:
        if (!bookmarks.empty()) {
          auto& b = bookmarks[Pick(bookmarks.size())];
          if (Pick(2))
            b->Next();
          else
            b->Previous();
        }
        break;
    }
  }

  // Each window still runs from its head to its tail, every bookmark stands
  // in its list and the owner's count is right.
  void CheckSound() const {
    int count = 0;
    for (const TdllNode* n = list->Head()->dllnNext; n != list->Tail(); n = n->dllnNext) ++count;
    ASSERT_EQ(list->Count(), count);
    for (const auto& w : windows) {
      ASSERT_NE(w->Head(), w->Tail());
      ASSERT_TRUE(TqpSimpleDoubleList::IsValidList(w->Head(), w->Tail()));
      ASSERT_TRUE(list->IsNodeInList(w->Head()) && list->IsNodeInList(w->Tail()));
      ASSERT_TRUE(w->IsNodeInList(w->GetCursorNode()));
    }
    for (const auto& b : bookmarks) {
      ASSERT_TRUE(b->IsValid());
      ASSERT_TRUE(b->OwnerList()->IsNodeInList(b->Cursor()));
    }
  }

  std::mt19937 random;
  std::vector<int> pool;
  size_t nextItem = 0;
  Owned<TqpSharedDoubleList> list = Make<TqpSharedDoubleList>();
  std::vector<Owned<TqpSharedDoubleList>> windows;
  std::vector<Owned<TqpDoubleListBookmark>> bookmarks;
};

// After every random operation each window still runs from its head to its
// tail, every bookmark stands in its list and the owner's count is right.
class LinkListRandom : public testing::TestWithParam<unsigned> {};

TEST_P(LinkListRandom, OperationsKeepWindowsAndBookmarksSound) {
  RandomLists run(GetParam(), 100000);
  auto& list = run.list;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    TqpDoubleList* target = run.AnyList();
    run.Step(run.Pick(11), target, 8);
    ASSERT_NO_FATAL_FAILURE(run.CheckSound());
  }
  list.reset();
  for (const auto& w : run.windows) EXPECT_EQ(w->DataOwner(), nullptr);
  for (const auto& b : run.bookmarks) EXPECT_FALSE(b->IsValid());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LinkListRandom, testing::Values(1u, 7u, 20261226u));

// A window born at the cursor of a list is the window a copy of that list
// becomes when its start is then pinned at that cursor: the same borders,
// pinning and cursor at birth, and the same after every later operation of
// a random run around both (windows of windows, pinned ends, clears).
class LinkListBornAtCursor : public testing::TestWithParam<unsigned> {};

TEST_P(LinkListBornAtCursor, IsTheCopyWithItsStartPinnedThere) {
  RandomLists run(GetParam(), 100000);
  Owned<TqpSharedDoubleList> born;
  Owned<TqpSharedDoubleList> moved;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    TqpDoubleList* target = run.AnyList();
    if (!born || run.Pick(5) == 0) {
      run.MoveSomewhere(target);
      if (run.Pick(4) == 0) target->Last();
      if (run.Pick(4) == 0) target->Next();
      born = Make<TqpSharedDoubleList>(TqpSharedDoubleList::MirrorFromCursorOf{target});
      moved = MirrorOf(target);
      moved->SetStartPos(target, true);
    } else {
      run.Step(run.Pick(11), target, 8);
    }
    ASSERT_NO_FATAL_FAILURE(run.CheckSound());
    ASSERT_EQ(born->Head(), moved->Head());
    ASSERT_EQ(born->Tail(), moved->Tail());
    ASSERT_EQ(born->StrictStartPos(), moved->StrictStartPos());
    ASSERT_EQ(born->StrictEndPos(), moved->StrictEndPos());
    ASSERT_EQ(born->GetCursorNode(), moved->GetCursorNode());
  }
  run.list.reset();
  EXPECT_EQ(born->DataOwner(), nullptr);
  EXPECT_EQ(moved->DataOwner(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LinkListBornAtCursor, testing::Values(2u, 9u, 20261229u));

// The FNV-1a digest of a run's log.
uint64_t Digest(const std::string& log) {
  uint64_t digest = 1469598103934665603ull;
  for (unsigned char c : log) digest = (digest ^ c) * 1099511628211ull;
  return digest;
}

// Logs every notification it gets, as the item of the node it was told about,
// then runs `onTold` (when given).
class RecordingListener : public TqpListBaseObject {
 public:
  explicit RecordingListener(std::string& log, std::function<void()> onTold = {})
      : log_(log), onTold_(std::move(onTold)) {}
  void ListChanged(TdllNode* node, TqpNodeOperation operation, TqpNodeRelation relation) override {
    log_ += 'n';
    log_ += std::to_string(operation * 3 + relation);
    log_ += node && node->dllnData ? std::to_string(*static_cast<int*>(node->dllnData)) : "-";
    if (onTold_) onTold_();
  }

 private:
  std::string& log_;
  std::function<void()> onTold_;
};

// Writes its name into a shared log when told of a change.
class NamedListener : public TqpListBaseObject {
 public:
  NamedListener(std::string& log, char name) : log_(log), name_(name) {}
  void ListChanged(TdllNode*, TqpNodeOperation, TqpNodeRelation) override { log_ += name_; }

 private:
  std::string& log_;
  char name_;
};

// A window's cursor hears its data owner's clear in the second pass, in the
// turn of the window's arrival: a second-pass listener that came later hears
// first and still sees the cursor on its item, one that came earlier sees it
// back at the head. A cursor detached on its own hears nothing.
TEST(LinkList, AWindowCursorHearsAClearInTheTurnOfItsWindow) {
  auto list = ListOf("AB");
  std::string seen;
  auto window = MirrorOf(list.get());
  auto detached = MirrorOf(list.get());
  auto seeCursor = [&] { seen += At(window->Cursor()); };
  auto before = Make<RecordingListener>(seen, seeCursor);
  auto after = Make<RecordingListener>(seen, seeCursor);
  list->AddDataUser(before.get(), npSecondPass);
  // The window is made again so that `before` is older than it.
  window = MirrorOf(list.get());
  window->First();
  list->AddDataUser(after.get(), npSecondPass);
  detached->Cursor().DetachFromList();
  list->Clear();
  EXPECT_EQ(seen, "n6-An6--");
  EXPECT_TRUE(window->Bof());
  EXPECT_FALSE(detached->Cursor().IsValid());
  list->RemoveDataUser(after.get());
  list->RemoveDataUser(before.get());
}

// A listener registered on one node in both passes loses its newest record
// first, whichever pass that is; the first pass is told before the second.
TEST(LinkList, RemovingANodeListenerDropsItsNewestRecord) {
  struct Case {
    std::vector<std::pair<char, TqpNotificationPass>> registrations;  // oldest first
    std::string toldOnDelete;                                         // after one removal of L
  };
  const std::vector<Case> cases = {
      {{{'L', npSecondPass}, {'A', npSecondPass}, {'L', npFirstPass}}, "AL"},
      {{{'L', npFirstPass}, {'A', npSecondPass}, {'L', npSecondPass}}, "LA"},
      {{{'L', npFirstPass}, {'A', npFirstPass}, {'L', npFirstPass}}, "AL"},
      {{{'A', npSecondPass}, {'L', npSecondPass}, {'L', npFirstPass}}, "LA"},
      {{{'L', npSecondPass}, {'A', npFirstPass}}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.toldOnDelete));
    std::string log;
    auto list = ListOf("AB");
    auto a = Make<NamedListener>(log, 'A');
    auto l = Make<NamedListener>(log, 'L');
    TdllNode* node = list->Head()->dllnNext;
    for (const auto& [who, pass] : c.registrations)
      list->AddNodeDataUser(node, who == 'A' ? a.get() : l.get(), pass);
    list->RemoveNodeDataUser(node, l.get());
    list->First();
    list->DeleteCurrent();
    EXPECT_EQ(log, c.toldOnDelete);
    EXPECT_EQ(Items(*list), "B");
  }
}

// Calls `told` when told of a change.
class CallingListener : public TqpListBaseObject {
 public:
  explicit CallingListener(std::function<void()> told) : told_(std::move(told)) {}
  void ListChanged(TdllNode*, TqpNodeOperation, TqpNodeRelation) override { told_(); }

 private:
  std::function<void()> told_;
};

// On a deleted node the first pass (plain listener x, the window's end)
// hears before the second (plain listener a, the bookmark), and within a
// pass the latest to arrive hears first: x and a log where the bookmark and
// the window's end stand when told.
TEST(LinkList, ADeletedNodesListenersHearInTheOrderTheyArrived) {
  struct Case {
    std::string arrivals;  // on node B, oldest first
    std::string told;
  };
  const std::vector<Case> cases = {
      {"xwak", "xBCaCC"},
      {"wxka", "xBBaBC"},
      {"akxw", "xBCaCC"},
      {"kawx", "xBBaBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrivals);
    auto list = ListOf("ABCD");
    auto window = MirrorOf(list.get());
    list->First();
    auto bookmark = list->GetBookmark();
    std::string log;
    auto where = [&](char name) {
      return [&log, &bookmark, &window, name] {
        log += name;
        log += At(*bookmark);
        const void* end = window->Tail()->dllnData;
        log += end ? *static_cast<const char*>(end) : 'T';
      };
    };
    auto x = Make<CallingListener>(where('x'));
    auto a = Make<CallingListener>(where('a'));
    TdllNode* b = list->Head()->dllnNext->dllnNext;
    for (char arrival : c.arrivals) {
      switch (arrival) {
        case 'x':
          list->AddNodeDataUser(b, x.get(), npFirstPass);
          break;
        case 'a':
          list->AddNodeDataUser(b, a.get(), npSecondPass);
          break;
        case 'k':
          bookmark->Next();
          break;
        case 'w':
          window->SetEndPos(list.get(), false);
          break;
      }
    }
    ASSERT_EQ(At(*bookmark), 'B');
    ASSERT_EQ(window->Tail(), b);
    list->Next();
    list->DeleteCurrent();
    EXPECT_EQ(log, c.told);
    EXPECT_EQ(At(*bookmark), 'C');
    EXPECT_EQ(Items(*window), "A");
  }
}

// The same random operations on windows, bookmarks and plain listeners give
// the same items, cursors and notifications, in the same order, as the list
// machinery has always given: the digest of the run's log is fixed. With
// `whereWhenTold`, a plain listener also logs where every cursor stands when
// it is told, so the order in which it and the bookmarks on a deleted node
// hear shows; with `stepWhenTold` it sometimes steps a bookmark as well, so
// that a bookmark moved during a notification shows what it is told; with
// `ownerCursorWhenTold` it logs where the data owner's own cursor stands, so
// the turn in which that cursor hears a clear shows.
struct ObservableRun {
  unsigned seed;
  uint64_t digest;
  bool whereWhenTold = false;
  bool stepWhenTold = false;
  bool ownerCursorWhenTold = false;
};

class LinkListObservable : public testing::TestWithParam<ObservableRun> {};

TEST_P(LinkListObservable, RandomRunsLogWhatTheyAlwaysLogged) {
  RandomLists run(GetParam().seed, 20000);
  auto& list = run.list;
  std::string log;
  std::vector<Owned<RecordingListener>> listeners;
  std::vector<TdllNode*> registered;
  auto itemText = [](const void* item) {
    return item ? std::to_string(*static_cast<const int*>(item)) : std::string("-");
  };
  auto onTold = [&] {
    if (GetParam().whereWhenTold) {
      log += "@";
      for (const auto& w : run.windows) log += "c" + itemText(w->GetCursorNode()->dllnData);
      for (const auto& b : run.bookmarks) log += "b" + itemText(b->Cursor()->dllnData);
    }
    if (GetParam().ownerCursorWhenTold) log += "o" + itemText(list->GetCursorNode()->dllnData);
    if (GetParam().stepWhenTold && !run.bookmarks.empty() && run.Pick(3) == 0) {
      auto& b = run.bookmarks[run.Pick(run.bookmarks.size())];
      if (b->Cursor()->dllnData) b->Previous();
    }
  };
  // A plain listener on the node to go leaves it first.
  auto leaveNode = [&](TdllNode* node) {
    std::erase_if(registered, [&](TdllNode* r) {
      if (r != node) return false;
      for (auto& l : listeners) list->RemoveNodeDataUser(node, l.get());
      return true;
    });
  };
  for (int step = 0; step < 3000; ++step) {
    TqpDoubleList* target = run.AnyList();
    log += "|" + std::to_string(step) + ":";
    const size_t op = run.Pick(12);
    if (op < 11) {
      run.Step(op, target, 10, leaveNode, [&] { registered.clear(); });
    } else if (listeners.size() < 3) {
      // Each plain listener listens to the whole list and to a few item
      // nodes, in either pass.
      listeners.push_back(Make<RecordingListener>(log, onTold));
      list->AddDataUser(listeners.back().get(), run.Pick(2) ? npFirstPass : npSecondPass);
    } else if (registered.size() < 6 && !target->IsEmpty()) {
      run.MoveSomewhere(target);
      TdllNode* node = target->GetCursorNode();
      if (!target->Bof() && !target->Eof() &&
          std::find(registered.begin(), registered.end(), node) == registered.end()) {
        for (auto& l : listeners)
          list->AddNodeDataUser(node, l.get(), run.Pick(2) ? npFirstPass : npSecondPass);
        registered.push_back(node);
      }
    }
    for (const auto& w : run.windows) {
      log += "w";
      for (const TdllNode* n = w->Head()->dllnNext; n != w->Tail(); n = n->dllnNext)
        log += itemText(n->dllnData) + ",";
      log += "c" + itemText(w->GetCursorNode()->dllnData);
    }
    for (const auto& b : run.bookmarks) log += "b" + itemText(b->Cursor()->dllnData);
  }
  for (TdllNode* node : registered)
    for (auto& l : listeners) list->RemoveNodeDataUser(node, l.get());
  for (auto& l : listeners) list->RemoveDataUser(l.get());
  EXPECT_EQ(Digest(log), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, LinkListObservable,
    testing::Values(ObservableRun{3u, 0xa009c663daec40a0ull},
                    ObservableRun{11u, 0x9131bf93c28fa01full},
                    ObservableRun{20261227u, 0x5993351c634344e3ull},
                    ObservableRun{4u, 0xb67f2df1753fd58full, true},
                    ObservableRun{12u, 0xd9dc02a94064d0eaull, true},
                    ObservableRun{5u, 0xcd53ae82a3eb0de2ull, true, true},
                    ObservableRun{17u, 0x107ab5fd134a4484ull, true, true},
                    ObservableRun{6u, 0x51d3c4042ca5fa24ull, false, false, true},
                    ObservableRun{19u, 0x370dac26569a26dfull, true, true, true}));

// Random runs that move window borders the way statement parts do: a window
// is positioned by the data owner or by any window on it (itself included),
// often at the place it already has or one node off, with either pinning;
// bookmarks on several windows step, jump and synchronise meanwhile. Every
// state after every step (items, borders' pinning, cursors, bookmarks) goes
// into a log whose digest is what the list machinery has always given.
class LinkListWindowMoves : public testing::TestWithParam<std::pair<unsigned, uint64_t>> {};

TEST_P(LinkListWindowMoves, RandomBorderMovesLogWhatTheyAlwaysLogged) {
  RandomLists run(GetParam().first, 20000);
  auto& list = run.list;
  std::string log;
  auto itemText = [](const TdllNode* node) {
    return node->dllnData ? std::to_string(*static_cast<const int*>(node->dllnData))
                          : std::string(node->dllnPrev ? (node->dllnNext ? "-" : "T") : "H");
  };
  // The positioned list's cursor: somewhere, where it is, or one node off.
  auto placeCursor = [&](TqpDoubleList* positioned) {
    switch (run.Pick(4)) {
      case 0:
        run.MoveSomewhere(positioned);
        break;
      case 1:
        positioned->Next();
        break;
      case 2:
        positioned->Previous();
        break;
      default:
        break;
    }
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    log += "|" + std::to_string(step) + ":";
    TqpDoubleList* target = run.AnyList();
    const size_t op = run.Pick(14);
    if (op < 11 && op != 7) {
      run.Step(op, target, 12);
    } else if (op == 7 || op == 11) {
      if (run.windows.empty()) continue;
      auto& w = run.windows[run.Pick(run.windows.size())];
      TqpDoubleList* positioned = run.Pick(3) == 0 ? w.get() : run.AnyList();
      placeCursor(positioned);
      const bool strict = run.Pick(2) == 0;
      if (run.Pick(2)) {
        w->SetStartPos(positioned, strict);
        log += "s";
      } else {
        w->SetEndPos(positioned, strict);
        log += "e";
      }
    } else if (op == 12) {
      if (run.bookmarks.empty()) continue;
      auto& b = run.bookmarks[run.Pick(run.bookmarks.size())];
      switch (run.Pick(4)) {
        case 0:
          b->First();
          break;
        case 1:
          b->Last();
          break;
        case 2:
          b->Reset();
          break;
        default:
          b->Next();
          break;
      }
    } else {
      if (run.bookmarks.size() < 2) continue;
      auto& to = run.bookmarks[run.Pick(run.bookmarks.size())];
      auto& from = run.bookmarks[run.Pick(run.bookmarks.size())];
      try {
        to->Syncronize(*from);
        log += "y";
      } catch (const EqpLinkListError&) {
        log += "n";
      }
    }
    ASSERT_NO_FATAL_FAILURE(run.CheckSound());
    for (const auto& w : run.windows) {
      log += "w" + itemText(w->Head()) + "<";
      for (const TdllNode* n = w->Head()->dllnNext; n != w->Tail(); n = n->dllnNext)
        log += itemText(n) + ",";
      log += ">" + itemText(w->Tail()) + (w->StrictStartPos() ? "S" : "") +
             (w->StrictEndPos() ? "E" : "") + "c" + itemText(w->GetCursorNode());
    }
    for (const auto& b : run.bookmarks) log += "b" + itemText(b->Cursor());
  }
  list.reset();
  for (const auto& w : run.windows) EXPECT_EQ(w->DataOwner(), nullptr);
  EXPECT_EQ(Digest(log), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LinkListWindowMoves,
                         testing::Values(std::pair{5u, 0xef2b867f7b0272b0ull},
                                         std::pair{13u, 0x918b33ab5437c1b1ull},
                                         std::pair{20261228u, 0xacbdfa611b184884ull}));

}  // namespace
}  // namespace qpsql

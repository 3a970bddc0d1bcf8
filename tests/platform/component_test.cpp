/*
 * Tests the compile-time and runtime algebra of TSet, and the ownership, notification, naming and
 * loading rules of TComponent and TPersistent. TProbe is the shared fixture: it appends its
 * destruction, each Notification and each Loaded call to a log, so most tests compare that log
 * with an exact expected sequence. Logs are cleared after setup so construction notices do not
 * count. The probe's destructor calls Destroying itself, so notices still reach a complete TProbe.
 */
#include "platform/component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/tset.h"

namespace zeb {
namespace {

// ---------------------------------------------------------------------------------------------
// TSet

enum TColorChannel : uint8_t { chRed, chGreen, chBlue, chAlpha };
// TWide values reach 255, so the default bound must cover 255, while an explicit bound of 64
// rejects wMiddle further down.
enum TWide : uint8_t { wFirst = 0, wMiddle = 100, wLast = 255 };

using TChannels = TSet<TColorChannel>;

// The algebra must be usable in constant expressions.
constexpr TChannels kRGB{chRed, chGreen, chBlue};
// Each assertion fails the build if an operation is not constexpr or gives a wrong set; minus is
// difference and star is intersection.
static_assert(kRGB.Count() == 3 && kRGB.Contains(chGreen) && !kRGB.Contains(chAlpha));
static_assert(kRGB - TChannels{chGreen} == TChannels{chRed, chBlue});
static_assert((kRGB * TChannels{chBlue, chAlpha}) == TChannels{chBlue});
static_assert(TChannels{}.Empty() && TSet<TWide>{wLast}.Contains(wLast));

TEST(PlatformTSet, AlgebraFollowsSetSemantics) {
  const TChannels a{chRed, chGreen};
  const TChannels b{chGreen, chBlue};
  struct Case {
    TChannels result, expected;
  };
  // With a={Red,Green} and b={Green,Blue}, a-b keeps Red and b-a keeps Blue, so difference is not
  // symmetric; a+a equals a because union adds no duplicates.
  const Case cases[] = {
      {a + b, {chRed, chGreen, chBlue}},
      {a - b, {chRed}},
      {b - a, {chBlue}},
      {a * b, {chGreen}},
      {a * TChannels{}, {}},
      {a + a, a},
      {(a + b) - (a * b), {chRed, chBlue}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
  EXPECT_TRUE(TChannels{chGreen}.IsSubsetOf(a));
  EXPECT_FALSE(b.IsSubsetOf(a));
  EXPECT_NE(a, b);
}

TEST(PlatformTSet, IncludeExcludeAndCountOverAllWords) {
  TSet<TWide> set;
  // Include returns the set so calls chain; the repeated wLast leaves Count at 3, and the repeated
  // Exclude below is harmless.
  set.Include(wFirst).Include(wMiddle).Include(wLast).Include(wLast);
  EXPECT_EQ(set.Count(), 3);
  EXPECT_TRUE(set.Contains(wMiddle));
  set.Exclude(wMiddle).Exclude(wMiddle);
  EXPECT_EQ(set, (TSet<TWide>{wFirst, wLast}));
  // 64 was never included, so Contains is false even though it lies between members.
  EXPECT_FALSE(set.Contains(static_cast<TWide>(64)));

  // The second template argument bounds the set; 100 lies outside it, so Include throws and the
  // set stays without it.
  TSet<TWide, 64> small;
  EXPECT_THROW(small.Include(wMiddle), EListError);  // beyond the declared bound
  EXPECT_FALSE(small.Contains(wMiddle));
}

// ---------------------------------------------------------------------------------------------
// TComponent

using Log = std::vector<std::string>;

// Records its destruction and every notification it receives.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, const std::string& name, Log& log) : TComponent(owner), FLog(log) {
    SetName(name);
  }
  ~TProbe() override {
    FLog.push_back("~" + Name());
    Destroying();  // notifications and owned components while this object is still whole
  }

  // Optional hook a test sets to act on a notice; it runs after the log entry is written.
  std::function<void(TComponent*, TOperation)> OnNotification;
  int LoadedCalls = 0;
  bool WasLoadingInLoaded = false;

 protected:
  // Logs own name, then " +" for opInsert or " -" for any other operation, then the other name;
  // expected logs match this format.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    FLog.push_back(Name() + (Operation == opInsert ? " +" : " -") + AComponent->Name());
    if (OnNotification) OnNotification(AComponent, Operation);
  }
  void Loaded() override {
    ++LoadedCalls;
    // Records whether csLoading is still set when Loaded runs, before the base Loaded is called.
    WasLoadingInLoaded = ComponentState().Contains(csLoading);
    FLog.push_back("loaded " + Name());
    TComponent::Loaded();
  }

 private:
  Log& FLog;
};

// Children go in reverse insertion order and each child's own children after it; no "Owner -"
// entries appear, so the owner is not told as its children leave.
TEST(PlatformComponent, OwnerFreesChildrenLastInsertedFirst) {
  Log log;
  auto* owner = new TProbe(nullptr, "Owner", log);
  auto* first = new TProbe(owner, "First", log);
  new TProbe(owner, "Second", log);
  new TProbe(first, "Grandchild", log);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), first);
  EXPECT_EQ(first->Owner(), owner);
  EXPECT_EQ(first->ComponentIndex(), 0);
  log.clear();
  delete owner;
  EXPECT_EQ(log, (Log{"~Owner", "~Second", "~First", "~Grandchild"}));
}

TEST(PlatformComponent, ChildDeletedByCallerLeavesItsOwner) {
  Log log;
  TProbe owner(nullptr, "Owner", log);
  auto* a = new TProbe(&owner, "A", log);
  auto* b = new TProbe(&owner, "B", log);
  log.clear();
  delete a;
  // Deleting a child directly notifies the owner with opRemove after the child's destructor line,
  // and the remaining child shifts to index 0.
  EXPECT_EQ(log, (Log{"~A", "Owner -A"}));
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  EXPECT_EQ(b->ComponentIndex(), 0);
  EXPECT_THROW(owner.Components(1), EListError);
}

TEST(PlatformComponent, FreeNotificationIsMutualAndUnlinkedOnEitherSide) {
  // Runs both orders because the link is mutual: the survivor must hear of the first deletion, and
  // the second deletion must not reach the freed one.
  for (bool destroyViewFirst : {false, true}) {
    Log log;
    auto* model = new TProbe(nullptr, "Model", log);
    auto* view = new TProbe(nullptr, "View", log);
    model->FreeNotification(view);
    model->FreeNotification(view);  // a second request adds no second link
    TProbe* first = destroyViewFirst ? view : model;
    TProbe* second = destroyViewFirst ? model : view;
    const std::string firstName = first->Name();
    const std::string secondName = second->Name();
    log.clear();
    delete first;
    delete second;  // must not reach the destroyed peer
    EXPECT_EQ(log, (Log{"~" + firstName, secondName + " -" + firstName, "~" + secondName}));
  }
}

TEST(PlatformComponent, RemoveFreeNotificationStopsTheNotice) {
  Log log;
  auto* model = new TProbe(nullptr, "Model", log);
  TProbe view(nullptr, "View", log);
  model->FreeNotification(&view);
  // Removal is called from the view's side with the model as argument, yet it still stops the
  // model's notice to the view.
  view.RemoveFreeNotification(model);
  log.clear();
  delete model;
  EXPECT_EQ(log, (Log{"~Model"}));
}

// A notified component frees another component that was linked to the one being destroyed:
// the destroyed component's list must not yield the freed peer afterwards.
TEST(PlatformComponent, NotifiedComponentMayFreeAnotherLinkedPeer) {
  Log log;
  auto* source = new TProbe(nullptr, "Source", log);
  auto* keeper = new TProbe(nullptr, "Keeper", log);
  auto* victim = new TProbe(nullptr, "Victim", log);
  source->FreeNotification(victim);
  source->FreeNotification(keeper);  // told first: the last link is served first
  victim->FreeNotification(keeper);
  // Keeper deletes Victim while Source is still walking its links; nulling victim makes the hook
  // act once and keeps the final log check meaningful.
  keeper->OnNotification = [&](TComponent* gone, TOperation op) {
    if (gone == source && op == opRemove && victim) {
      delete victim;
      victim = nullptr;
    }
  };
  log.clear();
  delete source;
  // The victim also tells the half-destroyed source, which is still whole at that point.
  EXPECT_EQ(log, (Log{"~Source", "Keeper -Source", "~Victim", "Keeper -Victim", "Source -Victim"}));
  EXPECT_EQ(victim, nullptr);
  delete keeper;
}

// A child destroyed through its owner already has csDestroying set by the time the watcher is
// told.
TEST(PlatformComponent, OwnedComponentsAreDestroyingWhenPeersHearOfThem) {
  Log log;
  TProbe watcher(nullptr, "Watcher", log);
  auto* owner = new TProbe(nullptr, "Owner", log);
  auto* child = new TProbe(owner, "Child", log);
  child->FreeNotification(&watcher);
  bool childWasDestroying = false;
  watcher.OnNotification = [&](TComponent* gone, TOperation) {
    childWasDestroying = gone->ComponentState().Contains(csDestroying);
  };
  delete owner;
  EXPECT_TRUE(childWasDestroying);
  EXPECT_EQ(log.back(), "Watcher -Child");
}

TEST(PlatformComponent, OwnerIsToldOfInsertAndRemove) {
  Log log;
  TProbe first(nullptr, "First", log);
  TProbe second(nullptr, "Second", log);
  TProbe item(nullptr, "Item", log);
  log.clear();
  first.InsertComponent(&item);
  second.InsertComponent(&item);  // moves it over
  second.RemoveComponent(&item);
  // Moving to a new owner removes it from the old one first: First hears -Item before Second hears
  // +Item.
  EXPECT_EQ(log, (Log{"First +Item", "First -Item", "Second +Item", "Second -Item"}));
  EXPECT_EQ(item.Owner(), nullptr);
  EXPECT_EQ(first.ComponentCount() + second.ComponentCount(), 0);
  // second now belongs to first, so making first a child of second would close a loop; the last
  // line leaves no ownership between the stack objects before they go out of scope.
  first.InsertComponent(&second);
  EXPECT_THROW(second.InsertComponent(&first), EComponentError);  // a cycle
  first.RemoveComponent(&second);
}

TEST(PlatformComponent, NamesAreIdentifiersUniqueWithinTheOwner) {
  Log log;
  TProbe owner(nullptr, "Owner", log);
  auto* a = new TProbe(&owner, "Alpha_1", log);
  // FindComponent ignores case and returns nullptr for unknown or empty names.
  EXPECT_EQ(owner.FindComponent("ALPHA_1"), a);
  EXPECT_EQ(owner.FindComponent("Beta"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  auto* b = new TProbe(&owner, "", log);
  // The duplicate check ignores case too; the rejected samples show a leading digit, a space, a
  // hyphen and a non-ASCII letter all fail.
  EXPECT_THROW(b->SetName("alpha_1"), EComponentError);
  for (const char* bad : {"1abc", "a b", "a-b", "é"})
    EXPECT_THROW(b->SetName(bad), EComponentError);
  b->SetName("_beta2");
  EXPECT_EQ(owner.FindComponent("_BETA2"), b);
  a->SetName("ALPHA_1");  // the same component may change the case of its own name
  EXPECT_EQ(a->Name(), "ALPHA_1");
  // Tag keeps a 64-bit value; minus two to the fortieth does not fit in 32 bits.
  a->SetTag(-(int64_t{1} << 40));
  EXPECT_EQ(a->Tag(), -(int64_t{1} << 40));
}

TEST(PlatformComponent, LoadingMarksTheTreeAndLoadedRunsChildrenFirst) {
  Log log;
  TProbe owner(nullptr, "Owner", log);
  auto* child = new TProbe(&owner, "Child", log);
  // BeginLoading sets csLoading on the owner and on its child.
  owner.BeginLoading();
  EXPECT_EQ(owner.ComponentState(), TComponentState{csLoading});
  EXPECT_TRUE(child->ComponentState().Contains(csLoading));
  log.clear();
  owner.EndLoading();
  // EndLoading calls Loaded on the child before the owner, with csLoading still set during Loaded,
  // and clears the state on both afterwards.
  EXPECT_EQ(log, (Log{"loaded Child", "loaded Owner"}));
  EXPECT_TRUE(owner.WasLoadingInLoaded);
  EXPECT_TRUE(owner.ComponentState().Empty());
  EXPECT_TRUE(child->ComponentState().Empty());
}

// Two unrelated TPersistent subclasses, neither of which adds Assign support for the other.
class TSettings : public TPersistent {};
class TOtherSettings : public TPersistent {};

TEST(PlatformComponent, UnsupportedAssignNamesBothClasses) {
  TSettings settings;
  TOtherSettings other;
  try {
    settings.Assign(&other);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The message names the source class first and the target second.
    EXPECT_STREQ(e.what(), "Cannot assign a TOtherSettings to a TSettings");
  }
  // A null source also throws EConvertError.
  EXPECT_THROW(settings.Assign(nullptr), EConvertError);
}

}  // namespace
}  // namespace zeb

/*
 * Implements the component tree: a TComponent may have an owner that lists it in FComponents and
 * deletes it when the owner is destroyed, and may be linked both ways to peers through
 * FFreeNotifies so each is told with opRemove when the other goes. Destruction runs Destroying
 * once: it marks the whole subtree csDestroying, tells linked peers, then deletes owned children
 * last to first. Names must be identifiers and unique, ignoring ASCII case, within one owner.
 * BeginLoading and EndLoading walk the subtree, and Loaded clears the loading flag.
 */
#include "platform/component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/ascii.h"

namespace zeb {

namespace {

// True for a non-empty ASCII identifier, a letter or underscore then letters, digits or
// underscores: "_1a" passes, "1a" fails.
bool IsIdentifier(const std::string& s) {
  auto isStart = [](char c) { return IsAsciiLetter(c) || c == '_'; };
  auto isPart = [&](char c) { return isStart(c) || IsAsciiDigit(c); };
  return !s.empty() && isStart(s.front()) && std::all_of(s.begin() + 1, s.end(), isPart);
}

// Removes the first match only; a missing item is ignored.
void EraseOne(std::vector<TComponent*>& list, const TComponent* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TObject, TPersistent

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // Falls back to the mangled name when demangling fails; the buffer from __cxa_demangle is
  // released with free.
  const std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Drop the namespaces, but not those inside template arguments.
  size_t start = 0;
  // Counts template nesting so only a top-level "::" moves start: "zeb::TList<zeb::TItem>" gives
  // "TList<zeb::TItem>".
  int depth = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name.compare(i, 2, "::") == 0) start = i + 2;
  }
  return name.substr(start);
}

void TPersistent::Assign(TPersistent* Source) {
  // AssignError always throws, so a null Source is never dereferenced.
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // The base AssignTo raises the error from the destination's side, naming this as the source.
  Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string sourceName = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
  // Insertion sets FOwner, validates the name against the owner's children and sends opInsert to
  // the owner.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Children and peers are dealt with while FOwner is still set; a child deleted by its owner
  // already has FOwner cleared.
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
  // Makes the steps run only once even if Destroying is called again.
  if (FDestructionStarted) return;
  FDestructionStarted = true;
  MarkDestroying();
  NotifyLinkedComponents();
  DestroyOwnedComponents();
}

void TComponent::MarkDestroying() {
  FComponentState.Include(csDestroying);
  // The whole subtree is marked before any child is deleted, so every descendant shows
  // csDestroying during the notifications.
  for (TComponent* child : FComponents) child->MarkDestroying();
}

// Each peer is unlinked before it is told, so a Notification that destroys further peers (which
// unlink themselves from this list) or re-enters never meets a stale entry.
void TComponent::NotifyLinkedComponents() {
  while (!FFreeNotifies.empty()) {
    TComponent* peer = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    EraseOne(peer->FFreeNotifies, this);
    peer->Notification(this, opRemove);
  }
}

// The child is detached before it is destroyed, so its destructor does not call back into this
// half-destroyed owner; a child destroyed meanwhile by another child has already left the list.
void TComponent::DestroyOwnedComponents() {
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    FComponents.pop_back();
    child->FOwner = nullptr;
    delete child;
  }
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  ValidateName(NewName, FOwner);
  FName = NewName;
}

void TComponent::ValidateName(const std::string& NewName, const TComponent* NewOwner) const {
  // An empty name is always allowed and never clashes, since FindComponent ignores empty names.
  if (NewName.empty()) return;
  if (!IsIdentifier(NewName))
    throw EComponentError("Component name \"" + NewName + "\" is not a valid identifier");
  if (NewOwner) {
    const TComponent* existing = NewOwner->FindComponent(NewName);
    // A component may match itself, so renaming "Btn" to "BTN" passes.
    if (existing && existing != this)
      throw EComponentError("A component named " + NewName + " already exists");
  }
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  // Gives -1 without an owner; otherwise the position in the owner's list.
  if (!FOwner) return -1;
  const auto& siblings = FOwner->FComponents;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* child : FComponents)
    if (EqualIgnoringAsciiCase(child->FName, AName)) return child;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Inserting into the current owner does nothing.
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  if (AComponent == this) throw EComponentError("A component cannot own itself");
  // Walks up this component's owner chain; meeting AComponent there would make a cycle.
  for (const TComponent* owner = this; owner; owner = owner->FOwner)
    if (owner == AComponent) throw EComponentError("A component cannot own its own owner");
  // Validation comes before any change, so a name clash leaves both owners untouched.
  AComponent->ValidateName(AComponent->FName, this);
  // A move sends opRemove to the old owner before opInsert to the new one.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  EraseOne(FComponents, AComponent);
  AComponent->FOwner = nullptr;
  Notification(AComponent, opRemove);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // Links are kept on both sides and only once, so a repeated request returns here.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
    return;
  FFreeNotifies.push_back(AComponent);
  AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  // Unlinks both sides; a missing link is ignored.
  EraseOne(FFreeNotifies, AComponent);
  EraseOne(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SetStateFlag(TComponentStateFlag Flag, bool On) {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

void TComponent::BeginLoading() {
  SetLoading(true);
  for (TComponent* child : FComponents) child->BeginLoading();
}

void TComponent::EndLoading() {
  // A copy: Loaded may create or free components.
  const std::vector<TComponent*> children = FComponents;
  for (TComponent* child : children)
    if (std::find(FComponents.begin(), FComponents.end(), child) != FComponents.end())
      child->EndLoading();
  // Runs after every child has finished, so loading completes bottom-up.
  Loaded();
}

void TComponent::Loaded() {
  SetLoading(false);
}

}  // namespace zeb

// The component model: TObject, the root of every class that is passed around by pointer;
// TPersistent, an object that can copy its state from another (Assign); and TComponent, an
// object with an owner, a name and free notifications.
//
// Ownership. A component created with an owner is inserted into the owner's list and destroyed
// by the owner's destructor (the most recently inserted first). A component destroyed by its
// caller first leaves its owner's list, so the owner never holds a dangling pointer.
//
// Free notification. A->FreeNotification(B) links A and B both ways: when either is destroyed,
// the other is unlinked and told Notification(destroyed, opRemove). RemoveFreeNotification
// undoes the link on both sides. The owner is also told opInsert/opRemove when a component
// enters or leaves its list.
//
// Destruction order: csDestroying is set on the component and everything it owns; the linked
// components are notified; the owned components are destroyed (last inserted first); finally
// the component leaves its owner (which is told opRemove). ~TComponent runs after the
// destructors of derived classes, so a derived class whose owned components or linked peers
// may call back into it calls Destroying() at the start of its own destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/tset.h"

namespace zeb {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  // The name of the most derived class without its namespace ("TMatrix").
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies the state of Source into this object. The default asks Source to do it (AssignTo);
  // an unsupported pair raises EConvertError "Cannot assign a TSource to a TDest".
  virtual void Assign(TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest);

 private:
  // Raises the EConvertError for assigning Source (nullptr allowed) to this object.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// A persistent object that announces changes of its state through OnChange: settings objects,
// pens, brushes and fonts.
class TNotifyingPersistent : public TPersistent {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  // Field := Value, then OnChange, also when the value stays the same.
  template <class T>
  void StoreAndAnnounce(T& Field, const T& Value) {
    Field = Value;
    Changed();
  }
  // Field := Value and OnChange, only when the value differs.
  template <class T>
  void StoreIfChanged(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
};

// A component name that is not an identifier, or that another component of the same owner has.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

enum TOperation : uint8_t { opInsert, opRemove };

enum TComponentStateFlag : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateFlag>;

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }

  // The name is empty or an identifier (a letter or '_', then letters, digits and '_'), unique
  // (ignoring ASCII case) among the components of the same owner; otherwise EComponentError.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& NewName);

  int64_t Tag() const { return FTag; }
  void SetTag(int64_t Value) { FTag = Value; }

  // The owned components in insertion order. Components(i) raises EListError outside
  // 0 .. ComponentCount()-1.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // The position of this component in its owner's list, -1 without owner.
  int ComponentIndex() const;
  // The owned component of that name, compared ignoring ASCII case; nullptr if none (or if the
  // name is empty).
  TComponent* FindComponent(const std::string& AName) const;

  // Takes AComponent over from its previous owner (if any) / releases it without destroying it.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  TComponentState ComponentState() const { return FComponentState; }

  // Loading brackets a batch of property changes (as a stream reader makes them): BeginLoading
  // sets csLoading on this component and on everything it owns; EndLoading calls Loaded() on
  // the owned components (in their order, depth first) and then on this one.
  void BeginLoading();
  void EndLoading();

 protected:
  // Told about components linked by FreeNotification that are destroyed and about components
  // entering or leaving this component's list. The base version does nothing.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called by EndLoading once the batch is complete; the base version clears csLoading.
  virtual void Loaded();

  void SetStateFlag(TComponentStateFlag Flag, bool On);
  void SetLoading(bool On) { SetStateFlag(csLoading, On); }
  void SetDesigning(bool On) { SetStateFlag(csDesigning, On); }

  // Starts the destruction: see the comment at the top. Runs once; ~TComponent calls it too.
  void Destroying();

 private:
  void MarkDestroying();
  void NotifyLinkedComponents();
  void DestroyOwnedComponents();
  void ValidateName(const std::string& NewName, const TComponent* NewOwner) const;

  TComponent* FOwner = nullptr;
  std::string FName;
  int64_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  bool FDestructionStarted = false;
};

}  // namespace zeb

#pragma once
// The behaviour update managers: per execution order an array of the active behaviours and one of
// those queued since the last pass, orders walked in ascending order once per phase. Behaviours
// queued during a pass wait in the pending array and first run in the next pass. A behaviour
// that leaves leaves a hole that the walk skips; the array closes up after its pass. Main thread
// only.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class Behaviour;
class BaseBehaviourManager;
struct BehaviourOrderLists;

// An intrusive list node (coroutines, the GUI and render lists of scripts). Links are null while
// in no list; a list head is a node without owner that links to itself when empty.
struct BehaviourListNode
{
    BehaviourListNode* previous;
    BehaviourListNode* next;
    Behaviour* behaviour;

    explicit BehaviourListNode(Behaviour* owner = nullptr)
        : previous(nullptr), next(nullptr), behaviour(owner)
    {
    }
    // A behaviour destroyed while still linked must not leave its neighbours pointing at it.
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return previous != nullptr; }
    void Unlink()
    {
        if (previous == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = nullptr;
        next = nullptr;
    }
};

// Embedded in a behaviour, one per manager it joins: where its slot is, so that leaving is a
// store and never a search.
struct BehaviourManagerNode
{
    Behaviour* behaviour;
    BehaviourOrderLists* lists; // null while in no manager
    uint32_t slot;              // index in the active or the pending array of `lists`
    bool pending;

    explicit BehaviourManagerNode(Behaviour* owner = nullptr)
        : behaviour(owner), lists(nullptr), slot(0), pending(false)
    {
    }
    // A behaviour destroyed while queued must not leave its slot pointing at it.
    ~BehaviourManagerNode() { Unlink(); }
    BehaviourManagerNode(const BehaviourManagerNode&) = delete;
    BehaviourManagerNode& operator=(const BehaviourManagerNode&) = delete;

    bool IsInList() const { return lists != nullptr; }
    void Unlink()
    {
        if (lists != nullptr)
            LeaveManager();
    }

private:
    void LeaveManager();
};

// One slot of an order's array; a null behaviour is a hole. 16 bytes.
struct BehaviourSlot
{
    Behaviour* behaviour;
    BehaviourManagerNode* node;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees the arrays; nodes still queued are only cut loose.
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Takes the node out of any manager and appends it to the pending array of the order.
    void QueueBehaviour(BehaviourManagerNode& node, int executionOrder);
    // Takes the node out of whatever manager holds it; a node in none is left alone.
    void RemoveBehaviour(BehaviourManagerNode& node);
    // Moves every pending behaviour to the end of its order's active array, keeping their order.
    void IntegrateLists();

    // Number of distinct execution orders in use so far.
    int GetExecutionOrderCount() const { return int(m_Orders.Size()); }
    // True while no behaviour is active or pending: the frame then skips the pass.
    bool IsEmpty() const { return m_BehaviourCount == 0; }

protected:
    // One pass calling the bound operation on every active behaviour.
    template <void (Behaviour::*Operation)()> void CommonUpdate();

private:
    friend struct BehaviourManagerNode;
    BehaviourOrderLists* GetOrCreateLists(int executionOrder);

    // Ascending execution order; each record on the heap so that nodes can point at it. Records
    // stay until the manager goes, so a pass survives orders added meanwhile.
    DynamicArray<BehaviourOrderLists*> m_Orders;
    uint32_t m_BehaviourCount;
};

// Frame update.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Every fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Late update.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// After the queued native send-message calls.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The process-wide managers, alive between Behaviour's class initialisation and clean-up.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
bool BehaviourManagersExist();

// Creation and destruction, in the order behaviour, fixed, late, update. Creating again while
// they exist keeps the existing ones.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();

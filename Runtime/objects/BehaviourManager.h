#pragma once
// The behaviour update managers: one list pair (active, pending) per execution order, walked in
// ascending order once per phase. Behaviours queued during a pass wait in the pending list and
// first run in the next pass. Main thread only.
#include <map>

class Behaviour;

// Embedded in a behaviour, one per manager it joins. Links are null while in no list; a list
// head is a node without owner that links to itself when empty.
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

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees the list heads and the map; nodes still linked are only cut loose.
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Unlinks the node from any list and appends it to the pending list of the order.
    void QueueBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node from whatever list holds it; a node in no list is left alone.
    void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending node to the end of its order's active list, keeping their order.
    void IntegrateLists();

    // Number of distinct execution orders in use so far.
    int GetExecutionOrderCount() const { return int(m_Lists.size()); }

protected:
    // One pass calling the bound operation on every active behaviour.
    template <void (Behaviour::*Operation)()> void CommonUpdate();

private:
    struct Lists
    {
        BehaviourListNode active;
        BehaviourListNode pending;
    };
    Lists* GetOrCreateLists(int executionOrder);

    // Ordered map: execution order ascending, the list pair on the heap so heads never move.
    std::map<int, Lists*> m_Lists;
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

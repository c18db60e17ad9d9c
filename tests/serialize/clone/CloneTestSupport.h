#pragma once
// Cloning tests: a serializable component and asset with references, a component class whose
// factory always fails, and a fixture that builds small hierarchies in code and frees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"

namespace clone_test
{
// Ids that no engine class and no other serialize test uses.
enum CloneTestClassIDs
{
    kClassIDCloneProbe = 226,
    kClassIDCloneAsset = 227,
    kClassIDCloneUnproducible = 228,
    // Registered under MonoBehaviour (114), as a script behaviour class is.
    kClassIDCloneScript = 210,
};

// A component with one value and one reference; records how it was woken.
class CloneProbe : public Velto::Component
{
    DECLARE_OBJECT_CLASS(CloneProbe, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    CloneProbe(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~CloneProbe() override {}
    void OnLoaded(int loadMode) override
    {
        Super::OnLoaded(loadMode);
        loadModes.push_back(loadMode);
        hideFlagsAtAwake = GetHideFlags();
    }

    int32_t value = 0;
    PPtr<Object> reference;
    std::vector<int> loadModes;
    int hideFlagsAtAwake = -1;
};

template <class TransferFunction> void CloneProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(reference, "reference");
}

// An asset with a long payload (more than one 256-byte block) and a reference.
class CloneAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(CloneAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    CloneAsset(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~CloneAsset() override {}

    std::vector<int32_t> payload;
    PPtr<Object> reference;
};

template <class TransferFunction> void CloneAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(payload, "payload");
    transfer.Transfer(reference, "reference");
}

// Registered with a factory that never makes an object.
class CloneUnproducible : public Velto::Component
{
    DECLARE_OBJECT_CLASS(CloneUnproducible, Velto::Component)
public:
    CloneUnproducible(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~CloneUnproducible() override {}
};

// A script behaviour stand-in: its value is serialized, its script binding is not.
class CloneScript : public CloneProbe
{
    DECLARE_OBJECT_CLASS(CloneScript, CloneProbe)
public:
    CloneScript(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~CloneScript() override {}
    int script = 0;
};

void EnsureCloneTestClassesRegistered();

class CloneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform and a probe under parent (raw links), activated like a
    // loaded root when it has no parent.
    Velto::GameObject* Node(Transform* parent, const char* name, int value = 0);
    CloneProbe* ProbeOf(Velto::GameObject* gameObject);
    CloneAsset* NewAsset(const char* name);
    // The object is destroyed (hierarchy and all) at the end of the test when it still exists.
    void Own(Object* object) { m_Owned.push_back(object->GetInstanceID()); }

    static int CountObjects(int classID) { return Object::FindAllDerivedObjects(classID, nullptr, false); }

    std::vector<int> m_Owned;
};
} // namespace clone_test

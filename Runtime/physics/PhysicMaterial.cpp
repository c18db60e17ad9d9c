/*
 * Keeps friction and bounce values in fields and mirrors them into one kit material of the main
 * scene. Setters store the value first and then pass it on if a kit material exists, while
 * OnLoaded builds a whole description from the fields and creates or updates the kit material with
 * it. RefreshDefault carries kit values on into scene material 0 when this is the manager's
 * default material. In a scene recreation the manager calls ReleaseKitMaterial, then
 * AdoptKitMaterial and OnLoaded, and the fields stay as they are throughout.
 */
#include "Runtime/physics/PhysicMaterial.h"

#include <cmath>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/serialize/FieldRenameRegistry.h"

namespace
{
float Clamp01(float value)
{
    // The negated comparison also catches NaN, which fails the test and becomes 0.
    if (!(value >= 0.0F))
        return 0.0F;
    return value > 1.0F ? 1.0F : value;
}
} // namespace

// The table swaps 1 and 2 and leaves 0 and 3 alone, so it is its own inverse and serves both
// directions: a setter given 1 stores 2, and the getter turns 2 back into 1.
int MapCombineMode(int mode)
{
    static const int kMap[4] = {0, 2, 1, 3};
    return mode >= 0 && mode <= 3 ? kMap[mode] : 0;
}

PhysicMaterial::PhysicMaterial(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_FrictionDirection2(0.0F, 0.0F, 0.0F), m_FrictionCombine(0),
      m_BounceCombine(0), m_DynamicFriction(0.4F), m_StaticFriction(0.4F), m_Bounciness(0.0F),
      m_DynamicFriction2(0.0F), m_StaticFriction2(0.0F), m_MaterialIndex(-1), m_KitMaterial(nullptr),
      m_InstanceOwner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

void PhysicMaterial::InitializeClass()
{
    RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}

bool PhysicMaterial::ReleaseMainThreadResources()
{
    ReleaseKitMaterial();
    return true;
}

// The pointer is cleared even when the scene is gone, so a second call does nothing;
// ReleaseMainThreadResources and the destructor both come here. The material index keeps its old
// value until AdoptKitMaterial or OnLoaded sets a new one.
void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr && GetPhysicsScene() != nullptr)
        GetPhysicsScene()->releaseMaterial(*m_KitMaterial);
    m_KitMaterial = nullptr;
}

void PhysicMaterial::AdoptKitMaterial(NxMaterial* material)
{
    m_KitMaterial = material;
    // Without a kit material the index falls back to 0, the scene's default material.
    m_MaterialIndex = material != nullptr ? material->getMaterialIndex() : 0;
}

// Changes the stored fields only; an existing kit material gets them at the next OnLoaded.
void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4F;
    m_StaticFriction = 0.4F;
    m_Bounciness = 0.0F;
    m_DynamicFriction2 = 0.0F;
    m_StaticFriction2 = 0.0F;
}

// Corrects the description and not the fields: a loaded bounciness of 1.5 goes to the kit as 1,
// while GetBounciness still returns 1.5. Without an SDK or a scene, only the base class part runs
// and no kit material is made.
void PhysicMaterial::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    NxMaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    desc.restitution = Clamp01(m_Bounciness);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.frictionCombineMode = m_FrictionCombine >= 0 && m_FrictionCombine <= 3 ? m_FrictionCombine : 0;
    desc.restitutionCombineMode = m_BounceCombine >= 0 && m_BounceCombine <= 3 ? m_BounceCombine : 0;
    // Loaded values are not checked by the setters: keep the kit's description valid.
    if (!(desc.dynamicFriction >= 0.0F))
        desc.dynamicFriction = 0.0F;
    if (!(desc.staticFriction >= 0.0F))
        desc.staticFriction = 0.0F;
    if (!(desc.dynamicFrictionV >= 0.0F))
        desc.dynamicFrictionV = 0.0F;
    if (!(desc.staticFrictionV >= 0.0F))
        desc.staticFrictionV = 0.0F;
    // Loading into the existing kit material keeps its index, so shapes that already carry the
    // index take on the new values.
    if (m_KitMaterial != nullptr)
    {
        m_KitMaterial->loadFromDesc(desc);
    }
    else
    {
        m_KitMaterial = scene->createMaterial(desc);
        m_MaterialIndex = m_KitMaterial != nullptr ? m_KitMaterial->getMaterialIndex() : 0;
    }
    // The description above leaves anisotropy unset, so it is applied separately. RefreshDefault
    // comes last because it copies the finished kit material.
    UpdateAnisotropy();
    RefreshDefault();
}

void PhysicMaterial::UpdateAnisotropy()
{
    if (m_KitMaterial == nullptr)
        return;
    const Vector3f& d = m_FrictionDirection2;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A direction of (0, 0, 2) has length 2 and is passed on as (0, 0, 1), while (0.05, 0, 0) is
    // under 0.1 and turns anisotropy off. The negated test sends a NaN length the same way and
    // keeps the division clear of zero.
    if (!(length >= 0.1F))
    {
        m_KitMaterial->setDirOfAnisotropy(NxVec3(0.0F, 0.0F, 0.0F));
        m_KitMaterial->setFlags(m_KitMaterial->getFlags() & ~uint32_t(NX_MF_ANISOTROPIC));
    }
    else
    {
        m_KitMaterial->setDirOfAnisotropy(NxVec3(d.x / length, d.y / length, d.z / length));
        m_KitMaterial->setFlags(m_KitMaterial->getFlags() | NX_MF_ANISOTROPIC);
    }
}

void PhysicMaterial::RefreshDefault()
{
    if (m_KitMaterial == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManager();
    NxScene* scene = GetPhysicsScene();
    if (manager == nullptr || scene == nullptr || manager->GetDefaultMaterial() != this)
        return;
    NxMaterial* defaultMaterial = scene->getMaterialFromIndex(0);
    if (defaultMaterial == nullptr || defaultMaterial == m_KitMaterial)
        return;
    NxMaterialDesc desc;
    // Copied from the kit material and not from the fields, so material 0 gets the values after
    // clamping.
    m_KitMaterial->saveToDesc(desc);
    defaultMaterial->loadFromDesc(desc);
}

void PhysicMaterial::ReportBadValue(const char* field, float value)
{
    const std::string message =
        FormatString("Physics material %s cannot have %s = %f", GetName(), field, value);
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    if (value < 0.0F)
    {
        ReportBadValue("dynamicFriction", value);
        value = 0.0F;
    }
    m_DynamicFriction = value;
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setDynamicFriction(value);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (value < 0.0F)
    {
        ReportBadValue("staticFriction", value);
        value = 0.0F;
    }
    m_StaticFriction = value;
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setStaticFriction(value);
}

void PhysicMaterial::SetBounciness(float value)
{
    if (value < 0.0F || value > 1.0F)
    {
        ReportBadValue("bounciness", value);
        value = Clamp01(value);
    }
    m_Bounciness = value;
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->setRestitution(value);
    RefreshDefault();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    if (value < 0.0F)
    {
        ReportBadValue("dynamicFriction2", value);
        value = 0.0F;
    }
    m_DynamicFriction2 = value;
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->setDynamicFrictionV(value);
    RefreshDefault();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    if (value < 0.0F)
    {
        ReportBadValue("staticFriction2", value);
        value = 0.0F;
    }
    m_StaticFriction2 = value;
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->setStaticFrictionV(value);
    RefreshDefault();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    // The caller's vector is stored as given; UpdateAnisotropy normalizes only what it hands to
    // the kit.
    m_FrictionDirection2 = direction;
    if (m_KitMaterial == nullptr)
        return;
    UpdateAnisotropy();
    RefreshDefault();
}

int PhysicMaterial::GetFrictionCombine() const
{
    return MapCombineMode(m_FrictionCombine);
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // Stored in the kit's numbering, so the value goes to the kit and into serialized data without
    // another mapping.
    m_FrictionCombine = MapCombineMode(mode);
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->setFrictionCombineMode(m_FrictionCombine);
    RefreshDefault();
}

int PhysicMaterial::GetBounceCombine() const
{
    return MapCombineMode(m_BounceCombine);
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = MapCombineMode(mode);
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->setRestitutionCombineMode(m_BounceCombine);
    RefreshDefault();
}

// Returns shared itself when it already belongs to this owner, so passing the returned instance
// back in makes no further copy. A shared material of another owner is copied, and a null one
// gives an instance with the values from Reset.
PhysicMaterial* PhysicMaterial::GetInstance(PhysicMaterial* shared, Object* owner)
{
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (shared != nullptr && shared->m_InstanceOwner == ownerID)
        return shared;
    PhysicMaterial* instance = static_cast<PhysicMaterial*>(Object::CreateByClassID(kClassIDPhysicMaterial));
    if (instance == nullptr)
        return nullptr;
    instance->Reset();
    if (shared != nullptr)
    {
        const std::string name = std::string(shared->GetName()) + " (Instance)";
        instance->SetName(name.c_str());
        // The stored modes are copied directly: SetFrictionCombine would map them again and swap 1
        // and 2.
        instance->m_FrictionCombine = shared->m_FrictionCombine;
        instance->m_BounceCombine = shared->m_BounceCombine;
        instance->m_DynamicFriction = shared->m_DynamicFriction;
        instance->m_StaticFriction = shared->m_StaticFriction;
        instance->m_Bounciness = shared->m_Bounciness;
        instance->m_DynamicFriction2 = shared->m_DynamicFriction2;
        instance->m_StaticFriction2 = shared->m_StaticFriction2;
        instance->m_FrictionDirection2 = shared->m_FrictionDirection2;
    }
    else
    {
        instance->SetName("Default (Instance)");
    }
    instance->m_InstanceOwner = ownerID;
    // Runs after the copy because OnLoaded creates the kit material from the fields.
    instance->OnLoaded(kLoadModeDefault);
    return instance;
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

/*
 * Decides whether a component class may be added to a game object, works out which other classes
 * must come with it, and creates them in dependency order. Name-based rules are expanded once into
 * per-class tables, on the first query after the engine classes are registered. The add path has
 * two phases: a check that fills a creation list without touching the game object, then a
 * production loop that walks that list. Component code runs during production and may destroy the
 * game object, so ids are read beforehand and existence is tested again after such calls. Script
 * components go through an optional set of hooks.
 */
#include "Runtime/objects/ComponentRequirement.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"

namespace
{
// Rules by registered class name: the first class requires (or excludes) the second.
struct ClassRule
{
    // Also covers classes derived from this one, because AddRules spreads the rule over the
    // derivation tree.
    const char* className;
    // May name a base class: for a requirement, a component of a derived class satisfies it; for
    // an exclusion, a derived component conflicts.
    const char* otherClassName;
};

// Rules chain: FlareLayer needs Camera, and Camera needs Transform, so adding a FlareLayer to an
// empty game object creates all three. Direct needs are enough here, since CheckAddComponent
// follows the rest by recursion. Row order has no effect, as the resulting sets are sorted by
// class id.
const ClassRule kRequirementRules[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"Joint2D", "Rigidbody2D"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"TextMesh", "MeshRenderer"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Canvas", "RectTransform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

// Every pair is listed in both directions because a lookup starts from the class being added. With
// just Rigidbody to Collider2D present, adding a Collider2D to an object that holds a Rigidbody
// would not be refused.
const ClassRule kExclusionRules[] = {
    {"MeshFilter", "SpriteRenderer"},
    {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"},
    {"SpriteRenderer", "MeshRenderer"},
    // 3D physics never mixes with 2D physics.
    {"Rigidbody", "Rigidbody2D"},
    {"Rigidbody", "Collider2D"},
    {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"},
    {"Collider", "Collider2D"},
    {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"},
    {"Joint", "Collider2D"},
    {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"},
    {"ConstantForce", "Collider2D"},
    {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"},
    {"Rigidbody2D", "Collider"},
    {"Rigidbody2D", "Joint"},
    {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"},
    {"Collider2D", "Collider"},
    {"Collider2D", "Joint"},
    {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"},
    {"Joint2D", "Collider"},
    {"Joint2D", "Joint"},
    {"Joint2D", "ConstantForce"},
};

// The counts are pinned, so adding or removing a row must be matched by a change here or the build
// stops.
static_assert(sizeof(kRequirementRules) / sizeof(kRequirementRules[0]) == 37, "37 requirement rules");
static_assert(sizeof(kExclusionRules) / sizeof(kExclusionRules[0]) == 28, "28 exclusion rules");

// Several of these may sit on one game object; the exact class counts, not its bases.
const char* const kMultipleAllowedClassNames[] = {
    "SpringJoint2D",  "DistanceJoint2D",   "HingeJoint2D",
    "SliderJoint2D",  "WheelJoint2D",      "HingeJoint",
    "FixedJoint",     "CharacterJoint",    "ConfigurableJoint",
    "SpringJoint",    "AudioSource",       "OffMeshLink",
    "Skybox",         "MonoBehaviour",     "NetworkView",
    "BoxCollider",    "SphereCollider",    "CapsuleCollider",
    "MeshCollider",   "CircleCollider2D",  "BoxCollider2D",
    "EdgeCollider2D", "PolygonCollider2D",
};

static_assert(sizeof(kMultipleAllowedClassNames) / sizeof(kMultipleAllowedClassNames[0]) == 23,
              "23 classes may occur several times");

// Class ids cover 0..235, so the sets are indexed by class id.
struct RequirementTables
{
    // Direct requirements per class, in ascending id order without duplicates, as kept by
    // InsertSorted.
    ClassIDSet required[kClassIDRangeCount];
    ClassIDSet excluded[kClassIDRangeCount];
    // Set for the exact class listed, unlike the two sets above, which also reach derived classes.
    bool multipleAllowed[kClassIDRangeCount] = {};
    // Turns true once all three tables are filled; filling happens a single time per allocation.
    bool built = false;
};

// Owned here: allocated by InitializeComponentRequirements and freed by
// CleanupComponentRequirements. Use GetTables rather than this pointer, which is null before the
// first and after the second.
RequirementTables* s_Tables = nullptr;

// Startup merely allocates the tables. Filling them waits for GetTables, because it needs the
// class registry.
StartupCleanupRegistration s_TablesRegistration(InitializeComponentRequirements,
                                                CleanupComponentRequirements);

// Hooks for script components. Each one may be null and is tested before its call, so engine
// components can be added without scripting being set up.
ScriptComponentRules s_ScriptRules = {};

// Keeps a set ascending and free of duplicates. Inserting 20 into {4, 50} finds index 1, appends
// to get {4, 50, 20}, then rotates the tail to get {4, 20, 50}.
void InsertSorted(ClassIDSet& set, int classID)
{
    int* position = std::lower_bound(set.begin(), set.end(), classID);
    if (position != set.end() && *position == classID)
        return;
    // Kept as an index because a pointer into the set would not survive PushBack moving the
    // storage.
    const uint32_t index = uint32_t(position - set.begin());
    if (!set.PushBack(classID))
        return;
    std::rotate(set.begin() + index, set.end() - 1, set.end());
}

// A rule applies to the class and to every class derived from it, abstract ones included.
void AddRules(const ClassRule* rules, size_t count, ClassIDSet* sets)
{
    DynamicArray<int> derived;
    for (size_t i = 0; i < count; ++i)
    {
        // A negative id means the name is not registered; such a rule is skipped, so the tables
        // can name classes that are absent from the registry.
        const int classID = Object::FindClassIDByName(rules[i].className);
        const int otherClassID = Object::FindClassIDByName(rules[i].otherClassName);
        if (classID < 0 || otherClassID < 0)
            continue;
        derived.Clear();
        Object::CollectDerivedClassIDs(classID, derived, false);
        // A class under several rules gathers the union of their targets: one derived from Joint2D
        // ends up with both Transform and Rigidbody2D, from two rows.
        for (int derivedClassID : derived)
            InsertSorted(sets[derivedClassID], otherClassID);
    }
}

RequirementTables& GetTables()
{
    // Allocates on demand, so a query that runs before the startup registration still has tables
    // to return.
    InitializeComponentRequirements();
    RequirementTables& tables = *s_Tables;
    // The rules follow the derivation table: until the classes are registered nothing is built,
    // so an early query cannot leave the tables empty for good.
    if (tables.built || !Object::IsDerivedFromClassID(kClassIDTransform, kClassIDComponent))
        return tables;
    AddRules(kRequirementRules, sizeof(kRequirementRules) / sizeof(kRequirementRules[0]), tables.required);
    AddRules(kExclusionRules, sizeof(kExclusionRules) / sizeof(kExclusionRules[0]), tables.excluded);
    for (const char* name : kMultipleAllowedClassNames)
    {
        const int classID = Object::FindClassIDByName(name);
        if (classID >= 0)
            tables.multipleAllowed[classID] = true;
    }
    // Set last, after all names are resolved. Later calls return early and do not look at the rule
    // lists again, so classes registered after this point gain no rules.
    tables.built = true;
    return tables;
}

const ClassIDSet& EmptySet()
{
    // Never freed: it may be asked for during static destruction.
    static const ClassIDSet* s_Empty = new ClassIDSet();
    return *s_Empty;
}

inline bool IsClassIDInRange(int classID)
{
    // One comparison covers both ends: a negative id turns into a huge unsigned value, for example
    // -1 into 4294967295, and fails the test like an id of 236.
    return static_cast<unsigned>(classID) < static_cast<unsigned>(kClassIDRangeCount);
}

// Replaces the text, whereas AppendError adds to it. Both accept a null error, so callers that
// don't want a reason can pass none.
void SetError(core::string* error, const std::string& text)
{
    if (error != nullptr)
        error->assign(text.c_str(), text.size());
}

void AppendError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        error->append(text);
}

bool HasComponentDerivedFrom(Velto::GameObject& gameObject, int classID)
{
    return gameObject.CountComponentsOfClass(classID) > 0;
}

// Looks at classes accepted earlier in the same request but not created yet, which the game object
// itself cannot report. The entry may be of the given class or derived from it.
bool PendingHasDerivedFrom(const ComponentAddList& pending, int classID)
{
    for (const ComponentAddEntry& entry : pending)
    {
        if (Object::IsDerivedFromClassID(entry.classID, classID))
            return true;
    }
    return false;
}

bool IsAbstractClass(int classID)
{
    // An unregistered id counts as not abstract.
    const ClassRegistryEntry* info = Object::FindClassInfo(classID);
    return info != nullptr && info->isAbstract;
}

std::string ClassName(int classID)
{
    return Object::GetClassNameByID(classID);
}

std::string BeingDestroyedText(int classID, const char* gameObjectName)
{
    return FormatString("Can't add component '%s' to %s because the game object is being destroyed.",
                        ClassName(classID).c_str(), gameObjectName);
}

// Walks a null-terminated list of names. A component that can't be added is logged and the next
// name is still tried, so the caller gets no failure result.
void AddComponentsByNameV(Velto::GameObject& gameObject, const char* firstName, va_list names)
{
    const int gameObjectID = gameObject.GetInstanceID();
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        // A component's wake-up may destroy the game object; the rest of the list then has no target.
        if (!ObjectStillExists(gameObjectID, &gameObject))
            return;
        core::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            LogMessage(error.c_str(), 0, "", __LINE__, 1, gameObjectID);
    }
}
// Shared body of the two variadic creators. Returns null when the game object itself can't be
// created; components that fail to be added are logged and don't affect the result.
Velto::GameObject* CreateGameObjectWithComponentsV(const char* name, bool activate, int hideFlags,
                                                   bool setHideFlags, const char* firstComponentName,
                                                   va_list componentNames)
{
    Velto::GameObject* gameObject =
        DynamicObjectCast<Velto::GameObject>(Object::CreateByClassID(kClassIDGameObject));
    if (gameObject == nullptr)
        return nullptr;
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name != nullptr ? name : "");
    gameObject->OnLoaded(kLoadModeCreatedFromCode);
    // Activation comes before the components, so they are added to a game object that has already
    // been activated.
    if (activate)
        gameObject->Activate();
    AddComponentsByNameV(*gameObject, firstComponentName, componentNames);
    return gameObject;
}
} // namespace

void InitializeComponentRequirements()
{
    if (s_Tables == nullptr)
        s_Tables = new RequirementTables();
}

void CleanupComponentRequirements()
{
    delete s_Tables;
    // Clearing the pointer lets a later query allocate and fill new tables instead of reading
    // freed ones.
    s_Tables = nullptr;
}

void SetScriptComponentRules(const ScriptComponentRules* rules)
{
    // The struct is copied, so the caller's own need not outlive the call. Null removes all hooks.
    s_ScriptRules = rules != nullptr ? *rules : ScriptComponentRules();
}

// The returned set belongs to the tables and is valid until they are cleaned up; an id out of
// range gets the shared empty set. Before the classes are registered the sets are empty, which
// reads as no requirements.
const ClassIDSet& GetRequiredClasses(int classID)
{
    RequirementTables& tables = GetTables();
    return IsClassIDInRange(classID) ? tables.required[classID] : EmptySet();
}

const ClassIDSet& GetExcludedClasses(int classID)
{
    RequirementTables& tables = GetTables();
    return IsClassIDInRange(classID) ? tables.excluded[classID] : EmptySet();
}

bool IsMultipleAllowed(int classID)
{
    RequirementTables& tables = GetTables();
    return IsClassIDInRange(classID) && tables.multipleAllowed[classID];
}

// The yes or no form, with no reason given. It looks at components already on the game object and
// knows nothing of those pending in a request.
bool CanAddComponentToGameObject(Velto::GameObject& gameObject, int classID)
{
    if (HasComponentDerivedFrom(gameObject, classID) && !IsMultipleAllowed(classID))
        return false;
    const ClassIDSet& excluded = GetExcludedClasses(classID);
    return excluded.Empty() ||
           gameObject.FindConflictingComponent(excluded.Data(), int(excluded.Size())) == nullptr;
}

// Abstract classes can't be created on the caller's behalf, since there may be several concrete
// candidates. The error lists them, as in 'A' or 'B', and leaves the choice to the user.
bool CheckRequiredClassNotAbstract(Velto::GameObject& gameObject, int classID, core::string* error)
{
    if (!IsAbstractClass(classID))
        return true;
    if (error != nullptr)
    {
        DynamicArray<int> concrete;
        Object::CollectDerivedClassIDs(classID, concrete, true);
        std::string choices;
        for (uint32_t i = 0; i < concrete.Size(); ++i)
        {
            if (i != 0)
                choices += " or ";
            choices += "'" + ClassName(concrete[i]) + "'";
        }
        SetError(error, FormatString("Adding component failed. Add required component of type %s to the game "
                                     "object '%s' first.",
                                     choices.c_str(), gameObject.GetName()));
    }
    return false;
}

// Checks one class and, by recursion, everything it requires, without changing the game object. A
// class enters pending before its requirements are walked and creation after them. For a
// FlareLayer on an empty object, pending grows as FlareLayer, Camera, Transform, while creation
// becomes Transform, Camera, FlareLayer. On failure both lists may be partly filled and should be
// discarded.
bool CheckAddComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                       ComponentAddList& creation, ComponentAddList& pending, core::string* error)
{
    const char* gameObjectName = gameObject.GetName();

    // Destruction's preparation pass runs component code that may try to add more.
    if (gameObject.IsDestroying())
    {
        SetError(error, BeingDestroyedText(classID, gameObjectName));
        return false;
    }

    if (!Object::IsDerivedFromClassID(classID, kClassIDComponent))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                     ClassName(classID).c_str()));
        return false;
    }

    const ClassIDSet& excluded = GetExcludedClasses(classID);
    if (!excluded.Empty())
    {
        Velto::Component* conflict =
            gameObject.FindConflictingComponent(excluded.Data(), int(excluded.Size()));
        if (conflict != nullptr)
        {
            SetError(error,
                     FormatString("Can't add component '%s' to %s because it conflicts with the existing "
                                  "'%s' derived component!",
                                  ClassName(classID).c_str(), gameObjectName, conflict->GetClassName()));
            return false;
        }
        // Classes pulled in by the same request are not on the game object yet, so
        // FindConflictingComponent can't see them and they are compared here.
        for (const ComponentAddEntry& entry : pending)
        {
            for (int excludedClassID : excluded)
            {
                if (!Object::IsDerivedFromClassID(entry.classID, excludedClassID))
                    continue;
                SetError(error,
                         FormatString("Can't add component '%s' to %s because it conflicts with the '%s' "
                                      "derived component!",
                                      ClassName(classID).c_str(), gameObjectName,
                                      ClassName(excludedClassID).c_str()));
                return false;
            }
        }
    }

    // Exclusions were ruled out above, so a refusal here means a duplicate of a class that may
    // occur just once, which is what the message says.
    if (!CanAddComponentToGameObject(gameObject, classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because such a component is already added "
                              "to the game object!",
                              ClassName(classID).c_str(), gameObjectName));
        return false;
    }

    // Hide flag 8: the object was generated by an import and is rebuilt from its source.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated "
                                     "prefab and can only be modified through an AssetPostprocessor.",
                                     ClassName(classID).c_str(), gameObjectName));
        return false;
    }

    if (IsAbstractClass(classID))
    {
        const std::string name = ClassName(classID);
        SetError(error,
                 FormatString("Cannot add component of type '%s' because it is abstract. Add component of "
                              "type that is derived from '%s' instead.",
                              name.c_str(), name.c_str()));
        return false;
    }

    // Must precede the loop below: a requirement that leads back to this class then finds it
    // pending, and the recursion ends.
    pending.PushBack(ComponentAddEntry{classID, scriptClass});

    // Ascending class id, so a transform (4) comes before everything that needs it.
    for (int requiredClassID : GetRequiredClasses(classID))
    {
        if (HasComponentDerivedFrom(gameObject, requiredClassID) ||
            PendingHasDerivedFrom(pending, requiredClassID))
            continue;
        if (!CheckRequiredClassNotAbstract(gameObject, requiredClassID, error) ||
            !CheckAddComponent(gameObject, requiredClassID, nullptr, creation, pending, error))
            return false;
    }

    // Runs before the script's own entry is added, so whatever the hook puts into the creation
    // list is created ahead of the script.
    if (classID == kClassIDMonoBehaviour && scriptClass != nullptr &&
        s_ScriptRules.checkScriptBehaviour != nullptr &&
        !s_ScriptRules.checkScriptBehaviour(gameObject, scriptClass, creation, pending, error))
        return false;

    creation.PushBack(ComponentAddEntry{classID, scriptClass});
    return true;
}

// Returns the requested component, not one of its requirements, because the requested class is
// last in the creation list. Nothing is created unless the whole check succeeds. During creation
// there is no rollback: components made before a failure stay on the game object.
Velto::Component* AddComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                               core::string* error)
{
    ComponentAddList creation;
    ComponentAddList pending;
    if (!CheckAddComponent(gameObject, classID, scriptClass, creation, pending, error))
        return nullptr;

    // The id and a copy of the name are taken now, since neither can be read from the game object
    // once it is destroyed.
    const int gameObjectID = gameObject.GetInstanceID();
    const std::string gameObjectName = gameObject.GetName();
    Velto::Component* last = nullptr;
    for (uint32_t i = 0; i < creation.Size(); ++i)
    {
        const ComponentAddEntry entry = creation[i];
        // An earlier component's wake-up may have destroyed the game object or started to.
        if (!ObjectStillExists(gameObjectID, &gameObject) || gameObject.IsDestroying())
        {
            core::string text;
            SetError(&text, BeingDestroyedText(entry.classID, gameObjectName.c_str()));
            AppendError(error, text);
            return nullptr;
        }
        // Each entry gets its own text, because ProduceComponent replaces its error; appending
        // keeps the messages of earlier entries.
        core::string entryError;
        last = ProduceComponentForEntry(gameObject, entry.classID, entry.scriptClass, &entryError);
        if (last == nullptr)
            AppendError(error, entryError);
    }
    return last;
}

Velto::Component* ProduceComponentForEntry(Velto::GameObject& gameObject, int classID,
                                           ScriptingClassPtr scriptClass, core::string* error)
{
    Object* script = nullptr;
    if (scriptClass != nullptr && s_ScriptRules.findScriptForClass != nullptr)
        script = s_ScriptRules.findScriptForClass(scriptClass);
    return ProduceComponent(gameObject, classID, scriptClass, script, error);
}

// Creates and attaches a single component without checking requirements or exclusions;
// CheckAddComponent has to approve the class first. The order matters: attach, bind the script,
// reset to defaults, settle the transform, then load.
Velto::Component* ProduceComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                   Object* script, core::string* error)
{
    if (classID == kClassIDTransform)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // Compares the exact class id, so a RectTransform in the list does not match here.
            if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDTransform)
                continue;
            SetError(error, FormatString("Can't add a %s component because one is already added.",
                                         ClassName(kClassIDTransform).c_str()));
            return nullptr;
        }
    }

    Object* created = Object::CreateByClassID(classID);
    Velto::Component* component = DynamicObjectCast<Velto::Component>(created);
    if (component == nullptr)
    {
        // Reached when creation gave nothing or an object that is not a component; the latter is
        // not attached to anything and must be deleted here.
        DeleteObject(created);
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassName(classID).c_str()));
        return nullptr;
    }

    const int gameObjectID = gameObject.GetInstanceID();
    const std::string gameObjectName = gameObject.GetName();
    const int componentID = component->GetInstanceID();
    // The component's own code runs from here on and may destroy it or its game object.
    auto stillThere = [&]()
    {
        // Uses the ids read above, as the objects may be gone by now. The id is paired with the
        // address, and both the component and its owner must remain for the work to go on.
        if (ObjectStillExists(componentID, component) && ObjectStillExists(gameObjectID, &gameObject))
            return true;
        SetError(error,
                 FormatString("Can't add component '%s' to %s because it was destroyed while it was being "
                              "added.",
                              ClassName(classID).c_str(), gameObjectName.c_str()));
        return false;
    };

    component->Reset();
    gameObject.AddComponentInternal(component);
    if (!stillThere())
        return nullptr;

    if (classID == kClassIDMonoBehaviour && s_ScriptRules.bindScript != nullptr)
    {
        s_ScriptRules.bindScript(*component, scriptClass, script);
        if (!stillThere())
            return nullptr;
    }

    // The first Reset ran on a detached component; this one runs after it was attached and, for a
    // script, after its class was bound.
    component->Reset();
    component->ResetFromContext();

    if (classID == kClassIDTransform || classID == kClassIDRectTransform)
    {
        gameObject.EnsureUniqueTransform(classID == kClassIDTransform, true);
        if (!stillThere())
            return nullptr;
    }

    // Comes last so that the component's load code meets its owner, script and default values
    // already in place. Component::OnLoaded starts by resolving the owner link.
    component->OnLoaded(kLoadModeCreatedFromCode);
    if (!ObjectStillExists(componentID, component))
        return nullptr;
    return component;
}

// Accepts engine names with or without the prefix: "VeltoEngine.Camera" and "Camera" give the same
// class. Engine components are looked up first, so a script class of the same name is not reached.
// Null is treated as an empty name.
Velto::Component* AddComponentByName(Velto::GameObject& gameObject, const char* className,
                                     core::string* error)
{
    const char* const kEnginePrefix = "VeltoEngine.";
    const char* name = className != nullptr ? className : "";
    if (std::strncmp(name, kEnginePrefix, std::strlen(kEnginePrefix)) == 0)
        name += std::strlen(kEnginePrefix);

    const int classID = Object::FindClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, kClassIDComponent))
        return AddComponent(gameObject, classID, nullptr, error);

    // Also reached when the name belongs to a registered class that is not a component, so a
    // script may share a name with such a class.
    if (s_ScriptRules.findScriptClassByName != nullptr)
    {
        ScriptingClassPtr scriptClass = s_ScriptRules.findScriptClassByName(name);
        if (scriptClass != nullptr)
            return AddComponent(gameObject, kClassIDMonoBehaviour, scriptClass, error);
    }

    if (classID < 0)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// The list must end with a null pointer of type const char*, since va_arg reads that type until it
// meets null. A null firstName adds nothing.
void AddComponentsByName(Velto::GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

Velto::GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponentsV(name, true, 0, false, firstComponentName, names);
    va_end(names);
    return gameObject;
}

// Unlike CreateGameObjectWithComponents, this applies hideFlags, even when they are 0. Just the
// value 1 activates the object; 2, for example, leaves it inactive.
Velto::GameObject* CreateGameObjectWithComponentsEx(const char* name, int activate, int hideFlags,
                                                    const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponentsV(name, activate == 1, hideFlags, true, firstComponentName, names);
    va_end(names);
    return gameObject;
}

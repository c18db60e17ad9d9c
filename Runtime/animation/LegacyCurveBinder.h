#pragma once
// The legacy Animation component's curve bindings: the identity of a clip curve and its hash, the
// open-addressing table that numbers the identities of all clips of a component, and the binder
// that resolves an identity below a root transform to a BoundAnimationCurve (a kind and where the
// value goes) and writes float values into the bound properties.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/core/strings/String.h"

class Object;
class Transform;
class MonoScript;
class IAnimationBinding;
class TypeTreeNode;

// Points into the clip's strings; copies none.
struct CurveID
{
    const char* path = "";
    int classID = -1;
    const char* attribute = "";
    MonoScript* script = nullptr;
    uint32_t hash = 0; // 0 and 1 mark the table's empty and deleted buckets

    CurveID() {}
    CurveID(const char* curvePath, int curveClassID, const char* curveAttribute, MonoScript* curveScript,
            uint32_t cachedHash)
        : path(curvePath), classID(curveClassID), attribute(curveAttribute), script(curveScript),
          hash(cachedHash)
    {
    }
    // The class id and the script do not enter the hash; equality still compares them.
    void CalculateHash();
    bool operator==(const CurveID& other) const;
};

// From CurveID to a dense index: power-of-two buckets probed with triangular steps, at most half full.
class CurveIDTable
{
public:
    struct Bucket
    {
        CurveID key;
        int index = 0;
    };

    CurveIDTable() { Init(); }
    // Empty, with room for 1024 identities so that a component with many clips rebinds without
    // rehashing.
    void Init();
    // The index stored for an equal identity, else the table's size before the insertion.
    int Insert(const CurveID& id);
    // -1 when absent.
    int Find(const CurveID& id) const;
    int GetSize() const { return m_Count; }
    int GetBucketCount() const { return int(m_Buckets.size()); }
    const std::vector<Bucket>& GetBuckets() const { return m_Buckets; }
    static bool IsFilled(const Bucket& bucket) { return bucket.key.hash > 1; }

private:
    void Rehash(size_t bucketCount);
    size_t FindBucket(const CurveID& id) const;

    std::vector<Bucket> m_Buckets;
    int m_Count = 0;
};

// A curve identity resolved against the hierarchy: the kind and where the value goes.
struct BoundAnimationCurve
{
    enum
    {
        kUnbound = 0,
        kPosition = 1,
        kRotation = 2,
        kScale = 3,
        kFloatField = 5,
        kBoolField = 6,
        kBlendShape = 7,
        kActiveFlag = 8,
        kMaterialReference = 9,
        kSpriteReference = 10,
        kMaterialFloat = 11,
        kMaterialVector = 12,
        kMaterialTexture = 13,
        kCustom = 20,
    };
    int targetInstanceID = 0;
    Object* target = nullptr;
    // The animated value inside a native target; null for script fields, whose managed instance is
    // looked up at each write (at `fieldOffset`).
    void* value = nullptr;
    int kind = kUnbound;
    // Blend-shape channel, or material slot with the shader property and its component.
    int index = 0;
    int propertyID = -1;
    int component = 0;
    int fieldOffset = -1;
    // Owned by the blending code: bit k set when cached state k has a curve for this binding.
    uint32_t stateMask = 0;
    IAnimationBinding* custom = nullptr;
    uint32_t customAttribute = 0;
};

class LegacyCurveBinder
{
public:
    ~LegacyCurveBinder() { Clear(); }

    // Resolves an attribute of one target object (game object, transform, component); true when
    // the kind is not 0.
    bool CalculateTargetPtr(int classID, Object& target, const core::string& attribute,
                            BoundAnimationCurve& out);
    // The target below the root and its value; false leaves the curve unbound.
    bool BindCurve(const CurveID& id, BoundAnimationCurve& out, Transform& root);
    // Binds every identity of the table at its index; failures stay unbound. The affected
    // transforms are the topmost animated ones; the change mask has bit 1 for positions, 2 for
    // rotations and 8 for scales.
    void BindCurves(const CurveIDTable& table, Transform& root, std::vector<BoundAnimationCurve>& curves,
                    std::vector<Transform*>& affected, int& changeMask);
    // Frees the kept type trees.
    void Clear();

private:
    bool CalculateFieldPtr(int classID, Object& target, const core::string& attribute,
                           BoundAnimationCurve& out);

    // The layout of each native class bound so far, kept until shutdown; scripts get one per binding.
    std::map<int, TypeTreeNode*> m_TypeTrees;
};

LegacyCurveBinder& GetLegacyCurveBinder();
void CleanupLegacyCurveBinder();

// The transform at a "/"-separated path of child names; the root for an empty path.
Transform* FindTransformByPath(Transform& root, const core::string& path);

// Writes a float into a bound property of a non-transform kind; false when nothing changed.
bool SetBoundCurveFloatValue(const BoundAnimationCurve& bound, float value);
// Float and bool fields: the owner takes up its changed fields (load mode 16). Other kinds: nothing.
void NotifyBoundCurveTarget(const BoundAnimationCurve& bound);
// Reads a material attribute: an optional "[index]." prefix, a property name and an optional
// component suffix. Sets the kind (11, 12 or 13), slot, property name and component.
bool ParseMaterialCurveAttribute(const core::string& attribute, int& kind, int& materialIndex,
                                 core::string& property, int& component);
// Resolves (path, class id, attribute, script) below the root; false when nothing binds.
bool BindAnimationCurve(Transform& root, const core::string& path, int classID, int scriptInstanceID,
                        const core::string& attribute, BoundAnimationCurve& out);

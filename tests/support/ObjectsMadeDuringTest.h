#pragma once
// Objects of one class that a test's engine calls made and that only the engine's clean-up (or
// the unused-asset collection) would destroy: the render paths' own hidden materials, the clip
// copies an animation keeps under new names. A fixture takes the list when it is made and
// destroys, when it ends, the objects made since.
#include <set>

#include "Runtime/objects/Object.h"

class ObjectsMadeDuringTest
{
public:
    // With hideFlags, only objects that carry one of those hide flags count.
    explicit ObjectsMadeDuringTest(int classID, int hideFlags = 0)
        : m_ClassID(classID), m_HideFlags(hideFlags), m_Before(Collect())
    {
    }
    void Destroy() const
    {
        for (int id : Collect())
            if (m_Before.count(id) == 0)
                DestroyObjectByInstanceID(id);
    }

private:
    std::set<int> Collect() const
    {
        DynamicArray<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(m_ClassID, objects, false);
        std::set<int> ids;
        for (Object* object : objects)
            if (m_HideFlags == 0 || (object->GetHideFlags() & m_HideFlags) != 0)
                ids.insert(object->GetInstanceID());
        return ids;
    }

    int m_ClassID;
    int m_HideFlags;
    std::set<int> m_Before;
};

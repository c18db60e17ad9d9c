// The render settings belong to the camera library, above this one. The manager loads these tests
// drive create slot 18 from code, so a stand-in with the same class row (104, a level manager
// without fields) is attached before any class registers.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace serialize_test
{
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~RenderSettings() override {}
    static void InitializeClass() {}
    static void PostInitializeClass() {}
    static void CleanupClass() {}
};

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

namespace
{
const bool s_Attached = []
{
    AttachBuiltClass(kClassIDRenderSettings, &DescribeBuiltClass<RenderSettings>);
    return true;
}();
} // namespace
} // namespace serialize_test

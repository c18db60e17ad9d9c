// The lightmap settings belong to the texture library, above this one. The level loads these tests
// drive still treat them as the one manager an additive load keeps, so a stand-in with the same
// class row (157, a level manager without fields) is attached before any class registers.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace serialize_test
{
class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightmapSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~LightmapSettings() override {}
};

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

namespace
{
const bool s_Attached = []
{
    AttachBuiltClass(kClassIDLightmapSettings, &DescribeBuiltClass<LightmapSettings>);
    return true;
}();
} // namespace
} // namespace serialize_test

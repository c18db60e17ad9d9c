// The scene settings belong to the camera library, above this one. The manager loads these tests
// drive create slot 17 from code, so a stand-in with the same class row (29, a level manager
// without fields) is attached before any class registers.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace serialize_test
{
class SceneSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    SceneSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~SceneSettings() override {}
};

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

namespace
{
const bool s_Attached = []
{
    AttachBuiltClass(kClassIDSceneSettings, &DescribeBuiltClass<SceneSettings>);
    return true;
}();
} // namespace
} // namespace serialize_test

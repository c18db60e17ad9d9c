// The graphics settings belong to the camera library, above this one. The manager loads these tests
// drive fill slot 6 from the file, so a stand-in with the same class row (30, a global manager
// without fields) is attached before any class registers.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace serialize_test
{
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GraphicsSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~GraphicsSettings() override {}
};

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

namespace
{
const bool s_Attached = []
{
    AttachBuiltClass(kClassIDGraphicsSettings, &DescribeBuiltClass<GraphicsSettings>);
    return true;
}();
} // namespace
} // namespace serialize_test

#pragma once
// PreloadData: the objects that must be in memory before a scene's objects are read. A scene's
// shared-asset file keeps one as its object with local id 1.
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(int memLabel, int creationMode);
    ~PreloadData() override;

    // Like the asset bundle and the resource manager, it is not something the unused-asset walk
    // collects.
    bool IgnoredByGarbageWalk() const override { return true; }

    DynamicArray<PPtr<Object>>& GetAssets() { return m_Assets; }
    const DynamicArray<PPtr<Object>>& GetAssets() const { return m_Assets; }

private:
    DynamicArray<PPtr<Object>> m_Assets;
};

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

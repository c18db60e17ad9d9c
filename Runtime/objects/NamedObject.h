#pragma once
// NamedObject: the abstract base of assets that carry their own name (meshes, textures,
// materials, clips, ...). Common names share the process-wide text instead of a copy.
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"

class NamedObject : public EditorExtension
{
    DECLARE_ABSTRACT_OBJECT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    NamedObject(int memLabel, int creationMode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Setting the current name again changes nothing; otherwise the text is stored under the
    // object's memory label (or shared when it is a common string).
    void SetName(const char* name) override;

private:
    ConstantString m_Name;
};

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    core::string name(m_Name.c_str());
    // The string's own layout aligns after it.
    transfer.Transfer(name, "m_Name", 1);
    if (transfer.IsReading())
        m_Name.Assign(name.c_str(), GetAllocationLabel());
}

#pragma once
// CGProgram (109): a text asset holding shader program text. It behaves as a TextAsset and adds
// two strings that are not serialized; the name query answers the second.
#include "Runtime/Mono/TextAsset.h"

class CGProgram : public TextAsset
{
    DECLARE_OBJECT_CLASS(CGProgram, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    CGProgram(int memLabel, int creationMode);
    ~CGProgram() override;

    const core::string& GetScriptClassText() const override { return m_ProgramName; }

private:
    core::string m_ExtraText; // not read by the player
    core::string m_ProgramName;
};

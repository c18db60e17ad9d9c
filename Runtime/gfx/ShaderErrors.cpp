/*
 * Collects shader messages in a sorted set, whose ordering also decides which entries are
 * duplicates.
 */
#include "Runtime/gfx/ShaderErrors.h"

core::string CurrentShaderName;

// The persistent flag and the details are not compared: a message added again with another
// persistent flag is dropped, and the first entry keeps its flag.
bool ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning;
    int byFile = file.compare(other.file);
    if (byFile != 0)
        return byFile < 0;
    if (line != other.line)
        return line < other.line;
    if (platform != other.platform)
        return platform < other.platform;
    return message.compare(other.message) < 0;
}

void ShaderErrors::AddShaderError(const char* message, int line, bool warning, bool persistent)
{
    m_Errors.insert(ShaderError(message != nullptr ? message : "", line, warning, persistent));
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrors::Clear()
{
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        if (!it->persistent)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}

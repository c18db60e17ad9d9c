#pragma once
// Messages of one shader parse (scanner, grammar, conversion, program checks): kept sorted and
// free of duplicates, so a message reported twice at one line shows once.
#include <set>

#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/ParseTreeMemory.h"

struct ShaderError
{
    core::string message;
    core::string messageDetails; // empty in every entry made here
    core::string file;           // empty here; takes part in the order
    int platform;                // -1 here; takes part in the order
    int line;                    // scanner line; 0 or -1 when the message has none
    bool warning;
    bool persistent; // survives ShaderErrors::Clear; false in every entry made here

    ShaderError() : platform(-1), line(0), warning(false), persistent(false) {}
    ShaderError(const char* text, int atLine, bool isWarning, bool keep)
        : message(text), platform(-1), line(atLine), warning(isWarning), persistent(keep)
    {
    }

    // Errors before warnings, then file, line, platform and message.
    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    typedef std::set<ShaderError, std::less<ShaderError>, ShaderLab::ParserAllocator<ShaderError>> ErrorSet;
    typedef ErrorSet::const_iterator const_iterator;

    // An entry equal in every ordering key to one already listed leaves the list unchanged.
    void AddShaderError(const char* message, int line, bool warning, bool persistent = false);
    // True when some entry is an error rather than a warning.
    bool HasErrors() const;
    // Removes every entry that is not persistent.
    void Clear();

    const_iterator begin() const { return m_Errors.begin(); }
    const_iterator end() const { return m_Errors.end(); }
    size_t size() const { return m_Errors.size(); }
    bool empty() const { return m_Errors.empty(); }

private:
    ErrorSet m_Errors;
};

// Name of the shader being parsed, for the messages of the parse and of program compilation; keeps
// the last parsed name until the next parse begins.
extern core::string CurrentShaderName;

#pragma once
// The script float arrays through which samples cross into script code: the filter array of the
// custom filters and the reader array of script clips. The runtime has no public call that sets
// an array's element count in place, so each distinct count gets its own pinned array, made once
// and then reused: the mixer works in fixed blocks, so one or two counts ever occur, and a
// request hands the script the same array object as the last request of that count. No count
// above the allocated length is served: callers split larger blocks.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

class ScriptSampleBuffers
{
public:
    ScriptSampleBuffers(int readerLength, int filterLength);
    ~ScriptSampleBuffers();
    ScriptSampleBuffers(const ScriptSampleBuffers&) = delete;
    ScriptSampleBuffers& operator=(const ScriptSampleBuffers&) = delete;

    // The array presenting n floats (1 <= n <= the allocated length), or null.
    ScriptingArrayPtr GetReaderBuffer(int n);
    ScriptingArrayPtr GetFilterBuffer(int n);
    int GetReaderLength() const { return m_ReaderLength; }
    int GetFilterLength() const { return m_FilterLength; }
    // Element data of an array these buffers made.
    static float* Data(ScriptingArrayPtr array);

    enum
    {
        kMaxCounts = 8
    };

private:
    struct Pool
    {
        int counts[kMaxCounts];
        uint32_t handles[kMaxCounts];
        ScriptingArrayPtr arrays[kMaxCounts];
        int used;
    };
    ScriptingArrayPtr Get(Pool& pool, int n, int limit);

    ScriptingDomainPtr m_Domain;
    int m_ReaderLength;
    int m_FilterLength;
    Pool m_Reader;
    Pool m_Filter;
};

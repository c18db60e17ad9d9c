#pragma once
// Walks a Transfer routine in tests: records each node (dotted path, meta flags), each type
// version, the leaf bytes and the alignment points, and writes leaves to or reads them (and
// array sizes) from a value list.
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct RecordingTransfer
{
    struct Node
    {
        std::string path;
        int flags;
    };
    std::vector<Node> nodes;
    std::vector<std::pair<std::string, int>> versions;
    std::vector<double> values;
    std::vector<size_t> alignAfter; // node count at each Align
    size_t leafBytes = 0;
    size_t readPos = 0;
    bool reading = false;
    std::string prefix;

    bool IsReading() const { return reading; }
    void SetVersion(int version) { versions.push_back({prefix, version}); }
    void Align() { alignAfter.push_back(nodes.size()); }

    template <class T> void Transfer(T& value, const char* name, int flags = 0)
    {
        nodes.push_back({prefix + name, flags});
        std::string saved = prefix;
        prefix += std::string(name) + ".";
        Visit(value);
        prefix = saved;
    }

    template <class T> typename std::enable_if<std::is_arithmetic<T>::value>::type Visit(T& v)
    {
        leafBytes += sizeof(T);
        if (reading)
            v = T(values.at(readPos++));
        else
            values.push_back(double(v));
    }
    template <class T> typename std::enable_if<std::is_class<T>::value>::type Visit(T& v)
    {
        v.Transfer(*this);
    }
    template <class T> void Visit(std::vector<T>& array)
    {
        size_t size = array.size();
        Visit(size);
        array.resize(size);
        for (T& element : array)
            Transfer(element, "data");
    }
};

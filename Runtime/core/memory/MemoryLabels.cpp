/*
 * Translates a memory label number into a readable name, which the memory manager prints in its
 * out-of-memory report.
 */
#include "Runtime/core/memory/MemoryLabels.h"

namespace
{
// Indexed directly by label, so the order must match the label constants: entry 0 is "Default",
// entry 2 "NewDelete". A label added without a name here would leave a null pointer at the end of
// the table.
const char* const kLabelNames[kMemLabelCount] = {
    "Default", "Permanent", "NewDelete", "MallocFree", "Thread", "PVS", "Manager", "DynamicGeometry",
    "VertexData", "ImmediateGeometry", "Geometry", "BatchedGeometry", "Particles", "Texture", "Shader",
    "TextureCache", "GfxDevice", "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing", "FMOD",
    "FMODStream", "FMODSample", "FMODExtraDSP", "Font", "Physics", "Serialization", "Input", "IO", "IO2",
    "ThreadStack", "TextAsset", "GarbageCollector", "GLib", "GLibImage", "Mono", "MonoCode", "BaseObject",
    "Resource", "Renderer", "Transform", "File", "TempOverflow", "Network", "WebCam", "Profiler",
    "MemoryProfiler", "MemoryProfilerString", "Culling", "Skinning", "Terrain", "Shadow", "STL", "String",
    "StaticString", "DynamicArray", "UTF16String", "Utility", "Curl", "PoolAlloc", "Navigation",
    "AssetServerCache", "TypeTree", "ScriptManager", "Substance", "Sprites", "ClusterRenderer", "EditorGui",
    "EditorUtility", "VersionControl", "UndoBuffer", "Undo", "AssetDatabase", "PreviewImage", "AssetImporter",
    "FBXImporter", "TempAlloc", "PS3VideoMemory", "PS3RingBuffers", "PS3RSXBuffers", "PS3DelayedRelease",
    "PSP2GXMBuffers", "PSP2GXMVertexData", "WinRTTLS",
};
} // namespace

const char* GetMemoryLabelName(int label)
{
    // The manager serves such labels through the default allocator, yet -1 or kMemLabelCount is
    // still named "Custom" here.
    if (label < 0 || label >= kMemLabelCount)
        return "Custom";
    return kLabelNames[label];
}

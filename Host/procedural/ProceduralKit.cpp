/*
 * Links procedural-texture packages into one data block and renders the outputs of such data to
 * RGBA bytes on the CPU. On the linker side, packages are pushed, may gain shuffled outputs or
 * lose inputs, and substanceLinkerHandleLink writes the chosen parts as text owned by the handle.
 * On the engine side, substanceHandleInit parses linked data, inputs and output UIDs are queued,
 * and substanceHandleRun computes the queued outputs. Pixels can be taken only from inside the
 * output-computed hook, because the run discards them before it returns. Both kinds of handle
 * borrow their context, which has to outlive them. One process-wide record, written under a mutex,
 * notes what was called.
 */
#include "Host/procedural/ProceduralKit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Host/procedural/ProceduralPackage.h"

using procedural::ChannelRecord;
using procedural::Package;
using procedural::PackageGraph;
using procedural::PackageInput;
using procedural::PackageOutput;

struct SubstanceContext
{
    void* callbackData = nullptr;
    // Indexed by SubstanceHookSlot, with slots 0 to 10 accepted. The pointers are untyped here and
    // cast back at the point of use, so a function must have exactly the signature of its slot's
    // typedef.
    void* hooks[11] = {};
};

// One loaded instance of linked data, with its current input values, its queue of wanted outputs
// and the results of the run in progress.
struct SubstanceHandle
{
    // Borrowed: destroying the handle leaves it alone, while runs and output taking read hooks and
    // callback data through it.
    SubstanceContext* context = nullptr;
    Package linked;
    // Flattened views over every graph of the linked data.
    std::vector<PackageInput*> inputs;
    // Positions in these two lists are the input and output indexes used by the API and handed to
    // the hooks. The pointers lead into linked.graphs, so adding or removing graphs, inputs or
    // outputs there calls for a new Rebuild.
    std::vector<PackageOutput*> outputs;
    // Output UIDs in queue order. Each was checked against outputs when queued, so a run can look
    // them up without a null test. Duplicates are kept and computed again.
    std::vector<uint32_t> requested;
    // Image inputs as the engine answered them during the current run, by input UID.
    std::map<uint32_t, SubstanceTextureInputDesc> images;
    // Pixels computed by the last run, by output UID, waiting for TakeOutputs.
    std::map<uint32_t, std::vector<uint8_t>> computed;
};

struct SubstanceLinkerContext
{
    SubstanceLinkerUIDHook uidHook = nullptr;
    void* callbackData = nullptr;
};

// Collects pushed packages and the choice of outputs until they are linked. Linking works on
// copies, so a handle can be changed further and linked again.
struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    Package pushed;
    // Input and output UIDs share this one set, which keeps them distinct across all pushed
    // graphs. UIDs are not taken out again.
    std::set<uint32_t> usedUIDs;
    std::set<uint32_t> selected;
    // While true, linking keeps all outputs and ignores the selected set.
    bool selectAll = true;
    // Backing store for the pointer given out by substanceLinkerHandleLink. The next successful
    // link on this handle replaces it.
    std::string linkedText;
};

namespace
{
// Not recursive, so it is held only around updates of the record and not while a hook runs. A hook
// may therefore call back into kit functions that take it.
std::mutex gRecordMutex;
SubstanceKitRecord gRecord;

// Gives one more than the highest UID in use: {1, 2, 7} yields 8, and an empty set yields 1. If
// the highest is 0xFFFFFFFF the sum wraps to 0, which is skipped, and the search goes up from 1.
// The result is not reserved, so the caller must insert it before asking again.
uint32_t NextFreeUID(const std::set<uint32_t>& used)
{
    uint32_t uid = used.empty() ? 1u : *used.rbegin() + 1u;
    while (uid == 0 || used.count(uid) != 0)
        ++uid;
    return uid;
}

PackageInput* FindInput(SubstanceHandle& handle, uint32_t uid)
{
    for (PackageInput* input : handle.inputs)
        if (input->uid == uid)
            return input;
    return nullptr;
}

PackageOutput* FindOutput(SubstanceHandle& handle, uint32_t uid)
{
    for (PackageOutput* output : handle.outputs)
        if (output->uid == uid)
            return output;
    return nullptr;
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5, so 128. The negated comparison also
// sends NaN to 0, which keeps it away from the cast.
uint8_t ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

// Input values come from package files and scripts: out-of-range and NaN values saturate
// instead of converting to nothing in particular.
int ToInt(float v)
{
    // Written as a negation so that NaN lands here as well as values too low for an int.
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT32_MIN;
    // The bound is 2^31 because INT32_MAX has no exact float form. Floats below it fit in an int
    // after truncation.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return int(v);
}

// Mixes position and seed using unsigned arithmetic, where overflow wraps by definition. It
// depends on nothing else, so the same seed repeats the same noise. Changing a constant or shift
// changes the noise images.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Starts from the size stored with the output, then lets a "$outputsize" input override it. Values
// {8, 9} give 256 x 512. Exponents outside 0..11 leave the size as it was, so an override cannot
// exceed 2048. Inputs of all graphs are searched, and the last valid match wins.
void OutputSize(SubstanceHandle& handle, const PackageOutput& output, int& width, int& height)
{
    width = output.width;
    height = output.height;
    // "$outputsize" holds log2 of the size, as in the engine's inputs.
    for (PackageInput* input : handle.inputs)
        if (input->name == "$outputsize" && input->type == 1)
        {
            int lw = ToInt(input->value[0]), lh = ToInt(input->value[1]);
            if (lw >= 0 && lw <= 11 && lh >= 0 && lh <= 11)
            {
                width = 1 << lw;
                height = 1 << lh;
            }
        }
}

// Returns four floats, pointing into the handle's package or at shared zeros when the UID names no
// input. Callers can thus read components 0 to 3 without a null test.
const float* InputValue(SubstanceHandle& handle, uint32_t uid)
{
    static const float kZero[4] = {0, 0, 0, 0};
    PackageInput* input = FindInput(handle, uid);
    return input != nullptr ? input->value : kZero;
}

// RGBA bytes of one output at the given size; shuffled outputs read their sources' channels.
void ComputePixels(SubstanceHandle& handle, const PackageOutput& output, int width, int height,
                   std::vector<uint8_t>& pixels, int depth)
{
    // Starts as transparent black, which is what remains when a case below leaves early or the
    // function is unknown. The factors are widened before multiplying so that the product is not
    // formed in int.
    pixels.assign(size_t(width) * size_t(height) * 4u, 0);
    switch (output.function)
    {
    case procedural::kFunctionSolid:
    {
        const float* c = InputValue(handle, output.arguments[0]);
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                pixels[i + size_t(k)] = ToByte(c[k]);
        break;
    }
    case procedural::kFunctionGradient:
    {
        const float* a = InputValue(handle, output.arguments[0]);
        const float* b = InputValue(handle, output.arguments[1]);
        for (int x = 0; x < width; ++x)
        {
            // Runs from exactly 0 in the first column to 1 in the last. With width 5, column 1 has
            // t = 0.25, so a channel going from 0 to 1 gets byte 64. A single column would divide
            // by zero, so it takes the first colour.
            float t = width > 1 ? float(x) / float(width - 1) : 0.0f;
            for (int y = 0; y < height; ++y)
                for (int k = 0; k < 4; ++k)
                    pixels[(size_t(y) * size_t(width) + size_t(x)) * 4u + size_t(k)] =
                        ToByte(a[k] + (b[k] - a[k]) * t);
        }
        break;
    }
    case procedural::kFunctionNoise:
    {
        // Inputs are held as floats, so the seed goes through ToInt, which saturates it, before
        // becoming unsigned. A negative seed wraps to a large one.
        uint32_t seed = uint32_t(ToInt(InputValue(handle, output.arguments[0])[0]));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Uses the top eight bits of the hash as a grey level.
                uint8_t v = uint8_t(Hash(uint32_t(x), uint32_t(y), seed) >> 24);
                uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4u];
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        break;
    }
    case procedural::kFunctionPulse:
    {
        float t = InputValue(handle, output.arguments[0])[0];
        // One full cycle for each unit of the input: 0 gives 128, and 0.25 gives the peak of 255.
        uint8_t v = ToByte(0.5f + 0.5f * std::sin(t * 6.2831853f));
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = v;
            pixels[i + 3] = 255;
        }
        break;
    }
    case procedural::kFunctionImage:
    {
        auto it = handle.images.find(output.arguments[0]);
        // Only format 0 is read, as four bytes per pixel with rows packed at width * 4 bytes.
        // Without a usable answer from the lock hook the output stays transparent black.
        if (it == handle.images.end() || it->second.pixels == nullptr || it->second.format != 0 ||
            it->second.width == 0 || it->second.height == 0)
            break;
        const SubstanceTextureInputDesc& image = it->second;
        const uint8_t* source = static_cast<const uint8_t*>(image.pixels);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Nearest-pixel scaling, rounding down. From a 4-pixel-wide image to width 8,
                // column 5 reads 5 * 4 / 8 = 2. Since x is below width, sx stays below
                // image.width, and the same holds for rows.
                size_t sx = size_t(x) * image.width / size_t(width),
                       sy = size_t(y) * image.height / size_t(height);
                memcpy(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 4u],
                       source + (sy * image.width + sx) * 4u, 4);
            }
        break;
    }
    case procedural::kFunctionShuffle:
    {
        if (depth > 0)
            break; // sources are never shuffled outputs themselves
        for (int c = 0; c < 4; ++c)
        {
            const PackageOutput* source = FindOutput(handle, output.channels[c].sourceUID);
            // A missing source leaves its channel at zero and the other channels are still filled.
            if (source == nullptr || source->function == procedural::kFunctionShuffle)
                continue;
            std::vector<uint8_t> sourcePixels;
            // The source is computed anew for each channel, at the size of the shuffled output
            // rather than its own, so both buffers have equal length and the same byte offset
            // addresses the same pixel.
            ComputePixels(handle, *source, width, height, sourcePixels, depth + 1);
            // The mask keeps the index within the four bytes of a pixel.
            uint32_t channel = output.channels[c].sourceChannel & 3u;
            for (size_t i = 0; i < pixels.size(); i += 4)
                pixels[i + size_t(c)] = sourcePixels[i + channel];
        }
        break;
    }
    default:
        break;
    }
}

// Fills the flat lists graph by graph in stored order, which fixes the indexes callers see. It
// must come after parsing, once the vectors have stopped growing.
void Rebuild(SubstanceHandle& handle)
{
    handle.inputs.clear();
    handle.outputs.clear();
    for (PackageGraph& graph : handle.linked.graphs)
    {
        for (PackageInput& input : graph.inputs)
            handle.inputs.push_back(&input);
        for (PackageOutput& output : graph.outputs)
            handle.outputs.push_back(&output);
    }
}
} // namespace

// Gives a reference to the live record, so later kit calls show through it.
SubstanceKitRecord& GetSubstanceKitRecord()
{
    return gRecord;
}

void ResetSubstanceKitRecord()
{
    std::lock_guard<std::mutex> lock(gRecordMutex);
    // The record holds only integers and byte arrays, so zeroing its bytes is a full reset.
    memset(&gRecord, 0, sizeof(gRecord));
}

int substanceEngineContextCreate(SubstanceContext** out, void* callbackData, unsigned version, unsigned flags)
{
    if (out == nullptr || flags != 0)
        return kSubstanceInvalidArgument;
    if (version != 0x10003)
        return kSubstanceBadVersion;
    *out = new SubstanceContext;
    (*out)->callbackData = callbackData;
    return kSubstanceOK;
}

int substanceEngineContextDestroy(SubstanceContext* context)
{
    delete context;
    return kSubstanceOK;
}

// Passing null for the function clears the slot. Runs and output taking test their hooks for null
// before calling them.
int substanceEngineContextSetHook(SubstanceContext* context, int slot, void* function)
{
    if (context == nullptr || slot < 0 || slot > 10)
        return kSubstanceInvalidArgument;
    context->hooks[slot] = function;
    return kSubstanceOK;
}

int substanceHandleInit(SubstanceHandle** out, SubstanceContext* context, const void* linkedData, size_t size,
                        int)
{
    if (out == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceHandle* handle = new SubstanceHandle;
    handle->context = context;
    if (!procedural::ParsePackage(linkedData, size, handle->linked))
    {
        // On bad data the partly filled handle is released and *out is left unwritten.
        delete handle;
        return kSubstanceBadData;
    }
    Rebuild(*handle);
    *out = handle;
    return kSubstanceOK;
}

int substanceHandleDestroy(SubstanceHandle* handle)
{
    delete handle;
    return kSubstanceOK;
}

// Writes the value straight into the handle's package, so it holds for later runs until queued
// again. The index and type are checked before the hint flag, so a hint must also name a real
// input of the right type.
int substanceHandleQueueInput(SubstanceHandle* handle, unsigned flags, unsigned inputIndex, int type,
                              const void* value, int)
{
    if (handle == nullptr || inputIndex >= handle->inputs.size())
        return kSubstanceOutOfRange;
    PackageInput& input = *handle->inputs[inputIndex];
    if (input.type != type)
        return kSubstanceInvalidArgument;
    if ((flags & kSubstanceQueueHint) != 0)
    {
        std::lock_guard<std::mutex> lock(gRecordMutex);
        ++gRecord.inputHints;
        return kSubstanceOK;
    }
    // Image inputs carry no value here. Their pixels are requested through the lock hook during
    // the run.
    if (type == 5)
        return kSubstanceOK;
    if (value == nullptr)
        return kSubstanceInvalidArgument;
    int count = procedural::InputComponentCount(type);
    // Type 4 arrives as an int but is stored as a float like the rest, so whole numbers up to
    // 16777216 in magnitude are kept exactly.
    if (type == 4)
        input.value[0] = float(*static_cast<const int*>(value));
    else
        memcpy(input.value, value, sizeof(float) * size_t(count));
    return kSubstanceOK;
}

int substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned flags, const uint32_t* uids, unsigned count,
                                int)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kSubstanceInvalidArgument;
    if ((flags & kSubstanceQueueHint) != 0)
    {
        std::lock_guard<std::mutex> lock(gRecordMutex);
        ++gRecord.outputHints;
        return kSubstanceOK;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        // An unknown UID ends the call with an error, and the UIDs before it in the list stay
        // queued.
        if (FindOutput(*handle, uids[i]) == nullptr)
            return kSubstanceUnknownUID;
        handle->requested.push_back(uids[i]);
    }
    return kSubstanceOK;
}

int substanceHandleRun(SubstanceHandle* handle, int)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    std::vector<uint32_t> requested;
    // Empties the queue before any hook is called. Outputs queued from inside a hook go to the
    // next run and do not disturb the loop over this list.
    requested.swap(handle->requested);
    if (requested.empty())
        return kSubstanceOK;
    {
        std::lock_guard<std::mutex> lock(gRecordMutex);
        ++gRecord.runs;
    }
    // Image inputs are asked of the engine once per run, at the size of their first user.
    SubstanceInputImageHook lockHook =
        reinterpret_cast<SubstanceInputImageHook>(handle->context->hooks[kSubstanceHookInputImageLock]);
    handle->images.clear();
    for (unsigned i = 0; i < handle->inputs.size(); ++i)
    {
        const PackageInput& input = *handle->inputs[i];
        if (input.type != 5 || lockHook == nullptr)
            continue;
        SubstanceTextureInputDesc description = {};
        // The size asked for when no image output uses this input.
        description.requestedWidth = 16;
        description.requestedHeight = 16;
        for (const PackageOutput* output : handle->outputs)
            if (output->function == procedural::kFunctionImage && output->arguments[0] == input.uid)
            {
                description.requestedWidth = uint32_t(output->width);
                description.requestedHeight = uint32_t(output->height);
                break;
            }
        // The hook fills in the answer part of the description. Only the pointer to the pixels is
        // kept, so the memory must stay readable until the run has computed its outputs.
        lockHook(handle->context->callbackData, i, &description);
        handle->images[input.uid] = description;
    }
    SubstanceOutputComputedHook computed =
        reinterpret_cast<SubstanceOutputComputedHook>(handle->context->hooks[kSubstanceHookOutputComputed]);
    for (uint32_t uid : requested)
    {
        PackageOutput* output = FindOutput(*handle, uid);
        int width = 1, height = 1;
        OutputSize(*handle, *output, width, height);
        ComputePixels(*handle, *output, width, height, handle->computed[uid], 0);
        unsigned index = 0;
        // Turns the pointer back into an index for the hook. The loop ends because FindOutput took
        // the pointer from this same list.
        while (handle->outputs[index] != output)
            ++index;
        // Called right after each output, while its pixels are still in the computed map. This is
        // the time to call substanceHandleTakeOutputs.
        if (computed != nullptr)
            computed(handle->context->callbackData, handle, index);
    }
    handle->computed.clear();
    handle->images.clear();
    return kSubstanceOK;
}

// Drops outputs that were queued but not run. Input values already queued stay in effect.
int substanceHandleEndQueue(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    handle->requested.clear();
    return kSubstanceOK;
}

int substanceHandleSetResources(SubstanceHandle* handle, int, const uint8_t* record, void*, int)
{
    if (handle == nullptr || record == nullptr)
        return kSubstanceInvalidArgument;
    std::lock_guard<std::mutex> lock(gRecordMutex);
    // Reads 88 bytes from the caller's record and only remembers them. The computing of outputs
    // does not depend on them.
    memcpy(gRecord.lastResources, record, kSubstanceResourceBytes);
    return kSubstanceOK;
}

int substanceHandleDescribeOutput(SubstanceHandle* handle, unsigned index, SubstanceOutputDesc* out)
{
    if (handle == nullptr || out == nullptr || index >= handle->outputs.size())
        return kSubstanceOutOfRange;
    const PackageOutput& output = *handle->outputs[index];
    out->uid = output.uid;
    out->format = output.format;
    // Reports the size a run would use now, so queueing a new "$outputsize" value changes the
    // answer.
    OutputSize(*handle, output, out->width, out->height);
    return kSubstanceOK;
}

int substanceHandleTakeOutputs(SubstanceHandle* handle, unsigned flags, uint32_t uid, unsigned count,
                               SubstanceOutputRecord* out)
{
    if (handle == nullptr || out == nullptr || flags != kSubstanceByUID || count != 1)
        return kSubstanceInvalidArgument;
    auto it = handle->computed.find(uid);
    if (it == handle->computed.end())
        return kSubstanceUnknownUID;
    PackageOutput* output = FindOutput(*handle, uid);
    int width = 1, height = 1;
    OutputSize(*handle, *output, width, height);
    SubstanceMallocHook allocate =
        reinterpret_cast<SubstanceMallocHook>(handle->context->hooks[kSubstanceHookMalloc]);
    // Memory comes from the engine's hook, and the kit keeps no pointer to it, so the block
    // belongs to the caller. With no hook set, the call reports out of memory.
    void* pixels =
        allocate != nullptr ? allocate(handle->context->callbackData, it->second.size(), 16) : nullptr;
    if (pixels == nullptr)
        return kSubstanceOutOfMemory;
    memcpy(pixels, it->second.data(), it->second.size());
    memset(out, 0, sizeof(*out));
    out->pixels = pixels;
    out->width = uint16_t(width);
    out->height = uint16_t(height);
    // One mip level. Zero would announce a full chain, while the buffer holds only the top image.
    out->format[2] = 1;
    return kSubstanceOK;
}

int substanceHandleDescribeInput(SubstanceHandle* handle, unsigned index, SubstanceInputDesc* out)
{
    if (handle == nullptr || out == nullptr || index >= handle->inputs.size())
        return kSubstanceOutOfRange;
    const PackageInput& input = *handle->inputs[index];
    out->uid = input.uid;
    out->type = input.type;
    out->minimum = input.minimum;
    out->maximum = input.maximum;
    // Points into the handle's own string, so it must not be used after the handle is destroyed.
    out->name = input.name.c_str();
    return kSubstanceOK;
}

int substanceLinkerContextCreate(SubstanceLinkerContext** out, unsigned version, int target)
{
    if (out == nullptr)
        return kSubstanceInvalidArgument;
    if (version != 0x10001 || target != 19)
        return kSubstanceBadVersion;
    *out = new SubstanceLinkerContext;
    return kSubstanceOK;
}

int substanceLinkerContextSetHook(SubstanceLinkerContext* context, int slot, void* function,
                                  void* callbackData)
{
    if (context == nullptr || slot != kSubstanceHookLinkerUID)
        return kSubstanceInvalidArgument;
    context->uidHook = reinterpret_cast<SubstanceLinkerUIDHook>(function);
    context->callbackData = callbackData;
    return kSubstanceOK;
}

int substanceLinkerContextDestroy(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceOK;
}

int substanceLinkerHandleCreate(SubstanceLinkerHandle** out, SubstanceLinkerContext* context)
{
    if (out == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    *out = new SubstanceLinkerHandle;
    (*out)->context = context;
    return kSubstanceOK;
}

int substanceLinkerHandleDestroy(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceOK;
}

int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    Package package;
    if (!procedural::ParsePackage(data, size, package))
        return kSubstanceBadData;
    // Checked before any UID is changed or reported, so a refused push leaves the handle as it
    // was.
    if (handle->pushed.graphs.size() + package.graphs.size() > procedural::kMaxGraphs)
        return kSubstanceOutOfRange;
    // UIDs already taken by an earlier push are renumbered, and the engine is told.
    for (PackageGraph& graph : package.graphs)
    {
        std::map<uint32_t, uint32_t> renamed;
        // Outputs are numbered first, then inputs, both against the same set. An input whose UID
        // equals an output's is therefore renumbered too.
        for (int pass = 0; pass < 2; ++pass)
        {
            unsigned kind = pass == 0 ? 0u : 1u;
            auto renumber = [&](uint32_t& uid)
            {
                if (handle->usedUIDs.count(uid) != 0)
                {
                    uint32_t fresh = NextFreeUID(handle->usedUIDs);
                    // Called before the UID is overwritten, so the engine receives both the old
                    // and the new one and can update its own tables.
                    if (handle->context->uidHook != nullptr)
                        handle->context->uidHook(handle->context->callbackData, kind, uid, fresh);
                    renamed[uid] = fresh;
                    uid = fresh;
                }
                handle->usedUIDs.insert(uid);
            };
            if (pass == 0)
                for (PackageOutput& output : graph.outputs)
                    renumber(output.uid);
            else
                for (PackageInput& input : graph.inputs)
                    renumber(input.uid);
        }
        for (PackageOutput& output : graph.outputs)
            for (uint32_t& argument : output.arguments)
            {
                // Each argument is looked up once, after all renaming is done. With 1, 2 and 3
                // taken, inputs 2 and 4 become 4 and 5, and an argument 2 must end as 4. Renaming
                // arguments along the way could carry it on to 5.
                auto it = renamed.find(argument);
                if (it != renamed.end())
                    argument = it->second;
            }
        handle->pushed.graphs.push_back(graph);
    }
    std::lock_guard<std::mutex> lock(gRecordMutex);
    ++gRecord.assembliesPushed;
    return kSubstanceOK;
}

// Adds an output whose four channels are picked from other outputs. It joins the graph of a source
// because linking searches for sources only within the same graph.
int substanceLinkerHandleAddShuffledOutput(SubstanceLinkerHandle* handle, uint32_t* outUID, int format,
                                           int mipCount, int constant, const void* records)
{
    if (handle == nullptr || outUID == nullptr || records == nullptr || constant != 2)
        return kSubstanceInvalidArgument;
    ChannelRecord channels[4];
    memcpy(channels, records, sizeof(channels));
    PackageGraph* owner = nullptr;
    for (PackageGraph& graph : handle->pushed.graphs)
        for (PackageOutput& output : graph.outputs)
            if (output.uid == channels[0].sourceUID || output.uid == channels[1].sourceUID)
                owner = &graph;
    if (owner == nullptr)
        return kSubstanceUnknownUID;
    if (owner->outputs.size() >= procedural::kMaxOutputsPerGraph)
        return kSubstanceOutOfRange;
    PackageOutput* source = nullptr;
    for (PackageOutput& output : owner->outputs)
        if (output.uid == channels[1].sourceUID)
            source = &output;
    // When the second channel's source is not in this graph, the first output serves as the model
    // for name, kind and size. There is one, since the graph was chosen for holding a match.
    if (source == nullptr)
        source = &owner->outputs.front();
    PackageOutput shuffled;
    shuffled.uid = NextFreeUID(handle->usedUIDs);
    handle->usedUIDs.insert(shuffled.uid);
    shuffled.name = source->name + "_shuffled";
    shuffled.kind = source->kind;
    // Out-of-range values are clamped, not refused: format to 0..255 and, below, the mip count to
    // 1..16.
    shuffled.format = format < 0 ? 0 : format > 255 ? 255 : format;
    shuffled.width = source->width;
    shuffled.height = source->height;
    shuffled.function = procedural::kFunctionShuffle;
    shuffled.mipCount = mipCount < 1 ? 1 : mipCount > 16 ? 16 : mipCount;
    memcpy(shuffled.channels, channels, sizeof(channels));
    owner->outputs.push_back(shuffled);
    // Selected at once, so the new output survives linking even after select-all is switched off.
    handle->selected.insert(shuffled.uid);
    {
        std::lock_guard<std::mutex> lock(gRecordMutex);
        // Takes 68 bytes: four 16-byte channel records and the 32-bit levels flag. The caller's
        // block must be that long.
        memcpy(gRecord.lastShuffle, records, sizeof(gRecord.lastShuffle));
    }
    *outUID = shuffled.uid;
    return kSubstanceOK;
}

int substanceLinkerHandleConstifyInput(SubstanceLinkerHandle* handle, uint32_t uid, const int values[4])
{
    if (handle == nullptr || values == nullptr)
        return kSubstanceInvalidArgument;
    for (PackageGraph& graph : handle->pushed.graphs)
        for (size_t i = 0; i < graph.inputs.size(); ++i)
            if (graph.inputs[i].uid == uid)
            {
                // A constant input leaves the linked data: the value is baked into its users.
                for (PackageOutput& output : graph.outputs)
                    for (uint32_t& argument : output.arguments)
                        if (argument == uid)
                            argument = 0;
                graph.inputs.erase(graph.inputs.begin() + long(i));
                return kSubstanceOK;
            }
    return kSubstanceUnknownUID;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t uid)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    // Mode 2 with UID 0 ends the keep-everything default. It leaves the selected set alone, so
    // outputs selected before or after this call both count.
    if (mode == 2 && uid == 0)
    {
        handle->selectAll = false;
        return kSubstanceOK;
    }
    if (mode != 1)
        return kSubstanceInvalidArgument;
    for (const PackageGraph& graph : handle->pushed.graphs)
        for (const PackageOutput& output : graph.outputs)
            if (output.uid == uid)
            {
                handle->selected.insert(uid);
                return kSubstanceOK;
            }
    return kSubstanceUnknownUID;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kSubstanceInvalidArgument;
    if (handle->pushed.graphs.empty())
        return kSubstanceBadData;
    Package linked;
    for (const PackageGraph& graph : handle->pushed.graphs)
    {
        // Filtering is done on a copy, so the pushed graphs stay complete. A graph with no chosen
        // output is still written, with its inputs.
        PackageGraph kept = graph;
        if (!handle->selectAll)
        {
            kept.outputs.clear();
            for (const PackageOutput& output : graph.outputs)
            {
                // Sources of a selected shuffled output are kept even if nobody selected them,
                // since its pixels are computed from them at run time. If shuffled output 9 reads
                // 3 and 4, selecting 9 alone keeps 3, 4 and 9.
                bool isSource = false;
                for (const PackageOutput& other : graph.outputs)
                    if (other.function == procedural::kFunctionShuffle &&
                        handle->selected.count(other.uid) != 0)
                        for (const ChannelRecord& channel : other.channels)
                            isSource = isSource || channel.sourceUID == output.uid;
                if (handle->selected.count(output.uid) != 0 || isSource)
                    kept.outputs.push_back(output);
            }
        }
        linked.graphs.push_back(kept);
    }
    handle->linkedText = procedural::WritePackage(linked);
    {
        std::lock_guard<std::mutex> lock(gRecordMutex);
        ++gRecord.links;
    }
    *data = handle->linkedText.data();
    *size = handle->linkedText.size();
    return kSubstanceOK;
}

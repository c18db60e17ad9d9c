/*
 * Turns the graphs of a procedural package into textures: a material keeps the input values of one
 * graph and the list of its output textures, and a linked handle computes pixels from them.
 * Control runs from creating, loading or cloning a material, through PackSubstances, which links
 * packages and shares one counted handle between materials, to Generate, which queues the altered
 * inputs and the outputs that depend on them. UploadGeneratedOutput then puts finished pixels on
 * the device. Flags on the inputs carry state between these steps: a setter marks a change, and
 * Generate queues it and clears the mark. The SubstanceSystem, when there is one, does the
 * queueing and waiting.
 */
#include "Runtime/textures/procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "Host/procedural/ProceduralPackage.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/TexEnv.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

namespace
{
// The line reported to the log is the one inside this helper, and the file name is empty, so the
// message text itself has to tell which case was met.
void LogError(const std::string& message, int contextInstanceID = 0)
{
    LogMessage(message.c_str(), 0, "", __LINE__, 1, contextInstanceID);
}

void LogWarning(const std::string& message)
{
    LogMessage(message.c_str(), 0, "", __LINE__, 512);
}

// Integer types still keep their components as floats in SubstanceValue::scalar. This test decides
// where they are converted: NormalizeInputValue cuts them to whole numbers, GetPreset prints them
// with %d and ApplyInputs hands the kit an int array instead of the floats.
bool IsIntegerType(int type)
{
    return type == 4 || type == 8 || type == 9 || type == 10;
}

// Item count of an attribute of a preset line; the items out.
int ParsePresetAttribute(const std::string& name, const std::string& line, std::vector<std::string>& items)
{
    items.clear();
    // The first occurrence of name decides: when it is not followed directly by =" and at least
    // one more character, the result is 0 items. For the name value and the text value="1,2.5" the
    // rest is ="1,2.5", the value becomes 1,2.5 and the items are 1 and 2.5, so 2 is returned.
    size_t at = line.find(name);
    if (at == std::string::npos)
        return 0;
    std::string rest = line.substr(at + name.size());
    if (rest.size() <= 2 || rest[0] != '=' || rest[1] != '"')
        return 0;
    size_t end = rest.find('"', 2);
    // A value without a closing quote runs to the end of the line.
    std::string value = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    size_t start = 0;
    for (;;)
    {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
        {
            // An empty piece after the last comma is not an item, while one between two commas is:
            // "1,2," yields 2 items and "1,,2" yields 3. An empty value yields none.
            if (start < value.size())
                items.push_back(value.substr(start));
            break;
        }
        items.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return int(items.size());
}
} // namespace

// Tells how many entries of SubstanceValue::scalar an input uses. Image inputs (type 5) and
// unknown types give 0, so loops over components pass them by and ApplyInputValue compares nothing
// for them.
int GetSubstanceComponentCount(int internalType)
{
    switch (internalType)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    case 10:
        return 4;
    default:
        return 0;
    }
}

// ---- ProceduralTexture

int GetTextureFormatForProceduralFormat(int format)
{
    // Format 1, the raw one that GetPixels32 asks for, has no case of its own and gets RGBA32 from
    // the default, as does an unknown value read from a file.
    switch (format)
    {
    case 0:
        return kTexFormatPVRTC_RGBA_4BPP;
    case 2:
        return kTexFormatPVRTC_RGB_4BPP;
    default:
        return kTexFormatRGBA32;
    }
}

ProceduralTexture::ProceduralTexture(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

ProceduralTexture::~ProceduralTexture()
{
    // By id, not the kept pointer: a copy is not in its material's list, so a material destroyed
    // first cannot clear it.
    m_Owner = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(m_SubstanceMaterial.GetInstanceID()));
    // The owner's job may still hold this output: out of the system (and the owner's list) first.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // RemoveTexture may have to wait for a job, and that job may need the object table to
        // finish; holding the lock across the call could leave the two waiting for each other. The
        // destructor is therefore entered with the table locked and takes the lock again before it
        // goes on.
        UnlockObjectTable();
        system->RemoveTexture(this);
        LockObjectTable();
    }
    if (m_Owner != nullptr)
        m_Owner->ForgetTexture(this);
    ReleaseDeviceTexture();
}

void ProceduralTexture::InitializeOutput(ProceduralMaterial* owner, const std::string& name,
                                         uint32_t stableUID, int textureFormat)
{
    SetName(name.c_str());
    m_Owner = owner;
    m_SubstanceMaterial = owner;
    // Both halves get the same UID, so the stable and the linked UID start out equal: 0x12 gives
    // 0x0000001200000012. Linking later changes the linked UID alone, while the stable one keeps
    // naming the output of the graph.
    m_SubstanceTextureUID = (uint64_t(stableUID) << 32) | stableUID;
    m_TextureFormat = textureFormat;
    m_Format = 1;
    UploadPlaceholder();
}

// Makes an output that takes the place of source inside material. UID, alpha source and formats
// are taken over, but no pixels: the copy shows the placeholder until its material has been
// generated. Returns null when the object cannot be created. The caller has to record the copy
// among the material's owned outputs, as MakeOwnOutputs does.
ProceduralTexture* ProceduralTexture::CopyForMaterial(const ProceduralTexture& source,
                                                      ProceduralMaterial& material)
{
    ProceduralTexture* copy =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::GetClassIDStatic()));
    if (copy == nullptr)
        return nullptr;
    copy->Reset();
    copy->m_Owner = &material;
    copy->m_SubstanceMaterial = &material;
    copy->m_SubstanceTextureUID = source.m_SubstanceTextureUID;
    copy->m_Type = source.m_Type;
    copy->m_AlphaSource = source.m_AlphaSource;
    copy->m_AlphaSourceUID = source.m_AlphaSourceUID;
    copy->m_AlphaSourceIsGrayscale = source.m_AlphaSourceIsGrayscale;
    copy->m_Mipmaps = source.m_Mipmaps;
    copy->m_Format = source.m_Format;
    copy->m_TextureFormat = source.m_TextureFormat;
    // The material's properties still point at the source's texture ID. It is remembered here, and
    // the pending bit below puts off the exchange until UploadGeneratedOutput has real pixels, so
    // the material keeps showing the source's image rather than the blue placeholder.
    copy->m_ReplacedTextureID = source.GetTextureID();
    copy->SetName(source.GetName());
    copy->m_DeviceFlags |= kProceduralTextureRebindPending;
    copy->SetUsageMode(source.GetUsageMode());
    copy->SetColorSpace(source.GetStoredColorSpace());
    // The upload comes after the settings because PutPixels passes m_UsageMode to the device.
    copy->UploadPlaceholder();
    return copy;
}

void ProceduralTexture::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // An owner set earlier, for instance by ResolveReferences, is kept. Otherwise the stored
    // reference is looked up, which gives null when that object is not there or is no procedural
    // material.
    if (m_Owner == nullptr)
        m_Owner = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(m_SubstanceMaterial.GetInstanceID()));
    if (m_BakedWidth != 0 && !m_BakedData.empty())
    {
        // The comparison relies on the order of the state values: a texture that has gone beyond
        // the placeholder keeps what it shows, and the stored pixels do not replace it.
        if (m_State <= kProceduralTexturePlaceholder)
            UploadBakedData();
    }
    else if (m_State == kProceduralTextureNone)
        UploadPlaceholder();
    UpdateTextureFormat();
}

// Derives m_TextureFormat again from the stored m_Format, so a format passed to InitializeOutput
// lasts only until this runs. Usage mode 3 is folded into mode 4 before the format is looked at,
// which lets the second test cover both.
void ProceduralTexture::UpdateTextureFormat()
{
    m_TextureFormat = GetTextureFormatForProceduralFormat(m_Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    if (m_UsageMode == 4 && m_TextureFormat == kTexFormatDXT1)
        m_TextureFormat = kTexFormatDXT5;
}

// Generated pixels are handled as four uncompressed bytes each, whatever m_TextureFormat says;
// only the byte order varies. A PVRTC texture thus reports RGBA32 here, while ARGB32 stays,
// matching the alpha-first channel order that ShuffleOutputs asks of the linker.
int ProceduralTexture::GetGeneratedDataFormat() const
{
    return m_TextureFormat == kTexFormatARGB32 ? kTexFormatARGB32 : kTexFormatRGBA32;
}

// A width and height of zero equal no output that UploadGeneratedOutput accepts, so the next
// generated upload creates the device texture anew instead of updating it in place.
void ProceduralTexture::ResetGeneratedState()
{
    m_Width = m_Height = m_MipCount = 0;
    m_UploadedFormat = 60;
}

// Does nothing unless the texture is on the device. m_TexID survives, so a later PutPixels uploads
// under the same ID and bindings to it stay valid. The state drops to none, which is why the
// upload methods call this first and set their own state afterwards.
void ProceduralTexture::ReleaseDeviceTexture()
{
    if ((m_DeviceFlags & kProceduralTextureOnDevice) == 0)
        return;
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->DeleteTexture(int(m_TexID));
    m_DeviceFlags &= uint8_t(~kProceduralTextureOnDevice);
    m_State = kProceduralTextureNone;
}

// The one way pixels reach the device. Without a device they are copied into m_Pixels and wait for
// UploadToGfxDevice; the pointer test there avoids assigning the vector from its own storage. The
// caller sets the size, mip count, format and state members, which this method does not touch, and
// data has to hold all the levels that mips announces.
void ProceduralTexture::PutPixels(const uint8_t* data, size_t size, int width, int height, int format,
                                  int mips, uint32_t uploadFlags, int skipLevels, int colorSpace)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
    {
        // A start-up without graphics still generates: the pixels wait for a device.
        if (data != m_Pixels.data())
            m_Pixels.assign(data, data + size);
        return;
    }
    // An ID is allocated once and then kept, so later uploads of this texture replace its contents
    // rather than add a second device texture.
    if (m_TexID == 0)
        ResetTextureID(TextureID(device->AllocateTextureId()));
    device->UploadTexture2D(int(m_TexID), GetDimension(), data, int(size), width, height, format, mips,
                            uploadFlags, skipLevels, m_UsageMode, colorSpace);
    RegisterTextureID(m_TexID, this);
    m_DeviceFlags |= kProceduralTextureOnDevice;
    m_TextureSettings.Apply(int(m_TexID), GetDimension(), mips != 1, colorSpace);
    // Swapping with an empty vector gives the memory back, which clear() would not do. It happens
    // after the upload because the pixels may be needed up to that point.
    std::vector<uint8_t>().swap(m_Pixels);
}

void ProceduralTexture::UploadPlaceholder()
{
    // The release resets the state to none when a device texture existed, so the placeholder state
    // has to be set after it.
    ReleaseDeviceTexture();
    // One opaque blue pixel, bytes A R G B.
    static const uint8_t kBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    PutPixels(kBlue, sizeof(kBlue), 1, 1, kTexFormatARGB32, 1, 1u, 0, 0);
    m_State = kProceduralTexturePlaceholder;
}

void ProceduralTexture::UploadBakedData()
{
    ReleaseDeviceTexture();
    if (m_BakedData.empty())
        return;
    // The stored colour space counts only while the project renders in linear space; otherwise the
    // upload is made with 0.
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
    const int mips = m_BakedMipLevels <= 0 ? 1 : m_BakedMipLevels;
    // The stored bytes were checked on read: the top level or the whole chain.
    const bool wholeChain = m_BakedData.size() ==
                            size_t(ComputeMipChainByteSize(m_BakedWidth, m_BakedHeight, m_BakedFormat, mips));
    const int levels = wholeChain ? mips : 1;
    PutPixels(m_BakedData.data(), m_BakedData.size(), m_BakedWidth, m_BakedHeight, m_BakedFormat, levels, 1u,
              0, colorSpace);
    // The members describe the uploaded levels, not the stored request, so that UploadToGfxDevice
    // can send the same bytes later from m_Pixels when no device existed now.
    m_Width = m_BakedWidth;
    m_Height = m_BakedHeight;
    m_MipCount = levels;
    m_UploadedFormat = m_BakedFormat;
    m_State = kProceduralTextureBaked;
    // On the device the bytes are not needed again; without one they wait in m_Pixels.
    std::vector<uint8_t>().swap(m_BakedData);
}

// Brings the texture back onto the device from what is at hand: first pixels that waited in
// m_Pixels, then the stored bytes, then the file on disk. A texture with none of these is left as
// it is, and its pixels have to come from a new generation.
void ProceduralTexture::UploadToGfxDevice()
{
    if (GetGfxDeviceUnchecked() == nullptr)
        return;
    if (!m_Pixels.empty())
    {
        // Made while no device existed.
        std::vector<uint8_t> pending;
        // PutPixels empties m_Pixels, so the bytes are moved to a local vector that stays valid
        // for the whole call.
        pending.swap(m_Pixels);
        // UploadPlaceholder does not write the size, mip and format members, so the 1 x 1 ARGB32
        // layout of the single pixel has to be given here. For other pixels the members describe
        // what m_Pixels holds.
        const bool placeholder = m_State == kProceduralTexturePlaceholder;
        PutPixels(pending.data(), pending.size(), placeholder ? 1 : m_Width, placeholder ? 1 : m_Height,
                  placeholder ? int(kTexFormatARGB32) : m_UploadedFormat, placeholder ? 1 : m_MipCount, 1u, 0,
                  placeholder ? 0 : GetActiveTextureColorSpace());
        return;
    }
    if (m_BakedWidth == 0)
        return;
    // A width without bytes is what UploadBakedData leaves behind, since it gives the bytes up
    // after use. They are then read again through the persistent manager.
    if (m_BakedData.empty())
    {
        GetPersistentManager().ReloadFromDisk(this);
        return;
    }
    UploadBakedData();
}

// Copies the bytes and their layout without checking or uploading them. The check against the
// layout is made on reading in Transfer, so a caller has to pass a mipLevels that matches the
// levels data really holds.
void ProceduralTexture::SetBakedData(const std::vector<uint8_t>& data, int width, int height, int mipLevels,
                                     int format)
{
    m_BakedData = data;
    m_BakedWidth = width;
    m_BakedHeight = height;
    m_BakedMipLevels = mipLevels;
    m_BakedFormat = format;
}

void ProceduralTexture::RebindInMaterial()
{
    // The pending bit goes first, even when there is no owner, so the exchange is tried once and
    // later generated uploads do not search the properties again.
    m_DeviceFlags &= uint8_t(~kProceduralTextureRebindPending);
    if (m_Owner == nullptr)
        return;
    m_Owner->ReplaceTextureInProperties(m_ReplacedTextureID, this);
}

namespace
{
// The stored pixels come from files and downloads: they must be exactly the top level or the
// whole chain their parameters describe.
bool BakedDataMatchesLayout(const std::vector<uint8_t>& data, int width, int height, int mipLevels,
                            int format)
{
    // No stored pixels is a valid state, whatever the size and format fields say.
    if (data.empty())
        return true;
    // The size limit comes before the byte counts are computed and keeps them small enough: 16384
    // x 16384 in RGBA32 with its whole chain takes about 1.43 billion bytes, which still fits the
    // int these functions return.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !IsValidTextureFormat(format))
        return false;
    const int fullMips = ComputeMipCount(width, height, 1);
    if (mipLevels < 0 || mipLevels > fullMips)
        return false;
    const size_t top = size_t(ComputeImageByteSize(width, height, format));
    const size_t chain =
        size_t(ComputeMipChainByteSize(width, height, format, mipLevels <= 0 ? 1 : mipLevels));
    // For 8 x 8 RGBA32 with 4 levels the top level is 256 bytes and the chain 256 + 64 + 16 + 4 =
    // 340, so data of 300 bytes is refused. With mipLevels 0 or 1 the two sizes are the same.
    return data.size() == top || data.size() == chain;
}
} // namespace

namespace
{
// The layout of the stored pixels as one "TextureParameters" field.
struct StoredTextureParameters
{
    // Pointers to the texture's own members, so reading through this struct writes straight into
    // the texture and nothing has to be copied back.
    int *width, *height, *mipLevels, *textureFormat;
    const char* GetTypeString() const { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*width, "width");
        transfer.Transfer(*height, "height");
        transfer.Transfer(*mipLevels, "mipLevels");
        transfer.Transfer(*textureFormat, "textureFormat");
    }
};
} // namespace

// The names, the order of the fields and the Align calls together form the stored layout; moving
// one of them makes data that was written before unreadable or shifts the values after it.
template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    // The flag before this is a single byte; padding here puts the next field on its boundary
    // again. The byte array m_BakedData needs the same below.
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    StoredTextureParameters parameters{&m_BakedWidth, &m_BakedHeight, &m_BakedMipLevels, &m_BakedFormat};
    transfer.Transfer(parameters, "m_BakedParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        SetStoredFormat(m_Format);
    // Runs after the size and format fields were read, since they are what the bytes are measured
    // against. With the bytes dropped, OnLoaded takes its placeholder branch instead of uploading
    // them.
    if (transfer.IsReading() &&
        !BakedDataMatchesLayout(m_BakedData, m_BakedWidth, m_BakedHeight, m_BakedMipLevels, m_BakedFormat))
    {
        LogError("Procedural texture " + std::string(GetName()) +
                 ": its stored pixels do not match their size and format; they are dropped");
        m_BakedData.clear();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

void ProceduralTexture::SetAlphaSource(int source, uint32_t stableUID, bool grayscale)
{
    m_AlphaSource = source;
    // The same doubling as for the output's own UID: the linked alpha source equals the stable one
    // until linking renames it.
    m_AlphaSourceUID = (uint64_t(stableUID) << 32) | stableUID;
    m_AlphaSourceIsGrayscale = grayscale;
}

// Takes one finished output to the device. A level count of 0 in the record is replaced by the
// full chain, 9 levels for 256 x 256, and written back, so the caller sees the count that was
// used. An output without pixels, size or bytes is ignored and the texture keeps what it showed.
void ProceduralTexture::UploadGeneratedOutput(SubstanceOutputRecord& output)
{
    int w = output.width, h = output.height;
    if (output.format[2] == 0)
        output.format[2] = uint8_t(ComputeMipCount(w, h, 1));
    const int mips = output.format[2];
    const int format = GetGeneratedDataFormat();
    const int byteCount = ComputeMipChainByteSize(w, h, format, mips);
    if (output.pixels == nullptr || w == 0 || h == 0 || byteCount <= 0)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(output.pixels);
    // The same size, mips and format update the device texture in place.
    const bool recreate = w != m_Width || h != m_Height || mips != m_MipCount || format != m_UploadedFormat ||
                          (m_DeviceFlags & kProceduralTextureOnDevice) == 0;
    if (recreate)
        ReleaseDeviceTexture();
    // The master limit can ask for more levels to be skipped than exist; the minimum in the call
    // below keeps at least one. With a limit of 2, a chain of 9 levels loses its 2 largest, and a
    // texture of a single level loses none.
    const int colorSpace = GetActiveTextureColorSpace();
    PutPixels(data, size_t(byteCount), w, h, format, mips, recreate ? 1u : 0u,
              std::min(GetMasterTextureLimit(), mips - 1), colorSpace);
    // These four members are what the next call compares against when it chooses between updating
    // in place and creating anew, so they are written after the upload they describe.
    m_Width = w;
    m_Height = h;
    m_MipCount = mips;
    m_UploadedFormat = format;
    // Readable materials keep the top level for GetPixels32; it is recorded as one level so that
    // an upload from it never reads levels it does not hold.
    if (m_Owner != nullptr && m_Owner->IsReadable())
        SetBakedData(std::vector<uint8_t>(data, data + size_t(w) * size_t(h) * 4u), w, h, 1, format);
    // Done after the upload, so the material's properties change over to a texture that already
    // holds its generated image.
    if ((m_DeviceFlags & kProceduralTextureRebindPending) != 0)
        RebindInMaterial();
    m_State = kProceduralTextureGenerated;
}

// With loading behaviours 2 and 3 a script sees the format of the pixels last uploaded, with the
// others the configured one. A texture without an owner counts as behaviour 0 and reports the
// configured format.
int ProceduralTexture::GetScriptFormat() const
{
    const int behavior = m_Owner != nullptr ? m_Owner->GetLoadingBehavior() : 0;
    return behavior == 2 || behavior == 3 ? m_UploadedFormat : m_TextureFormat;
}

// Copies a block of the top level as R G B A bytes, row after row, into rgba, which must have room
// for blockWidth x blockHeight x 4 bytes: a 4 x 2 block takes 32. It reads the copy that
// UploadGeneratedOutput stores for readable materials, not the device, so it needs the raw format,
// a readable owner and stored pixels.
bool ProceduralTexture::GetPixels32(int x, int y, int blockWidth, int blockHeight, uint8_t* rgba) const
{
    const std::string owner = m_Owner != nullptr ? m_Owner->GetName() : std::string();
    if (m_Format != 1)
    {
        LogWarning("Substance " + owner +
                   " should be set to RAW in order to use GetPixels32 on its texture outputs.");
        return false;
    }
    if (m_Owner == nullptr || !m_Owner->IsReadable())
    {
        LogWarning("The isReadable property of Substance " + owner +
                   " should be set to true in order to use GetPixels32 on its texture outputs.");
        return false;
    }
    // Raw and readable do not guarantee pixels: they may not have been generated yet or may have
    // been given up after an upload. The size test makes certain the whole top level is there
    // before it is indexed.
    if (m_BakedData.empty() || (m_BakedFormat != kTexFormatRGBA32 && m_BakedFormat != kTexFormatARGB32) ||
        m_BakedData.size() < size_t(m_BakedWidth) * size_t(m_BakedHeight) * 4u)
        return false;
    if (blockWidth < 1 || blockHeight < 1)
        return false;
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
        {
            uint8_t* out = rgba + (size_t(row) * size_t(blockWidth) + size_t(column)) * 4u;
            int sx = x + column, sy = y + row;
            // Pixels of the block that lie outside the texture become transparent black, and the
            // call still succeeds. Nothing is wrapped or clamped to the edge.
            if (sx < 0 || sy < 0 || sx >= m_BakedWidth || sy >= m_BakedHeight)
            {
                memset(out, 0, 4);
                continue;
            }
            const uint8_t* p = &m_BakedData[(size_t(sy) * size_t(m_BakedWidth) + size_t(sx)) * 4u];
            if (m_BakedFormat == kTexFormatARGB32)
            {
                // The stored bytes are A R G B, so colour moves down one place and alpha goes from
                // first to last.
                out[0] = p[1];
                out[1] = p[2];
                out[2] = p[3];
                out[3] = p[0];
            }
            else
                memcpy(out, p, 4);
        }
    return true;
}

// ---- ProceduralMaterial

ProceduralMaterial::ProceduralMaterial(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_CreatedInLoadBatch = system->GetLoadBatch();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // As for the package: the worker may need the object table to finish this material's job.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // Entered with the object table locked, as for the textures: the lock is given up while
        // the system waits for this material's job and is taken again before members are touched.
        UnlockObjectTable();
        system->RemoveMaterial(this);
        LockObjectTable();
        // Destroyed by ordinary object destruction (DestroyProceduralMaterial empties the set
        // first): the outputs it made go with it at the system's next update.
        system->QueueOrphanedOutputs(m_OwnedOutputs);
    }
    // Comes after the material has left the system, so no job is still computing with the handle
    // that this may destroy.
    ReleaseSubstanceHandle();
    // A clone that has not made its own outputs lists the textures of its source, whose owner is
    // the source. The owner test leaves those alone and clears the link only where it leads back
    // to this object.
    for (ProceduralTexture* texture : m_Textures)
        if (texture != nullptr && texture->GetOwner() == this)
            texture->SetOwner(nullptr);
    for (TextureInputRecord* record : m_TextureInputs)
        delete record;
}

// Makes an empty material that knows its package and graph but has no inputs or outputs yet. An
// empty prototype means that the graph is named like the material. The package is held twice: as a
// pointer for direct use and as a reference that can be serialized.
ProceduralMaterial* ProceduralMaterial::Create(const std::string& name, SubstanceArchive* package,
                                               const std::string& prototype)
{
    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::CreateByClassID(ProceduralMaterial::GetClassIDStatic()));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName(name.c_str());
    material->m_Package = package;
    material->m_SubstancePackage = package;
    material->m_PrototypeName = prototype.empty() ? name : prototype;
    return material;
}

void DestroyProceduralMaterial(ProceduralMaterial* material)
{
    if (material == nullptr)
        return;
    // Out of the system first, so no job still writes to the outputs destroyed next.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RemoveMaterial(material);
    // The IDs are copied because destroying an output calls ForgetTexture, which erases from the
    // set that would otherwise be walked here. The lists are emptied beforehand so that neither
    // that call nor the material's destructor finds pointers to destroyed textures, and so that
    // the destructor queues no outputs a second time.
    std::vector<int> owned(material->m_OwnedOutputs.begin(), material->m_OwnedOutputs.end());
    material->m_OwnedOutputs.clear();
    material->m_Textures.clear();
    material->m_TextureRefs.clear();
    for (int instanceID : owned)
        DestroyObjectByInstanceID(instanceID);
    DeleteObject(material);
}

// Does the reference work of OnLoaded early, on the loader thread, with the lookup meant for other
// threads. Only linking is queued from here, for behaviours 1 and 4; generation is left to the
// later calls.
void ProceduralMaterial::OnLoadedOnLoaderThread()
{
    Super::OnLoadedOnLoaderThread();
    ResolveReferences(true);
    ResolveAlphaSources();
    // Linking starts while the level still loads.
    if (!IsBroken() && (m_LoadingBehavior == 1 || m_LoadingBehavior == 4))
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueLinking(this);
}

void ProceduralMaterial::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // With bit 2 of loadMode set, resolving and queueing are left out. Without it, behaviours 0
    // and 5 are resolved but not generated on load; their textures wait for a call to
    // RebuildTextures.
    if ((loadMode & 2) == 0)
    {
        ResolveReferences(false);
        ResolveAlphaSources();
        if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->QueueProcessing(this);
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddAnimatedMaterial(this);
}

// Turns the stored references into pointers, with a lookup that suits the calling thread. The
// material is marked broken when it has no outputs, when an output cannot be found, or when the
// package is absent and the behaviour is not 3. Since it can return halfway through the list,
// callers have to check IsBroken before they rely on m_Textures.
void ProceduralMaterial::ResolveReferences(bool onLoaderThread)
{
    auto resolve = [onLoaderThread](int instanceID) -> Object*
    { return onLoaderThread ? Object::IDToPointerThreadSafe(instanceID) : Object::IDToPointer(instanceID); };
    if (m_TextureRefs.empty())
    {
        m_Flags |= kProceduralFlagBroken;
        return;
    }
    m_Package = dynamic_cast<SubstanceArchive*>(resolve(m_SubstancePackage.GetInstanceID()));
    if (m_Package == nullptr && m_LoadingBehavior != 3)
    {
        m_Flags |= kProceduralFlagBroken;
        return;
    }
    // Record number n belongs to the n-th image input, and ApplyInputs and ApplyTextureInput count
    // in the same way. Records are added only as far as they are lacking, so a second call, after
    // the one on the loader thread, adds none.
    size_t images = 0;
    for (const SubstanceInput& input : m_Inputs)
        if (input.internalType == 5)
        {
            if (images == m_TextureInputs.size())
                m_TextureInputs.push_back(new TextureInputRecord);
            ++images;
        }
    m_Textures.clear();
    for (const PPtr<ProceduralTexture>& ref : m_TextureRefs)
    {
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(resolve(ref.GetInstanceID()));
        if (texture == nullptr)
        {
            m_Flags |= kProceduralFlagBroken;
            return;
        }
        // An owner that is already set stays, because several materials can list the same texture
        // while one of them made it.
        if (texture->GetOwner() == nullptr)
            texture->SetOwner(this);
        m_Textures.push_back(texture);
    }
}

// An alpha source can be stored as an output type alone. Here it gets the UID of the first output
// in the list with that type, since linking refers to outputs by UID. Textures without an alpha
// source, or with a UID already, are skipped, so calling this again changes nothing.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralTexture* texture : m_Textures)
    {
        if (texture->GetAlphaSource() == 0 || texture->GetStableAlphaSourceUID() != 0)
            continue;
        for (ProceduralTexture* source : m_Textures)
            if (source->GetOutputType() == texture->GetAlphaSource())
            {
                texture->SetAlphaSource(texture->GetAlphaSource(), source->GetStableUID(),
                                        texture->AlphaSourceIsGrayscale());
                break;
            }
    }
}

template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    // The value keeps its texture as an instance ID, which means something only in the running
    // program. Wrapping it in a reference for the transfer stores it as an object reference, and
    // the ID is read back afterwards so that loading and remapping take effect.
    PPtr<Object> reference;
    reference.SetInstanceID(texture);
    transfer.TransferWithTypeString(reference, "texture", "PPtr<Texture2D>");
    texture = reference.GetInstanceID();
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // The set passes through a vector under the type name "set". It is rebuilt from that vector on
    // reading, where duplicates fall together.
    std::vector<uint32_t> altered(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.TransferWithTypeString(altered, "alteredTexturesUID", "set");
    transfer.Transfer(enumValues, "enumValues");
    if (transfer.IsReading())
    {
        // Whether an input is cached is not carried over from a file. Each input read is marked to
        // be pushed, because a newly linked handle knows none of the stored values. The linked
        // identifier is not stored and starts equal to the stable one.
        alteredTexturesUID = std::set<uint32_t>(altered.begin(), altered.end());
        flags =
            (flags & ~uint32_t(kSubstanceInputCached | kSubstanceInputMustPush)) | kSubstanceInputMustPush;
        linkedIdentifier = internalIdentifier;
    }
}

namespace
{
// The material's 16 hash bytes as one stored "Hash128" field.
struct StoredHash
{
    // Points at the material's own 16 bytes, so reading fills them in place.
    uint8_t* bytes;
    const char* GetTypeString() const { return "Hash128"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                             "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                             "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                             "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};
} // namespace

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_TextureRefs, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    // The mark is dropped in both directions, after the flags were transferred: a material that
    // has just been read or written counts as unchanged since its cache.
    m_Flags &= ~uint32_t(kProceduralFlagInputChangedSinceCache);
    if (transfer.IsReading())
        m_Flags &= ~1u;
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    StoredHash hash{m_Hash};
    transfer.Transfer(hash, "m_Hash");
    // Without a stored graph name the material's own name is used, the same rule as in Create.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

ProceduralMaterial* ProceduralMaterial::CreateFromPackage(SubstanceArchive* package,
                                                          const std::string& prototype,
                                                          const std::string& name)
{
    // Builds a material from the graph whose name equals prototype; the first match is used.
    // Inputs and outputs come from the parsed package, so the result still has to be linked before
    // it can generate. Null comes back, with a message, for an absent or unreadable package and
    // for an unknown graph.
    procedural::Package parsed;
    std::string error;
    if (package == nullptr ||
        !procedural::ParsePackage(package->GetPackageData(), package->GetPackageSize(), parsed, &error))
    {
        LogError("Could not read procedural package" +
                 (package ? " " + std::string(package->GetName()) : std::string()) + ": " + error);
        return nullptr;
    }
    for (const procedural::PackageGraph& graph : parsed.graphs)
    {
        if (graph.prototype != prototype)
            continue;
        ProceduralMaterial* material = Create(name, package, prototype);
        if (material == nullptr)
            return nullptr;
        for (const procedural::PackageInput& in : graph.inputs)
        {
            SubstanceInput input;
            input.name = input.label = in.name;
            input.internalType = in.type;
            // Type 8 is what ApplyInputValue tests to treat an input as an image, so it has to go
            // together with internal type 5.
            input.type = in.type == 5 ? 8 : 1;
            input.internalIdentifier = input.linkedIdentifier = in.uid;
            // The position in the list is provisional: ShareHandleRecord replaces it with the
            // input's index in the linked handle.
            input.internalIndex = uint32_t(material->m_Inputs.size());
            input.minimum = in.minimum;
            input.maximum = in.maximum;
            // Limits count only when the minimum is below the maximum. An input with both at 0 is
            // therefore unlimited rather than pinned to 0.
            input.flags =
                kSubstanceInputMustPush | (in.minimum < in.maximum ? uint32_t(kSubstanceInputClamped) : 0u);
            memcpy(input.value.scalar, in.value, sizeof(in.value));
            if (in.name == "$time")
                material->m_Flags |= kProceduralFlagAnimated;
            // The package lists, for each output, the inputs it depends on; the material needs the
            // reverse. If output 7 has the arguments 3 and 4, both of those inputs get 7 in their
            // set, and ApplyInputs then requests output 7 when either one changes.
            for (const procedural::PackageOutput& out : graph.outputs)
                for (uint32_t argument : out.arguments)
                    if (argument == in.uid)
                        input.alteredTexturesUID.insert(out.uid);
            // One record for each image input, added in input order, which keeps the n-th record
            // with the n-th image.
            if (in.type == 5)
                material->m_TextureInputs.push_back(new TextureInputRecord);
            material->m_Inputs.push_back(input);
        }
        for (const procedural::PackageOutput& out : graph.outputs)
            material->AddOutputTexture(name + "_" + out.name, out.uid, kTexFormatRGBA32);
        return material;
    }
    LogError("Procedural package " + std::string(package->GetName()) + " has no graph " + prototype);
    return nullptr;
}

SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name) const
{
    for (ProceduralTexture* texture : m_Textures)
        if (texture->GetName() == name)
            return texture;
    return nullptr;
}

// Creates an output that this material owns. It is entered in three places: the pointer list used
// for work, the references that are serialized, and the set of IDs that decides which textures are
// destroyed along with the material.
ProceduralTexture* ProceduralMaterial::AddOutputTexture(const std::string& name, uint32_t stableUID,
                                                        int textureFormat)
{
    ProceduralTexture* texture =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::GetClassIDStatic()));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->InitializeOutput(this, name, stableUID, textureFormat);
    m_Textures.push_back(texture);
    m_TextureRefs.push_back(texture);
    m_OwnedOutputs.insert(texture->GetInstanceID());
    return texture;
}

// Called by a texture's destructor, so that no later loop over m_Textures meets a dead pointer.
// The serialized reference stays in m_TextureRefs.
void ProceduralMaterial::ForgetTexture(ProceduralTexture* texture)
{
    m_Textures.erase(std::remove(m_Textures.begin(), m_Textures.end(), texture), m_Textures.end());
    m_OwnedOutputs.erase(texture->GetInstanceID());
}

void ProceduralMaterial::ReplaceTextureInProperties(TextureID oldID, ProceduralTexture* texture)
{
    ShaderLab::PropertySheet* sheet = GetWritableProperties();
    // ID 0 means that no texture was bound; searching for it would match the empty slots of the
    // sheet and fill them all with this texture.
    if (sheet == nullptr || oldID == 0)
        return;
    // The names are collected first because SetTexture changes the sheet, which must not happen
    // while its entries are being walked.
    std::vector<ShaderLab::FastPropertyName> names;
    for (const auto& entry : sheet->GetTexEnvs())
        if (entry.second.texEnv != nullptr && TextureID(entry.second.texEnv->textureID) == oldID)
            names.push_back(entry.first);
    for (const ShaderLab::FastPropertyName& name : names)
        SetTexture(name, texture);
}

bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    return HasFlag(kProceduralFlagAnimated) || (m_LoadingBehavior != 0 && m_LoadingBehavior != 5);
}

// Sizes 0, 1, 2 and 3 give the budget levels 1, 2, 3 and 3; a size outside that range gives level
// 0.
void ProceduralMaterial::SetCacheSize(int size)
{
    m_CacheSize = size;
    static const int kLevels[] = {1, 2, 3, 3};
    m_ProcessingBudgetLevel = size >= 0 && size <= 3 ? kLevels[size] : 0;
}

void ProceduralMaterial::SetHash(const uint8_t hash[16])
{
    memcpy(m_Hash, hash, 16);
}

// Gives up this material's share of its handle. If three materials share a record, the first two
// calls bring the count to 2 and 1 and the third frees everything. Calling it without a handle
// does nothing, so it can be used before a new handle is set.
void ProceduralMaterial::ReleaseSubstanceHandle()
{
    SubstanceHandleRecord* record = m_HandleRecord;
    m_HandleRecord = nullptr;
    if (record == nullptr)
        return;
    // The next handle will know none of the current values, so each input has to be queued again
    // even if it did not change.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputMustPush;
    if (--record->userCount > 0)
        return;
    // The handle goes before the data, since it was initialised on that memory. The data is freed
    // here only if the record owns it; otherwise the package keeps it.
    substanceHandleDestroy(record->handle);
    if (record->ownsData)
        free(const_cast<void*>(record->linkedData));
    delete record;
}

// Guards the input values against use from several threads. It is recursive because the setters
// nest: SetProceduralEnum locks it and calls SetProceduralVector, which locks it again, and
// without a system ApplyInputValue locks it a third time.
std::recursive_mutex& ProceduralInputMutex()
{
    static std::recursive_mutex s_Mutex;
    return s_Mutex;
}

// Hands the value to the system, or stores it at once when there is none. True means that an input
// of this name exists and is no image; the stored value may still be clamped or rounded. No
// texture is computed until RebuildTextures or a similar call follows.
bool ProceduralMaterial::SetProceduralVector(const std::string& name, const float value[4])
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || input->internalType == 5)
        return false;
    SubstanceValue v;
    memcpy(v.scalar, value, sizeof(v.scalar));
    // Carries the input's texture reference along, so the value passed on differs from the current
    // one in its scalars alone.
    v.texture = input->value.texture;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetInputValue(this, name, v);
    else
        ApplyInputValue(name, v);
    return true;
}

bool ProceduralMaterial::SetProceduralFloat(const std::string& name, float value)
{
    float v[4] = {value, 0.0f, 0.0f, 0.0f};
    return SetProceduralVector(name, v);
}

bool ProceduralMaterial::GetProceduralVector(const std::string& name, float value[4]) const
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
        {
            // Copies four floats whatever the type, so value needs room for four; for a smaller
            // input the components past its count carry no meaning.
            memcpy(value, input.value.scalar, sizeof(input.value.scalar));
            return true;
        }
    return false;
}

bool ProceduralMaterial::HasProceduralProperty(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return true;
    return false;
}

// Returns the position in the list of choices, not the stored number. With the choices 10, 20 and
// 30 and a scalar of 20 the result is 1. An unknown name, or a scalar that is none of the choices,
// gives -1.
int ProceduralMaterial::GetProceduralEnum(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
        {
            const float current = input.value.scalar[0];
            // Converting a float outside the int range is undefined in C++. 2147483648 is 2 to the
            // 31st power, the first value too large, while its negative still fits.
            if (!std::isfinite(current) || current >= 2147483648.0f || current < -2147483648.0f)
                return -1;
            for (size_t i = 0; i < input.enumValues.size(); ++i)
                if (input.enumValues[i].value == int(current))
                    return int(i);
            return -1;
        }
    return -1;
}

bool ProceduralMaterial::SetProceduralEnum(const std::string& name, int index)
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || index < 0 || size_t(index) >= input->enumValues.size())
        return false;
    // The counterpart of GetProceduralEnum: the index picks a choice and its number is stored.
    // With the choices 10, 20 and 30, index 1 stores 20.
    float v[4] = {float(input->enumValues[size_t(index)].value), 0.0f, 0.0f, 0.0f};
    return SetProceduralVector(name, v);
}

// Returns the instance ID of an image input's texture. 0 stands for an unknown name, an input that
// is no image, and an image input with nothing assigned.
int ProceduralMaterial::GetProceduralTextureID(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return input.internalType == 5 ? input.value.texture : 0;
    return 0;
}

bool ProceduralMaterial::SetProceduralTexture(const std::string& name, int textureInstanceID)
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || input->internalType != 5)
        return false;
    SubstanceValue v;
    // The scalars keep their initial values, since an image input takes nothing but the texture
    // from the value.
    v.texture = textureInstanceID;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetInputValue(this, name, v);
    else
        ApplyInputValue(name, v);
    return true;
}

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& name) const
{
    for (const SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return (input.flags & kSubstanceInputCached) != 0;
    return false;
}

// The mark matters in pass 1 of ApplyInputs: a cached input is hinted to the kit there even when
// its value has not changed.
void ProceduralMaterial::CacheProceduralProperty(const std::string& name, bool cached)
{
    if (SubstanceInput* input = FindInput(name))
        input->flags = cached ? (input->flags | kSubstanceInputCached)
                              : (input->flags & ~uint32_t(kSubstanceInputCached));
}

namespace
{
// Clamps, rounds or corrects a value for its input in place.
void NormalizeInputValue(const SubstanceInput& input, SubstanceValue& value)
{
    // A choice input must hold one of its listed numbers; anything else, including a value that is
    // not finite, is replaced by the first choice. With the choices 10, 20 and 30, a value of 25
    // becomes 10. Limits are not applied to such inputs.
    if (input.type == 7 && !input.enumValues.empty())
    {
        const float current = value.scalar[0];
        const bool representable =
            std::isfinite(current) && current < 2147483648.0f && current >= -2147483648.0f;
        bool known = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            known = known || (representable && item.value == int(current));
        if (!known)
            value.scalar[0] = float(input.enumValues[0].value);
        return;
    }
    const int count = GetSubstanceComponentCount(input.internalType);
    const bool clamped = (input.flags & kSubstanceInputClamped) != 0;
    for (int c = 0; c < count; ++c)
    {
        // Values come from scripts and presets: what no input can hold becomes 0.
        float s = std::isfinite(value.scalar[c]) ? value.scalar[c] : 0.0f;
        if (IsIntegerType(input.internalType))
        {
            const float rounded = s + 0.5f;
            // 2147483520 is the largest float below 2 to the 31st power, so the conversion to int
            // that follows cannot overflow.
            s = rounded >= 2147483520.0f    ? 2147483520.0f
                : rounded <= -2147483520.0f ? -2147483520.0f
                                            : rounded;
            s = float(int(s));
            // The limits are cut to whole numbers before the comparison, so the result stays
            // whole: with limits 0 and 7.9, a value of 9 becomes 7.
            if (clamped)
                s = s < float(int(input.minimum)) ? float(int(input.minimum))
                                                  : std::fmin(s, float(int(input.maximum)));
        }
        else if (clamped)
            s = s < input.minimum ? input.minimum : s > input.maximum ? input.maximum : s;
        value.scalar[c] = s;
    }
}
} // namespace

// The place where a value really enters an input; the public setters end here when there is no
// system. It normalises the value, marks the input as changed if the result differs, and leaves
// the queueing of the work to others. An unknown name is ignored.
void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& value)
{
    std::lock_guard<std::recursive_mutex> lock(ProceduralInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    SubstanceValue v = value;
    NormalizeInputValue(*input, v);
    // Behaviours 4 and 5 also have to record on the material that its inputs have moved away from
    // what the cache was made with.
    const bool staleCache = m_LoadingBehavior == 4 || m_LoadingBehavior == 5;
    if (input->type == 8)
    {
        // An image input is always computed again: its texture's pixels may have changed.
        input->value.texture = v.texture;
        input->flags |= kSubstanceInputChanged;
        if (staleCache)
            m_Flags |= kProceduralFlagInputChangedSinceCache;
    }
    else
    {
        const size_t count = size_t(GetSubstanceComponentCount(input->internalType));
        // Compares after normalising and only over the components in use. A value that is clamped
        // back to the current one therefore marks nothing and causes no new computation.
        if (count != 0 && memcmp(v.scalar, input->value.scalar, sizeof(float) * count) != 0)
        {
            memcpy(input->value.scalar, v.scalar, sizeof(float) * count);
            input->flags |= kSubstanceInputChanged;
            if (staleCache)
                m_Flags |= kProceduralFlagInputChangedSinceCache;
        }
    }
    // Constant inputs live in the linked data: changing one links the material again at once.
    if (HasFlag(kProceduralFlagConstInputs) && (name == "$outputsize" || name == "$randomseed"))
    {
        // The flag has to be gone before linking again, because PushMaterial fixes these two
        // inputs into the data while it is set. Once it is cleared they get an index in the new
        // handle, and the release has marked them to be pushed, so the new value arrives as an
        // ordinary input.
        m_Flags &= ~uint32_t(kProceduralFlagConstInputs);
        ReleaseSubstanceHandle();
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->RelinkNow(this);
    }
}

// Advances $time when the update interval, in milliseconds, has passed. With a rate of 100 and a
// last time of 2.0 nothing happens until the time exceeds 2.1. A time below 2.0 means the clock
// was set back and updates at once. A rate of 0 or less turns the animation off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (!(time < m_LastAnimationTime || time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f))
        return;
    m_LastAnimationTime = time;
    SetProceduralFloat("$time", time);
    RebuildTextures();
}

// Writes the current values as a preset, one input to a line, because SetPreset reads line by line
// and looks for its attributes within a line. Image inputs have no components and appear with an
// empty value.
std::string ProceduralMaterial::GetPreset() const
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    char number[32];
    for (const SubstanceInput& input : m_Inputs)
    {
        text += " <presetinput identifier=\"" + input.name + "\" uid=\"";
        // The UID is printed as a signed number, so one of 0x80000000 or above appears negative.
        // SetPreset finds its inputs by identifier and does not read the UID.
        snprintf(number, sizeof(number), "%d", int(input.internalIdentifier));
        text += number;
        text += "\" type=\"";
        snprintf(number, sizeof(number), "%d", input.internalType);
        text += number;
        text += "\" value=\"";
        int count = GetSubstanceComponentCount(input.internalType);
        for (int c = 0; c < count; ++c)
        {
            if (c > 0)
                text += ",";
            if (IsIntegerType(input.internalType))
                snprintf(number, sizeof(number), "%d", int(input.value.scalar[c]));
            else
                snprintf(number, sizeof(number), "%f", double(input.value.scalar[c]));
            text += number;
        }
        text += "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

// Applies what fits and passes over the rest: a line with an unknown name, another type or another
// number of components is skipped without a message. False is returned only when the first line
// lacks the expected format version, and nothing has been changed then.
bool ProceduralMaterial::SetPreset(const std::string& text)
{
    size_t lineEnd = text.find('\n');
    if (text.substr(0, lineEnd).find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    size_t position = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    std::vector<std::string> items;
    while (position < text.size())
    {
        size_t end = text.find('\n', position);
        std::string line =
            text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end == std::string::npos ? text.size() : end + 1;
        if (line.find("presetinput") != std::string::npos)
        {
            if (ParsePresetAttribute("identifier", line, items) != 1)
                continue;
            std::string name = items[0];
            SubstanceInput* input = FindInput(name);
            // The normal format and the output size are kept as the material has them; a preset
            // cannot change them.
            if (input == nullptr || name == "$normalformat" || name == "$outputsize")
                continue;
            if (ParsePresetAttribute("type", line, items) != 1 ||
                atoi(items[0].c_str()) != input->internalType || input->internalType == 5)
                continue;
            int count = GetSubstanceComponentCount(input->internalType);
            // The number of items must equal the component count: "0.5,0.5" suits an input of type
            // 1 and is skipped for one of type 2.
            if (ParsePresetAttribute("value", line, items) != count)
                continue;
            float value[4] = {0, 0, 0, 0};
            for (int c = 0; c < count && c < 4; ++c)
                value[c] = float(atof(items[size_t(c)].c_str()));
            SetProceduralVector(name, value);
        }
        // Ends at the closing tag of the first preset, so inputs of further presets in the same
        // text are not applied.
        if (line.find("/sbspreset") != std::string::npos)
            break;
    }
    // One rebuild after all the lines, so several changed inputs cost a single generation.
    RebuildTextures();
    return true;
}

// Makes a material with the same graph, inputs and behaviour that at first shares the source's
// textures. The source's handle is not taken over: the clone is linked for itself once
// MakeOwnOutputs has run, which the first RebuildTextures brings about. A clone that is not
// rebuilt thus costs no textures of its own.
ProceduralMaterial* ProceduralMaterial::Clone(const ProceduralMaterial& source)
{
    ProceduralMaterial* clone =
        static_cast<ProceduralMaterial*>(Object::CreateByClassID(ProceduralMaterial::GetClassIDStatic()));
    if (clone == nullptr)
        return nullptr;
    clone->Reset();
    clone->m_SubstancePackage = source.m_SubstancePackage;
    clone->m_Package = source.m_Package;
    clone->m_PrototypeName = source.m_PrototypeName;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_TextureRefs = source.m_TextureRefs;
    clone->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    clone->m_Inputs = source.m_Inputs;
    clone->m_LoadingBehavior = source.m_LoadingBehavior;
    // The clone does not treat the output size and random seed as constants, so changing them
    // needs no new link. The last flag lets the package keep the linked data, which spares further
    // clones of the same graph the linking.
    clone->m_Flags = (source.m_Flags & ~uint32_t(kProceduralFlagConstInputs)) |
                     kProceduralFlagOwnOutputsPending | kProceduralFlagLinkedDataKeptByPackage;
    // The outputs stay the source's (and keep it as owner) until the clone makes its own.
    clone->ResolveTextureList();
    // New records rather than copies, because each record owns its image.
    for (const SubstanceInput& input : clone->m_Inputs)
        if (input.internalType == 5)
            clone->m_TextureInputs.push_back(new TextureInputRecord);
    return clone;
}

// Null means that the source is not procedural or that the clone could not be created.
Velto::Material* MakeProceduralMaterialInstance(const Velto::Material& source)
{
    const ProceduralMaterial* procedural = dynamic_cast<const ProceduralMaterial*>(&source);
    return procedural != nullptr ? ProceduralMaterial::Clone(*procedural) : nullptr;
}

// Fills the pointer list from the references. Unlike ResolveReferences it goes on past one that
// cannot be found, and finds the loss at the end by comparing the two counts.
void ProceduralMaterial::ResolveTextureList()
{
    m_Textures.clear();
    for (const PPtr<ProceduralTexture>& ref : m_TextureRefs)
        if (ProceduralTexture* texture =
                dynamic_cast<ProceduralTexture*>(Object::IDToPointer(ref.GetInstanceID())))
        {
            if (texture->GetOwner() == nullptr)
                texture->SetOwner(this);
            m_Textures.push_back(texture);
        }
    if (m_Textures.empty() || m_Textures.size() != m_TextureRefs.size())
        m_Flags |= kProceduralFlagBroken;
}

// Gives a clone its own outputs, so that generating it does not write into the textures of its
// source. The pending flag is cleared at the start, which also keeps a clone that returns early
// from trying again.
void ProceduralMaterial::MakeOwnOutputs()
{
    m_Flags &= ~uint32_t(kProceduralFlagOwnOutputsPending);
    // During play, behaviour 3 generates nothing, as in RebuildTextures, so the clone goes on
    // sharing the source's textures.
    if (IsApplicationPlaying() && m_LoadingBehavior == 3)
        return;
    std::vector<PPtr<ProceduralTexture>> copies;
    // m_Textures still holds the source's textures here. The references are replaced only after
    // the loop, and ResolveTextureList then builds the pointer list from the copies.
    for (ProceduralTexture* source : m_Textures)
        if (ProceduralTexture* copy = ProceduralTexture::CopyForMaterial(*source, *this))
        {
            copies.push_back(copy);
            m_OwnedOutputs.insert(copy->GetInstanceID());
        }
    m_TextureRefs = copies;
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputMustPush;
    ResolveTextureList();
    // Behaviours 0 and 5 are not generated on their own, yet this call stems from a request to
    // rebuild, so the flag asks for a generation once the link is done.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == 5)
        m_Flags |= kProceduralFlagGenerateAfterLink;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueLinking(this);
}

// Asks for a new generation and returns without waiting. The first call on a clone makes its own
// outputs instead and queues linking, since there is nothing of its own to compute into before
// that.
void ProceduralMaterial::RebuildTextures()
{
    if (HasFlag(kProceduralFlagOwnOutputsPending))
    {
        MakeOwnOutputs();
        return;
    }
    if (IsApplicationPlaying() && m_LoadingBehavior == 3)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueProcessing(this);
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    // Queues as usual and then waits, so on return the work for this material has been dealt with.
    // Without a system nothing is queued.
    RebuildTextures();
    system->WaitForMaterial(this);
}

void ProceduralMaterial::AwakeFromLoad()
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    // Without outputs or a package there is nothing to link or generate; the flag makes Generate
    // return at once.
    if (m_Textures.empty() || m_Package == nullptr)
        m_Flags |= kProceduralFlagBroken;
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == 4)
        system->QueueLinking(this);
    if (m_LoadingBehavior != 0 && m_LoadingBehavior != 5)
        system->QueueProcessing(this);
    system->AddAnimatedMaterial(this);
}

// Handles the loss or the release of the device for all procedural materials. Generated contents
// cannot be read back, so on reload they are computed again, while stored pixels can be uploaded
// again.
void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    DynamicArray<int> ids;
    Object::FindAllDerivedObjects(ProceduralMaterial::GetClassIDStatic(), &ids, false);
    if (ids.Size() == 0)
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Waits until the running jobs are done, so that none writes to a texture while its state is
    // reset below.
    if (system != nullptr)
        system->WaitForLoadBatch();
    for (size_t i = 0; i < ids.Size(); ++i)
    {
        ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(ids[i]));
        if (material == nullptr)
            continue;
        bool rebuild = false;
        for (ProceduralTexture* texture : material->m_Textures)
            if (texture->GetState() == kProceduralTextureBaked ||
                texture->GetState() == kProceduralTextureGenerated)
            {
                // Forgetting the size makes the next upload create the device texture anew.
                texture->ResetGeneratedState();
                if (reload)
                {
                    // The device lost what was generated: the next generation computes it again.
                    texture->ResetGenerated();
                    rebuild = true;
                }
            }
        // Behaviour 3 is not regenerated during play, so its textures go through unloading and
        // uploading here. For the others this loop is used only when the device goes away without
        // coming back in the same call.
        if (material->m_LoadingBehavior == 3 || (unload && !reload))
            for (ProceduralTexture* texture : material->m_Textures)
            {
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (reload)
                    texture->UploadToGfxDevice();
            }
        if (rebuild)
            material->RebuildTextures();
    }
    // The rebuilds queued above are finished before returning, so the caller finds the textures
    // filled.
    if (system != nullptr)
        system->WaitForLoadBatch();
}

// Computes what is out of date. True means that a run was made, that the cache supplied
// everything, or that the material is broken and needs no further attempt. False means that
// nothing had to be computed, or that there is no system or handle yet. The cache is tried first,
// and the outputs it restored are then left out of the request.
bool ProceduralMaterial::Generate(std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs)
{
    if (IsBroken())
        return true;
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceHandle* handle = GetSubstanceHandle();
    if (system == nullptr || handle == nullptr)
        return false;
    std::set<uint32_t> restored;
    if (ReadCachedOutputs(*this, restored))
    {
        // Everything came from the cache: the handle has nothing to catch up on.
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~uint32_t(kSubstanceInputMustPush);
        return true;
    }
    system->ApplyProcessingBudget();
    bool changed = false;
    std::set<uint32_t> toCompute;
    // Pass 0 queues what must be computed, pass 1 hints what is likely to change next.
    ApplyInputs(*handle, changed, 0, toCompute);
    // A readable material has all its outputs requested and the run made even without a change, so
    // that the copies for GetPixels32 are filled.
    if (IsReadable())
        for (ProceduralTexture* texture : m_Textures)
            toCompute.insert(texture->GetStableUID());
    ApplyOutputs(*handle, changed, 0, toCompute, restored);
    // The second pass may come only after the first has read the flags: it hints the inputs to the
    // kit, clears their marks, and reports a change if it found one.
    ApplyInputs(*handle, changed, 1, toCompute);
    ApplyOutputs(*handle, changed, 1, toCompute, restored);
    if (IsReadable() || changed)
    {
        if (substanceHandleRun(handle, 0) != 0)
            LogError("Failed to start substance computation");
        // The queue is ended on both paths, so what was queued now does not reach into the next
        // generation.
        substanceHandleEndQueue(handle);
        WriteCachedOutputs(*this, outputs, restored);
        return true;
    }
    substanceHandleEndQueue(handle);
    return false;
}

// Pass 0 sends the value of each changed or unsent input and collects the stable UIDs of the
// outputs it alters. Pass 1 hints inputs and clears the marks, which is why it must follow pass 0.
// Constant inputs are part of the linked data and are skipped in both passes.
void ProceduralMaterial::ApplyInputs(SubstanceHandle& handle, bool& changed, int pass,
                                     std::set<uint32_t>& toCompute)
{
    size_t imageCount = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (HasFlag(kProceduralFlagConstInputs) &&
            (input.name == "$outputsize" || input.name == "$randomseed"))
            continue;
        // The image number is taken before unchanged inputs are skipped, so it stays in step with
        // m_TextureInputs even if an earlier image is not sent.
        const size_t image = imageCount;
        if (input.internalType == 5)
            ++imageCount;
        if (pass == 1)
        {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputCached)) != 0)
            {
                // An index of ~0u is what ShareHandleRecord leaves when the handle does not
                // describe the input; the kit must not be asked about it.
                if ((input.flags & kSubstanceInputNeverHint) == 0 && input.internalIndex != ~0u &&
                    substanceHandleQueueInput(&handle, kSubstanceQueueHint, input.internalIndex,
                                              input.internalType, nullptr, 0) != 0)
                    LogError("Failed to apply substance input as hint");
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputChanged);
            }
            // An input that only had to be sent to a new handle counts as a change as well, so the
            // outputs get computed even though no value was altered.
            if ((input.flags & kSubstanceInputMustPush) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputMustPush);
            }
            continue;
        }
        if ((input.flags & (kSubstanceInputChanged | kSubstanceInputMustPush)) == 0)
            continue;
        // An input the linked handle does not describe (made constant) has nothing to receive.
        if (input.internalIndex != ~0u)
        {
            const int type = input.internalType;
            int result = 0;
            if (type >= 0 && type <= 3)
                result =
                    substanceHandleQueueInput(&handle, 0, input.internalIndex, type, input.value.scalar, 0);
            else if (IsIntegerType(type))
            {
                // For integer types the kit reads ints, so the floats are converted instead of
                // being passed on as they lie in memory.
                int values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = int(input.value.scalar[c]);
                result = substanceHandleQueueInput(&handle, 0, input.internalIndex, type, values, 0);
            }
            else if (type == 5)
            {
                if (image < m_TextureInputs.size())
                    result = substanceHandleQueueInput(&handle, 0, input.internalIndex, type,
                                                       &m_TextureInputs[image]->description, 0);
                else
                    LogError("failed to apply substance input image");
            }
            else
                LogError("unsupported substance input type");
            if (result != 0)
                LogError("Failed to apply substance input");
        }
        // This happens even for an input that has no index in the handle: the outputs that depend
        // on it are still requested.
        toCompute.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Requests the outputs in toCompute that the cache did not restore. In pass 0, textures that were
// never generated are added first, whatever the inputs did.
void ProceduralMaterial::ApplyOutputs(SubstanceHandle& handle, bool& changed, int pass,
                                      std::set<uint32_t>& toCompute, const std::set<uint32_t>& restored)
{
    if (pass == 0)
        for (ProceduralTexture* texture : m_Textures)
            if (!texture->HasBeenGenerated())
            {
                toCompute.insert(texture->GetStableUID());
                changed = true;
            }
    // The system's map tells which texture a finished output belongs to. It is emptied and filled
    // again in each pass, so it names only the outputs of the current request.
    std::map<uint32_t, ProceduralTexture*>& requested = GetSubstanceSystem()->GetOutputTextures();
    requested.clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : m_Textures)
        if (toCompute.count(texture->GetStableUID()) != 0 && restored.count(texture->GetStableUID()) == 0)
        {
            // The sets hold stable UIDs, the kit knows the linked ones. After a rename from 7 to
            // 12 the test is made with 7 and the request with 12.
            requested[texture->GetLinkedUID()] = texture;
            uids.push_back(texture->GetLinkedUID());
        }
    if (uids.empty())
    {
        // With no output left to compute, an input change must not start a run. This is the case
        // when a changed input alters only outputs that came from the cache.
        toCompute.clear();
        changed = false;
        return;
    }
    const unsigned flags = kSubstanceByUID | (pass == 1 ? unsigned(kSubstanceQueueHint) : 0u);
    if (substanceHandleQueueOutputs(&handle, flags, uids.data(), unsigned(uids.size()), 0) != 0)
        LogError("Failed to apply substance texture outputs");
}

// ---- Texture inputs

TextureInputRecord::TextureInputRecord() : image(nullptr), description() {}

// The record owns its image. The pointer is null before the first request and after
// ReleaseTextureInputImages, which delete accepts.
TextureInputRecord::~TextureInputRecord()
{
    delete image;
}

namespace
{
// One row for each format the kit may request: its code, the image format that is filled for it,
// and the number of 16-bit channels. A 0 there means the image bytes are handed over directly; for
// code 16 an RGBA32 image is filled and then widened into 4 channels of 16 bits.
struct TextureInputFormat
{
    int requested, imageFormat, channels16;
};
const TextureInputFormat kTextureInputFormats[] = {
    {0, kTexFormatRGBA32, 0},  {1, kTexFormatDXT1, 0},    {8, kTexFormatRGB24, 0}, {9, kTexFormatDXT3, 0},
    {12, kTexFormatAlpha8, 0}, {16, kTexFormatRGBA32, 4}, {17, kTexFormatDXT5, 0}, {24, kTexFormatRGB24, 3},
};
// Bounds the memory one request can take. At 4096 x 4096 with four 16-bit channels the buffer is
// 134,217,728 bytes.
const int kMaxTextureInputSize = 4096;

void FillImage(const Image& image, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!image.IsValid())
        return;
    ColorRGBAByte color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    image.ClearImage(color, 3);
}
} // namespace

// Answers the kit's request for the pixels of one image input. The description comes in with the
// wanted size and format and goes out pointing at memory that the input's record owns, so the
// record has to keep it until the kit is done. When an error returns early, the description is
// left as it came.
void ProceduralMaterial::ApplyTextureInput(unsigned index, SubstanceTextureInputDesc& description)
{
    const SubstanceInput* input = nullptr;
    size_t k = 0;
    for (const SubstanceInput& candidate : m_Inputs)
    {
        // Counts the image inputs in front of the wanted one to find its record. In a list of
        // float, image, float, image, the last input is reached with k at 1 and uses the second
        // record.
        if (candidate.internalIndex == index)
        {
            input = &candidate;
            break;
        }
        if (candidate.internalType == 5)
            ++k;
    }
    if (input == nullptr || k >= m_TextureInputs.size())
    {
        LogError("Failed to push Substance texture input");
        return;
    }
    const TextureInputFormat* format = nullptr;
    for (const TextureInputFormat& candidate : kTextureInputFormats)
        if (candidate.requested == description.requestedFormat)
            format = &candidate;
    int width = int(description.requestedWidth), height = int(description.requestedHeight);
    if (format == nullptr)
    {
        LogError("Failed to push Substance texture input : unsupported format");
        return;
    }
    // The kit's request is not trusted to be sane.
    if (width < 1 || height < 1 || width > kMaxTextureInputSize || height > kMaxTextureInputSize)
    {
        LogError("Failed to push Substance texture input");
        return;
    }
    TextureInputRecord& record = *m_TextureInputs[k];
    // The buffers are kept while size and format stay the same. The pixels themselves are fetched
    // again below in either case, since the texture may have changed.
    bool same = record.image != nullptr && record.description.width == width &&
                record.description.height == height &&
                record.description.format == description.requestedFormat;
    if (!same)
    {
        record.description = description;
        record.description.width = uint16_t(width);
        record.description.height = uint16_t(height);
        record.description.format = description.requestedFormat;
        record.description.byte9 = 0;
        record.description.byte10 = description.requestedExtra;
        if (record.image == nullptr)
            record.image = new Image;
        record.image->Create(width, height, format->imageFormat);
        record.buffer16.clear();
        record.buffer16.shrink_to_fit();
        if (format->channels16 != 0)
        {
            // The old buffer has been released above, so the previous and the new one do not take
            // up memory together.
            try
            {
                record.buffer16.resize(size_t(width) * size_t(height) * size_t(format->channels16));
            }
            catch (const std::bad_alloc&)
            {
                // The record asks for its image again on the next request.
                record.description.width = 0;
                record.description.pixels = nullptr;
                LogError("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            record.description.pixels = record.buffer16.data();
        }
        else
            record.description.pixels = record.image->GetImageData();
    }
    // Uses the lookup for threads other than the main one, since this runs while the kit computes.
    Texture2D* texture = DynamicObjectCast<Texture2D>(Object::IDToPointerThreadSafe(input->value.texture));
    if (texture != nullptr)
    {
        if (record.image->IsValid() && texture->ExtractImage(*record.image))
            record.image->FlipImageY();
        else
        {
            LogError("Incorrect ProceduralMaterial input");
            if (texture->GetRawImageData() != nullptr)
                LogError("ProceduralMaterial: Texture input is compressed in undecompressable format, you "
                         "should switch it to RAW, then reimport the material",
                         texture->GetInstanceID());
            else
                LogError("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                         texture->GetInstanceID());
            // Opaque red makes an input visible whose texture exists but cannot be read. An input
            // without a texture gets transparent black instead and no message.
            FillImage(*record.image, 255, 0, 0, 255);
        }
    }
    else
        FillImage(*record.image, 0, 0, 0, 0);
    if (format->channels16 != 0 && record.image->IsValid())
    {
        const uint8_t* bytes = record.image->GetImageData();
        // Multiplying by 257 spreads a byte over the full 16-bit range: 0 stays 0, 128 becomes
        // 32896 and 255 becomes 65535. The buffer has as many entries as the image has bytes,
        // because the image format has the same number of channels.
        for (size_t i = 0; i < record.buffer16.size(); ++i)
            record.buffer16[i] = uint16_t(bytes[i] * 257u);
    }
    description = record.description;
}

// Frees the images between generations. The pointer in the description is cleared where it led
// into the image and stays where it leads into the 16-bit buffer. With the image gone, the next
// request sets the record up again.
void ProceduralMaterial::ReleaseTextureInputImages()
{
    for (TextureInputRecord* record : m_TextureInputs)
    {
        delete record->image;
        record->image = nullptr;
        if (record->buffer16.empty())
            record->description.pixels = nullptr;
    }
}

// ---- Linking

namespace
{
// The linker calls this when a UID of a newly pushed package is already taken, for instance when
// two materials use the same graph. data is the one-element array of PackSubstances that holds the
// material being pushed. Only the linked UIDs change; the stable ones go on matching the stored
// data and the sets in the inputs.
void OnLinkerUIDCollision(void* data, unsigned kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = static_cast<ProceduralMaterial**>(data)[0];
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture->GetStableUID() == oldUID)
                texture->SetLinkedUID(newUID);
            // An output can be the alpha source of other textures too, so their reference to it
            // has to follow the new UID.
            if (texture->GetStableAlphaSourceUID() == oldUID)
                texture->SetLinkedAlphaSourceUID(newUID);
        }
    }
    else
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldUID)
            {
                input.linkedIdentifier = newUID;
                break;
            }
}

// Inputs stored without their UIDs take them from a temporary link of the package: the input
// at each one's handle index names it. False (logged) when the package cannot be linked.
bool FindInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& package)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    // The chain stops at the first step that fails, so a later step does not run on a context or
    // linker that was not made.
    const bool linkedOK = substanceLinkerContextCreate(&context, 0x10001, 19) == 0 &&
                          substanceLinkerHandleCreate(&linker, context) == 0 &&
                          substanceLinkerHandlePushAssemblyMemory(linker, package.GetPackageData(),
                                                                  package.GetPackageSize()) == 0 &&
                          substanceLinkerHandleLink(linker, &data, &size) == 0;
    if (!linkedOK)
        LogError("Failed to initialize substance linker");
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceHandle* handle = nullptr;
    if (linkedOK && system != nullptr &&
        substanceHandleInit(&handle, system->GetContext(), data, size, 0) == 0)
    {
        for (SubstanceInput& input : material.GetInputs())
        {
            SubstanceInputDesc description;
            if (substanceHandleDescribeInput(handle, input.internalIndex, &description) == 0)
                input.internalIdentifier = description.uid;
        }
        // The handle works on data that belongs to the linker, so it is destroyed before the
        // linker.
        substanceHandleDestroy(handle);
    }
    substanceLinkerHandleDestroy(linker);
    substanceLinkerContextDestroy(context);
    return linkedOK;
}

// Adds, for each texture, a linker output that is put together from single channels of the graph's
// outputs, in the order and format the texture needs. The first error of the kit is returned and
// ends the work; 0 means that all were added.
int ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        uint32_t uid = texture->GetLinkedUID();
        // One channel of the new output: the output it is taken from, the channel there, and a
        // value range. The fields take up 16 bytes, the size copied into records below.
        struct Record
        {
            uint32_t uid, channel;
            float low, high;
        } rgba[4] = {};
        uint32_t levels = 0;
        switch (texture->GetLightmapFormat())
        {
        // In mode 3, red, green and blue all take channel 1 with its range given from 1 to 0, and
        // alpha takes channel 0.
        case 3:
            levels = 1;
            rgba[0] = rgba[1] = rgba[2] = {uid, 1, 1.0f, 0.0f};
            rgba[3] = {uid, 0, 0.0f, 1.0f};
            break;
        // In mode 4 the channels keep their places and only channel 1 has its range turned round.
        case 4:
            levels = 1;
            rgba[0] = {uid, 0, 0.0f, 1.0f};
            rgba[1] = {uid, 1, 1.0f, 0.0f};
            rgba[2] = {uid, 2, 0.0f, 1.0f};
            rgba[3] = {uid, 3, 0.0f, 1.0f};
            break;
        default:
        {
            // Colour comes from the texture's own output and alpha from its alpha source, if there
            // is one. With output 5 and a grayscale source 9, channels 0 to 2 come from 5 and
            // alpha from channel 0 of 9; a source with colour gives its channel 3.
            rgba[0] = {uid, 0, 0, 0};
            rgba[1] = {uid, 1, 0, 0};
            rgba[2] = {uid, 2, 0, 0};
            uint32_t alphaUID = texture->GetAlphaSource() != 0 && texture->GetLinkedAlphaSourceUID() != 0
                                    ? texture->GetLinkedAlphaSourceUID()
                                    : uid;
            rgba[3] = {alphaUID, texture->AlphaSourceIsGrayscale() ? 0u : 3u, 0, 0};
            break;
        }
        }
        // Four channel records of 16 bytes and a 4-byte number that switches the ranges on make 68
        // bytes.
        uint8_t records[68];
        // ARGB32 textures take their channels in byte order: alpha first.
        static const int kARGB[4] = {3, 0, 1, 2};
        static const int kRGBA[4] = {0, 1, 2, 3};
        const int* order = texture->GetTextureFormat() == kTexFormatARGB32 ? kARGB : kRGBA;
        for (int i = 0; i < 4; ++i)
            memcpy(records + 16 * i, &rgba[order[i]], 16);
        memcpy(records + 64, &levels, 4);
        int format = 0;
        switch (texture->GetTextureFormat())
        {
        case kTexFormatDXT1:
            format = 1;
            break;
        case kTexFormatDXT5:
            format = 17;
            break;
        case kTexFormatPVRTC_RGB_4BPP:
        case kTexFormatPVRTC_RGBA_4BPP:
            format = 7;
            break;
        case kTexFormatETC1_RGB:
            format = 11;
            break;
        default:
            break;
        }
        uint32_t newUID = 0;
        int result = substanceLinkerHandleAddShuffledOutput(linker, &newUID, format, texture->GetMipmaps(), 2,
                                                            records);
        if (result != 0)
            return result;
        // From here on the texture stands for the shuffled output, which is the one selected and
        // generated. The linked alpha source UID is kept apart from this, so a later texture can
        // still take its alpha from the graph's own output.
        texture->SetLinkedUID(newUID);
        // An input that changes the alpha source also changes this texture. If it lists 9 and
        // texture 5 takes its alpha from 9, then 5 is added to its set. Repeated linking adds
        // nothing new, since it is a set.
        if (texture->GetAlphaSource() != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(texture->GetStableAlphaSourceUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetStableUID());
    }
    return 0;
}
// Pushes a material's package into the linker, its outputs shuffled and its constant inputs fixed,
// with the material in the slot the linker's hook reads; false, the material broken, when it cannot.
bool PushMaterial(SubstanceLinkerHandle* linker, ProceduralMaterial& material, ProceduralMaterial*& hookSlot)
{
    SubstanceArchive* package = material.GetPackage();
    if (package == nullptr)
    {
        material.SetFlag(kProceduralFlagBroken, true);
        return false;
    }
    // The slot has to be set, and the linked UIDs reset to the stable ones, before the package is
    // pushed: the hook can rename UIDs during the push, and a later reset would undo that.
    hookSlot = &material;
    for (ProceduralTexture* texture : material.GetTextures())
        texture->SetLinkedUID(texture->GetStableUID());
    // An identifier of 0 in the first input stands for a material stored without them; they are
    // then looked up by index.
    if (!material.GetInputs().empty() && material.GetInputs()[0].internalIdentifier == 0 &&
        !FindInputIdentifiers(material, *package))
    {
        material.SetFlag(kProceduralFlagBroken, true);
        return false;
    }
    // Follows the lookup above, which may just have filled in the identifiers.
    for (SubstanceInput& input : material.GetInputs())
        input.linkedIdentifier = input.internalIdentifier;
    for (ProceduralTexture* texture : material.GetTextures())
        texture->SetLinkedAlphaSourceUID(texture->GetStableAlphaSourceUID());
    // A second material of the same graph needs a second instance of the package.
    if (!package->m_Pushed || package->m_PushedPrototypes.count(material.GetPrototypeName()) != 0)
    {
        // One push serves all the graphs of a package, so materials of different graphs share it.
        // m_PushedPrototypes tells whether the graph has already been taken in this pass.
        if (substanceLinkerHandlePushAssemblyMemory(linker, package->GetPackageData(),
                                                    package->GetPackageSize()) != 0)
        {
            LogError("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            material.SetFlag(kProceduralFlagBroken, true);
            return false;
        }
        package->m_Pushed = true;
    }
    package->m_PushedPrototypes.insert(material.GetPrototypeName());
    int result = ShuffleOutputs(linker, material.GetTextures(), material.GetInputs());
    if (result != 0)
    {
        char message[64];
        snprintf(message, sizeof(message), "Failed to pack substance (ShuffleOutputs, %d)", result);
        LogError(message);
        material.SetFlag(kProceduralFlagBroken, true);
        return false;
    }
    // Fixes the output size and the random seed in the linked data. The linked identifier is used
    // because the push may have renamed the input.
    if (material.HasFlag(kProceduralFlagConstInputs))
        for (SubstanceInput& input : material.GetInputs())
            if (input.name == "$outputsize" || input.name == "$randomseed")
            {
                int values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = int(input.value.scalar[c]);
                if (substanceLinkerHandleConstifyInput(linker, input.linkedIdentifier, values) != 0)
                    break;
            }
    return true;
}

// Selects every output of the linked materials, the last material first; one whose output cannot be
// selected is broken and dropped from linked.
void SelectLinkedOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralMaterial*>& linked)
{
    // Going backwards keeps the erase from shifting materials that are still to be visited. After
    // the erase, linked[i] is a different material or none, so the inner loop has to be left at
    // once.
    for (size_t i = linked.size(); i-- > 0;)
        for (ProceduralTexture* texture : linked[i]->GetTextures())
        {
            int result = substanceLinkerHandleSelectOutputs(linker, 1, texture->GetLinkedUID());
            if (result != 0)
            {
                char message[80];
                snprintf(message, sizeof(message),
                         "Failed to pack substance (Substance_Linker_Select_Select, %d)", result);
                LogError(message);
                linked[i]->SetFlag(kProceduralFlagBroken, true);
                linked.erase(linked.begin() + long(i));
                break;
            }
        }
}

// For records that no material uses. It does not destroy the handle, so a caller that has
// initialised one has to do that first.
void DropHandleRecord(SubstanceHandleRecord* record)
{
    if (record->ownsData)
        free(const_cast<void*>(record->linkedData));
    delete record;
}

// A record holding the linked data of the pushed packages: the data one material's package keeps
// for its graph, else what the linker links (kept by that package, else copied). Null with the
// reason when there is none.
SubstanceHandleRecord* LinkHandleRecord(SubstanceLinkerHandle* linker,
                                        const std::vector<ProceduralMaterial*>& linked, const char*& failure)
{
    // Needs at least one material in linked. The data in the returned record does not depend on
    // the linker, so the linker can be destroyed afterwards; the caller still has to initialise
    // the handle.
    SubstanceHandleRecord* record = new SubstanceHandleRecord;
    // One material whose package keeps the linked data of its graph: linked once per graph name.
    SubstanceArchive* keeper = nullptr;
    // Only a link of a single material can be kept, since the data of several linked together is
    // not the data of one graph.
    if (linked.size() == 1 && linked[0]->HasFlag(kProceduralFlagLinkedDataKeptByPackage))
        keeper = linked[0]->GetPackage();
    const std::string prototype = linked[0]->GetPrototypeName();
    if (keeper != nullptr && keeper->HasLinkedData(prototype))
    {
        record->linkedData = keeper->GetLinkedData(prototype);
        record->linkedSize = keeper->GetLinkedSize(prototype);
        return record;
    }
    const void* data = nullptr;
    size_t size = 0;
    if (substanceLinkerHandleLink(linker, &data, &size) != 0)
    {
        delete record;
        failure = "Failed to pack substances (substanceLinkerHandleLink)";
        return nullptr;
    }
    // Failing to save is no error: the data is then copied like that of any other link.
    if (keeper != nullptr && keeper->SaveLinkedData(prototype, data, size))
    {
        record->linkedData = keeper->GetLinkedData(prototype);
        record->linkedSize = keeper->GetLinkedSize(prototype);
        return record;
    }
    if (keeper != nullptr)
        LogWarning("Failed to save SBSBIN data for material " + std::string(linked[0]->GetName()));
    // The linked data goes away with the linker, hence the copy. It is made with malloc because it
    // is released with free, in DropHandleRecord or ReleaseSubstanceHandle.
    void* copy = malloc(size);
    if (copy == nullptr)
    {
        delete record;
        failure = "Could not allocate memory for Substance linked data";
        return nullptr;
    }
    memcpy(copy, data, size);
    record->linkedData = copy;
    record->linkedSize = size;
    record->ownsData = true;
    return record;
}

// Gives each linked material whose inputs are all in the record's handle the record, each input
// indexed in it; a material with one missing is broken.
void ShareHandleRecord(SubstanceHandleRecord* record, const std::vector<ProceduralMaterial*>& linked)
{
    // The materials were linked together, so one handle describes the inputs of all of them, and
    // each finds its own by linked identifier.
    for (ProceduralMaterial* material : linked)
    {
        bool missing = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            int index = -1;
            SubstanceInputDesc description;
            // The kit gives no count here; the first index it cannot describe ends the search.
            for (unsigned i = 0; substanceHandleDescribeInput(record->handle, i, &description) == 0; ++i)
                if (description.uid == input.linkedIdentifier)
                {
                    index = int(i);
                    break;
                }
            // An input that was not found stores -1, which as an unsigned number is the ~0u that
            // ApplyInputs tests for. That is accepted for an input made constant and breaks the
            // material in other cases.
            input.internalIndex = uint32_t(index);
            if (index < 0 && !(material->HasFlag(kProceduralFlagConstInputs) &&
                               (input.name == "$outputsize" || input.name == "$randomseed")))
                missing = true;
        }
        if (missing)
        {
            LogError("Failed to pack substances (SubstanceInputDesc)");
            material->SetFlag(kProceduralFlagBroken, true);
            continue;
        }
        // The old share is given up before the new record is set. This also marks the inputs to be
        // pushed, so the new handle receives all the values. The count rises by one for each
        // material that takes the record.
        material->ReleaseSubstanceHandle();
        material->SetHandleRecord(record);
        ++record->userCount;
    }
}
} // namespace

// Links the materials into one handle. It runs through pushing the packages, selecting the
// outputs, linking, initialising the handle and sharing it. There is no result: a material that
// fails is marked broken and left out, while an error in a common step breaks all that were still
// taking part.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    // The slot the hook reads. It lives in this function, so it is there for as long as the linker
    // can call the hook.
    ProceduralMaterial* packing[1] = {nullptr};
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextCreate(&context, 0x10001, 19) != 0 ||
        substanceLinkerContextSetHook(context, kSubstanceHookLinkerUID,
                                      reinterpret_cast<void*>(&OnLinkerUIDCollision), packing) != 0 ||
        substanceLinkerHandleCreate(&linker, context) != 0)
    {
        LogError("Failed to initialize substance linker");
        for (ProceduralMaterial* material : materials)
            material->SetFlag(kProceduralFlagBroken, true);
        substanceLinkerContextDestroy(context);
        return;
    }
    std::vector<ProceduralMaterial*> linked;
    for (ProceduralMaterial* material : materials)
        if (!material->IsBroken() && PushMaterial(linker, *material, packing[0]))
            linked.push_back(material);
    // With the slot empty, the hook ignores calls that come after the pushing.
    packing[0] = nullptr;
    auto breakAll = [&](const char* message)
    {
        LogError(message);
        for (ProceduralMaterial* material : linked)
            material->SetFlag(kProceduralFlagBroken, true);
    };
    // Ends the linker pass and resets the push marks of all the packages, including those of
    // materials that failed, so that the next pass pushes them again. Each return after this point
    // has to be preceded by one call.
    auto finishPass = [&]()
    {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* package = material->GetPackage())
            {
                package->m_Pushed = false;
                package->m_PushedPrototypes.clear();
            }
        substanceLinkerHandleDestroy(linker);
        substanceLinkerContextDestroy(context);
    };
    // Comes before the outputs are selected one by one in SelectLinkedOutputs.
    if (!linked.empty() && substanceLinkerHandleSelectOutputs(linker, 2, 0) != 0)
    {
        breakAll("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        finishPass();
        return;
    }
    SelectLinkedOutputs(linker, linked);
    // Each material may have dropped out by now, and LinkHandleRecord needs at least one.
    if (linked.empty())
    {
        finishPass();
        return;
    }
    const char* failure = nullptr;
    SubstanceHandleRecord* record = LinkHandleRecord(linker, linked, failure);
    if (record == nullptr)
    {
        breakAll(failure);
        finishPass();
        return;
    }
    // The linker is no longer needed: the record holds a copy of the data or uses what the package
    // keeps.
    finishPass();

    SubstanceSystem* system = GetSubstanceSystem();
    // The size is the one the data was made or kept with: the kit is never left to find it.
    if (system == nullptr || substanceHandleInit(&record->handle, system->GetContext(), record->linkedData,
                                                 record->linkedSize, 0) != 0)
    {
        breakAll("Failed to pack substances (substanceHandleInit)");
        DropHandleRecord(record);
        return;
    }
    ShareHandleRecord(record, linked);
    // No material took the record, so nothing else would free it. The handle goes first, as it
    // works on the record's data.
    if (record->userCount == 0)
    {
        substanceHandleDestroy(record->handle);
        DropHandleRecord(record);
    }
}

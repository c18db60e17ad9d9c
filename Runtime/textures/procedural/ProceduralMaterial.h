#pragma once
// Procedural materials: a graph ("prototype") of a procedural package whose outputs are computed
// at run time by the procedural-texture kit on the "VeltoSubstanceThread" worker
// (SubstanceSystem.h), and the textures that receive them.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Host/procedural/ProceduralKit.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/procedural/SubstanceArchive.h"

class ProceduralMaterial;
class ProceduralTexture;

enum ProceduralMaterialFlags
{
    kProceduralFlagAnimated = 1u << 2,
    kProceduralFlagOwnOutputsPending = 1u << 3,
    kProceduralFlagConstInputs = 1u << 5,
    kProceduralFlagGenerateAfterLink = 1u << 6,
    kProceduralFlagLinkedDataKeptByPackage = 1u << 7,
    kProceduralFlagBroken = 1u << 11,
    kProceduralFlagReadable = 1u << 12,
    kProceduralFlagReleaseAfterGeneration = 1u << 13,
    kProceduralFlagRemoved = 1u << 14,
    kProceduralFlagCacheWritten = 1u << 15,
    kProceduralFlagInputChangedSinceCache = 1u << 16,
};

enum SubstanceInputFlags
{
    kSubstanceInputNeverHint = 1u << 0,
    kSubstanceInputChanged = 1u << 1,
    kSubstanceInputCached = 1u << 2,
    kSubstanceInputMustPush = 1u << 3,
    kSubstanceInputClamped = 1u << 4,
};

struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int texture = 0; // instance id of a Texture2D

    const char* GetTypeString() const { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    const char* GetTypeString() const { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceInput
{
    std::string name, label, group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.40282347e38f, maximum = 3.40282347e38f, step = 0.0f;
    uint32_t flags = kSubstanceInputMustPush;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    const char* GetTypeString() const { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Component count of a kit value type: 0-3 one to four floats, 4 one integer, 8-10 two to four
// integers; 0 for the rest.
int GetSubstanceComponentCount(int internalType);

class Image;

// The pixels handed to the kit for one image input: an intermediate image in the format the kit
// asked for and, for the 16-bit requests, a 16-bit copy of it.
struct TextureInputRecord
{
    TextureInputRecord();
    ~TextureInputRecord();
    TextureInputRecord(const TextureInputRecord&) = delete;
    TextureInputRecord& operator=(const TextureInputRecord&) = delete;

    Image* image;
    SubstanceTextureInputDesc description;
    std::vector<uint16_t> buffer16;
};

struct SubstanceHandleRecord
{
    const void* linkedData = nullptr;
    size_t linkedSize = 0;
    bool ownsData = false;
    SubstanceHandle* handle = nullptr;
    int userCount = 0;
};

enum ProceduralTextureState
{
    kProceduralTextureNone = 0,
    kProceduralTexturePlaceholder = 1,
    kProceduralTextureBaked = 3,
    kProceduralTextureGenerated = 4,
};

enum ProceduralTextureDeviceFlags
{
    kProceduralTextureOnDevice = 2,      // a device texture exists under the texture id
    kProceduralTextureRebindPending = 4, // a copy that must replace its source in the material
};

// The texture format of procedural output format choice `format` (the stored "Format").
int GetTextureFormatForProceduralFormat(int format);

// ProceduralTexture (186): one output of a procedural material. Its pixels go straight to the
// graphics device; the CPU keeps them only for readable materials (the top level, for
// GetPixels32) or while no device exists to take them.
class ProceduralTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralTexture(int memLabel, int creationMode);
    ~ProceduralTexture() override;

    // Sets up a fresh output of owner: named, both UIDs the stable one, the placeholder pixel.
    void InitializeOutput(ProceduralMaterial* owner, const std::string& name, uint32_t stableUID,
                          int textureFormat);
    // A copy of source for a material cloned from source's owner: it takes source's place in
    // that material's texture properties once it receives generated pixels.
    static ProceduralTexture* CopyForMaterial(const ProceduralTexture& source, ProceduralMaterial& material);

    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override
    {
        Super::OnLoadedOnLoaderThread();
        UpdateTextureFormat();
    }
    bool IgnoredByGarbageWalk() const override { return false; }
    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageRef&, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount != 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool) override { ReleaseDeviceTexture(); }
    void UploadToGfxDevice() override;

    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void SetOwner(ProceduralMaterial* owner) { m_Owner = owner; }
    int GetOwnerInstanceID() const { return m_SubstanceMaterial.GetInstanceID(); }
    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    // The stored pixels after a read (empty when they did not match their layout, or once
    // uploaded), or the readable copy of the last generated top level.
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    void SetBakedData(const std::vector<uint8_t>& data, int width, int height, int mipLevels, int format);
    uint32_t GetStableUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetLinkedUID() const { return uint32_t(m_SubstanceTextureUID); }
    void SetLinkedUID(uint32_t uid)
    {
        m_SubstanceTextureUID = (m_SubstanceTextureUID & ~0xffffffffull) | uid;
    }
    uint32_t GetStableAlphaSourceUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    uint32_t GetLinkedAlphaSourceUID() const { return uint32_t(m_AlphaSourceUID); }
    void SetLinkedAlphaSourceUID(uint32_t uid)
    {
        m_AlphaSourceUID = (m_AlphaSourceUID & ~0xffffffffull) | uid;
    }
    void SetAlphaSource(int source, uint32_t stableUID, bool grayscale);
    int GetAlphaSource() const { return m_AlphaSource; }
    bool AlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }

    int GetTextureFormat() const { return m_TextureFormat; }
    // The format the kit delivers this output in. The kit here computes 8-bit colour only, in
    // the channel order the linker asked for: a compressed texture format receives RGBA32.
    int GetGeneratedDataFormat() const;
    // The usage mode, stored as "m_LightmapFormat": 3 and 4 are normal maps.
    int GetLightmapFormat() const { return m_UsageMode; }
    void SetLightmapFormat(int format) { m_UsageMode = format; }
    int GetMipmaps() const { return m_Mipmaps; }
    // The stored "Format": 0 and 1 keep alpha, 1 is RAW; stored values outside 0..3 load as 0.
    int GetFormat() const { return m_Format; }
    void SetStoredFormat(int format) { m_Format = (format >= 0 && format <= 3) ? format : 0; }
    bool HasAlpha() const { return m_Format < 2; }
    // The texture format from the stored "Format" and the usage mode (loader thread and load).
    void UpdateTextureFormat();
    // The format scripts see: what is on the device for owners that bake (loading behaviour 2
    // or 3), the format generation uses otherwise.
    int GetScriptFormat() const;

    int GetState() const { return m_State; }
    bool HasBeenGenerated() const
    {
        const int state = m_State;
        return state == kProceduralTextureBaked || state == kProceduralTextureGenerated;
    }
    void ResetGenerated() { m_State = kProceduralTexturePlaceholder; }
    // Forgets what was uploaded (size, mips, format), so the next output creates the texture anew.
    void ResetGeneratedState();
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    uint8_t GetDeviceFlags() const { return m_DeviceFlags; }
    TextureID GetReplacedTextureID() const { return m_ReplacedTextureID; }
    // Pixels no device has taken yet (uploads made while none existed), in the uploaded format.
    const std::vector<uint8_t>& GetPixelData() const { return m_Pixels; }

    // Takes the kit's output (main thread). A mip count of 0 is the full chain.
    void UploadGeneratedOutput(SubstanceOutputRecord& output);
    void UploadPlaceholder();
    void UploadBakedData();
    void ReleaseDeviceTexture();
    // The copy takes the place of its source texture in the owner's texture properties.
    void RebindInMaterial();
    // RGBA bytes of the readable copy, blockWidth × blockHeight from (x, y); false with a warning
    // when the output is not RAW or the material is not readable.
    bool GetPixels32(int x, int y, int blockWidth, int blockHeight, uint8_t* rgba) const;

private:
    // Puts pixels on the device, or keeps them until one exists.
    void PutPixels(const uint8_t* data, size_t size, int width, int height, int format, int mips,
                   uint32_t uploadFlags, int skipLevels, int colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    int m_Type = 0;
    uint64_t m_AlphaSourceUID = 0;
    int m_AlphaSource = 0;
    bool m_AlphaSourceIsGrayscale = false;
    int m_TextureFormat = 4;
    int m_Mipmaps = 0;
    int m_Format = 1;
    uint8_t m_DeviceFlags = 0;
    // Set on the main thread when an output is uploaded; the generation worker reads it.
    std::atomic<int> m_State{kProceduralTextureNone};
    // What is on the device (or held in m_Pixels without one).
    int m_Width = 0, m_Height = 0, m_MipCount = 0;
    int m_UploadedFormat = 60;
    TextureID m_ReplacedTextureID = 0;
    std::vector<uint8_t> m_Pixels;
    std::vector<uint8_t> m_BakedData;
    int m_BakedWidth = 0, m_BakedHeight = 0, m_BakedMipLevels = 0, m_BakedFormat = 60;
};

// ProceduralMaterial (185): a material whose textures the procedural-texture system generates.
class ProceduralMaterial : public Velto::Material
{
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Velto::Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralMaterial(int memLabel, int creationMode);
    ~ProceduralMaterial() override;

    // A new material object for one graph of package, named name; destroy it with
    // DestroyProceduralMaterial (it destroys the outputs it made).
    static ProceduralMaterial* Create(const std::string& name, SubstanceArchive* package,
                                      const std::string& prototype);
    // The instance a renderer makes of source: the same package, graph, inputs and (until its
    // first rebuild) outputs. The material part is the caller's to copy.
    static ProceduralMaterial* Clone(const ProceduralMaterial& source);
    friend void DestroyProceduralMaterial(ProceduralMaterial* material);
    // Loader thread: references through the thread-safe lookup, then linking for behaviours 1
    // and 4. Main thread: references again and generation unless the behaviour is 0 or 5.
    void OnLoadedOnLoaderThread() override;
    void OnLoaded(int loadMode) override;
    // A material without outputs, or without a package it needs, or with an output that does not
    // resolve is broken.
    void ResolveReferences(bool onLoaderThread);
    void ResolveAlphaSources();

    // A material for one graph of a package, with its inputs and one texture per output; null
    // with an error when the package does not parse or has no such graph.
    static ProceduralMaterial* CreateFromPackage(SubstanceArchive* package, const std::string& prototype,
                                                 const std::string& name);

    SubstanceArchive* GetPackage() const { return m_Package; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    SubstanceInput* FindInput(const std::string& name);
    std::vector<ProceduralTexture*>& GetTextures() { return m_Textures; }
    ProceduralTexture* GetGeneratedTexture(const std::string& name) const;
    ProceduralTexture* AddOutputTexture(const std::string& name, uint32_t stableUID, int textureFormat);
    // A destroyed output leaves the material's lists.
    void ForgetTexture(ProceduralTexture* texture);
    // Every texture property showing the device texture oldID shows texture instead.
    void ReplaceTextureInProperties(TextureID oldID, ProceduralTexture* texture);

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsBroken() const { return HasFlag(kProceduralFlagBroken); }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    bool IsLoadTimeGenerated() const;
    void SetLoadTimeGenerated(bool on) { m_LoadingBehavior = on ? 1 : 0; }
    // The script's cacheSize: reads the processing budget level the set made of it.
    int GetCacheSize() const { return m_ProcessingBudgetLevel; }
    void SetCacheSize(int size);
    int GetCacheBudgetLevel() const { return m_CacheSize; }
    int& ProcessingBudgetLevel() { return m_ProcessingBudgetLevel; }
    bool IsReadable() const { return HasFlag(kProceduralFlagReadable); }
    void SetReadable(bool on) { SetFlag(kProceduralFlagReadable, on); }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int ms) { m_AnimationUpdateRate = ms; }
    const uint8_t* GetHash() const { return m_Hash; }
    void SetHash(const uint8_t hash[16]);
    int GetLoadBatch() const { return m_CreatedInLoadBatch; }

    SubstanceHandleRecord* GetHandleRecord() const { return m_HandleRecord; }
    void SetHandleRecord(SubstanceHandleRecord* record) { m_HandleRecord = record; }
    SubstanceHandle* GetSubstanceHandle() const
    {
        return m_HandleRecord != nullptr ? m_HandleRecord->handle : nullptr;
    }
    void ReleaseSubstanceHandle();

    // Inputs by name (any thread; values reach the worker through the system).
    bool SetProceduralVector(const std::string& name, const float value[4]);
    bool SetProceduralFloat(const std::string& name, float value);
    bool GetProceduralVector(const std::string& name, float value[4]) const;
    bool HasProceduralProperty(const std::string& name) const;
    // The index of the input's value among its choices; -1 when absent or matching none.
    int GetProceduralEnum(const std::string& name) const;
    // Sends the choice at index; out-of-range indexes and unknown names change nothing.
    bool SetProceduralEnum(const std::string& name, int index);
    // An image input's texture (instance id, 0 for none); other inputs are left alone.
    int GetProceduralTextureID(const std::string& name) const;
    bool SetProceduralTexture(const std::string& name, int textureInstanceID);
    bool IsProceduralPropertyCached(const std::string& name) const;
    void CacheProceduralProperty(const std::string& name, bool cached);
    // Worker side: clamps, stores and marks the input changed.
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);
    void UpdateAnimation(float time);

    // Worker thread, inside a computation: fills the image of the input with handle index `index`
    // from its texture in the format the kit requested.
    void ApplyTextureInput(unsigned index, SubstanceTextureInputDesc& description);
    void ReleaseTextureInputImages();
    TextureInputRecord* GetTextureInputRecord(size_t k)
    {
        return k < m_TextureInputs.size() ? m_TextureInputs[k] : nullptr;
    }

    std::string GetPreset() const;
    bool SetPreset(const std::string& text);

    // Main thread: queue a generation; Immediately waits for it and its upload. A clone's first
    // rebuild makes its own outputs and links it instead.
    void RebuildTextures();
    void RebuildTexturesImmediately();
    // What a load does once the material is read: queue linking or generation per loading behaviour.
    void AwakeFromLoad();
    // The texture reload of every live procedural material (device reset, texture limit change):
    // generated outputs are made again; baking ones go off and back on the device.
    static void ReloadAll(bool unload, bool reload);

    // Worker thread: computes what changed, restoring cached outputs first; false when nothing
    // was generated.
    bool Generate(std::map<ProceduralTexture*, SubstanceOutputRecord>& outputs);

private:
    void MakeOwnOutputs();
    void ResolveTextureList();
    // One pass of a generation: input values (pass 0) or hints (pass 1), then the outputs to
    // compute or to hint; changed says whether the handle must run.
    void ApplyInputs(SubstanceHandle& handle, bool& changed, int pass, std::set<uint32_t>& toCompute);
    void ApplyOutputs(SubstanceHandle& handle, bool& changed, int pass, std::set<uint32_t>& toCompute,
                      const std::set<uint32_t>& restored);

    int m_Width = 9, m_Height = 9;
    bool m_GenerateMipmaps = true;
    PPtr<SubstanceArchive> m_SubstancePackage;
    std::vector<PPtr<ProceduralTexture>> m_TextureRefs;
    // Outputs this material made itself (not loaded ones): destroyed with it.
    std::set<int> m_OwnedOutputs;
    SubstanceArchive* m_Package = nullptr;
    std::string m_PrototypeName;
    int m_ProcessingBudgetLevel = 0;
    int m_CacheSize = 4;
    SubstanceHandleRecord* m_HandleRecord = nullptr;
    std::vector<ProceduralTexture*> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<TextureInputRecord*> m_TextureInputs;
    uint8_t m_Hash[16] = {};
    int m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    uint32_t m_Flags = 0;
    int m_LoadingBehavior = 1;
    int m_CreatedInLoadBatch = 0;
};

void DestroyProceduralMaterial(ProceduralMaterial* material);
// The material instance factory the texture classes install: clones procedural materials.
Velto::Material* MakeProceduralMaterialInstance(const Velto::Material& source);
struct ProceduralMaterialDeleter
{
    void operator()(ProceduralMaterial* material) const { DestroyProceduralMaterial(material); }
};
typedef std::unique_ptr<ProceduralMaterial, ProceduralMaterialDeleter> ProceduralMaterialPtr;

// Guards the inputs of every procedural material against script access and value application
// at the same time (taken before any of the system's locks).
std::recursive_mutex& ProceduralInputMutex();

// Links the materials in one kit pass (worker thread); each ends with a handle record or broken.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);

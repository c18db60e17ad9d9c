// Writes the seed corpus of the serialized-file fuzz target into the folder given: files made by
// the writer (a scene with game objects, transforms and an external reference; an empty file;
// a file with a version after a line break) and hand-made layouts it never writes (version 8
// with the metadata at the end, long local ids, the type-tree flag, a cut header).
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Lowest byte first, the order of the words in the metadata; the header words go through PutBig32
// instead.
void Put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Highest byte first, used for the header only: PutBig32(out, 9) appends 00 00 00 09, where Put32
// would append 09 00 00 00.
void PutBig32(Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Appends the characters and a closing zero byte. No length is written, so the zero is what ends
// the string.
void PutString(Bytes& out, const char* text)
{
    out.insert(out.end(), text, text + std::char_traits<char>::length(text));
    out.push_back(0);
}

// One object table entry of a hand-made file (4-byte or 8-byte local id).
void PutEntry(Bytes& out, int32_t localID, bool longID, uint32_t start, uint32_t size, int classID)
{
    // The id's low half comes first, so a zero word after it makes a little-endian 8-byte id. That
    // holds for ids that are not negative, as the upper half is never sign-extended. An entry
    // takes 20 bytes with a short id and 24 with a long one.
    Put32(out, uint32_t(localID));
    if (longID)
        Put32(out, 0);
    Put32(out, start);
    Put32(out, size);
    Put32(out, uint32_t(classID));
    // The class id a second time, now as 16 bits, followed by two zero bytes that keep the entry a
    // multiple of four long.
    out.push_back(uint8_t(classID));
    out.push_back(uint8_t(classID >> 8));
    out.push_back(0);
    out.push_back(0);
}

// The object's data alone, without header or metadata, for embedding in the hand-made files. The
// object must still be alive when this runs.
Bytes ObjectBytes(Object& object)
{
    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(object, buffer, kNeedsInstanceIDRemapping);
    return Bytes(buffer.begin(), buffer.end());
}

// Version 9 by hand: header, metadata, data.
Bytes Version9(const Bytes& data, int classID, bool longIDs, int typeTreeFlag)
{
    Bytes metadata;
    PutString(metadata, "4.6.1f1");
    Put32(metadata, 9);
    // Only the flag varies. No type tree is written after it in either case, so a file with flag 1
    // goes straight on to the id-width word.
    Put32(metadata, uint32_t(typeTreeFlag));
    // This word has to agree with the width PutEntry writes, so both are taken from longIDs.
    Put32(metadata, longIDs ? 1 : 0);
    Put32(metadata, 1);
    // The start is 0 because it counts from the data offset in the header's fourth word, unlike in
    // Version8.
    PutEntry(metadata, 1, longIDs, 0, uint32_t(data.size()), classID);
    Put32(metadata, 0);
    PutString(metadata, "");
    Bytes out;
    // The header is four words and four single bytes, 20 in all. The metadata is built first
    // because its size goes into the first word and also fixes the file size and the data offset.
    PutBig32(out, uint32_t(metadata.size()));
    PutBig32(out, uint32_t(20 + metadata.size() + data.size()));
    PutBig32(out, 9);
    PutBig32(out, uint32_t(20 + metadata.size()));
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Version 8: header, data at absolute offsets, then the endianness byte and the metadata.
Bytes Version8(const Bytes& data, int classID)
{
    Bytes metadata;
    metadata.push_back(0);
    PutString(metadata, "4.6.1f1");
    Put32(metadata, 9);
    Put32(metadata, 0);
    Put32(metadata, 0);
    Put32(metadata, 1);
    // The data follows the 20-byte header directly and the start counts from the beginning of the
    // file, hence 20.
    PutEntry(metadata, 1, false, 20, uint32_t(data.size()), classID);
    // One external reference follows: a string, five words and the path. Version9 writes a count
    // of zero at this place and no record.
    Put32(metadata, 1);
    PutString(metadata, "");
    for (int i = 0; i < 5; ++i)
        Put32(metadata, uint32_t(i));
    PutString(metadata, "sharedassets0.assets");
    PutString(metadata, "");
    Bytes out;
    // The size includes the leading endianness byte. File size minus this size gives 20 +
    // data.size(), which is where the metadata begins.
    PutBig32(out, uint32_t(metadata.size()));
    PutBig32(out, uint32_t(20 + data.size() + metadata.size()));
    PutBig32(out, 8);
    PutBig32(out, 0);
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), metadata.begin(), metadata.end());
    return out;
}

bool Save(const std::string& folder, const char* name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    if (WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()))
        return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

Bytes WriterBytes(SerializedFileWriter& writer)
{
    DynamicArray<uint8_t> bytes;
    writer.WriteToMemory(bytes);
    return Bytes(bytes.begin(), bytes.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    const std::string folder = argv[1];

    std::vector<Object*> created;
    // Every object made here is also put in created, which serves as the list for the deletion at
    // the end. The order matters too: created[0] is Root's game object and is used below.
    auto make = [&created](int classID)
    {
        Object* object = Object::CreateByClassID(classID);
        object->Reset();
        created.push_back(object);
        return object;
    };
    SerializedFileWriter scene;
    ExternalReference shared;
    shared.pathName = "sharedassets0.assets";
    scene.AddExternalReference(shared);
    Transform* root = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        Velto::GameObject* gameObject = static_cast<Velto::GameObject*>(make(kClassIDGameObject));
        Transform* transform = static_cast<Transform*>(make(kClassIDTransform));
        gameObject->SetName(i == 0 ? "Root" : "Child");
        gameObject->AddComponentQuiet(transform);
        // The first transform becomes the root and the other two hang directly below it. Father
        // and child list are set separately, so both ends of each link have to be written.
        if (root == nullptr)
            root = transform;
        else
        {
            transform->SetFatherInternal(root);
            root->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        }
        // Game objects get the odd local ids and their transforms the even ones: 1 and 2 for Root,
        // then 3 and 4, 5 and 6.
        scene.AddObject(*gameObject, 2 * i + 1);
        scene.AddObject(*transform, 2 * i + 2);
    }
    const Bytes sceneBytes = WriterBytes(scene);

    SerializedFileWriter empty;
    SerializedFileWriter builtinVersion;
    builtinVersion.SetEngineVersion("4.5.0f6\n1");
    // Root's transform goes in alone; the game object and the children it refers to are not added
    // to this writer.
    builtinVersion.AddObject(*root, 1);

    const Bytes gameObjectData = ObjectBytes(*created[0]);
    // The files are written in turn and the first failure skips the rest. The cut header keeps 19
    // bytes, one short of the 20 that the hand-made headers take.
    bool ok =
        Save(folder, "scene.assets", sceneBytes) && Save(folder, "empty.assets", WriterBytes(empty)) &&
        Save(folder, "version_after_line_break.assets", WriterBytes(builtinVersion)) &&
        Save(folder, "version8.assets", Version8(gameObjectData, kClassIDGameObject)) &&
        Save(folder, "long_local_ids.assets", Version9(gameObjectData, kClassIDGameObject, true, 0)) &&
        Save(folder, "type_tree_flag.assets", Version9(ObjectBytes(*root), kClassIDTransform, false, 1)) &&
        Save(folder, "cut_header.assets", Bytes(sceneBytes.begin(), sceneBytes.begin() + 19));
    // Deletion waits until the chain above is done, since it still reads root. Going backwards,
    // each transform goes before its game object and the children before the root.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        DeleteObject(*it);
    return ok ? 0 : 1;
}

#pragma once
// Scene files written to temp files: game objects with a transform each and whatever components the
// caller adds. The objects made for the file are deleted once it is written, so loading it makes
// the only live copies.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace scene_file_test
{
class SceneFileWriter
{
public:
    // `nameTemplate` is a mkstemp template such as test_support::TempPath("velto_scene_XXXXXX").
    explicit SceneFileWriter(const char* nameTemplate)
    {
        std::vector<char> name(nameTemplate, nameTemplate + std::strlen(nameTemplate) + 1);
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        m_Path = name.data();
    }

    // A game object named `name`, self-active, with a reset transform; both are written.
    Velto::GameObject& AddGameObject(const char* name)
    {
        Velto::GameObject* gameObject =
            static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->SetSelfActiveInternal(true);
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        transform->Reset();
        gameObject->AddComponentQuiet(transform);
        Own(*gameObject);
        Own(*transform);
        return *gameObject;
    }

    // A reset object of the class, owned by the writer and written.
    template <class T> T& NewComponent(Velto::GameObject& gameObject, int classID)
    {
        T* component = static_cast<T*>(Object::CreateByClassID(classID));
        component->Reset();
        gameObject.AddComponentQuiet(component);
        Own(*component);
        return *component;
    }

    // Written but left to the caller.
    void AddObject(Object& object) { m_Writer.AddObject(object, m_NextLocalID++); }

    // Writes the file, deletes the objects made for it and returns the file's size.
    size_t Finish()
    {
        m_Writer.WriteToFile(m_Path);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DeleteObject(*it);
        m_Made.clear();

        size_t byteSize = 0;
        FILE* file = std::fopen(m_Path.c_str(), "rb");
        if (file != nullptr)
        {
            std::fseek(file, 0, SEEK_END);
            byteSize = size_t(std::ftell(file));
            std::fclose(file);
        }
        return byteSize;
    }

    const core::string& Path() const { return m_Path; }

private:
    void Own(Object& object)
    {
        m_Made.push_back(&object);
        AddObject(object);
    }

    core::string m_Path;
    SerializedFileWriter m_Writer;
    std::vector<Object*> m_Made;
    int32_t m_NextLocalID = 1;
};
} // namespace scene_file_test

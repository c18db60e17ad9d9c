#pragma once
// Built-in shaders for terrain tests, read from the content's built-in resource records.
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/objects/GameManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Tools/contentbuilder/ContentText.h"

namespace terrain_test
{
// Built-in shaders of the content, listed by name as the player's data lists them: by default the
// splat first-pass, add-pass and base-map shaders (the first pass names the other two as its
// dependencies, so they come first).
struct TerrainShaders
{
    explicit TerrainShaders(std::initializer_list<const char*> names = {
                                "Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
                                "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"})
    {
        if (GetScriptMapperPtr() == nullptr)
        {
            Object* mapper = Object::CreateByClassID(kClassIDScriptMapper);
            Object::AssignNewInstanceID(mapper);
            mapper->Reset();
            SetGameManagerByIndex(kScriptMapperSlot, mapper);
        }
        std::ifstream in(VELTO_BUILTIN_RESOURCES_RECORDS);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ContentDocument document;
        std::vector<std::string> errors;
        EXPECT_TRUE(ParseContentText(text, VELTO_BUILTIN_RESOURCES_RECORDS, document, errors));
        for (const char* name : names)
            Add(document, name);
    }
    ~TerrainShaders()
    {
        for (Object* object : objects)
            DeleteObject(object);
    }
    void Add(const ContentDocument& document, const char* name)
    {
        const std::string head = std::string("Shader \"") + name + "\"";
        for (const ContentRecord& record : document.records)
            for (const ContentField& field : record.fields)
                if (record.className == "Shader" && field.name == "m_Script" &&
                    field.value.text.compare(0, head.size(), head) == 0)
                {
                    Velto::Material* holder = Velto::Material::CreateMaterialWithShaderText(
                        core::string(field.value.text.c_str()), 0);
                    ASSERT_NE(nullptr, holder) << name;
                    objects.push_back(holder);
                    objects.push_back(holder->GetShader());
                    GetScriptMapperPtr()->AddShader(PPtr<Shader>(holder->GetShader()), core::string(name));
                    return;
                }
        ADD_FAILURE() << "no built-in shader " << name;
    }
    std::vector<Object*> objects;
};
} // namespace terrain_test

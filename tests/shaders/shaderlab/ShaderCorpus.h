#pragma once
// Parsing helpers shared by the shader-language tests: the corpus under tests/shaders/corpus and
// a fixture that owns the error list and frees every tree it hands out.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"

struct ParserShaderDeleter
{
    void operator()(ShaderLab::ParserShader* shader) const { ShaderLab::DeleteParserRecord(shader); }
};
typedef std::unique_ptr<ShaderLab::ParserShader, ParserShaderDeleter> ParsedShader;

inline std::string ReadShaderCorpus(const char* name)
{
    std::ifstream file(std::string(VELTO_SHADER_CORPUS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing corpus file " << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "message @line", with " (warning)" for warnings, in list order.
inline std::vector<std::string> ShaderErrorMessages(const ShaderErrors& errors)
{
    std::vector<std::string> messages;
    for (const ShaderError& error : errors)
        messages.push_back(std::string(error.message.c_str()) + (error.warning ? " (warning)" : "") + " @" +
                           std::to_string(error.line));
    return messages;
}

class ShaderParseFixture : public ::testing::Test
{
protected:
    // Renderer 11 (GL ES 3) keeps every sub-program.
    ParsedShader Parse(const std::string& text, int renderer = 11)
    {
        return ParsedShader(ParseShaderText(text.data(), int(text.size()), renderer, errors));
    }

    ParsedShader ParseCorpus(const char* name, int renderer = 11)
    {
        return Parse(ReadShaderCorpus(name), renderer);
    }

    std::vector<std::string> Messages() const { return ShaderErrorMessages(errors); }

    ShaderErrors errors;
};

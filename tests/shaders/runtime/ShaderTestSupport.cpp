/*
 * Gives shader tests a device, the registered classes, a running shader runtime and an error
 * shader, and takes them down again after each test. SetUp builds these in order, since the error
 * shader can be created only once its class is registered. Make adds shaders to a list that
 * TearDown empties before it removes the error shader, the runtime and finally the device. Class
 * registration is the exception: it happens once and lasts for the whole process.
 */
#include "tests/shaders/runtime/ShaderTestSupport.h"

#include <fstream>
#include <sstream>

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Tools/contentbuilder/ContentText.h"

namespace shader_test
{
// A missing file, record or field gives an empty string rather than an error here; SetUp turns
// that into a failure.
std::string ErrorShaderText()
{
    std::ifstream file(std::string(VELTO_CONTENT_DIR) + "/velto default resources.records");
    std::stringstream text;
    text << file.rdbuf();
    ContentDocument document;
    std::vector<std::string> errors;
    ParseContentText(text.str(), "velto default resources.records", document, errors);
    for (const ContentRecord& record : document.records)
    {
        if (record.className != "Shader" || record.localID != 17)
            continue;
        for (const ContentField& field : record.fields)
        {
            if (field.name == "m_Script")
                return field.value.text;
        }
    }
    return std::string();
}

void EnsureShaderClassesRegistered()
{
    // The static's initialiser runs on the first call only, so later tests do not register the
    // classes again.
    static const bool s_Registered = []
    {
        RegisterTextAssetClass();
        RegisterShaderClasses();
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

std::vector<Message> MessagesOf(const ShaderErrors& errors)
{
    std::vector<Message> messages;
    for (const ShaderError& error : errors)
        messages.push_back(Message{error.message.c_str(), error.line, error.warning});
    return messages;
}

// GoogleTest finds this function through Message's namespace and uses it to print mismatches, so
// it has to stay in shader_test.
void PrintTo(const Message& message, std::ostream* out)
{
    *out << "{\"" << message.text << "\", " << message.line << ", " << (message.warning ? "warning" : "error")
         << "}";
}

void ShaderTest::SetUp()
{
    SetApplicationFolders("", "", "");
    GLESDeviceTest::SetUp();
    EnsureShaderClassesRegistered();
    InitializeShaderRuntime();
    const std::string text = ErrorShaderText();
    ASSERT_FALSE(text.empty());
    m_ErrorShader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    ASSERT_NE(nullptr, m_ErrorShader);
    m_ErrorShader->SetScriptText(text.c_str());
    Shader::SetErrorShaderForTests(m_ErrorShader);
}

void ShaderTest::TearDown()
{
    for (Shader* shader : m_Shaders)
        DeleteObject(shader);
    m_Shaders.clear();
    Shader::UnloadDefaultShader();
    DeleteObject(m_ErrorShader);
    Shader::SetErrorShaderForTests(nullptr);
    ProcessQueuedErrorShaders();
    CleanupShaderRuntime();
    CurrentShaderName.clear();
    GLESDeviceTest::TearDown();
}

Shader* ShaderTest::Make(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    if (shader == nullptr)
        return nullptr;
    // Listed before the text is set, so TearDown deletes the shader whatever the text turns out to
    // be.
    m_Shaders.push_back(shader);
    shader->SetScriptText(text.c_str());
    return shader;
}
} // namespace shader_test

/* clang-format off */
%code requires {
// Grammar of the shader language. Its reductions build the parse tree directly; render state is
// inherited through the state stack, each block starting from a copy of the record around it.
#include <cstdint>

#include "Runtime/shaders/shaderlab/ParseTree.h"

// Operands as plain data: the value stack is a union and is moved with memcpy.
struct GrammarValue
{
    float value;
    int propertyId;
};
struct GrammarColor
{
    GrammarValue r, g, b, a;
    int propertyId;
};
struct GrammarVector4
{
    float x, y, z, w;
};
typedef ShaderLab::ParserVector<ShaderLab::ParserBasePass*> GrammarPassList;
typedef ShaderLab::ParserVector<ShaderLab::ParserTexEnv> GrammarTexEnvList;
}

%code {
#include <climits>
#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/ParseTreeStateStack.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderScanner.h"

using namespace ShaderLab;

// 200 entries at first, doubled on demand up to 10000; past that the parse reports
// "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC(size) MallocWithLabel((size), 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define YYFREE(block) FreeWithLabel((block), kMemShader)

namespace
{
// Programs of the pass being parsed, by kind; slot 0 stays empty.
ParserProgram* s_ProgramSlots[kParserProgramKindCount];
// Set while the body of a sub-program for another renderer is read: its lines are dropped.
bool s_SkipSubProgram = false;

void ClearProgramSlots()
{
    for (ParserProgram*& program : s_ProgramSlots)
    {
        DeleteParserRecord(program);
        program = nullptr;
    }
}

// Numbers used as integers are truncated toward zero; out-of-range numbers saturate instead
// of being undefined.
int NumberToInt(float number)
{
    if (!(number == number))
        return 0;
    if (number >= 2147483648.0f)
        return INT_MAX;
    if (number <= -2147483648.0f)
        return INT_MIN;
    return int(number);
}

core::string UpperCaseAscii(const char* text)
{
    core::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

GrammarValue LiteralValue(float value)
{
    GrammarValue result = {value, -1};
    return result;
}

GrammarValue PropertyValue(char* name)
{
    GrammarValue result = {0.0f, FastPropertyName(name).index};
    FreeShaderTokenText(name);
    return result;
}

ParserValue ToParserValue(const GrammarValue& value)
{
    return ParserValue(value.value, value.propertyId);
}

ParserColorValue ToParserColor(const GrammarColor& color)
{
    ParserColorValue result;
    result.r = ToParserValue(color.r);
    result.g = ToParserValue(color.g);
    result.b = ToParserValue(color.b);
    result.a = ToParserValue(color.a);
    result.propertyId = color.propertyId;
    return result;
}

// The source named in a channel binding: "VERTEX" 0, "NORMAL" 1, "COLOR" 2, "TEXCOORD" 3,
// "TEXCOORD1" 4, "TANGENT" 5, anything else -1.
int ChannelSourceFromName(char* name)
{
    static const char* const kSources[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    const core::string upper = UpperCaseAscii(name);
    FreeShaderTokenText(name);
    for (int i = 0; i < int(sizeof(kSources) / sizeof(kSources[0])); ++i)
        if (upper == kSources[i])
            return i;
    return -1;
}

ParserStringList* AppendString(ParserStringList* list, char* text)
{
    if (list == nullptr)
        list = NewParserRecord<ParserStringList>();
    list->push_back(core::string(text));
    FreeShaderTokenText(text);
    return list;
}

void DeletePassList(GrammarPassList* passes)
{
    if (passes == nullptr)
        return;
    for (ParserBasePass* pass : *passes)
        DeleteParserRecord(pass);
    DeleteParserRecord(passes);
}

// key = value, the value registered before the key. A key repeated in one block takes the
// later value.
void AddTag(ParserTagMap* tags, char* key, char* value)
{
    const int valueId = GetShaderTagID(value);
    const int keyId = GetShaderTagID(key);
    (*tags)[keyId] = valueId;
    FreeShaderTokenText(key);
    FreeShaderTokenText(value);
}

uint32_t PackCombiner(int scale, int operandA, int operation, int operandB)
{
    return (uint32_t(scale) << 24) | (uint32_t(operandA & 0xFF) << 16) | (uint32_t(operation & 0xFF) << 8) |
           uint32_t(operandB & 0xFF);
}

// a * b + c and its two variants: b in bits 8-11, the form in bits 12-15.
uint32_t PackThreeOperandCombiner(int scale, int a, int form, int b, int c)
{
    return PackCombiner(scale, a, (form << 4) | (b & 0x0F), c);
}

int ProgramKindFromName(const char* name)
{
    static const char* const kKinds[] = {"vp", "fp", "gp", "hp", "dp"};
    for (int i = 0; i < 5; ++i)
        if (strcmp(name, kKinds[i]) == 0)
            return i + 1;
    return kParserProgramNone;
}

void AddGrammarError(const char* message)
{
    if (g_ShaderParseErrors != nullptr)
        g_ShaderParseErrors->AddShaderError(message, ShaderScanLine, false);
}

void StoreProgram(char* kindName, ParserProgram* program)
{
    const int kind = ProgramKindFromName(kindName);
    if (kind == kParserProgramNone)
    {
        AddGrammarError("Shader program had errors");
        DeleteParserRecord(program);
    }
    else
    {
        if (s_ProgramSlots[kind] != nullptr)
        {
            AddGrammarError(FormatString("Shader program of type '%s' already exists", kindName).c_str());
            DeleteParserRecord(s_ProgramSlots[kind]);
        }
        s_ProgramSlots[kind] = program;
    }
    FreeShaderTokenText(kindName);
}

int ShaderLabParselex();
void ShaderLabParseerror(const char* message);
} // namespace
}

%define api.prefix {ShaderLabParse}

%union {
    // The first three members are the scanner's token cell.
    int intValue;
    float floatValue;
    char* text;
    bool boolValue;
    uint32_t combiner;
    GrammarValue value;
    GrammarColor color;
    GrammarVector4 vector;
    ShaderLab::ParserPropertyList* properties;
    ShaderLab::ParserStringList* strings;
    ShaderLab::ParserTextureOptions* textureOptions;
    ShaderLab::ParserSubShader* subShader;
    ShaderLab::ParserBasePass* pass;
    ShaderLab::ParserGrabPass* grabPass;
    GrammarPassList* passes;
    ShaderLab::ParserTagMap* tags;
    ShaderLab::ParserChannelBindings* bindings;
    ShaderLab::ParserShaderState* state;
    GrammarTexEnvList* texEnvs;
    ShaderLab::ParserTexEnv* texEnv;
    ShaderLab::ParserProgram* program;
    ShaderLab::ParserSubProgram* subProgram;
}

%token <text> TOK_ID TOK_STRING TOK_BRACKET
%token <floatValue> TOK_NUMBER
%token <intValue> TOK_CULLMODE TOK_BLENDFACTOR TOK_BLENDOPVALUE TOK_CMPFUNC TOK_TEXGENMODE TOK_MASKBITS
%token <intValue> TOK_CHANNEL TOK_FOGMODE TOK_COMBSRC TOK_TEXDIM TOK_COLORMATMODE TOK_STENCILOP TOK_COLORMASK
%token TOK_ON TOK_OFF TOK_FLOAT
%token TOK_SHADER TOK_PROPERTIES TOK_SUBSHADER TOK_CATEGORY TOK_PASS TOK_USEPASS TOK_GRABPASS
%token TOK_FALLBACK TOK_DEPENDENCY TOK_CUSTOMEDITOR TOK_TAGS TOK_NAME TOK_LOD
%token TOK_RANGE TOK_BINDCHANNELS TOK_BIND
%token TOK_ZWRITE TOK_ZTEST TOK_ALPHATEST TOK_ALPHATOMASK TOK_CULL TOK_OFFSET TOK_LIGHTING TOK_SEPARATESPECULAR
%token TOK_COLORMATERIAL TOK_FOG TOK_STENCIL TOK_MATERIAL TOK_AMBIENT TOK_DIFFUSE
%token TOK_SPECULAR TOK_EMISSION TOK_SHININESS TOK_COLOR TOK_BLEND TOK_BLENDOP
%token TOK_PROGRAM TOK_SUBPROGRAM TOK_GPUPROGRAMID
%token TOK_SETTEXTURE TOK_VECTOR TOK_MATRIX TOK_KEYWORDS TOK_CONSTBUFFER TOK_BINDCB TOK_SETBUFFER
%token TOK_VECTORINT TOK_SCALARINT TOK_VECTORBOOL TOK_SCALARBOOL
%token TOK_CONSTANTCOLOR TOK_COMBINE TOK_ONE TOK_QUAD TOK_DOUBLE TOK_LERP TOK_DOT3 TOK_DOT3RGBA
%token TOK_LIGHTMAPMODE TOK_TEXGEN
%token TOK_MODE TOK_DENSITY
%token TOK_REF TOK_READMASK TOK_WRITEMASK TOK_COMP TOK_COMPFRONT TOK_COMPBACK
%token TOK_SPASS TOK_SFAIL TOK_SZFAIL TOK_PASSFRONT TOK_FAILFRONT TOK_ZFAILFRONT TOK_PASSBACK TOK_FAILBACK
%token TOK_ZFAILBACK

%type <properties> opt_properties property_list
%type <strings> attribute_list string_list
%type <textureOptions> texture_options
%type <vector> vector4
%type <subShader> subshader
%type <passes> pass_list
%type <pass> pass_item
%type <grabPass> grab_pass_body
%type <tags> tag_list
%type <bindings> bind_list
%type <state> material_list fog_list stencil_list
%type <texEnvs> tex_env_list
%type <texEnv> set_texture tex_env_body
%type <combiner> combiner
%type <intValue> combiner_source combiner_operation combiner_scale
%type <program> subprogram_list
%type <subProgram> subprogram_body
%type <value> float_or_property blend_factor blend_op_value color_mask_value compare_value stencil_op_value
%type <value> cull_value on_off_or_property
%type <boolValue> on_off
%type <color> color_value

/* What a rejected parse leaves on the stack is released here. */
%destructor { FreeShaderTokenText($$); } <text>
%destructor { DeleteParserRecord($$); } <properties> <strings> <textureOptions> <subShader> <pass> <grabPass>
%destructor { DeleteParserRecord($$); } <tags> <bindings> <texEnvs> <texEnv> <program> <subProgram>
%destructor { DeletePassList($$); } <passes>

%start shader

%%

shader
    : TOK_SHADER TOK_STRING
        {
            g_ParsedShader->name = $2;
            CurrentShaderName = $2;
            // Released here, so a later syntax error must not release it again.
            FreeShaderTokenText($2);
            $2 = nullptr;
        }
      '{' opt_properties
        {
            if ($5 != nullptr)
            {
                g_ParsedShader->properties.swap(*$5);
                DeleteParserRecord($5);
                $5 = nullptr;
            }
        }
      shader_body '}'
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader                 { g_ParsedShader->subShaders.push_back($2); }
    | shader_body fallback_item
    | shader_body custom_editor_item
    ;

category
    : TOK_CATEGORY '{' { PushShaderState(); } state_list shader_body '}' { PopShaderState(); }
    ;

subshader
    : TOK_SUBSHADER '{' { PushShaderState(); } pass_list '}'
        {
            ParserSubShader* subShader = NewParserRecord<ParserSubShader>();
            subShader->passes.swap(*$4);
            DeleteParserRecord($4);
            const ParserShaderState* top = GetTopShaderState();
            subShader->tags = top->tags;
            subShader->lod = top->lod;
            PopShaderState();
            $$ = subShader;
        }
    ;

fallback_item
    : TOK_FALLBACK TOK_STRING               { g_ParsedShader->fallback = $2; FreeShaderTokenText($2); }
    | TOK_FALLBACK TOK_STRING ',' TOK_NUMBER { g_ParsedShader->fallback = $2; FreeShaderTokenText($2); }
    | TOK_FALLBACK TOK_OFF                  { g_ParsedShader->fallbackOff = true; }
    | TOK_DEPENDENCY TOK_STRING '=' TOK_STRING
        {
            g_ParsedShader->dependencies.push_back(std::make_pair(core::string($2), core::string($4)));
            FreeShaderTokenText($2);
            FreeShaderTokenText($4);
        }
    ;

custom_editor_item
    : TOK_CUSTOMEDITOR TOK_STRING           { g_ParsedShader->customEditor = $2; FreeShaderTokenText($2); }
    ;

/* Passes */

pass_list
    : state_list pass_item
        {
            $$ = NewParserRecord<GrammarPassList>();
            $$->push_back($2);
        }
    | pass_list state_list pass_item        { $$ = $1; $$->push_back($3); }
    ;

pass_item
    : TOK_PASS '{'
        {
            PushShaderState();
            // Programs collected outside a pass belong to no pass.
            ClearProgramSlots();
        }
      state_list tex_env_list '}'
        {
            ParserPass* pass = NewParserRecord<ParserPass>(*GetTopShaderState());
            if ($5 != nullptr)
            {
                pass->texEnvs.swap(*$5);
                DeleteParserRecord($5);
            }
            for (int i = 0; i < kParserProgramKindCount; ++i)
            {
                pass->programs[i] = s_ProgramSlots[i];
                s_ProgramSlots[i] = nullptr;
            }
            PopShaderState();
            $$ = pass;
        }
    | TOK_GRABPASS '{' grab_pass_body '}'   { $$ = $3; }
    | TOK_USEPASS TOK_STRING
        {
            $$ = NewParserRecord<ParserUsePass>($2);
            FreeShaderTokenText($2);
        }
    ;

grab_pass_body
    : %empty                                { $$ = NewParserRecord<ParserGrabPass>(); }
    | grab_pass_body TOK_TAGS '{' tag_list '}'
        {
            $$ = $1;
            MergeShaderTags($$->tags, *$4);
            DeleteParserRecord($4);
        }
    | grab_pass_body TOK_NAME TOK_STRING
        {
            $$ = $1;
            $$->name = UpperCaseAscii($3);
            FreeShaderTokenText($3);
        }
    | grab_pass_body TOK_STRING
        {
            $$ = $1;
            $$->textureName = $2;
            FreeShaderTokenText($2);
        }
    ;

/* Properties */

opt_properties
    : %empty                                { $$ = nullptr; }
    | TOK_PROPERTIES '{' property_list '}'  { $$ = $3; }
    ;

property_list
    : %empty                                { $$ = NewParserRecord<ParserPropertyList>(); }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_COLOR ')' '=' vector4
        {
            $$ = $1;
            AddParserColorProperty(*$$, $3, $5, $2, $10.x, $10.y, $10.z, $10.w);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_FLOAT ')' '=' vector4
        {
            $$ = $1;
            AddParserVectorProperty(*$$, $3, $5, $2, $10.x, $10.y, $10.z, $10.w);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_VECTOR ')' '=' vector4
        {
            $$ = $1;
            AddParserVectorProperty(*$$, $3, $5, $2, $10.x, $10.y, $10.z, $10.w);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_FLOAT ')' '=' TOK_NUMBER
        {
            $$ = $1;
            AddParserFloatProperty(*$$, $3, $5, $2, $10);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_RANGE '(' TOK_NUMBER ',' TOK_NUMBER ')' ')' '='
      TOK_NUMBER
        {
            $$ = $1;
            AddParserRangeProperty(*$$, $3, $5, $2, $15, $9, $11);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_TEXDIM ')' '=' TOK_STRING
        {
            $$ = $1;
            ParserTextureOptions options;
            options.defaultTextureName = $10;
            options.dimension = $7;
            AddParserTextureProperty(*$$, $3, $5, $2, options);
            DeleteParserRecord($2);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
            FreeShaderTokenText($10);
        }
    | property_list attribute_list TOK_ID '(' TOK_STRING ',' TOK_TEXDIM ')' '=' TOK_STRING '{' texture_options '}'
        {
            $$ = $1;
            $12->defaultTextureName = $10;
            // The property's own dimension wins over any in the options.
            $12->dimension = $7;
            AddParserTextureProperty(*$$, $3, $5, $2, *$12);
            DeleteParserRecord($2);
            DeleteParserRecord($12);
            FreeShaderTokenText($3);
            FreeShaderTokenText($5);
            FreeShaderTokenText($10);
        }
    ;

attribute_list
    : %empty                                { $$ = nullptr; }
    | attribute_list TOK_BRACKET            { $$ = AppendString($1, $2); }
    ;

vector4
    : '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')'
        {
            $$.x = $2;
            $$.y = $4;
            $$.z = $6;
            $$.w = $8;
        }
    | '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')'
        {
            $$.x = $2;
            $$.y = $4;
            $$.z = $6;
            $$.w = 1.0f;
        }
    ;

texture_options
    : %empty                                { $$ = NewParserRecord<ParserTextureOptions>(); }
    | texture_options TOK_TEXGEN TOK_TEXGENMODE { $$ = $1; $$->texGenMode = $3; }
    | texture_options TOK_MATRIX TOK_BRACKET
        {
            $$ = $1;
            $$->matrixName = $3;
            FreeShaderTokenText($3);
        }
    | texture_options TOK_LIGHTMAPMODE      { $$ = $1; }
    | texture_options TOK_TEXDIM            { $$ = $1; }
    ;

/* State commands: each writes into the top record of the state stack. */

state_list
    : %empty
    | state_list state_command
    ;

state_command
    : TOK_LOD TOK_NUMBER                    { GetTopShaderState()->lod = NumberToInt($2); }
    | TOK_NAME TOK_STRING
        {
            GetTopShaderState()->name = UpperCaseAscii($2);
            FreeShaderTokenText($2);
        }
    | TOK_TAGS '{' tag_list '}'
        {
            MergeShaderTags(GetTopShaderState()->tags, *$3);
            DeleteParserRecord($3);
        }
    | TOK_BINDCHANNELS '{' bind_list '}'
        {
            GetTopShaderState()->channels.Merge(*$3);
            DeleteParserRecord($3);
        }
    | TOK_MATERIAL '{' material_list '}'
        {
            $3->CopyMaterialFrom(*GetTopShaderState());
            PopShaderState();
        }
    | TOK_FOG '{' fog_list '}'
        {
            $3->CopyFogFrom(*GetTopShaderState());
            PopShaderState();
        }
    | TOK_STENCIL '{' stencil_list '}'
        {
            $3->CopyStencilFrom(*GetTopShaderState());
            PopShaderState();
        }
    | TOK_COLOR color_value                 { GetTopShaderState()->color = ToParserColor($2); }
    | TOK_LIGHTING on_off                   { GetTopShaderState()->lighting = $2; }
    | TOK_SEPARATESPECULAR on_off           { GetTopShaderState()->separateSpecular = $2; }
    | TOK_ALPHATOMASK on_off_or_property    { GetTopShaderState()->alphaToMask = ToParserValue($2); }
    | TOK_ZWRITE on_off_or_property         { GetTopShaderState()->zWrite = ToParserValue($2); }
    | TOK_ZTEST compare_value               { GetTopShaderState()->zTest = ToParserValue($2); }
    | TOK_ZTEST TOK_ON                      { GetTopShaderState()->zTest = ParserValue(float(kParserCompareLEqual)); }
    | TOK_ZTEST TOK_OFF                     { GetTopShaderState()->zTest = ParserValue(float(kParserCompareOff)); }
    | TOK_COLORMATERIAL TOK_COLORMATMODE    { GetTopShaderState()->colorMaterial = $2; }
    | TOK_COLORMASK color_mask_value        { GetTopShaderState()->colorMask = ToParserValue($2); }
    | TOK_ALPHATEST compare_value float_or_property
        {
            ParserShaderState* top = GetTopShaderState();
            top->alphaTestFunc = ToParserValue($2);
            top->alphaTestRef = ToParserValue($3);
        }
    | TOK_ALPHATEST TOK_ON float_or_property
        {
            ParserShaderState* top = GetTopShaderState();
            top->alphaTestFunc = ParserValue(float(kParserCompareLEqual));
            top->alphaTestRef = ToParserValue($3);
        }
    | TOK_ALPHATEST TOK_OFF                 { GetTopShaderState()->alphaTestFunc = ParserValue(float(kParserCompareOff)); }
    | TOK_CULL cull_value                   { GetTopShaderState()->cull = ToParserValue($2); }
    | TOK_CULL TOK_OFF                      { GetTopShaderState()->cull = ParserValue(float(kParserCullOff)); }
    | TOK_BLEND blend_factor blend_factor ',' blend_factor blend_factor
        {
            ParserShaderState* top = GetTopShaderState();
            top->blendSrc = ToParserValue($2);
            top->blendDst = ToParserValue($3);
            top->blendSrcAlpha = ToParserValue($5);
            top->blendDstAlpha = ToParserValue($6);
        }
    | TOK_BLEND blend_factor blend_factor
        {
            ParserShaderState* top = GetTopShaderState();
            top->blendSrc = top->blendSrcAlpha = ToParserValue($2);
            top->blendDst = top->blendDstAlpha = ToParserValue($3);
        }
    | TOK_BLEND TOK_OFF
        {
            ParserShaderState* top = GetTopShaderState();
            top->blendSrc = top->blendSrcAlpha = ParserValue(float(kParserBlendOne));
            top->blendDst = top->blendDstAlpha = ParserValue(float(kParserBlendZero));
        }
    | TOK_BLENDOP blend_op_value ',' blend_op_value
        {
            ParserShaderState* top = GetTopShaderState();
            top->blendOp = ToParserValue($2);
            top->blendOpAlpha = ToParserValue($4);
        }
    | TOK_BLENDOP blend_op_value
        {
            ParserShaderState* top = GetTopShaderState();
            top->blendOp = top->blendOpAlpha = ToParserValue($2);
        }
    | TOK_OFFSET float_or_property ',' float_or_property
        {
            ParserShaderState* top = GetTopShaderState();
            top->offsetFactor = ToParserValue($2);
            top->offsetUnits = ToParserValue($4);
        }
    | TOK_GPUPROGRAMID TOK_NUMBER           { GetTopShaderState()->gpuProgramID = NumberToInt($2); }
    | TOK_PROGRAM TOK_STRING '{' subprogram_list '}' { StoreProgram($2, $4); }
    ;

/* Material, Fog and Stencil edit a pushed copy and copy back only their own fields. The empty
   rule pushes and yields the enclosing record. */

material_list
    : %empty                                { $$ = GetTopShaderState(); PushShaderState(); }
    | material_list TOK_AMBIENT color_value  { $$ = $1; GetTopShaderState()->ambient = ToParserColor($3); }
    | material_list TOK_DIFFUSE color_value  { $$ = $1; GetTopShaderState()->diffuse = ToParserColor($3); }
    | material_list TOK_SPECULAR color_value { $$ = $1; GetTopShaderState()->specular = ToParserColor($3); }
    | material_list TOK_EMISSION color_value { $$ = $1; GetTopShaderState()->emission = ToParserColor($3); }
    | material_list TOK_SHININESS float_or_property { $$ = $1; GetTopShaderState()->shininess = ToParserValue($3); }
    ;

fog_list
    : %empty                                { $$ = GetTopShaderState(); PushShaderState(); }
    | fog_list TOK_COLOR color_value        { $$ = $1; GetTopShaderState()->fogColor = ToParserColor($3); }
    | fog_list TOK_MODE TOK_FOGMODE         { $$ = $1; GetTopShaderState()->fogMode = $3; }
    | fog_list TOK_DENSITY float_or_property { $$ = $1; GetTopShaderState()->fogDensity = ToParserValue($3); }
    | fog_list TOK_RANGE float_or_property ',' float_or_property
        {
            $$ = $1;
            ParserShaderState* top = GetTopShaderState();
            top->fogStart = ToParserValue($3);
            top->fogEnd = ToParserValue($5);
        }
    ;

stencil_list
    : %empty                                { $$ = GetTopShaderState(); PushShaderState(); }
    | stencil_list TOK_REF float_or_property       { $$ = $1; GetTopShaderState()->stencilRef = ToParserValue($3); }
    | stencil_list TOK_READMASK float_or_property  { $$ = $1; GetTopShaderState()->stencilReadMask = ToParserValue($3); }
    | stencil_list TOK_WRITEMASK float_or_property { $$ = $1; GetTopShaderState()->stencilWriteMask = ToParserValue($3); }
    | stencil_list TOK_COMP compare_value          { $$ = $1; GetTopShaderState()->stencilComp = ToParserValue($3); }
    | stencil_list TOK_COMPFRONT compare_value     { $$ = $1; GetTopShaderState()->stencilCompFront = ToParserValue($3); }
    | stencil_list TOK_COMPBACK compare_value      { $$ = $1; GetTopShaderState()->stencilCompBack = ToParserValue($3); }
    | stencil_list TOK_SPASS stencil_op_value      { $$ = $1; GetTopShaderState()->stencilPass = ToParserValue($3); }
    | stencil_list TOK_SFAIL stencil_op_value      { $$ = $1; GetTopShaderState()->stencilFail = ToParserValue($3); }
    | stencil_list TOK_SZFAIL stencil_op_value     { $$ = $1; GetTopShaderState()->stencilZFail = ToParserValue($3); }
    | stencil_list TOK_PASSFRONT stencil_op_value  { $$ = $1; GetTopShaderState()->stencilPassFront = ToParserValue($3); }
    | stencil_list TOK_FAILFRONT stencil_op_value  { $$ = $1; GetTopShaderState()->stencilFailFront = ToParserValue($3); }
    | stencil_list TOK_ZFAILFRONT stencil_op_value { $$ = $1; GetTopShaderState()->stencilZFailFront = ToParserValue($3); }
    | stencil_list TOK_PASSBACK stencil_op_value   { $$ = $1; GetTopShaderState()->stencilPassBack = ToParserValue($3); }
    | stencil_list TOK_FAILBACK stencil_op_value   { $$ = $1; GetTopShaderState()->stencilFailBack = ToParserValue($3); }
    | stencil_list TOK_ZFAILBACK stencil_op_value  { $$ = $1; GetTopShaderState()->stencilZFailBack = ToParserValue($3); }
    ;

tag_list
    : %empty                                { $$ = NewParserRecord<ParserTagMap>(); }
    | tag_list TOK_ID '=' TOK_ID            { $$ = $1; AddTag($$, $2, $4); }
    | tag_list TOK_STRING '=' TOK_STRING    { $$ = $1; AddTag($$, $2, $4); }
    ;

bind_list
    : TOK_BIND TOK_STRING ',' TOK_CHANNEL
        {
            $$ = NewParserRecord<ParserChannelBindings>();
            $$->Add(ChannelSourceFromName($2), $4, true, g_ShaderParseErrors);
        }
    | bind_list TOK_BIND TOK_STRING ',' TOK_CHANNEL
        {
            $$ = $1;
            $$->Add(ChannelSourceFromName($3), $5, true, g_ShaderParseErrors);
        }
    ;

/* Operands: a keyword value becomes a float with no property; a bracketed name a property. */

float_or_property
    : TOK_NUMBER                            { $$ = LiteralValue($1); }
    | TOK_BRACKET                           { $$ = PropertyValue($1); }
    ;

blend_factor
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_BLENDFACTOR                       { $$ = LiteralValue(float($1)); }
    ;

blend_op_value
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_BLENDOPVALUE                      { $$ = LiteralValue(float($1)); }
    ;

color_mask_value
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_MASKBITS                          { $$ = LiteralValue(float($1)); }
    | TOK_OFF                               { $$ = LiteralValue(0.0f); }
    ;

compare_value
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_CMPFUNC                           { $$ = LiteralValue(float($1)); }
    ;

stencil_op_value
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_STENCILOP                         { $$ = LiteralValue(float($1)); }
    ;

cull_value
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_CULLMODE                          { $$ = LiteralValue(float($1)); }
    ;

on_off_or_property
    : TOK_BRACKET                           { $$ = PropertyValue($1); }
    | TOK_ON                                { $$ = LiteralValue(1.0f); }
    | TOK_OFF                               { $$ = LiteralValue(0.0f); }
    ;

on_off
    : TOK_ON                                { $$ = true; }
    | TOK_OFF                               { $$ = false; }
    ;

color_value
    : '(' float_or_property ',' float_or_property ',' float_or_property ',' float_or_property ')'
        {
            $$.r = $2;
            $$.g = $4;
            $$.b = $6;
            $$.a = $8;
            $$.propertyId = -1;
        }
    | '(' float_or_property ',' float_or_property ',' float_or_property ')'
        {
            $$.r = $2;
            $$.g = $4;
            $$.b = $6;
            $$.a = LiteralValue(1.0f);
            $$.propertyId = -1;
        }
    | TOK_BRACKET
        {
            $$.r = $$.g = $$.b = $$.a = LiteralValue(0.0f);
            $$.propertyId = FastPropertyName($1).index;
            FreeShaderTokenText($1);
        }
    ;

/* Fixed-function texture stages */

tex_env_list
    : %empty                                { $$ = nullptr; }
    | tex_env_list set_texture
        {
            $$ = $1 != nullptr ? $1 : NewParserRecord<GrammarTexEnvList>();
            $$->push_back(*$2);
            DeleteParserRecord($2);
        }
    ;

set_texture
    : TOK_SETTEXTURE TOK_BRACKET
        {
            $$ = NewParserRecord<ParserTexEnv>();
            $$->textureId = FastPropertyName($2).index;
            FreeShaderTokenText($2);
        }
    | TOK_SETTEXTURE TOK_BRACKET '{' tex_env_body '}'
        {
            $$ = $4;
            $$->textureId = FastPropertyName($2).index;
            FreeShaderTokenText($2);
        }
    ;

tex_env_body
    : %empty                                { $$ = NewParserRecord<ParserTexEnv>(); }
    | tex_env_body TOK_CONSTANTCOLOR color_value
        {
            $$ = $1;
            $$->constantColor[0] = ToParserValue($3.r);
            $$->constantColor[1] = ToParserValue($3.g);
            $$->constantColor[2] = ToParserValue($3.b);
            $$->constantColor[3] = ToParserValue($3.a);
            $$->constantColorId = $3.propertyId;
            $$->hasConstantColor = true;
        }
    | tex_env_body TOK_COMBINE combiner
        {
            $$ = $1;
            $$->colorCombiner = $$->alphaCombiner = $3;
        }
    | tex_env_body TOK_COMBINE combiner ',' combiner
        {
            $$ = $1;
            $$->colorCombiner = $3;
            // Turns the alpha combiner's first and last operands into their alpha variants.
            $$->alphaCombiner = $5 | 0x00040004u;
        }
    | tex_env_body TOK_MATRIX TOK_BRACKET
        {
            $$ = $1;
            $$->matrixId = FastPropertyName($3).index;
            FreeShaderTokenText($3);
        }
    ;

/* Packed: bits 0-7 operand B, 8-15 operation, 16-23 operand A, 24-31 scale. */
combiner
    : combiner_source combiner_scale        { $$ = PackCombiner($2, $1, 0, 0); }
    | combiner_source combiner_operation combiner_source combiner_scale { $$ = PackCombiner($4, $1, $2, $3); }
    | combiner_source '*' combiner_source combiner_scale { $$ = PackCombiner($4, $1, 1, $3); }
    | combiner_source '*' combiner_source '+' combiner_source combiner_scale
        { $$ = PackThreeOperandCombiner($6, $1, 0xA, $3, $5); }
    | combiner_source '*' combiner_source '+' '-' combiner_source combiner_scale
        { $$ = PackThreeOperandCombiner($7, $1, 0xC, $3, $6); }
    | combiner_source '*' combiner_source '-' combiner_source combiner_scale
        { $$ = PackThreeOperandCombiner($6, $1, 0xE, $3, $5); }
    ;

combiner_source
    : TOK_COMBSRC                           { $$ = $1; }
    | TOK_ONE '-' TOK_COMBSRC               { $$ = $3 + 8; }
    ;

combiner_operation
    : '+'                                   { $$ = 2; }
    | '+' '-'                               { $$ = 3; }
    | '-'                                   { $$ = 4; }
    | TOK_DOT3                              { $$ = 6; }
    | TOK_DOT3RGBA                          { $$ = 7; }
    | TOK_LERP '(' TOK_COMBSRC ')'          { $$ = 0x80 + $3; }
    ;

combiner_scale
    : %empty                                { $$ = 1; }
    | TOK_DOUBLE                            { $$ = 2; }
    | TOK_QUAD                              { $$ = 4; }
    ;

/* Programs */

subprogram_list
    : %empty                                { $$ = NewParserRecord<ParserProgram>(); }
    | subprogram_list TOK_SUBPROGRAM TOK_STRING
        {
            s_SkipSubProgram = ShouldSkipSubProgram(g_ShaderTargetRenderer, $3);
            FreeShaderTokenText($3);
            $3 = nullptr;
        }
      '{' subprogram_body '}'
        {
            $$ = $1;
            if ($6 != nullptr)
                $$->subPrograms.push_back($6);
            s_SkipSubProgram = false;
        }
    | subprogram_list TOK_SUBPROGRAM '{' subprogram_body '}'
        {
            $$ = $1;
            if ($4 != nullptr)
                $$->subPrograms.push_back($4);
            s_SkipSubProgram = false;
        }
    ;

/* While the skip flag is set the body has no record: its lines are read and dropped. */
subprogram_body
    : %empty                                { $$ = s_SkipSubProgram ? nullptr : NewParserRecord<ParserSubProgram>(); }
    | subprogram_body TOK_STRING
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->source = $2;
            FreeShaderTokenText($2);
        }
    | subprogram_body TOK_BIND TOK_STRING TOK_CHANNEL
        {
            $$ = $1;
            const int source = ChannelSourceFromName($3);
            if ($$ != nullptr)
                $$->channels.Add(source, $4, false, g_ShaderParseErrors);
        }
    | subprogram_body TOK_FLOAT TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamFloat, NumberToInt($3), 1, $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_VECTOR TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamFloat, NumberToInt($3), 4, $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_VECTOR TOK_NUMBER TOK_BRACKET TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamFloat, NumberToInt($3), NumberToInt($5), $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_SCALARINT TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamInt, NumberToInt($3), 1, $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_VECTORINT TOK_NUMBER TOK_BRACKET TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamInt, NumberToInt($3), NumberToInt($5), $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_SCALARBOOL TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamBool, NumberToInt($3), 1, $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_VECTORBOOL TOK_NUMBER TOK_BRACKET TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddVectorParam(kParserParamBool, NumberToInt($3), NumberToInt($5), $4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_MATRIX TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddMatrixParam(NumberToInt($3), $4, 4);
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_MATRIX TOK_NUMBER TOK_BRACKET TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddMatrixParam(NumberToInt($3), $4, NumberToInt($5));
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_SETTEXTURE TOK_NUMBER TOK_BRACKET TOK_TEXDIM TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddTextureParam(NumberToInt($3), $4, $5, NumberToInt($6));
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_SETTEXTURE TOK_NUMBER TOK_BRACKET TOK_TEXDIM
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddTextureParam(NumberToInt($3), $4, $5, NumberToInt($3));
            FreeShaderTokenText($4);
        }
    | subprogram_body TOK_SETTEXTURE TOK_BRACKET TOK_TEXDIM
        {
            $$ = $1;
            if ($$ != nullptr)
            {
                const int index = int($$->textureParams.size());
                $$->AddTextureParam(index, $3, $4, index);
            }
            FreeShaderTokenText($3);
        }
    | subprogram_body TOK_KEYWORDS '{' string_list '}'
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->SetKeywords($4 != nullptr ? *$4 : ParserStringList());
            DeleteParserRecord($4);
        }
    | subprogram_body TOK_CONSTBUFFER TOK_STRING TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddConstantBuffer($3, NumberToInt($4));
            FreeShaderTokenText($3);
        }
    | subprogram_body TOK_BINDCB TOK_STRING TOK_NUMBER
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddConstantBufferBinding($3, NumberToInt($4));
            FreeShaderTokenText($3);
        }
    | subprogram_body TOK_SETBUFFER TOK_NUMBER TOK_BRACKET
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddBufferParam(NumberToInt($3), $4);
            FreeShaderTokenText($4);
        }
    ;

string_list
    : %empty                                { $$ = nullptr; }
    | string_list TOK_STRING                { $$ = AppendString($1, $2); }
    ;

%%

namespace
{
int ShaderLabParselex()
{
    const int token = ScanShaderToken();
    // The token cell is the first member of every semantic value.
    memcpy(&ShaderLabParselval, &ShaderTokenValue, sizeof(ShaderTokenValue));
    return token;
}

void ShaderLabParseerror(const char* message)
{
    // A scanner fault ended the tokens early and has been reported; the grammar's complaint
    // about the missing rest would only repeat it.
    if (!ShaderScannerFailed())
        ReportShaderParseError(message);
}
} // namespace

int ParseShaderTokens()
{
    return ShaderLabParseparse();
}

void ResetShaderGrammarState()
{
    ClearProgramSlots();
    s_SkipSubProgram = false;
}

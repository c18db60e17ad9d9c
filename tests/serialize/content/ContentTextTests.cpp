// The text form of content records: every value kind parses, and syntax errors name the file and
// line and stop the parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/contentbuilder/ContentText.h"

namespace
{
// Runs ParseContentText under the fixed name "scene.records", which is why expected messages below
// begin with "scene.records:" and a line number. The document comes back even when errors were
// added, so a test must look at errors to tell a good parse from a stopped one.
ContentDocument Parse(const std::string& text, std::vector<std::string>& errors)
{
    ContentDocument document;
    ParseContentText(text, "scene.records", document, errors);
    return document;
}

// Scans in order and returns the first field of that name, or nullptr. The pointer leads into the
// caller's vector, so the document must outlive it. Some checks below dereference the result
// directly; renaming a field in their text without renaming it in the check would crash the test
// instead of failing it.
const ContentField* FindField(const std::vector<ContentField>& fields, const char* name)
{
    for (const ContentField& field : fields)
    {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

TEST(ContentTextTest, StringsInARowJoinIntoOneValue)
{
    const std::string text = "TextAsset 3 {\n"
                             "    m_Script = \"line one\\n\"\n"
                             "               \"line \\\"two\\\"\" \"\"\n"
                             "    m_PathName = \"after\"\n"
                             "}\n";
    std::vector<std::string> errors;
    const ContentDocument document = Parse(text, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(1u, document.records.size());
    const ContentField* script = FindField(document.records[0].fields, "m_Script");
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(ContentValue::kString, script->value.kind);
    EXPECT_EQ("line one\nline \"two\"", script->value.text);
    // The joined value keeps the line of its first piece, 2, not that of the last one, 3.
    EXPECT_EQ(2, script->value.line);
    // Finding this field intact shows that joining ends at the next field name and takes nothing
    // from the following line.
    const ContentField* path = FindField(document.records[0].fields, "m_PathName");
    ASSERT_NE(nullptr, path);
    EXPECT_EQ("after", path->value.text);
}

TEST(ContentTextTest, EveryValueKindParsesWithItsLine)
{
    const std::string text = "# a comment line\n"
                             "external \"sharedassets0.assets\"\n"
                             "SerializeTestAsset 12 {\n"
                             "    number = -0x1F, value = 1e-3  # commas between fields are optional\n"
                             "    text = \"a \\\"b\\\"\\n\\x41\"\n"
                             "    flag = true\n"
                             "    weak = @3\n"
                             "    strong = @1:5\n"
                             "    none = null\n"
                             "    \"Fixed Timestep\" = 0.02\n"
                             "    nested = { list = [[1, 2], [], { x = 1 },], empty = {} }\n"
                             "}\n"
                             "Transform 2 {}\n";
    std::vector<std::string> errors;
    const ContentDocument document = Parse(text, errors);
    ASSERT_TRUE(errors.empty()) << errors.front();

    ASSERT_EQ(1u, document.externals.size());
    EXPECT_EQ("sharedassets0.assets", document.externals[0].pathName);
    EXPECT_EQ(2, document.externals[0].line);
    ASSERT_EQ(2u, document.records.size());
    const ContentRecord& record = document.records[0];
    EXPECT_EQ("SerializeTestAsset", record.className);
    EXPECT_EQ(12, record.localID);
    EXPECT_EQ(3, record.line);
    EXPECT_EQ("Transform", document.records[1].className);
    EXPECT_TRUE(document.records[1].fields.empty());

    const ContentField* number = FindField(record.fields, "number");
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(ContentValue::kNumber, number->value.kind);
    EXPECT_EQ("-0x1F", number->value.text); // read later by the field's type
    EXPECT_EQ(4, number->line);
    EXPECT_EQ("1e-3", FindField(record.fields, "value")->value.text);
    // Covers three escapes in one value: the quotes, the line break, and \x41, which is the letter
    // A.
    EXPECT_EQ("a \"b\"\nA", FindField(record.fields, "text")->value.text);
    EXPECT_TRUE(FindField(record.fields, "flag")->value.boolean);

    // A reference with a single number leaves the file id at 0, so @3 is file 0, object 3. With a
    // colon the first number is the file id: @1:5 is file 1, object 5.
    const ContentValue& weak = FindField(record.fields, "weak")->value;
    EXPECT_EQ(ContentValue::kReference, weak.kind);
    EXPECT_EQ(0, weak.fileID);
    EXPECT_EQ(3, weak.localID);
    const ContentValue& strong = FindField(record.fields, "strong")->value;
    EXPECT_EQ(1, strong.fileID);
    EXPECT_EQ(5, strong.localID);
    EXPECT_EQ(ContentValue::kNull, FindField(record.fields, "none")->value.kind);
    EXPECT_EQ("0.02", FindField(record.fields, "Fixed Timestep")->value.text);

    const ContentValue& nested = FindField(record.fields, "nested")->value;
    // The kind is asserted before going deeper, because fields and items mean something only for
    // the matching kind.
    ASSERT_EQ(ContentValue::kFields, nested.kind);
    const ContentValue& list = FindField(nested.fields, "list")->value;
    ASSERT_EQ(ContentValue::kList, list.kind);
    ASSERT_EQ(3u, list.items.size()); // a trailing comma adds no item
    EXPECT_EQ(2u, list.items[0].items.size());
    EXPECT_TRUE(list.items[1].items.empty());
    EXPECT_EQ(ContentValue::kFields, list.items[2].kind);
    EXPECT_EQ(11, list.items[2].line);
    EXPECT_TRUE(FindField(nested.fields, "empty")->value.fields.empty());
}

TEST(ContentTextTest, SyntaxErrorsNameTheLineAndStopTheParse)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"GameObject {\n}", "scene.records:1: expected the local id of the GameObject record, found '{'"},
        {"\nGameObject 0 {}",
         "scene.records:2: the local id of a record is a whole number from 1 to 2147483647, not 0"},
        {"GameObject 2147483648 {}", "the local id of a record is a whole number from 1 to 2147483647"},
        {"GameObject 1.5 {}", "the local id of a record is a whole number"},
        {"GameObject 1 m_Name = \"a\" }",
         "scene.records:1: expected '{' after the record GameObject 1, found 'm_Name'"},
        {"GameObject 1 {\n m_Name \"a\" }", "scene.records:2: expected '=' after the field name 'm_Name' in "
                                            "record GameObject 1, found a string"},
        {"GameObject 1 {\n m_Name = \"a\n\" }",
         "scene.records:2: a string is not closed before the end of its line"},
        {"GameObject 1 { m_Name = \"\\q\" }", "unknown escape '\\q' in a string"},
        {"GameObject 1 { m_Name = \"\\x4\" }", "\\x in a string takes two hexadecimal digits"},
        {"GameObject 1 { m_Name = }", "record GameObject 1, field m_Name: expected a value, found '}'"},
        {"GameObject 1 { m_Component = [1 2] }", "expected ',' between the items of a list in record "
                                                 "GameObject 1, field m_Component, found the number 2"},
        {"GameObject 1 { m_Father = @x }", "'@' is followed by a local id, or a file id, ':' and a local id"},
        {"GameObject 1 { m_Father = @1: }", "expected the local id after '@1:'"},
        {"GameObject 1 { $ }", "scene.records:1: unexpected character '$'"},
        {"GameObject 1 {", "expected a field name or '}' in record GameObject 1, found the end of the file"},
        {"42", "expected a record (a class name and a local id) or \"external\", found the number 42"},
        {"GameObject 1 {}\nexternal \"a\"",
         "scene.records:2: external files are named before the first record"},
        {"external a", "expected the file name of the external file in quotes, found 'a'"},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> errors;
        Parse(test.text, errors);
        ASSERT_EQ(1u, errors.size()) << test.text;
        EXPECT_NE(std::string::npos, errors[0].find(test.message)) << errors[0];
    }
}

TEST(ContentTextTest, RepeatedIdsAndFieldsAreReportedAndTheParseGoesOn)
{
    std::vector<std::string> errors;
    const ContentDocument document = Parse("GameObject 1 {}\n"
                                           "Transform 1 { m_Father = null\n m_Father = null }\n"
                                           "Transform 3 {}\n",
                                           errors);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("scene.records:3: record Transform 1: field m_Father is given twice", errors[0]);
    EXPECT_EQ("scene.records:2: record Transform 1: local id 1 is already taken by the record on line 1",
              errors[1]);
    // A record whose id is taken is still added, so all three are in the document and a caller
    // must check errors before relying on unique ids.
    EXPECT_EQ(3u, document.records.size());
}

TEST(ContentTextTest, NestingDeeperThanTheLimitIsRefused)
{
    // The brackets are never closed, so without the depth limit this text would fail for another
    // reason, at its end. The expected message shows that the limit is met first.
    std::string deep = "GameObject 1 { m_Component = ";
    for (int i = 0; i < 1000; ++i)
        deep += "[";
    std::vector<std::string> errors;
    Parse(deep, errors);
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("values nest deeper than 64 levels")) << errors[0];

    // Sixty closed levels stay under the limit of 64, which shows that the check does not refuse
    // deep but legal nesting.
    std::string allowed = "GameObject 1 { m_Component = ";
    for (int i = 0; i < 60; ++i)
        allowed += "[";
    for (int i = 0; i < 60; ++i)
        allowed += "]";
    allowed += " }";
    // Drops the error of the first parse, so the check below speaks only of the second.
    errors.clear();
    Parse(allowed, errors);
    EXPECT_TRUE(errors.empty());
}
} // namespace

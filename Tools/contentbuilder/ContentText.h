#pragma once
// The readable text form of the game's content: one record per object, named by its class and its
// local id, holding values under the field names of the class's transfer routine.
//
//   # comment to the end of the line
//   external "sharedassets0.assets"          m_FileID 1 of this file's references, then 2, ...
//   Transform 2 {
//       m_GameObject = @1                    reference to local id 1 of this file
//       m_LocalPosition = { x = 0, y = 1.5, z = 0 }
//       m_Children = [@4, @6]
//       m_Father = null
//       "Fixed Timestep" = 0.02              names that are no plain words go in quotes
//   }
//
// Values: numbers, "strings" (escapes \" \\ \n \t \r \xHH; strings in a row are joined into one),
// true, false, null, references
// @localID and @fileID:localID, lists [a, b], groups of fields { name = value }, and
// file "fonts/Sans.ttf", the bytes of a file of the build's file folder as a list of bytes. Commas
// between fields are optional. Whether a value suits its field is decided against the class's
// type tree when the record is built, not here.
#include <cstdint>
#include <string>
#include <vector>

struct ContentField;

struct ContentValue
{
    enum Kind
    {
        kNumber,
        kString,
        kBool,
        kNull,
        kReference,
        kList,
        kFields,
        // The bytes of a file; `text` is its path relative to the build's file folder.
        kFile,
    };

    Kind kind = kNull;
    int line = 0;
    // The literal of a number (read by the field's type), the bytes of a string or a file's path.
    std::string text;
    bool boolean = false;
    // A reference: file 0 is this file, k the k-th external file.
    int64_t fileID = 0;
    int64_t localID = 0;
    std::vector<ContentValue> items;
    std::vector<ContentField> fields;
};

struct ContentField
{
    std::string name;
    int line = 0;
    ContentValue value;
};

struct ContentRecord
{
    std::string className;
    int32_t localID = 0;
    int line = 0;
    std::vector<ContentField> fields;
};

struct ContentExternal
{
    std::string pathName;
    int line = 0;
};

struct ContentDocument
{
    // How messages name the file.
    std::string displayPath;
    std::vector<ContentExternal> externals;
    std::vector<ContentRecord> records;
};

// A value or a group of fields may nest this deep; deeper text is refused, not recursed into.
const int kContentMaximumNesting = 64;

// Parses `text` into `document`. Each problem is appended to `errors` as "path:line: message";
// a syntax error ends the parse. True when nothing was appended.
bool ParseContentText(const std::string& text, const std::string& displayPath, ContentDocument& document,
                      std::vector<std::string>& errors);

// How a value kind is named in messages ("a string", "a list" ...).
const char* DescribeContentValueKind(ContentValue::Kind kind);

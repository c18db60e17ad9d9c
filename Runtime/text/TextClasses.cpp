/*
 * Passes AttachBuiltClass the static class ID and the DescribeBuiltClass instance of Font and of
 * TextMesh.
 */
#include "Runtime/text/TextClasses.h"

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextMesh.h"

void RegisterTextClasses()
{
    AttachBuiltClass(Font::GetClassIDStatic(), &DescribeBuiltClass<Font>);
    AttachBuiltClass(TextMesh::GetClassIDStatic(), &DescribeBuiltClass<TextMesh>);
}

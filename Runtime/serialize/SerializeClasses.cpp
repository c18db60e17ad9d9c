#include "Runtime/serialize/SerializeClasses.h"

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/PreloadData.h"

void RegisterSerializeClasses()
{
    AttachBuiltClass(PreloadData::GetClassIDStatic(), &DescribeBuiltClass<PreloadData>);
    AttachBuiltClass(AssetBundle::GetClassIDStatic(), &DescribeBuiltClass<AssetBundle>);
}

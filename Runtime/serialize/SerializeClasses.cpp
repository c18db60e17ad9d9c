/*
 * Binds each class of this library to its class id by attaching a describe function, from which
 * the class table can later fill the row.
 */
#include "Runtime/serialize/SerializeClasses.h"

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/serialize/ResourceManager.h"

void RegisterSerializeClasses()
{
    AttachBuiltClass(PreloadData::GetClassIDStatic(), &DescribeBuiltClass<PreloadData>);
    AttachBuiltClass(AssetBundle::GetClassIDStatic(), &DescribeBuiltClass<AssetBundle>);
    AttachBuiltClass(ResourceManager::GetClassIDStatic(), &DescribeBuiltClass<ResourceManager>);
}

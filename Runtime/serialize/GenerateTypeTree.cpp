/*
 * Derives a layout by running the object's own transfer entry point against a transfer that
 * records into the tree.
 */
#include "Runtime/serialize/GenerateTypeTree.h"

#include "Runtime/objects/Object.h"

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    const ClassRegistryEntry* info = Object::FindClassInfo(object.GetClassID());
    // An unregistered class or a size that is not positive is passed on as 0.
    const size_t nativeSize = info != nullptr && info->nativeSize > 0 ? size_t(info->nativeSize) : 0;
    TypeTreeTransfer transfer(tree, options, &object, nativeSize);
    object.TransferEntry(transfer);
}

#pragma once
// The managed half of a script component's serialized state: after the native part of its
// transfer, a MonoBehaviour (or the native half of a ScriptableObject) runs the field pass of its
// script class over its managed instance. Nothing happens without an instance or a script cache.
class MonoBehaviour;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

void TransferScriptInstanceFields(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer);
void TransferScriptInstanceFields(MonoBehaviour& behaviour, BinaryReadTransfer& transfer);
void TransferScriptInstanceFields(MonoBehaviour& behaviour, ReferenceRemapTransfer& transfer);
void TransferScriptInstanceFields(MonoBehaviour& behaviour, TypeTreeTransfer& transfer);

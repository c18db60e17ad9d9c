#pragma once
// The fixed table of managed classes and methods the engine needs everywhere, filled once after
// the script assemblies load (ScriptingManager::FillCommonHandles) and reset before a reload.
// Users read the slots by name: GetCommonScriptingHandles().monoBehaviour.
//
// One row per slot, in slot order: (name, kind, assembly, namespace, class[, method]). Kinds:
//   REQUIRED_CLASS / OPTIONAL_CLASS    through the type registry; a required miss is logged
//   REQUIRED_METHOD / OPTIONAL_METHOD  through the method registry, flags 0
//   ENGINE_CLASS                       MonoManager::GetEngineClassInNamespace (logs its own miss)
//   IMAGES_CLASS                       MonoManager::FindClassInImages, silent
//   ENUM_CLASS, SINGLE_ARRAY_CLASS     the runtime's System.Enum and float[] classes
//   RESERVED                           never filled
#include "Runtime/Mono/ScriptingTypes.h"

#define VELTO_COMMON_SCRIPTING_HANDLES(VELTO_COMMON_CLASS, VELTO_COMMON_METHOD)                              \
    VELTO_COMMON_CLASS(monoBehaviour, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "MonoBehaviour")     \
    VELTO_COMMON_CLASS(component, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Component")             \
    VELTO_COMMON_CLASS(scriptableObject, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                   \
                       "ScriptableObject")                                                                   \
    VELTO_COMMON_CLASS(vector2, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Vector2")                 \
    VELTO_COMMON_CLASS(vector3, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Vector3")                 \
    VELTO_COMMON_CLASS(vector4, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Vector4")                 \
    VELTO_COMMON_CLASS(rect, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Rect")                       \
    VELTO_COMMON_CLASS(rectOffset, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "RectOffset")           \
    VELTO_COMMON_CLASS(quaternion, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Quaternion")           \
    VELTO_COMMON_CLASS(matrix4x4, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Matrix4x4")             \
    VELTO_COMMON_CLASS(bounds, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Bounds")                   \
    VELTO_COMMON_CLASS(resolution, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Resolution")           \
    VELTO_COMMON_CLASS(particle, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Particle")               \
    VELTO_COMMON_CLASS(color, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Color")                     \
    VELTO_COMMON_CLASS(color32, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Color32")                 \
    VELTO_COMMON_CLASS(raycastHit, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "RaycastHit")           \
    VELTO_COMMON_CLASS(raycastHit2D, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "RaycastHit2D")       \
    VELTO_COMMON_CLASS(animationState, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "AnimationState")   \
    VELTO_COMMON_CLASS(collider, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "Collider")               \
    VELTO_COMMON_CLASS(camera, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Camera")                   \
    VELTO_COMMON_CLASS(renderTexture, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "RenderTexture")     \
    VELTO_COMMON_CLASS(layerMask, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "LayerMask")             \
    VELTO_COMMON_CLASS(serializeFieldAttribute, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",            \
                       "SerializeField")                                                                     \
    VELTO_COMMON_CLASS(enumClass, ENUM_CLASS, nullptr, nullptr, nullptr)                                     \
    VELTO_COMMON_CLASS(iEnumerator, REQUIRED_CLASS, "mscorlib.dll", "System.Collections", "IEnumerator")     \
    VELTO_COMMON_CLASS(systemObject, REQUIRED_CLASS, "mscorlib.dll", "System", "Object")                     \
    VELTO_COMMON_CLASS(intPtr, REQUIRED_CLASS, "mscorlib.dll", "System", "IntPtr")                           \
    VELTO_COMMON_CLASS(uInt16, REQUIRED_CLASS, "mscorlib.dll", "System", "UInt16")                           \
    VELTO_COMMON_CLASS(uInt32, REQUIRED_CLASS, "mscorlib.dll", "System", "UInt32")                           \
    VELTO_COMMON_CLASS(int16, REQUIRED_CLASS, "mscorlib.dll", "System", "Int16")                             \
    VELTO_COMMON_CLASS(multicastDelegate, REQUIRED_CLASS, "mscorlib.dll", "System", "MulticastDelegate")     \
    VELTO_COMMON_CLASS(byteClass, REQUIRED_CLASS, "mscorlib.dll", "System", "Byte")                          \
    VELTO_COMMON_CLASS(int32, REQUIRED_CLASS, "mscorlib.dll", "System", "Int32")                             \
    VELTO_COMMON_CLASS(string, REQUIRED_CLASS, "mscorlib.dll", "System", "String")                           \
    VELTO_COMMON_CLASS(single, REQUIRED_CLASS, "mscorlib.dll", "System", "Single")                           \
    VELTO_COMMON_CLASS(doubleClass, REQUIRED_CLASS, "mscorlib.dll", "System", "Double")                      \
    VELTO_COMMON_CLASS(waitForSeconds, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "WaitForSeconds")   \
    VELTO_COMMON_CLASS(waitForFixedUpdate, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                 \
                       "WaitForFixedUpdate")                                                                 \
    VELTO_COMMON_CLASS(waitForEndOfFrame, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                  \
                       "WaitForEndOfFrame")                                                                  \
    VELTO_COMMON_CLASS(characterInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "CharacterInfo")     \
    VELTO_COMMON_METHOD(fontTextureRebuildCallback, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",       \
                        "Font", "InvokeFontTextureRebuildCallback_Internal")                                 \
    VELTO_COMMON_CLASS(assetBundleCreateRequest, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",           \
                       "AssetBundleCreateRequest")                                                           \
    VELTO_COMMON_CLASS(www, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "WWW")                         \
    VELTO_COMMON_CLASS(mesh, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "Mesh")                       \
    VELTO_COMMON_CLASS(coroutine, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Coroutine")             \
    VELTO_COMMON_CLASS(collision, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "Collision")             \
    VELTO_COMMON_CLASS(contactPoint, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "ContactPoint")       \
    VELTO_COMMON_CLASS(controllerColliderHit, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine",              \
                       "ControllerColliderHit")                                                              \
    VELTO_COMMON_CLASS(collision2D, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "Collision2D")         \
    VELTO_COMMON_CLASS(contactPoint2D, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "ContactPoint2D")   \
    VELTO_COMMON_CLASS(event, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Event")                     \
    VELTO_COMMON_CLASS(engineObject, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Object")             \
    VELTO_COMMON_CLASS(hideInInspectorAttribute, ENGINE_CLASS, "VeltoEngine.dll", "VeltoEngine",             \
                       "HideInInspector")                                                                    \
    VELTO_COMMON_CLASS(formerlySerializedAsAttribute, ENGINE_CLASS, "VeltoEngine.dll",                       \
                       "VeltoEngine.Serialization", "FormerlySerializedAsAttribute")                         \
    VELTO_COMMON_CLASS(serializePrivateVariablesAttribute, ENGINE_CLASS, "VeltoEngine.dll", "VeltoEngine",   \
                       "SerializePrivateVariables")                                                          \
    VELTO_COMMON_CLASS(serializationCallbackReceiver, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",      \
                       "ISerializationCallbackReceiver")                                                     \
    VELTO_COMMON_METHOD(onBeforeSerialize, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",                \
                        "ISerializationCallbackReceiver", "OnBeforeSerialize")                               \
    VELTO_COMMON_METHOD(onAfterDeserialize, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",               \
                        "ISerializationCallbackReceiver", "OnAfterDeserialize")                              \
    VELTO_COMMON_CLASS(rpcAttribute, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "RPC")                \
    VELTO_COMMON_CLASS(hostData, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "HostData")               \
    VELTO_COMMON_CLASS(bitStream, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "BitStream")             \
    VELTO_COMMON_CLASS(networkPlayer, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "NetworkPlayer")     \
    VELTO_COMMON_CLASS(networkViewID, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "NetworkViewID")     \
    VELTO_COMMON_CLASS(networkMessageInfo, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine",                 \
                       "NetworkMessageInfo")                                                                 \
    VELTO_COMMON_CLASS(guiStyle, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "GUIStyle")               \
    VELTO_COMMON_CLASS(textGenerator, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "TextGenerator")     \
    VELTO_COMMON_CLASS(animationCurve, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "AnimationCurve")   \
    VELTO_COMMON_CLASS(keyframe, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Keyframe")               \
    VELTO_COMMON_CLASS(boneWeight, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "BoneWeight")           \
    VELTO_COMMON_METHOD(invokeMember, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "SetupCoroutine",   \
                        "InvokeMember")                                                                      \
    VELTO_COMMON_METHOD(invokeStatic, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "SetupCoroutine",   \
                        "InvokeStatic")                                                                      \
    VELTO_COMMON_METHOD(checkIsEditorScript, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",              \
                        "AttributeHelperEngine", "CheckIsEditorScript")                                      \
    VELTO_COMMON_METHOD(extractStackTrace, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",                \
                        "StackTraceUtility", "ExtractStackTrace")                                            \
    VELTO_COMMON_METHOD(extractStringFromException, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",       \
                        "StackTraceUtility", "ExtractStringFromExceptionInternal")                           \
    VELTO_COMMON_METHOD(postprocessStacktrace, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",            \
                        "StackTraceUtility", "PostprocessStacktrace")                                        \
    VELTO_COMMON_METHOD(enumeratorMoveNext, REQUIRED_METHOD, "mscorlib.dll", "System.Collections",           \
                        "IEnumerator", "MoveNext")                                                           \
    VELTO_COMMON_METHOD(callLogCallback, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "Application",   \
                        "CallLogCallback")                                                                   \
    VELTO_COMMON_METHOD(enumeratorCurrent, REQUIRED_METHOD, "mscorlib.dll", "System.Collections",            \
                        "IEnumerator", "get_Current")                                                        \
    VELTO_COMMON_METHOD(disposableDispose, REQUIRED_METHOD, "mscorlib.dll", "System", "IDisposable",         \
                        "Dispose")                                                                           \
    VELTO_COMMON_METHOD(getRequiredComponents, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",            \
                        "AttributeHelperEngine", "GetRequiredComponents")                                    \
    VELTO_COMMON_METHOD(getParentTypeDisallowingMultipleInclusion, REQUIRED_METHOD, "VeltoEngine.dll",       \
                        "VeltoEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion") \
    VELTO_COMMON_METHOD(beginGUI, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "GUIUtility",           \
                        "BeginGUI")                                                                          \
    VELTO_COMMON_METHOD(endGUI, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "GUIUtility", "EndGUI")   \
    VELTO_COMMON_METHOD(callWindowDelegate, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "GUI",        \
                        "CallWindowDelegate")                                                                \
    VELTO_COMMON_CLASS(terrain, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "Terrain")                 \
    VELTO_COMMON_CLASS(detailPrototype, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "DetailPrototype") \
    VELTO_COMMON_CLASS(treePrototype, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "TreePrototype")     \
    VELTO_COMMON_CLASS(treeInstance, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "TreeInstance")       \
    VELTO_COMMON_CLASS(splatPrototype, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "SplatPrototype")   \
    VELTO_COMMON_CLASS(animationEvent, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "AnimationEvent")   \
    VELTO_COMMON_CLASS(assetBundleRequest, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                 \
                       "AssetBundleRequest")                                                                 \
    VELTO_COMMON_CLASS(resourceRequest, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "ResourceRequest") \
    VELTO_COMMON_CLASS(asyncOperation, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "AsyncOperation")   \
    VELTO_COMMON_CLASS(cacheIndex, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "CacheIndex")           \
    VELTO_COMMON_CLASS(cachedFile, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "CachedFile")           \
    VELTO_COMMON_CLASS(guiEvent, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Event")                  \
    VELTO_COMMON_CLASS(imageEffectOpaqueAttribute, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine",         \
                       "ImageEffectOpaque")                                                                  \
    VELTO_COMMON_CLASS(imageEffectTransformsToLDRAttribute, OPTIONAL_CLASS, "VeltoEngine.dll",               \
                       "VeltoEngine", "ImageEffectTransformsToLDR")                                          \
    VELTO_COMMON_METHOD(makeMasterEventCurrent, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "Event",  \
                        "Internal_MakeMasterEventCurrent")                                                   \
    VELTO_COMMON_METHOD(doSendMouseEvents, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",                \
                        "SendMouseEvents", "DoSendMouseEvents")                                              \
    VELTO_COMMON_METHOD(setProjectFolder, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine",                 \
                        "StackTraceUtility", "SetProjectFolder")                                             \
    VELTO_COMMON_CLASS(reserved101, RESERVED, nullptr, nullptr, nullptr)                                     \
    VELTO_COMMON_CLASS(reserved102, RESERVED, nullptr, nullptr, nullptr)                                     \
    VELTO_COMMON_CLASS(gradient, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Gradient")               \
    VELTO_COMMON_CLASS(gradientColorKey, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                   \
                       "GradientColorKey")                                                                   \
    VELTO_COMMON_CLASS(gradientAlphaKey, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                   \
                       "GradientAlphaKey")                                                                   \
    VELTO_COMMON_CLASS(proceduralPropertyDescription, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine",      \
                       "ProceduralPropertyDescription")                                                      \
    VELTO_COMMON_CLASS(animatorStateInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",                  \
                       "AnimatorStateInfo")                                                                  \
    VELTO_COMMON_CLASS(animatorTransitionInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine",             \
                       "AnimatorTransitionInfo")                                                             \
    VELTO_COMMON_CLASS(animationInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "AnimationInfo")     \
    VELTO_COMMON_CLASS(floatArray, SINGLE_ARRAY_CLASS, nullptr, nullptr, nullptr)                            \
    VELTO_COMMON_CLASS(skeletonBone, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "SkeletonBone")       \
    VELTO_COMMON_CLASS(humanBone, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "HumanBone")             \
    VELTO_COMMON_CLASS(uiVertex, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "UIVertex")               \
    VELTO_COMMON_CLASS(uiCharInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "UICharInfo")           \
    VELTO_COMMON_CLASS(uiLineInfo, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "UILineInfo")           \
    VELTO_COMMON_CLASS(gameCenterPlatform, IMAGES_CLASS, "VeltoEngine.dll",                                  \
                       "VeltoEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")                       \
    VELTO_COMMON_CLASS(gcScoreData, IMAGES_CLASS, "VeltoEngine.dll",                                         \
                       "VeltoEngine.SocialPlatforms.GameCenter", "GcScoreData")                              \
    VELTO_COMMON_CLASS(gcAchievementData, IMAGES_CLASS, "VeltoEngine.dll",                                   \
                       "VeltoEngine.SocialPlatforms.GameCenter", "GcAchievementData")                        \
    VELTO_COMMON_CLASS(gcAchievementDescriptionData, IMAGES_CLASS, "VeltoEngine.dll",                        \
                       "VeltoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")             \
    VELTO_COMMON_CLASS(gcUserProfileData, IMAGES_CLASS, "VeltoEngine.dll",                                   \
                       "VeltoEngine.SocialPlatforms.GameCenter", "GcUserProfileData")                        \
    VELTO_COMMON_CLASS(webCamDevice, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "WebCamDevice")       \
    VELTO_COMMON_CLASS(display, REQUIRED_CLASS, "VeltoEngine.dll", "VeltoEngine", "Display")                 \
    VELTO_COMMON_METHOD(recreateDisplayList, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "Display",   \
                        "RecreateDisplayList")                                                               \
    VELTO_COMMON_METHOD(fireDisplaysUpdated, REQUIRED_METHOD, "VeltoEngine.dll", "VeltoEngine", "Display",   \
                        "FireDisplaysUpdated")                                                               \
    VELTO_COMMON_CLASS(adBannerView, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine", "ADBannerView")       \
    VELTO_COMMON_CLASS(adInterstitialAd, OPTIONAL_CLASS, "VeltoEngine.dll", "VeltoEngine",                   \
                       "ADInterstitialAd")                                                                   \
    VELTO_COMMON_METHOD(fireBannerWasClicked, OPTIONAL_METHOD, "VeltoEngine.dll", "VeltoEngine",             \
                        "ADBannerView", "FireBannerWasClicked")                                              \
    VELTO_COMMON_METHOD(fireBannerWasLoaded, OPTIONAL_METHOD, "VeltoEngine.dll", "VeltoEngine",              \
                        "ADBannerView", "FireBannerWasLoaded")                                               \
    VELTO_COMMON_METHOD(fireInterstitialWasLoaded, OPTIONAL_METHOD, "VeltoEngine.dll", "VeltoEngine",        \
                        "ADInterstitialAd", "FireInterstitialWasLoaded")

struct CommonScriptingHandles
{
#define VELTO_DECLARE_COMMON_CLASS(name, kind, assembly, nameSpace, className) ScriptingClassPtr name;
#define VELTO_DECLARE_COMMON_METHOD(name, kind, assembly, nameSpace, className, methodName)                  \
    ScriptingMethodPtr name;
    VELTO_COMMON_SCRIPTING_HANDLES(VELTO_DECLARE_COMMON_CLASS, VELTO_DECLARE_COMMON_METHOD)
#undef VELTO_DECLARE_COMMON_CLASS
#undef VELTO_DECLARE_COMMON_METHOD

    // Every slot null.
    void Clear();
};

enum
{
    kCommonScriptingHandleCount = 130
};
static_assert(sizeof(CommonScriptingHandles) == kCommonScriptingHandleCount * sizeof(void*),
              "one pointer per handle slot");

// The running manager's table (GetScriptingManager().commonHandles).
CommonScriptingHandles& GetCommonScriptingHandles();

#pragma once
// TarvelAnimation: the animation module over the animator's evaluated pose.
#include "Runtime/meshes/renderers/IAnimation.h"

class TarvelAnimation : public IAnimation
{
public:
    const tarvel::SkeletonPose* GetSkeletonPose(Animator& animator) override;
    bool CalculateBoneMatrices(Animator& animator, const uint16_t* nodeIndices, Matrix4x4f* matrices,
                               int count) override;
    SkinningJob GetSkinningJob() override;
    bool MapBonesToSkeleton(Animator& animator, const uint32_t* hashes, int count, int16_t* indices) override;
};

// Where the module is registered: the player's module table.
typedef void (*AnimationModuleSetter)(IAnimation* module);
typedef IAnimation* (*AnimationModuleGetter)();
void SetAnimationModuleHost(AnimationModuleSetter set, AnimationModuleGetter get);
// Creates the module and registers it; the destroy registers null.
void CreateAnimationModule();
int DestroyAnimationModule();
int SkinMatricesJob(SkinMatricesRecord* record);

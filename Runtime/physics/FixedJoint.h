#pragma once
// FixedJoint: locks its body to the connected body (or the world) through a kit D6 joint with
// all six motions locked. It serializes no anchor or axis: a loaded one uses the defaults.
#include "Runtime/physics/Joint.h"

class FixedJoint : public Joint
{
    DECLARE_OBJECT_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint(int memLabel, int creationMode);
    ~FixedJoint() override;

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void UpdateJointFrames(int flags) override;
};

#include "Classes/OrientationSupport.h"

#include <cmath>

#include "Classes/ShellStartup.h"

int EngineOrientationOf(int interfaceOrientation)
{
    return EngineOrientationAndMaskOf(interfaceOrientation, nullptr);
}

int EngineOrientationAndMaskOf(int interfaceOrientation, int* mask)
{
    const bool known = interfaceOrientation >= 1 && interfaceOrientation <= 4;
    const int orientation = known ? interfaceOrientation : 1;
    if (mask)
        *mask = 1 << (orientation - 1);
    return orientation;
}

AffineTransform RotationForOrientation(int orientation)
{
    const float pi = 3.14159265358979323846f;
    switch (orientation)
    {
    case 2:
        return AffineTransform::Rotation(pi);
    case 3:
        return AffineTransform::Rotation(pi / 2.0f);
    case 4:
        return AffineTransform::Rotation(-pi / 2.0f);
    default:
        return AffineTransform::Identity();
    }
}

AffineTransform RotationBetweenOrientations(int from, int to)
{
    return RotationForOrientation(from).Invert().Concat(RotationForOrientation(to));
}

void RotateViewTo(const ViewController* controller, View* view, int orientation)
{
    if (!view)
        return;
    AffineTransform transform;
    if (ios80OrNewer)
    {
        const int current = controller ? EngineOrientationOf(controller->GetInterfaceOrientation()) : 1;
        transform = RotationBetweenOrientations(current, orientation);
    }
    else
        transform = RotationForOrientation(orientation);

    const AffineTransform change = view->GetTransform().Invert().Concat(transform);
    const Rect old = view->GetBounds();
    view->SetTransform(transform);
    view->SetBounds(MakeRect(0.0f, 0.0f, std::fabs(old.width * change.a + old.height * change.c),
                             std::fabs(old.width * change.b + old.height * change.d)));
}

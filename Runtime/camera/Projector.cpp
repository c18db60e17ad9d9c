/*
 * Gives a projector its starting settings in the constructor and puts the same ones back in Reset,
 * so a changed default has to be changed in both places.
 */
#include "Runtime/camera/Projector.h"

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"

Projector::Projector(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_NearClipPlane(0.1F), m_FarClipPlane(100.0F), m_FieldOfView(60.0F),
      m_AspectRatio(1.0F), m_Orthographic(false), m_OrthographicSize(10.0F), m_IgnoreLayers(0)
{
}

Projector::~Projector() {}

// The material reference is not touched here and keeps its value.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1F;
    m_FarClipPlane = 100.0F;
    m_FieldOfView = 60.0F;
    m_AspectRatio = 1.0F;
    m_Orthographic = false;
    m_OrthographicSize = 10.0F;
    m_IgnoreLayers = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)

/*
 * Enters six navigation object classes in the class table, pairing each class ID with the function
 * that describes that class, and passes the frame's delta time on to the navigation manager.
 */
#include "Runtime/navigation/NavigationClasses.h"

#include "Runtime/navigation/NavMeshAgent.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/OffMeshLink.h"
#include "Runtime/objects/RegisteredClasses.h"

void RegisterNavigationClasses()
{
    AttachBuiltClass(NavMeshLayers::GetClassIDStatic(), &DescribeBuiltClass<NavMeshLayers>);
    AttachBuiltClass(NavMesh::GetClassIDStatic(), &DescribeBuiltClass<NavMesh>);
    AttachBuiltClass(NavMeshAgent::GetClassIDStatic(), &DescribeBuiltClass<NavMeshAgent>);
    AttachBuiltClass(NavMeshSettings::GetClassIDStatic(), &DescribeBuiltClass<NavMeshSettings>);
    AttachBuiltClass(OffMeshLink::GetClassIDStatic(), &DescribeBuiltClass<OffMeshLink>);
    AttachBuiltClass(NavMeshObstacle::GetClassIDStatic(), &DescribeBuiltClass<NavMeshObstacle>);
}

void NavigationFrameUpdate(float deltaTime)
{
    // The manager can be null, in which case this step does nothing and the elapsed time is not
    // kept for later.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->Update(deltaTime);
}

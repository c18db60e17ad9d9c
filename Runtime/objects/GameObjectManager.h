#pragma once
// The active game objects, in two intrusive circular lists with sentinel heads: those with a tag
// (m_Tag not 0) and the others. Each game object's node is in at most one of them; an inactive
// game object is in neither. Tag searches, the root path search and the broadcast walk these.
#include "Runtime/objects/GameObject.h"

class GameObjectManager
{
public:
    typedef Velto::GameObject::ListNode Node;

    GameObjectManager();
    // Unlinks every node of both lists.
    ~GameObjectManager();
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    Node& GetTaggedList() { return m_Tagged; }
    Node& GetUntaggedList() { return m_Untagged; }

    // Appends a node (unlinked first) at the end of a list.
    static void Append(Node& list, Node& node);
    static bool IsEmpty(const Node& list) { return list.next == &list; }

private:
    Node m_Tagged;
    Node m_Untagged;
};

// Made by the initializer of class 1 (GameObject::InitializeClass), or on first use by code that
// runs earlier; freed by the class clean-up.
GameObjectManager& GetGameObjectManager();
void CreateGameObjectManager();
void DestroyGameObjectManager();

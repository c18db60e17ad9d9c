#pragma once
// Built Players on 127.0.0.1 playing the session scene, each side with a home of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/network/LiveChild.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_SESSION_SCRIPTS_DLL)
namespace net_test
{
class SessionSceneRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    // A sandbox named sandbox with the session scene's bundle in it.
    void BuildSessionScene(const std::string& sandbox)
    {
        MakeSandbox(sandbox);
        BuildBundle(VELTO_NETWORK_TEST_CONTENT_DIR "/SessionScene", VELTO_ENGINE_DLL,
                    {VELTO_SESSION_SCRIPTS_DLL});
    }

    std::vector<std::string> Side(const std::string& role, int port) const
    {
        return SessionSide(m_Player, m_Folder, role, port);
    }
};
} // namespace net_test
#endif

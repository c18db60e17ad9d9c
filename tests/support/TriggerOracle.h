#pragma once
// What the random trigger oracles of the 2D and 3D kits share: the seeds they play and their draws, the look
// at a collider, the changes a script makes to objects and colliders, and the open counts a script keeps per
// listener (an enter opens, an exit closes, each pair of a listener open at most once).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"

namespace trigger_oracle
{
// Seeds of the random oracle: VELTO_TRIGGER_ORACLE_SEEDS, else fewer under the sanitizers.
inline unsigned SeedCount()
{
    if (const char* asked = std::getenv("VELTO_TRIGGER_ORACLE_SEEDS"))
        return unsigned(std::max(1, std::atoi(asked)));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 160;
#else
    return 520;
#endif
}

// The first seed: VELTO_TRIGGER_ORACLE_FIRST, else 1.
inline unsigned FirstSeed()
{
    const char* asked = std::getenv("VELTO_TRIGGER_ORACLE_FIRST");
    return asked != nullptr ? unsigned(std::max(1, std::atoi(asked))) : 1;
}

// A seed's random draws: a pick of count, and a place on the oracle's line of 15.
struct SeedDraws
{
    explicit SeedDraws(unsigned seed) : random(seed) {}
    int Pick(int count) { return int(random() % unsigned(count)); }
    float Place() { return float(Pick(15) - 7); }

    std::mt19937 random;
};

// A piece hung onto its holder or onto one of the pieces (never one it holds), or off, where it stands.
inline void HangPiece(SeedDraws& draws, Velto::GameObject* piece, Velto::GameObject* holder,
                      const std::vector<Velto::GameObject*>& pieces)
{
    Transform* onto = draws.Pick(4) == 0 ? nullptr : holder->GetTransform();
    Velto::GameObject* other = pieces[size_t(draws.Pick(int(pieces.size())))];
    if (onto != nullptr && draws.Pick(3) == 0 && other != nullptr)
    {
        onto = other->GetTransform();
        for (Transform* at = onto; at != nullptr && onto != nullptr; at = at->GetParent())
            if (at == piece->GetTransform())
                onto = nullptr;
    }
    piece->GetTransform()->SetParent(onto);
}

// A pair's listeners now: each counted as in a pair, and kept as whom the pair told (none: forgotten).
template <class Pair, class Key>
void KeepListeners(std::map<Pair, std::vector<Key>>& told, std::map<Key, int>& expected, const Pair& pair,
                   const std::vector<Key>& now)
{
    for (const Key& key : now)
        ++expected[key];
    if (now.empty())
        told.erase(pair);
    else
        told[pair] = now;
}

template <class T> T* ComponentOn(Velto::GameObject* object, int classID)
{
    return object != nullptr ? static_cast<T*>(object->FindComponentOfClass(classID)) : nullptr;
}

// A collider that can be in a pair: there, on an object active in the hierarchy, and enabled.
template <class C> bool LiveCollider(C* collider)
{
    return collider != nullptr && collider->GetGameObject() != nullptr &&
           collider->GetGameObject()->IsActiveInHierarchy() && collider->GetEnabled();
}

// The final sweep: each object given a place of its own far from all the others, parents before their
// children, so that no two colliders overlap any more and every pair still open has lost its exit.
inline void MoveAllApart(std::vector<Velto::GameObject*> objects)
{
    const auto depth = [](Velto::GameObject* object)
    {
        int levels = 0;
        for (Transform* at = object->GetTransform()->GetParent(); at != nullptr; at = at->GetParent())
            ++levels;
        return levels;
    };
    objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    std::stable_sort(objects.begin(), objects.end(),
                     [&](Velto::GameObject* a, Velto::GameObject* b) { return depth(a) < depth(b); });
    float x = 1000.0F;
    for (Velto::GameObject* object : objects)
    {
        object->GetTransform()->SetPosition(Vector3f(x, 0.0F, 0.0F));
        x += 50.0F;
    }
}

// Inactive and active again within the step (when asked and it is active), else the other way round.
inline void ToggleActive(Velto::GameObject* object, bool offAndOn)
{
    if (offAndOn && object->IsSelfActive())
    {
        object->SetActive(false);
        object->SetActive(true);
    }
    else
        object->SetActive(!object->IsSelfActive());
}

// Off and on again within the step (when asked and it is on), else the other way round.
template <class C> void ToggleEnabled(C* collider, bool offAndOn)
{
    if (offAndOn && collider->GetEnabled())
    {
        collider->SetEnabled(false);
        collider->SetEnabled(true);
    }
    else
        collider->SetEnabled(!collider->GetEnabled());
}

// Off and on again within the step, with meanwhile() done between (when it is there and on).
template <class C, class Meanwhile> void OffAndOnAround(C* collider, Meanwhile meanwhile)
{
    if (collider != nullptr && collider->GetEnabled())
    {
        collider->SetEnabled(false);
        meanwhile();
        collider->SetEnabled(true);
    }
}

// A rigidbody comes or goes: the one there is destroyed, else make() adds one.
template <class B, class Make> void BodyComesOrGoes(B* body, Make make)
{
    if (body != nullptr)
        DestroyObjectChecked(body);
    else
        make();
}

template <class B> void SwitchKinematic(B* body)
{
    if (body != nullptr)
        body->SetIsKinematic(!body->GetIsKinematic());
}

// A pair (the ids of its two colliders) whose collider is disabled, inactive or gone ends without a
// word at the step: its listeners are no longer in it.
template <class C, class Key>
void EndPairsOfDeadColliders(std::map<std::pair<int, int>, std::vector<Key>>& told,
                             std::map<Key, int>& inside)
{
    for (auto it = told.begin(); it != told.end();)
    {
        C* a = DynamicObjectCast<C>(Object::IDToPointer(it->first.first));
        C* b = DynamicObjectCast<C>(Object::IDToPointer(it->first.second));
        if (LiveCollider(a) && LiveCollider(b))
        {
            ++it;
            continue;
        }
        for (const Key& key : it->second)
            --inside[key];
        it = told.erase(it);
    }
}

// One trigger message counted as a script counts it into the open count of its listener: the fault
// it shows (to be followed by where it was heard), else "". A holder hears a pair once per collider
// it holds, so it may hear a second enter.
inline std::string CountMessage(int& open, const std::string& message, const char* enter, const char* exit,
                                bool holder)
{
    if (message == enter)
    {
        if (open != 0 && !holder)
            return "a second enter: ";
        ++open;
    }
    else
    {
        if (open <= 0)
            return "no open enter before ";
        if (message == exit)
            --open;
    }
    return std::string();
}

// The first listener whose open count is not the number of the pairs it is in now, or "".
template <class Key>
std::string OpenCountFault(const std::map<Key, int>& expected, std::map<Key, int>& inside,
                           const std::string& where)
{
    for (const auto& entry : expected)
        if (inside[entry.first] != entry.second)
        {
            std::ostringstream out;
            out << "open count off: listener " << entry.first.first << " of " << entry.first.second
                << " heard " << inside[entry.first] << " open, " << entry.second << " overlap, " << where;
            return out.str();
        }
    for (const auto& entry : inside)
        if (entry.second != 0 && expected.count(entry.first) == 0)
        {
            std::ostringstream out;
            out << "open count off: listener " << entry.first.first << " of " << entry.first.second
                << " heard " << entry.second << " open, none overlap, " << where;
            return out.str();
        }
    return std::string();
}

// Plays SeedCount() seeds from FirstSeed(): run(seed) gives a seed's first fault or "", reset()
// starts the next seed clean after a failed one. Prints what was heard in all and expects no fault.
template <class Run, class Reset>
void PlaySeeds(const char* played, Run run, Reset reset, const std::map<std::string, long>& heardTotals)
{
    const unsigned seeds = SeedCount();
    const unsigned firstSeed = FirstSeed();
    int failed = 0;
    std::string first;
    std::map<std::string, int> kinds;
    for (unsigned seed = firstSeed; seed < firstSeed + seeds; ++seed)
    {
        const std::string fault = run(seed);
        if (fault.empty())
            continue;
        ++kinds[fault.substr(0, fault.find(':'))];
        if (failed++ == 0)
            first = "seed " + std::to_string(seed) + ": " + fault;
        reset();
    }
    std::printf("%u seeds of %s:", seeds, played);
    for (const auto& total : heardTotals)
        std::printf(" %ld %s", total.second, total.first.c_str());
    std::printf("\n");
    std::string byKind;
    for (const auto& kind : kinds)
        byKind += "\n  " + std::to_string(kind.second) + " " + kind.first;
    EXPECT_EQ(0, failed) << "of " << seeds << " seeds; the first: " << first
                         << "\nfirst faults by kind:" << byKind;
}
} // namespace trigger_oracle

#pragma once
// A test world with a temporary profile and a root manager whose event bus is up, plus helpers
// to build effect objects whose fields are set before they wake.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/Profile.h"
#include "framework/managers/MainManager.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace fxtest {
using ::test::TempProfile;


class EffectsTest : public TempProfile, public test::WorldTest {
protected:
    // The root manager makes the bus when it starts (its first frame); the tests want it now.
    Tandrix::Managers::Events::EventManager& Bus() {
        if (!root) root = Make("Main")->AddComponent<Tandrix::Managers::MainManager>();
        if (!root->EventManager()) root->Initialize();
        return *root->EventManager();
    }

    // Adds T to a new object, lets setUp fill its fields, then wakes it.
    template <class T>
    T* Spawn(const std::string& name, const std::function<void(T&)>& setUp = {}) {
        engine::SceneObject* o = Make(name);
        o->SetActive(false);
        T* t = o->AddComponent<T>();
        if (setUp) setUp(*t);
        o->SetActive(true);
        return t;
    }

    Tandrix::Managers::MainManager* root = nullptr;
};

}  // namespace fxtest

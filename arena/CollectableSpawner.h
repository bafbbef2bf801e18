#pragma once
// One island's brick grid: a fixed set of brick holders.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"

class CollectableHolder;

class CollectableSpawner : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> cubePrefab;
    int32_t gridWidth = 5;
    int32_t gridHeight = 5;
    float cubeDistance = 1;
    std::vector<engine::Ref<CollectableHolder>> _holders;

    void Reflect(engine::FieldVisitor& v) override;

    // A random holder's transform; nullptr when the grid has no holders.
    engine::Transform* GetPos();
    // Authoring: copies cubePrefab into a grid centred on the spawner, as children of it.
    void GenerateGrid();
};

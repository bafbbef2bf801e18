// Copying a 50-object template hierarchy (the pool and level loader path).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/content/Instantiate.h"
#include "support/OwnedWorld.h"

namespace {

// Carries one field of each kind a copy has to deal with: plain values, a string, a vector, single
// references and a list of references.
class BenchPart : public engine::Behaviour {
public:
    int value = 0;
    float weight = 1;
    std::string label = "part";
    engine::Vector3 offset;
    engine::Ref<BenchPart> parentPart;
    engine::Ref<engine::Transform> anchor;
    std::vector<engine::Ref<BenchPart>> children;
    // The visitor is how code that does not know this class reaches its fields by name; a field
    // left out here would be invisible to it.
    void Reflect(engine::FieldVisitor& v) override {
        v.Field("value", value);
        v.Field("weight", weight);
        v.Field("label", label);
        v.Field("offset", offset);
        v.Field("parentPart", parentPart);
        v.Field("anchor", anchor);
        v.Field("children", children);
    }
};

// 1 root, 7 children, 6 grandchildren each: 50 objects, one part each, linked both ways.
engine::SceneObject* BuildFifty(test::OwnedWorld& world) {
    engine::SceneObject* root = world.CreateObject("Root");
    BenchPart* rootPart = root->AddComponent<BenchPart>();
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject* c = world.CreateObject("Child" + std::to_string(i));
        c->transform().SetParent(&root->transform(), false);
        BenchPart* cp = c->AddComponent<BenchPart>();
        // The links stay inside the hierarchy, which gives the copy references to handle as well
        // as values. Over the whole tree there are 49 parent links, 49 child entries and 7
        // anchors, 105 in all; the leaves leave their anchor empty.
        cp->parentPart = rootPart;
        cp->anchor = &root->transform();
        rootPart->children.push_back(cp);
        for (int j = 0; j < 6; ++j) {
            engine::SceneObject* g = world.CreateObject("Leaf" + std::to_string(j));
            g->transform().SetParent(&c->transform(), false);
            g->transform().SetLocalPosition({float(j), 0, 0});
            BenchPart* gp = g->AddComponent<BenchPart>();
            gp->parentPart = cp;
            gp->value = j;
            cp->children.push_back(gp);
        }
    }
    return root;
}

void BM_TemplateCopy50(benchmark::State& state) {
    engine::RegisterType<BenchPart>("BenchPart");
    test::OwnedWorld world;
    // Like a template original: under an inactive holder, so it never wakes but its copies do.
    engine::SceneObject* holder = world.CreateObject("Holder");
    // Switched off before the original moves in, and no frame runs until both are in place.
    holder->SetActive(false);
    engine::SceneObject* original = BuildFifty(world);
    original->transform().SetParent(&holder->transform(), false);
    std::vector<engine::SceneObject*> copies;
    for (auto _ : state) {
        engine::SceneObject* copy = engine::Instantiate(*original);
        benchmark::DoNotOptimize(copy);
        copies.push_back(copy);
        // Copies are cleared away in batches of 64 so that the timer is paused once per batch
        // instead of on every iteration. At most 64 × 50 = 3200 copied objects exist at a time.
        if (copies.size() == 64) {
            state.PauseTiming();
            for (auto* c : copies) world.DestroyImmediate(c);
            // The list is emptied before the step that frees the objects, so it never holds
            // pointers to freed memory.
            copies.clear();
            world.Step(1.0f / 60.0f);  // frees the destroyed objects
            state.ResumeTiming();
        }
    }
    // One item is a whole copied hierarchy, so the per-object cost is the time per item divided by
    // 50.
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = 50;
}
BENCHMARK(BM_TemplateCopy50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

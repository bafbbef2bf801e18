/*
 * Keeps one world's cameras, renderers and lights as lists of pointers it does not own, edited
 * through Add and Remove. A single version counter covers all three lists, so a cache keyed on it
 * also goes stale when an unrelated kind changes.
 */
#include "engine/render/RenderScene.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
template <class T>
void AddUnique(std::vector<T*>& list, T* x) {
    if (std::find(list.begin(), list.end(), x) == list.end()) list.push_back(x);
}
template <class T>
void Erase(std::vector<T*>& list, T* x) {
    auto it = std::find(list.begin(), list.end(), x);
    if (it != list.end()) list.erase(it);  // keeps enable order
}
std::atomic<uint64_t> nextInstanceId{1};
}  // namespace

RenderScene::RenderScene(World&) : instanceId_(nextInstanceId++) {}

void RenderScene::Add(Camera* c) {
    AddUnique(cameras_, c);
    // Grows even when the camera was already listed and the list stayed as it was.
    ++version_;
}
void RenderScene::Remove(Camera* c) {
    Erase(cameras_, c);
    ++version_;
}
void RenderScene::Add(Renderer* r) {
    AddUnique(renderers_, r);
    ++version_;
}
void RenderScene::Remove(Renderer* r) {
    Erase(renderers_, r);
    ++version_;
}

void RenderScene::Add(Light* l) {
    AddUnique(lights_, l);
    ++version_;
}
void RenderScene::Remove(Light* l) {
    Erase(lights_, l);
    ++version_;
}

}  // namespace engine

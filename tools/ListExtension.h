#pragma once
// List shuffling and element operations, on the shared random generator.

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"

namespace Tandrix::Utility {

class ListExtension {
public:
    // Fisher-Yates from the end: one draw per index from the last down to 1, a draw may pick the
    // index itself; fewer than two elements draw nothing.
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        int n = static_cast<int>(list.size());
        while (n >= 2) {
            int k = engine::Random::Range(0, n);
            Swap(list, n - 1, k);
            --n;
        }
        return list;
    }

    template <class T>
    static void Swap(std::vector<T>& list, int indexA, int indexB) {
        T tmp = list.at(static_cast<size_t>(indexA));
        list.at(static_cast<size_t>(indexA)) = list.at(static_cast<size_t>(indexB));
        list.at(static_cast<size_t>(indexB)) = tmp;
    }

    // Removes the first element equal to objToRemove, if any, and returns the argument.
    template <class T>
    static const T& QX_Remove(std::vector<T>& list, const T& objToRemove) {
        auto it = std::find(list.begin(), list.end(), objToRemove);
        if (it != list.end()) list.erase(it);
        return objToRemove;
    }
};

}  // namespace Tandrix::Utility

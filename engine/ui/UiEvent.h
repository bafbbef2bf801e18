#pragma once
// A list of listeners for a UI notification (clicks, value changes). Listeners may add or remove
// listeners while it is being raised; additions take part from the next raise.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        int id = nextId_++;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.fn = nullptr;
        Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }
    // Calls every listener in the order they were added. A throwing listener stops the raise, as
    // any failing handler does; the caller's callback boundary logs it.
    void Invoke(Args... args) {
        ++depth_;
        struct Exit {
            UiEvent* self;
            ~Exit() {
                if (--self->depth_ == 0) self->Compact();
            }
        } exit{this};
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].fn) {
                Listener fn = entries_[i].fn;  // the listener may remove itself
                fn(args...);
            }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    std::vector<Entry> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine

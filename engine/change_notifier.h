// A plain list of callbacks told of a change. The engine announces changes through it without
// knowing who listens; the editor forwards them to its Qt signals.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumbrisk {

class TChangeNotifier {
public:
    using TCallback = std::function<void()>;
    using TToken = uint64_t;

    // The token removes the callback again; tokens are never reused.
    TToken Subscribe(TCallback callback);
    // An unknown or already removed token is ignored.
    void Unsubscribe(TToken token);
    // Calls every callback subscribed before the call, in subscription order. A callback may
    // subscribe or unsubscribe (itself too) while it runs; a callback it removes that has not
    // run yet is skipped.
    void Notify();

    // A change in several steps, possibly nested: the outermost end notifies, once.
    void BeginChange() { ++OpenChanges_; }
    void EndChange();

private:
    int OpenChanges_ = 0;
    std::vector<std::pair<TToken, TCallback>> Callbacks_;
    TToken NextToken_ = 1;
};

}  // namespace lumbrisk

#include "engine/change_notifier.h"

#include <algorithm>

namespace lumbrisk {

TChangeNotifier::TToken TChangeNotifier::Subscribe(TCallback callback)
{
    const TToken token = NextToken_++;
    Callbacks_.emplace_back(token, std::move(callback));
    return token;
}

void TChangeNotifier::Unsubscribe(TToken token)
{
    std::erase_if(Callbacks_, [token](const auto& entry) { return entry.first == token; });
}

void TChangeNotifier::EndChange()
{
    if (--OpenChanges_ == 0)
        Notify();
}

void TChangeNotifier::Notify()
{
    // Tokens rise with each subscription, so the ones to call are those up to the newest now;
    // looking each up again lets a callback change the list safely.
    const TToken last = NextToken_ - 1;
    TToken done = 0;
    for (;;) {
        auto next = std::find_if(Callbacks_.begin(), Callbacks_.end(),
                                 [done, last](const auto& entry) { return entry.first > done && entry.first <= last; });
        if (next == Callbacks_.end())
            return;
        done = next->first;
        const TCallback callback = next->second;  // a copy: the callback may remove itself
        callback();
    }
}

}  // namespace lumbrisk

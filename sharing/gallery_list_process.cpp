/*
 * Runs one gallery-list request on a thread of its own, started from the constructor. The thread
 * parses the answer into the object's fields and then posts the completion handler to the main
 * thread. The destructor cancels and joins, so Run never outlives the members it writes.
 */
#include "sharing/gallery_list_process.h"

namespace lumbrisk {

TGetGalListProcess::TGetGalListProcess(std::string userID, const TSharingAddresses& addresses,
                                       TMainThreadCalls& mainThread, TCompletionHandler completionHandler,
                                       const THttpTimeouts& timeouts)
    : UserID_(std::move(userID)), CompletionHandler_(std::move(completionHandler)), Completion_(mainThread)
{
    Client_.Timeouts = timeouts;
    Thread_ = std::thread([this, address = GalleryListAddress(addresses, UserID_)] { Run(address); });
}

TGetGalListProcess::~TGetGalListProcess()
{
    Client_.Cancel();
    Thread_.join();
}

void TGetGalListProcess::Run(const std::string& address)
{
    std::string answer;
    try {
        answer = Client_.Get(address);
    } catch (const EHttp&) {
        answer.clear();  // a failed request reads as an empty answer
    }
    TGalleryList list = ParseGalleryList(answer);
    Galleries_ = std::move(list.Galleries);
    ErrorMessage_ = std::move(list.ErrorMessage);
    State_.store(list.Success ? TGalleryListState::Loaded : TGalleryListState::Failed);
    Completion_.Post([this] {
        // A copy of the handler is called, so the handler can destroy this object while it runs; a
        // detached, empty handler is skipped.
        if (TCompletionHandler handler = CompletionHandler_)
            handler(*this);
    });
}

}  // namespace lumbrisk

// One upload to either image service, shared by the editor, the batch run and the upload jobs.
#pragma once

#include <string>

#include "sharing/http_client.h"
#include "sharing/sharing_addresses.h"

namespace lumbrisk {

class TJPEGImage;

struct TUploadOutcome {
    bool Success = false;
    std::string Text;  // the link on success, the failure message otherwise
};

// The identifiers an upload reads and, on success, replaces with the service's answer (an
// empty user identifier asks Snapcellar for a new account, an empty gallery for a new gallery).
struct TSharingIdentifiers {
    std::string UserID;
    std::string GalleryID;
};

// Sends the file and deletes it afterwards, whatever happened. With no client a new one is
// made for the call with `progress` as its handler; a given client keeps its own handler.
// Request failures (no connection, time-out, HTTP error, cancellation) are not thrown: they
// end as the message of error code 0. On success a Snapcellar upload takes each identifier the
// answer gives, when it is a valid one (IsSharingUserID, IsGalleryID), and keeps the caller's
// otherwise; a Glimmerbay upload clears both. On failure they stay as they were.
TUploadOutcome UploadImageFile(const std::string& filePath, THttpClient* client, bool snapcellar,
                               TSharingIdentifiers& identifiers, const TSharingAddresses& addresses,
                               const THttpClient::TProgressHandler& progress = {});

// The same for the document's compressed result (compressed first when it has none), which
// goes through a new file in the temporary folder, removed afterwards. Fails with "Cannot
// create a temporary file" when that file cannot be written or no result comes.
TUploadOutcome UploadImage(TJPEGImage& document, THttpClient* client, bool snapcellar, TSharingIdentifiers& identifiers,
                           const TSharingAddresses& addresses, const THttpClient::TProgressHandler& progress = {});

// The document's result in a new file of the temporary folder named "KTX" + six characters +
// ".jpg"; empty when it cannot be written or no result comes (nothing is left behind then).
std::string SaveResultForUpload(TJPEGImage& document);

}  // namespace lumbrisk

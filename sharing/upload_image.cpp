#include "sharing/upload_image.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "common/interrupt_cleanup.h"
#include "common/temp_files.h"
#include "engine/jpeg_image.h"
#include "sharing/sharing_protocol.h"

namespace lumbrisk {
namespace {

void RemoveQuietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Removes the file when the upload ends, also on an exception, and on interruption meanwhile.
class TSentFile {
public:
    explicit TSentFile(std::string path) : Path_(std::move(path)), Registration_(Path_) {}
    ~TSentFile() { RemoveQuietly(Path_); }
    TSentFile(const TSentFile&) = delete;
    TSentFile& operator=(const TSentFile&) = delete;

private:
    std::string Path_;
    TRemoveOnInterrupt Registration_;
};

std::optional<std::string> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}  // namespace

TUploadOutcome UploadImageFile(const std::string& filePath, THttpClient* client, bool snapcellar,
                               TSharingIdentifiers& identifiers, const TSharingAddresses& addresses,
                               const THttpClient::TProgressHandler& progress)
{
    const TSentFile sent(filePath);
    std::string answer;
    try {
        std::unique_ptr<THttpClient> ownClient;
        if (client == nullptr) {
            ownClient = std::make_unique<THttpClient>();
            ownClient->OnUploadProgress = progress;
            client = ownClient.get();
        }
        if (std::optional<std::string> jpegBytes = ReadFileBytes(filePath)) {
            const std::string fileName = std::filesystem::path(filePath).filename().string();
            const TMultipartBody body = BuildMultipartBody(UploadFormFields(
                snapcellar, identifiers.UserID, identifiers.GalleryID, fileName, std::move(*jpegBytes)));
            answer = client->PostMultipart(UploadAddress(addresses, snapcellar), body);
        }
    } catch (const EHttp&) {
        answer.clear();  // the services' own rule: a failed request reads as an empty answer
    }
    TUploadResponse response = ParseUploadResponse(answer);
    if (!response.Success)
        return {false, std::move(response.Message)};
    if (!snapcellar) {
        identifiers = {};  // a Glimmerbay image belongs to no account or gallery
    } else {
        // An answer without a valid identifier leaves the one in use: clearing it would make the
        // next upload open a new account or gallery.
        if (!response.UserID.empty())
            identifiers.UserID = std::move(response.UserID);
        if (!response.GalleryID.empty())
            identifiers.GalleryID = std::move(response.GalleryID);
    }
    return {true, std::move(response.Link)};
}

TUploadOutcome UploadImage(TJPEGImage& document, THttpClient* client, bool snapcellar, TSharingIdentifiers& identifiers,
                           const TSharingAddresses& addresses, const THttpClient::TProgressHandler& progress)
{
    const std::string path = SaveResultForUpload(document);
    if (path.empty())
        return {false, "Cannot create a temporary file"};
    return UploadImageFile(path, client, snapcellar, identifiers, addresses, progress);
}

std::string SaveResultForUpload(TJPEGImage& document)
{
    std::string path;
    try {
        path = NewTempFileNameWithExt(".jpg");
    } catch (const ETempFile&) {
        return {};
    }
    const TRemoveOnInterrupt registration(path);
    try {
        const std::vector<uint8_t>& bytes = document.SaveToBytes();  // compresses when it has no result yet
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!bytes.empty() && out)
            return path;
    } catch (const std::exception&) {
        // no result to send: the caller reports that the file could not be made
    }
    RemoveQuietly(path);
    return {};
}

}  // namespace lumbrisk

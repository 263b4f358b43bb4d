/*
 * Connects the JPEG library's error, message and progress callbacks to EJPEG, TWarningList and
 * TCodecProgress. Install makes error_exit throw and emit_message keep every warning, sorting
 * data-loss codes apart. InstallProgress points the library at a monitor that shifts pass numbers
 * by an offset. TCompressor and TDecompressor install the error manager before creating the
 * library object and the monitor after. LibraryMessage and Fail use the library's own message
 * table, so our checks read like its errors.
 */
#include "codec/jpeg_error.h"

#include <algorithm>

#include "codec/jpeg_library.h"

namespace lumbrisk {

void TWarningList::Add(const std::string& text)
{
    // Once MaxKept texts are stored, later warnings only raise the dropped count, so TotalCount
    // still tells how many came.
    if (Texts_.size() < MaxKept)
        Texts_.push_back(text);
    else
        ++Dropped_;
}

void TWarningList::AddDataLoss(const std::string& text)
{
    if (FirstDataLoss_.empty())
        FirstDataLoss_ = text;
    Add(text);
}

void TWarningList::Clear()
{
    Texts_.clear();
    Dropped_ = 0;
    FirstDataLoss_.clear();
}

bool TWarningList::Contains(const std::string& text) const
{
    return std::find(Texts_.begin(), Texts_.end(), text) != Texts_.end();
}

namespace codec_detail {
namespace {

constexpr size_t MaxMessageLength = 79;

// The library's warnings that mean some of the picture was not decoded as it was written.
bool TellsOfDataLoss(int messageCode)
{
    switch (messageCode) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
    }
}

std::string FormatMessage(j_common_ptr info)
{
    char buffer[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, buffer);
    std::string text(buffer);
    if (text.size() > MaxMessageLength)
        text.resize(MaxMessageLength);
    return text;
}

[[noreturn]] void ThrowError(j_common_ptr info)
{
    throw EJPEG(FormatMessage(info));
}

// Every warning (level < 0) and every message at or below the trace level 0 is kept, not only
// the first as the library's default does.
void KeepMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
    if (level <= info->err->trace_level) {
        // info->err is the Library member that Install returned; the cast reaches the
        // TErrorManager around it and its warning list.
        auto* manager = reinterpret_cast<TErrorManager*>(info->err);
        if (manager->Warnings != nullptr) {
            if (level < 0 && TellsOfDataLoss(info->err->msg_code))
                manager->Warnings->AddDataLoss(FormatMessage(info));
            else
                manager->Warnings->Add(FormatMessage(info));
        }
    }
}

void ReportProgress(j_common_ptr info)
{
    auto* monitor = reinterpret_cast<TProgressMonitor*>(info->progress);
    // The offset shifts both the completed and the total count: with offset 1, library pass 0 of 2
    // is reported as pass 1 of 3, which leaves pass 0 to the caller's own work.
    if (monitor->Progress != nullptr)
        monitor->Progress->OnProgress(monitor->Library.completed_passes + monitor->PassOffset,
                                      monitor->Library.total_passes + monitor->PassOffset,
                                      monitor->Library.pass_counter, monitor->Library.pass_limit);
}

jpeg_error_mgr* Install(TErrorManager& error, TWarningList* warnings)
{
    jpeg_std_error(&error.Library);
    error.Library.error_exit = ThrowError;
    error.Library.emit_message = KeepMessage;
    // With trace level 0, KeepMessage keeps warnings and level-0 messages and drops trace messages
    // of higher levels.
    error.Library.trace_level = 0;
    error.Warnings = warnings;
    return &error.Library;
}

void InstallProgress(j_common_ptr info, TProgressMonitor& monitor, TCodecProgress* progress, int passOffset)
{
    monitor.Library.progress_monitor = ReportProgress;
    monitor.Progress = progress;
    monitor.PassOffset = passOffset;
    info->progress = &monitor.Library;
}

}  // namespace

std::string LibraryMessage(int messageCode, int parameter)
{
    // A bare error manager and common struct are enough for format_message, so text can be made
    // without a live codec object; only the first integer parameter is set.
    jpeg_error_mgr error{};
    jpeg_std_error(&error);
    jpeg_common_struct info{};
    info.err = &error;
    error.msg_code = messageCode;
    error.msg_parm.i[0] = parameter;
    return FormatMessage(&info);
}

void Fail(j_common_ptr info, int messageCode, int parameter)
{
    info->err->msg_code = messageCode;
    info->err->msg_parm.i[0] = parameter;
    (*info->err->error_exit)(info);
    throw EJPEG(FormatMessage(info));  // error_exit never returns; this keeps [[noreturn]] honest
}

TCompressor::TCompressor(TWarningList* warnings, TCodecProgress* progress, int passOffset)
{
    Info_.err = Install(Error_, warnings);
    jpeg_create_compress(&Info_);
    Created_ = true;
    // Installed after creation, because jpeg_create_compress resets the struct's other fields, the
    // progress pointer among them.
    InstallProgress(Common(), Progress_, progress, passOffset);
}

TCompressor::~TCompressor()
{
    if (Created_)
        jpeg_destroy_compress(&Info_);
}

TDecompressor::TDecompressor(TWarningList* warnings, TCodecProgress* progress)
{
    Info_.err = Install(Error_, warnings);
    jpeg_create_decompress(&Info_);
    Created_ = true;
    InstallProgress(Common(), Progress_, progress, 0);
}

TDecompressor::~TDecompressor()
{
    if (Created_)
        jpeg_destroy_decompress(&Info_);
}

}  // namespace codec_detail
}  // namespace lumbrisk

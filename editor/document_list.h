// Turning handed-over lines, the program's own arguments and dropped names into the files the
// main window queues for opening.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_boxes.h"

namespace lumbrisk {

inline constexpr std::string_view kNotCachedWarning =
    "Cannot open an image: it is not cached or fully loaded. You can copy this image to the clipboard and "
    "paste it into Quorvane Lumbrisk as a new image (Ctrl+V)";

// The files among `entries` to open, in order. For each entry:
// - "http:" (exact case): replaced by the web cache's local copy of that address; when there is
//   none the entry names no file, and `messageBoxes` shows kNotCachedWarning, once for the
//   whole list however many such entries it holds;
// - "file:" (exact case): the rest is URL-decoded and its leading "/" run becomes one "/", so
//   "file:///tmp/a%20b.jpg" names "/tmp/a b.jpg";
// - the result is kept when it names an existing file (a link to one counts), anything else is
//   skipped without a message.
// A "file:" entry with a malformed escape ends the list there: neither it nor the entries after
// it are kept, the files before it are.
std::vector<std::string> ResolveDocumentList(std::span<const std::string> entries, TMessageBoxes& messageBoxes);

// The file ResolveDocumentList puts first, when the entries before it are plain names (of
// files or of nothing); nothing when an address comes first. Shows no message.
std::optional<std::string> FirstPlainFile(std::span<const std::string> entries);

// The program's own arguments (from index 1) as the document list takes them: addresses are
// kept, every other argument becomes the existing file's name as stored on disk, or empty when
// there is no such file.
std::vector<std::string> OwnArgumentsDocumentList(std::span<const std::string> arguments);

}  // namespace lumbrisk

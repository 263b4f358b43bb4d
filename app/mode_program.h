// Each run mode is a program of its own beside this one, so that starting one never loads
// what only the other needs: the windowing libraries cost the batch about 60 ms of start-up,
// the codec, metadata and upload libraries cost the editor about 35 ms more on top of its own.
#pragma once

namespace lumbrisk {

inline constexpr char kEditorProgram[] = "lumbrisk-editor";
inline constexpr char kBatchProgram[] = "lumbrisk-batch";

// Replaces this process by the program `name` found beside it, with the same arguments, so the
// process and its identity stay the same. Returns only when that program cannot be started,
// after saying why on standard error, with the exit status to end with.
int ReplaceByModeProgram(const char* name, char** argv);

}  // namespace lumbrisk

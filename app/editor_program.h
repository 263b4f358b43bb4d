// The editor is a program of its own beside this one, so that a command-line run never loads
// the windowing libraries (they cost about 60 ms of start-up on every batch run).
#pragma once

namespace lumbrisk {

// Replaces this process by the editor program found beside it ("lumbrisk-editor"), with the
// same arguments, so the process and its identity stay the same. Returns only when the editor
// cannot be started, after saying why on standard error, with the exit status to end with.
int ReplaceByEditorProgram(char** argv);

}  // namespace lumbrisk

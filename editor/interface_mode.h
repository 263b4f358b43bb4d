// The editor's two ways of working: compressing pictures, or correcting them (modifications
// shown before and after, no compression).
#pragma once

namespace lumbrisk {

enum class TInterfaceMode { Compression, Correction };

}  // namespace lumbrisk

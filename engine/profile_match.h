// Whether a document's current parameters follow a stored profile: every group that the
// candidate's MatchMask selects must be equal, and the metadata keep mask always.
#pragma once

#include "engine/profile.h"

namespace lumbrisk {

bool ProfilesMatch(const TJPEGProfile& current, const TJPEGProfile& candidate);

}  // namespace lumbrisk

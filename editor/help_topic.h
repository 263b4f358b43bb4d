// The program's help: one HTML page per topic number, "help/topic-N.html" beside the program,
// opened in the user's browser.
#pragma once

namespace lumbrisk {

void OpenHelpTopic(int topic);

}  // namespace lumbrisk

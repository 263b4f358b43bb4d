// The program's help: one HTML page per topic number, "help/topic-N.html" beside the program,
// opened in the user's browser.
#pragma once

namespace lumbrisk {

// Opens the page; a missing page or a failure to open it is a warning naming the page.
void OpenHelpTopic(int topic);

}  // namespace lumbrisk

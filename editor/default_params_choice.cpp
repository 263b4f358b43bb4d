/*
 * Converts the stored default-parameter choice to control states and back; list indices are
 * shifted by one because item 0 is the prompt.
 */
#include "editor/default_params_choice.h"

#include <algorithm>

namespace lumbrisk {

TDefaultParamsControls DefaultParamsControls(uint8_t initComprParams, const std::string& name,
                                             std::span<const std::string> names)
{
    TDefaultParamsControls controls;
    if (initComprParams == 1) {
        controls.Button = 1;
    } else if (initComprParams == 2) {
        controls.Button = 2;
        controls.ListEnabled = true;
        const auto found = std::find(names.begin(), names.end(), name);
        // With names {"A", "B"} and name "B", the list index is 2.
        controls.ListIndex = found == names.end() ? kNoListSelection : static_cast<int>(found - names.begin()) + 1;
    }
    return controls;
}

TDefaultParams ChosenDefaultParams(int button, int listIndex, std::span<const std::string> names)
{
    TDefaultParams chosen;
    // The bounds drop the prompt and no selection, and keep names[listIndex - 1] in range; a third
    // button that fails them falls through to 0.
    if (button == 2 && listIndex > kProfilePromptItem && listIndex <= static_cast<int>(names.size())) {
        chosen.InitComprParams = 2;
        chosen.NameDefProfile = names[static_cast<std::size_t>(listIndex - 1)];
        chosen.NameChosen = true;
    } else if (button == 1) {
        chosen.InitComprParams = 1;
    }
    return chosen;
}

}  // namespace lumbrisk

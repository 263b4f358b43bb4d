// How the preferences' choice of default compression parameters (InitComprParams with
// NameDefProfile) shows as three radio buttons and a profile list, and back. The list's first
// item is the prompt "Choose a name of profile from the list...", the profile names follow it.
// No Qt here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumbrisk {

// Index of the list's prompt item, and the list index that stands for no selection.
inline constexpr int kProfilePromptItem = 0;
inline constexpr int kNoListSelection = -1;

struct TDefaultParamsControls {
    int Button = 0;  // 0 program defaults, 1 most recent, 2 the listed profile
    int ListIndex = kProfilePromptItem;
    bool ListEnabled = false;  // only while the third button is checked
};

// The controls for the stored values: 1 checks the second button; 2 checks the third and selects
// `name` in the list (no selection when it is not there); anything else checks the first.
TDefaultParamsControls DefaultParamsControls(uint8_t initComprParams, const std::string& name,
                                             std::span<const std::string> names);

struct TDefaultParams {
    uint8_t InitComprParams = 0;
    std::string NameDefProfile;  // the stored name is replaced only when a profile was chosen
    bool NameChosen = false;
};

// The stored values for the controls: the third button with a profile selected gives 2 and that
// profile's name; otherwise the second button gives 1, anything else 0 (the third button with
// the prompt or nothing selected too).
TDefaultParams ChosenDefaultParams(int button, int listIndex, std::span<const std::string> names);

}  // namespace lumbrisk

#include "common/info_cbox.h"

namespace lumbrisk {
namespace {

void CloseSilently(TSettingsStore& store)
{
    try {
        store.Close();
    } catch (const ESettingsStore&) {
        // Not remembering the check box is never reported.
    }
}

}  // namespace

std::vector<TInfoCBoxButton> InfoCBoxButtons(int buttonKind)
{
    switch (buttonKind) {
    case 1: return {{"&OK", TModalResult::OK}, {"&Cancel", TModalResult::Cancel}};
    case 3: return {{"&Yes", TModalResult::Yes}, {"&No", TModalResult::No}, {"&Cancel", TModalResult::Cancel}};
    case 4: return {{"&Yes", TModalResult::Yes}, {"&No", TModalResult::No}};
    default: return {{"&OK", TModalResult::OK}};
    }
}

std::vector<int> InfoCBoxButtonLefts(int buttonCount, int clientWidth)
{
    std::vector<int> lefts;
    if (buttonCount <= 0)
        return lefts;
    const int groupWidth = buttonCount * kInfoCBoxButtonWidth + (buttonCount - 1) * kInfoCBoxButtonGap;
    // Floor division, so a group wider than the client area still puts the smaller half left.
    const int leftover = clientWidth - groupWidth;
    int left = leftover >= 0 ? leftover / 2 : -((-leftover + 1) / 2);
    for (int index = 0; index < buttonCount; ++index) {
        lefts.push_back(left);
        left += kInfoCBoxButtonWidth + kInfoCBoxButtonGap;
    }
    return lefts;
}

TModalResult ShowInfoCBox(TMessageBoxes& messageBoxes, TSettingsStore& store, std::string_view text,
                          std::string_view keyPath, std::string_view valueName, int iconIndex, int buttonKind,
                          int width, int textOffset)
{
    store.Open(keyPath);
    const bool suppressed = store.ReadBool(valueName, false);
    if (suppressed) {
        CloseSilently(store);
        return TModalResult::None;
    }
    const TInfoCBoxAnswer answer =
        messageBoxes.ShowInfoCBoxDialog({std::string(text), iconIndex, buttonKind, width, textOffset});
    // Opened again: the store may have changed while the box was up.
    store.Open(keyPath);
    try {
        store.WriteBool(valueName, answer.DontShowAgain);
    } catch (const ESettingsStore&) {
        // Not remembering the check box is never reported.
    }
    CloseSilently(store);
    return answer.Result;
}

}  // namespace lumbrisk

/*
 * Decides whether the low-target warning applies to a document and, if it does, shows it in the
 * info box whose "don't show again" choice is stored under kLumbriskKeyPath. The check reads only
 * the document's settings and profile, and the box is never asked for when the check fails.
 */
#include "engine/low_target_warning.h"

#include "common/info_cbox.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

// A ratio above this leaves too few bytes per pixel for a good picture at full size.
constexpr float kLowTargetRatio = 100;

}  // namespace

std::string LowTargetWarningText()
{
    return "Entered Target value is low for this image. It will possibly result in low picture quality.\r\n\r\n"
           "Please try to reduce image dimensions (resize) at first. This will help to gain the entered\r\n"
           "target value with better overall picture quality. Use the \"Edit > Resize...\" menu item to "
           "access image resizing options.";
}

bool LowTargetWarningApplies(const TJPEGImage& document)
{
    // The ratio test is strict: a Free-mode ratio of 120 triggers the warning, while exactly 100
    // does not.
    return document.Settings().TargetHeld() && document.Settings().Profile().CompressionMode == cmFree &&
           document.Settings().Profile().ComprRatio > kLowTargetRatio;
}

bool ShowLowTargetWarning(TMessageBoxes& messageBoxes, TSettingsStore& store, const TJPEGImage& document)
{
    if (!LowTargetWarningApplies(document))
        return false;
    // Any modal result other than None counts as shown.
    return ShowInfoCBox(messageBoxes, store, LowTargetWarningText(), kLumbriskKeyPath, kLowTargetWarningValueName, 0, 0,
                        0, 0) != TModalResult::None;
}

}  // namespace lumbrisk

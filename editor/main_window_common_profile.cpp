// Common Profile: one set of parameters carried from window to window. Turning it on takes the
// active window's profile; every window that becomes active afterwards gets the profile last
// edited, and holds it from then on, until it is turned off.
#include <QAction>
#include <QMdiArea>

#include "editor/image_form.h"
#include "editor/main_window.h"

namespace lumbrisk {

void TMainForm::InstallCommonProfile()
{
    SetHandler(TCommand::OptCommProfile, [this] {
        CommonHolder_ = nullptr;
        TImageForm* form = ActiveImageForm();
        if (!Action(TCommand::OptCommProfile)->isChecked() || form == nullptr)
            return;
        // The worker owns the document while it runs.
        form->WaitWhileBusy();
        KeepCommonProfileFrom(*form);
    });
}

void TMainForm::KeepCommonProfileFrom(TImageForm& form)
{
    form.Document().GetProfile(CommonProfile_);
    CommonHolder_ = &form;
}

void TMainForm::CarryCommonProfile()
{
    TImageForm* active = ActiveImageForm();
    // A window still loading gets the profile once its picture is there.
    if (!Action(TCommand::OptCommProfile)->isChecked() || active == nullptr || active == CommonHolder_ ||
        active->WorkingPicture().Empty())
        return;
    // A holder whose worker runs keeps the profile of its last edit, taken then.
    if (CommonHolder_ != nullptr && !CommonHolder_->Busy())
        CommonHolder_->Document().GetProfile(CommonProfile_);
    // A run of the active window stops, and starts again after the comparison.
    const bool wasBusy = active->Busy();
    if (wasBusy) {
        active->StopProcessing();
        active->WaitWhileBusy();
    }
    TJPEGProfile current;
    active->Document().GetProfile(current);
    const bool differs = !(current == CommonProfile_);
    if (differs)
        active->Document().ApplyProfile(CommonProfile_);
    if (differs || wasBusy) {
        active->MarkChanged(true);
        active->SetForceProcess();
    }
    CommonHolder_ = active;
}

}  // namespace lumbrisk

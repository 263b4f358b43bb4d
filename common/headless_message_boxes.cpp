/*
 * Answers message boxes without a window. Each call appends an entry to Shown_ through Record and
 * may echo it. Each question then takes the front of its own answer queue. The three queues are
 * separate, so an answer queued for AskYesNo is never used by AskYesNoCancel or the info box.
 */
#include "common/headless_message_boxes.h"

namespace lumbrisk {

void THeadlessMessageBoxes::Record(TBoxKind kind, std::string_view text)
{
    // Recorded before any answer is taken, so Shown() lists a question even when no answer was
    // queued.
    Shown_.push_back({kind, std::string(text)});
    if (Echo_ != nullptr)
        *Echo_ << kApplicationTitle << ": " << text << '\n';
}

bool THeadlessMessageBoxes::NextYesNoAnswer()
{
    // AskYesNo and AskYesNoWarning share this queue; when it is empty both answer false.
    if (YesNoAnswers_.empty())
        return false;
    const bool answer = YesNoAnswers_.front();
    YesNoAnswers_.pop_front();
    return answer;
}

void THeadlessMessageBoxes::ShowWarning(std::string_view text)
{
    Record(TBoxKind::Warning, text);
}

void THeadlessMessageBoxes::ShowInformation(std::string_view text)
{
    Record(TBoxKind::Information, text);
}

bool THeadlessMessageBoxes::AskYesNo(std::string_view text)
{
    Record(TBoxKind::Question, text);
    return NextYesNoAnswer();
}

bool THeadlessMessageBoxes::AskYesNoWarning(std::string_view text)
{
    Record(TBoxKind::QuestionWarning, text);
    return NextYesNoAnswer();
}

TModalResult THeadlessMessageBoxes::AskYesNoCancel(std::string_view text)
{
    Record(TBoxKind::QuestionCancel, text);
    if (YesNoCancelAnswers_.empty())
        return TModalResult::No;
    const TModalResult answer = YesNoCancelAnswers_.front();
    YesNoCancelAnswers_.pop_front();
    return answer;
}

TInfoCBoxAnswer THeadlessMessageBoxes::ShowInfoCBoxDialog(const TInfoCBoxRequest& request)
{
    Record(TBoxKind::InfoCBox, request.Text);
    // The whole request is kept, so a test can check the icon, button kind and width as well as
    // the text.
    InfoCBoxRequests_.push_back(request);
    // With no queued answer, the result is a default-constructed TInfoCBoxAnswer.
    if (InfoCBoxAnswers_.empty())
        return {};
    const TInfoCBoxAnswer answer = InfoCBoxAnswers_.front();
    InfoCBoxAnswers_.pop_front();
    return answer;
}

}  // namespace lumbrisk

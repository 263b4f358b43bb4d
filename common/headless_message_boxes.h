// Message boxes without a window system, for the command line and the tests: nothing is
// shown, every message is recorded (and echoed to a stream when one is given), and questions
// take scripted answers in order. With no scripted answer left, questions are answered No and
// the info box is closed (Cancel, check box clear), the answers that change nothing.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "common/message_boxes.h"

namespace lumbrisk {

class THeadlessMessageBoxes : public TMessageBoxes {
public:
    enum class TBoxKind { Warning, Information, Question, QuestionWarning, QuestionCancel, InfoCBox };

    struct TShownBox {
        TBoxKind Kind;
        std::string Text;
        friend bool operator==(const TShownBox&, const TShownBox&) = default;
    };

    // `echo`, when given, receives each message as "Quorvane Lumbrisk: <text>" on one line;
    // it must outlive this object.
    explicit THeadlessMessageBoxes(std::ostream* echo = nullptr) : Echo_(echo) {}

    // The next answer of AskYesNo or AskYesNoWarning.
    void QueueAnswer(bool yes) { YesNoAnswers_.push_back(yes); }
    // The next answer of AskYesNoCancel.
    void QueueYesNoCancelAnswer(TModalResult answer) { YesNoCancelAnswers_.push_back(answer); }
    // The next answer of the info box.
    void QueueInfoCBoxAnswer(TInfoCBoxAnswer answer) { InfoCBoxAnswers_.push_back(answer); }

    // Every box asked for so far, in order.
    const std::vector<TShownBox>& Shown() const { return Shown_; }
    // The requests the info box received, in order.
    const std::vector<TInfoCBoxRequest>& InfoCBoxRequests() const { return InfoCBoxRequests_; }

    void ShowWarning(std::string_view text) override;
    void ShowInformation(std::string_view text) override;
    bool AskYesNo(std::string_view text) override;
    bool AskYesNoWarning(std::string_view text) override;
    TModalResult AskYesNoCancel(std::string_view text) override;
    TInfoCBoxAnswer ShowInfoCBoxDialog(const TInfoCBoxRequest& request) override;

private:
    void Record(TBoxKind kind, std::string_view text);
    bool NextYesNoAnswer();

    std::ostream* Echo_;
    std::deque<bool> YesNoAnswers_;
    std::deque<TModalResult> YesNoCancelAnswers_;
    std::deque<TInfoCBoxAnswer> InfoCBoxAnswers_;
    std::vector<TShownBox> Shown_;
    std::vector<TInfoCBoxRequest> InfoCBoxRequests_;
};

}  // namespace lumbrisk

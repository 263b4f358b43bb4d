#include "editor/help_topic.h"

#include <filesystem>
#include <string>

#include <QDesktopServices>
#include <QUrl>

#include "common/program_folder.h"
#include "editor/qt_message_boxes.h"

namespace lumbrisk {

void OpenHelpTopic(int topic)
{
    // A copy without its help pages says so rather than leaving the command without effect.
    const std::string page = ProgramFolder() + "help/topic-" + std::to_string(topic) + ".html";
    std::error_code error;
    if (!std::filesystem::is_regular_file(page, error)) {
        TQtMessageBoxes().ShowWarning("The help page of this topic is not installed: " + page);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page))))
        TQtMessageBoxes().ShowWarning("Cannot open the help page " + page);
}

}  // namespace lumbrisk

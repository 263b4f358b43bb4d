#include "editor/help_topic.h"

#include <string>

#include <QDesktopServices>
#include <QUrl>

#include "editor/profile_list.h"

namespace lumbrisk {

void OpenHelpTopic(int topic)
{
    const std::string page = ProgramFolder() + "help/topic-" + std::to_string(topic) + ".html";
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
}

}  // namespace lumbrisk

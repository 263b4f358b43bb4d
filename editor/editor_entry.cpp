/*
 * Runs the program in editor mode. When no display variable is set, it prints how to run the
 * command-line batch and returns 0 before any Qt object exists. Otherwise it creates and names the
 * application and first offers the arguments to an already running copy. Only when no copy takes
 * them does it build the settings store, message boxes, splash and main form, then run the event
 * loop until the form closes.
 */
#include "editor/editor_entry.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "common/settings_store.h"
#include "editor/hand_over_channel.h"
#include "editor/main_window.h"
#include "editor/program_icon.h"
#include "editor/qt_message_boxes.h"
#include "editor/start_splash.h"

namespace lumbrisk {

namespace {

// True only when the variable exists and is not the empty text, so an exported but empty DISPLAY
// counts as unset.
bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Without a display the window system would end the process; a script that called the program
// without "/cmdlineproc" learns how to run the batch instead.
bool HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

void PrintNoDisplayUsage()
{
    std::puts("Quorvane Lumbrisk: the editor needs a display (DISPLAY and WAYLAND_DISPLAY are not set).\n"
              "\n"
              "Command-line batch:\n"
              "  lumbrisk /cmdlineproc <log file> <profile.vxp> <source folder/mask> <destination folder>\n"
              "           [/nofn] [/r] [/textprefix=TEXT | /numprefix=N] [/textsuffix=TEXT | /numsuffix=N]\n"
              "           [/lz=DIGITS]\n"
              "\n"
              "The outcome (\"OK!\" or \"Error(s):\" and the messages) is written to the log file.");
}

}  // namespace

int RunEditor(const std::vector<std::string>& arguments, int& argc, char** argv)
{
    if (!HasDisplay()) {
        PrintNoDisplayUsage();
        return 0;
    }
    // Created before the hand-over and before any widget; it may remove its own options from argc
    // and argv, while `arguments` stays as received for the hand-over and the main form.
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Lumbrisk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lumbrisk"));
    QApplication::setWindowIcon(ProgramIcon());
    // A copy that took the arguments leaves this one nothing to do, so it ends with status 0
    // before any window is built.
    if (HandOverArguments(arguments))
        return 0;

    TSettingsStore store;
    TQtMessageBoxes messageBoxes;
    // `splash` is declared before `mainForm`, so it is destroyed after the form; the form only
    // borrows the raw pointer.
    std::unique_ptr<QWidget> splash = ShowStartSplash(store, messageBoxes);
    TMainForm mainForm(store, messageBoxes, arguments);
    mainForm.SetSplash(splash.get());
    mainForm.show();
    QApplication::exec();
    return 0;
}

}  // namespace lumbrisk

// Scratch folders for the editor's tests: one private folder per test case that holds the
// settings file and the hand-over socket, so no test touches the user's own.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QTemporaryDir>
#include <QtGlobal>

#include "common/settings_store.h"

namespace lumbrisk::testing {

class TEditorScratch {
public:
    // Points XDG_RUNTIME_DIR (the hand-over socket) and XDG_CONFIG_HOME at the scratch folder.
    TEditorScratch()
    {
        ::chmod(Folder_.path().toLocal8Bit().constData(), S_IRWXU);
        qputenv("XDG_RUNTIME_DIR", Folder_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (Folder_.path() + "/config").toLocal8Bit());
    }

    std::string Path() const { return Folder_.path().toStdString(); }
    std::string SettingsFile() const { return Path() + "/settings.conf"; }

    // A small picture file in the scratch folder (a 2 x 2 Windows bitmap, which the picture
    // loader recognises by its content whatever the name says); its full name.
    std::string Touch(const std::string& name) const
    {
        static constexpr unsigned char kBitmap[70] = {
            'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                     // file header
            40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
            16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
            0,   0,   255, 255, 255, 255, 0, 0,   // bottom row: red, white
            255, 0,   0,   0,   255, 0,   0, 0};  // top row: blue, green
        const std::string path = Path() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kBitmap), sizeof kBitmap);
        return path;
    }

private:
    QTemporaryDir Folder_;
};

}  // namespace lumbrisk::testing

// What the image window's suites share: sample pictures copied into the scratch folder, a
// generated JPEG of busy texture, the preferences the main window starts with, and opening a
// picture until its first result is there.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QtTest>

#include "batch/preferences.h"
#include "common/headless_message_boxes.h"
#include "common/settings_store.h"
#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/qt_main_thread_calls.h"
#include "engine/jpeg_image.h"
#include "bitmap/bitmap.h"
#include "tests/editor/editor_test_support.h"

namespace lumbrisk::testing {

// An image window of its own, with no picture and no main window, over scratch settings: what a
// panel edits in the panel suites.
class TStandaloneWindow {
public:
    explicit TStandaloneWindow(const TPrefsRecord& preferences = {})
        : Preferences_(preferences), Store_(Scratch_.SettingsFile()),
          Window(std::make_unique<TImageForm>(Services_, Scratch_.Path() + "/picture.jpg"))
    {
    }

private:
    TEditorScratch Scratch_;
    TPrefsRecord Preferences_;
    TSettingsStore Store_;
    THeadlessMessageBoxes Boxes_;
    TQtMainThreadCalls Calls_;
    TImageFormServices Services_{Preferences_, Store_, Boxes_, Calls_};

public:
    std::unique_ptr<TImageForm> Window;
};

// Milliseconds the event loop may spin until a picture is loaded or processed on a loaded machine.
inline constexpr int kProcessWait = 60000;

inline const std::filesystem::path kSamples = LUMBRISK_SAMPLES;

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A sample picture copied into the scratch folder, so saving over it touches nothing else.
inline std::string CopySample(const TEditorScratch& scratch, const std::string& name)
{
    const std::string copy = scratch.Path() + "/" + name;
    std::filesystem::copy_file(kSamples / name, copy);
    return copy;
}

// A JPEG of busy texture. A run that is to be stopped needs a picture whose encoding lasts long
// enough for the test to see it running (6000 x 4000).
inline std::string WriteBusyJPEG(const TEditorScratch& scratch, const std::string& name, int width, int height)
{
    TBitmap picture(width, height);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width * 3; ++x) {
            noise = noise * 1103515245u + 12345u;
            row[x] = static_cast<uint8_t>((x + y) / 7 + (noise >> 26));
        }
    }
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.ChangeSettings()->Profile().LumQuality = 95;
    document.ChangeSettings()->Profile().ChromQuality = 95;
    document.Compress();
    const std::string path = scratch.Path() + "/" + name;
    WriteBytes(path, document.Data()->Bytes);
    return path;
}

// The preferences the main window reads at start, with a short processing delay.
inline void WritePreferences(const TEditorScratch& scratch, bool warnToSave = true)
{
    TSettingsStore store(scratch.SettingsFile());
    store.Open(kLumbriskKeyPath);
    store.WriteInteger("ComprDelay", 20);
    store.WriteBool("WarnToSave", warnToSave);
    store.Close();
}

// The window the file opens in, once its first result is there; nullptr when none came.
inline TImageForm* OpenAndProcess(TMainForm& form, const std::string& file)
{
    const std::size_t openBefore = form.ImageForms().size();
    form.OpenDocumentList(std::vector<std::string>{file});
    if (!QTest::qWaitFor([&form, openBefore] { return form.ImageForms().size() > openBefore; }, kProcessWait))
        return nullptr;
    TImageForm* window = form.ImageForms().back();
    if (!QTest::qWaitFor([window] { return window->ResultSize() > 0 && !window->Busy(); }, kProcessWait))
        return nullptr;
    return window;
}

}  // namespace lumbrisk::testing

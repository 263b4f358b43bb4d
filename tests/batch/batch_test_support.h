// Per-file steps for batch tests: "pictures" are small text files. A file starting with "JPEG"
// reads as a JPEG file, one starting with "IMG" as another format; anything else cannot be
// read. The compressed result is "RESULT:" followed by the file's text.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_file_steps.h"
#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "engine/apply_modification.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk::testing {

// Safe to use from several batch workers: each document has its own state.
class TFakeFileSteps : public TBatchFileSteps {
public:
    std::vector<std::string> Loaded;      // every source LoadSource was called for
    std::vector<std::string> Compressed;  // every source that was compressed
    std::function<void(const std::string& source)> OnLoad;
    std::function<void(const std::string& source)> OnCompress;
    bool ResizeEveryEntry = false;
    int32_t ModificationsApplied = 0;

    bool LoadSource(const std::string& sourcePath, TJPEGImage& document, uint64_t) override
    {
        {
            std::lock_guard lock(Mutex_);
            Loaded.push_back(sourcePath);
        }
        if (OnLoad)
            OnLoad(sourcePath);
        TFile& file = FileOf(document);
        file.Text = ReadWholeFile(sourcePath);
        file.Source = sourcePath;
        if (file.Text.rfind("JPEG", 0) == 0)
            return true;
        if (file.Text.rfind("IMG", 0) == 0)
            return false;
        throw EBatchStep("Unknown picture format");
    }
    std::string PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report) override
    {
        report(100);
        return FileOf(document).Text.find("damaged") != std::string::npos ? "Premature end of JPEG file" : "";
    }
    std::vector<std::string> CheckCompressionMode(TJPEGImage& document) override
    {
        if (FileOf(document).Text.find("lossless-conflict") != std::string::npos)
            return {"first warning", "second warning"};
        return {};
    }
    void ApplyModifications(TJPEGImage& document, TReplayObserver& observer, const TStagePercentReport& report) override
    {
        for (int32_t item = document.Modifiers().Count(); item >= 1; --item) {
            if (ResizeEveryEntry)
                observer.ResamplingStarts();
            {
                std::lock_guard lock(Mutex_);
                ++ModificationsApplied;
            }
            report(100);
            if (ResizeEveryEntry)
                observer.ResamplingEnded();
        }
    }
    void Compress(TJPEGImage& document, const TStagePercentReport& report) override
    {
        TFile& file = FileOf(document);
        if (OnCompress)
            OnCompress(file.Source);
        report(50);
        {
            std::lock_guard lock(Mutex_);
            Compressed.push_back(file.Source);
        }
        file.Result.assign(file.Text.begin(), file.Text.end());
        const std::string head = "RESULT:";
        file.Result.insert(file.Result.begin(), head.begin(), head.end());
    }
    const std::vector<uint8_t>& ResultBytes(TJPEGImage& document) override { return FileOf(document).Result; }
    void ReleasePictures(TJPEGImage& document) override { FileOf(document).Text.clear(); }
    void Upload(TJPEGImage&, TBatchProcOptions&, const TStagePercentReport&) override
    {
        throw EBatchStep("no service here");
    }

private:
    struct TFile {
        std::string Source;
        std::string Text;
        std::vector<uint8_t> Result;
    };
    TFile& FileOf(const TJPEGImage& document)
    {
        std::lock_guard lock(Mutex_);
        return Files_[&document];  // a later document at the same address starts from LoadSource
    }

    std::mutex Mutex_;
    std::map<const TJPEGImage*, TFile> Files_;
};

// A profile file holding the defaults and `modifiers` resize entries.
inline std::string WriteProfile(const TScratchFolder& folder, const std::string& name, int modifiers = 0)
{
    TJPEGImage document;
    TJPEGProfile profile;
    document.GetProfile(profile);
    profile.MatchMask = kDefaultMatchMask;
    profile.NumModifiers = modifiers;
    for (int index = 0; index < modifiers; ++index) {
        profile.Modifiers[index].ModifyType = mtResize;
        profile.Modifiers[index].Value1 = 100 + index;
        profile.Modifiers[index].Value2 = 100;
    }
    return folder.WriteFile(name, FormatProfileText(profile)).string();
}

// What a run of the program's own per-file steps left besides its files.
struct TDocumentRun {
    std::vector<std::string> Errors;
    int64_t NextPrefixNumber = 0;
};

// Runs the files through the program's own per-file steps (TDocumentFileSteps) from
// `<folder>/in/` into `<folder>/out/` (emptied first), base names kept; `configure` may change
// the run before it starts.
inline TDocumentRun RunDocumentBatch(const TScratchFolder& folder, const std::vector<std::string>& files,
                                     const std::string& profile,
                                     const std::function<void(TBatchProcess&)>& configure = {})
{
    std::filesystem::remove_all(folder.Path() / "out");
    TDocumentFileSteps steps;
    TMainThreadQueue mainThread;
    TBatchProcess batch(files, steps, mainThread);
    batch.Options.SrcFolder = folder.Folder() + "in/";
    batch.Options.DestFolder = folder.Folder() + "out/";
    batch.Options.ProfileFile = profile;
    batch.Options.FNContOrig = true;
    if (configure)
        configure(batch);
    batch.Start();
    batch.WaitServing(mainThread);
    return {batch.ErrorList(), batch.Options.FNPrefInitN};
}

}  // namespace lumbrisk::testing

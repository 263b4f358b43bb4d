// Per-file steps for batch tests: "pictures" are small text files. A file starting with "JPEG"
// reads as a JPEG file, one starting with "IMG" as another format; anything else cannot be
// read. The compressed result is "RESULT:" followed by the file's text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/batch_file_steps.h"
#include "engine/apply_modification.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk::testing {

class TFakeFileSteps : public TBatchFileSteps {
public:
    std::vector<std::string> Loaded;      // every source LoadSource was called for
    std::vector<std::string> Compressed;  // every source that was compressed
    std::function<void(const std::string& source)> OnLoad;
    std::function<void(const std::string& source)> OnCompress;
    bool ResizeEveryEntry = false;
    int32_t ModificationsApplied = 0;

    bool LoadSource(const std::string& sourcePath, TJPEGImage& document) override
    {
        Loaded.push_back(sourcePath);
        if (OnLoad)
            OnLoad(sourcePath);
        Text_ = ReadWholeFile(sourcePath);
        Source_ = sourcePath;
        if (Text_.rfind("JPEG", 0) == 0)
            return true;
        if (Text_.rfind("IMG", 0) == 0)
            return false;
        throw EBatchStep("Unknown picture format");
    }
    std::string PrepareWorkingPicture(TJPEGImage&, const TStagePercentReport& report) override
    {
        report(100);
        return Text_.find("damaged") != std::string::npos ? "Premature end of JPEG file" : "";
    }
    std::vector<std::string> CheckCompressionMode(TJPEGImage&) override
    {
        if (Text_.find("lossless-conflict") != std::string::npos)
            return {"first warning", "second warning"};
        return {};
    }
    void ApplyModifications(TJPEGImage& document, TReplayObserver& observer,
                            const TStagePercentReport& report) override
    {
        for (int32_t item = document.Modifiers.Count(); item >= 1; --item) {
            if (ResizeEveryEntry)
                observer.ResamplingStarts();
            ++ModificationsApplied;
            report(100);
            if (ResizeEveryEntry)
                observer.ResamplingEnded();
        }
    }
    void Compress(TJPEGImage&, const TStagePercentReport& report) override
    {
        if (OnCompress)
            OnCompress(Source_);
        report(50);
        Compressed.push_back(Source_);
        Result_.assign(Text_.begin(), Text_.end());
        const std::string head = "RESULT:";
        Result_.insert(Result_.begin(), head.begin(), head.end());
    }
    const std::vector<uint8_t>& ResultBytes(TJPEGImage&) override { return Result_; }
    void ReleasePictures(TJPEGImage&) override { Text_.clear(); }
    void Upload(TJPEGImage&, TBatchProcOptions&, const TStagePercentReport&) override
    {
        throw EBatchStep("no service here");
    }

private:
    std::string Source_;
    std::string Text_;
    std::vector<uint8_t> Result_;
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

}  // namespace lumbrisk::testing

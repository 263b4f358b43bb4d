// The preferences record and the batch options as the settings store keeps them, in the key
// "Software\Quorvane\Lumbrisk\". Each field is declared once, with its store name and
// default, in the tables of preferences.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "batch/output_naming.h"
#include "common/settings_store.h"

namespace lumbrisk {

struct TPrefsRecord {
    // Every field takes its table default.
    TPrefsRecord();

    bool FirstRun;  // true until the preferences were saved once ("ParamsSaved")
    bool SaveWindowSize;
    bool SaveWindowPos;
    bool SaveToolbarsPos;
    bool ShowTips;
    bool FlatButtons;
    bool HiliteButtons;
    uint8_t EmailMethod;         // 0 MAPI, 1 MIME EML, 2 MIME MSG, 3 MAILTO
    uint8_t InitComprParams;     // 0 defaults, 1 last profile, 2 NameDefProfile
    std::string NameDefProfile;  // at most 64 characters
    uint8_t ComprPriority;       // 0 lowest .. 4 highest
    int32_t ComprDelay;          // milliseconds
    int32_t ComprRatioMaxNumAppr;
    int32_t ComprRatioMaxDiff;  // percent
    bool ExtraOptimization;
    bool KeepOrigDatetime;
    uint8_t ImageInfoOptions;  // bit set, bits 2..5
    bool WarnToSave;
    uint8_t InitWindowSize;  // 0 normal, 2 maximized
    uint8_t InitImagesArrangement;
    uint8_t InitImageScale;
    bool AutoComprOnAccept;
    bool ConnectedLevels;
    uint32_t KeepMetadataOptions;  // bit n keeps APPn, bit 16 keeps comments
    uint8_t CropAspect;
    int32_t CropWidth;
    int32_t CropHeight;
    int32_t RedEyeRadius;
    bool LargeButtons;
    bool CloseAfterSaving;
    int32_t ImageBrowseDirection;  // +1 or -1
    bool AutoRotate;
    std::string SharingUserID;  // at most 8 characters
    int32_t QResizeIndex;
    int32_t QResizeSize;
    // Bytes a picture may need while it is processed (imaging/picture_limits.h); a larger
    // picture, or a larger source file, is refused before it is read whole or decoded. Zero or
    // less sets no limit beyond the fixed pixel cap; read it through WorkingMemoryLimitBytes.
    int64_t WorkingMemoryLimit;
    // Batch files worked on at once; 0 means one per processor core, 1 one file at a time.
    // Never more than the cores, nor than the memory limit leaves room for (BatchWorkerCount).
    int32_t BatchWorkers;

    friend bool operator==(const TPrefsRecord&, const TPrefsRecord&) = default;
};

// The limit in bytes that a WorkingMemoryLimit value sets, the same for the batch and the
// editor: a positive value as it is; zero or less no limit (UINT64_MAX), leaving only the
// fixed cap on pixels that every reader applies.
uint64_t WorkingMemoryLimitBytes(int64_t workingMemoryLimit);

// At most `maximum` UTF-8 characters of the text (the limit of the stored texts).
std::string FirstCharacters(std::string text, std::size_t maximum);

// The batch options with the stored values' defaults (fields that are not stored keep the
// record's zero values).
TBatchProcOptions DefaultStoredBatchOptions();

// Reads the record and the stored batch options from the store's program key (opened here).
// Absent or unreadable values give their defaults; a failure of the store ends the block
// silently, the fields not yet read keeping their defaults. The two blocks fail separately.
void LoadPreferences(TSettingsStore& store, TPrefsRecord& preferences, TBatchProcOptions& batchOptions);

// Writes "ParamsSaved" = 1, every field of the record and every stored batch value, then saves
// the store. A failure ends the rest of the block silently.
void SavePreferences(TSettingsStore& store, const TPrefsRecord& preferences, const TBatchProcOptions& batchOptions);

}  // namespace lumbrisk

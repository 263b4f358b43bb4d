// What the image window's two status panels and its caption say, as functions of plain values:
// the size figures after a processing run, their colours and the panels' bevels, the text runs
// of both panels and the caption. No Qt: the panels draw the runs they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumbrisk {

enum class TFigureColour : uint8_t { Black, Red, Blue };

struct TSizeFigures {
    float SrcPercent = 0;  // source size / result size × 100; 0 without a result
    float ResPercent = 0;  // result size / source size × 100; 0 without a source size
    float RatioToRaw = 0;  // uncompressed size / result size; 0 without a result
    TFigureColour SrcColour = TFigureColour::Black;
    TFigureColour ResColour = TFigureColour::Black;
    bool SourceRaised = false;  // the panel of the smaller file is lowered, the larger raised
    bool ResultRaised = false;
};

// `resultSize` 0 or less means no result. A Lossless result is never coloured: its size says
// nothing about quality.
TSizeFigures ComputeSizeFigures(int64_t sourceSize, int64_t resultSize, int64_t rawSize, bool lossless);

// One piece of panel text; figures are bold, the words between them plain. An icon run draws
// the small compression-ratio picture instead of text.
struct TPanelRun {
    std::string Text;
    bool Bold = false;
    TFigureColour Colour = TFigureColour::Black;
    bool Icon = false;
    friend bool operator==(const TPanelRun&, const TPanelRun&) = default;
};

// What both panels need besides the figures.
struct TPanelFacts {
    int64_t SourceSize = 0;
    int64_t ResultSize = 0;
    uint8_t ImageInfoOptions = 0;  // bit 2 Kbytes, bit 3 download time at 28.8, bit 4 at 56 Kbit/s
    bool CorrectionMode = false;
    bool CorrectionPending = false;  // a correction waits for "Apply"
};

std::vector<TPanelRun> SourcePanelRuns(const TPanelFacts& facts, const TSizeFigures& figures);
std::vector<TPanelRun> ResultPanelRuns(const TPanelFacts& facts, const TSizeFigures& figures);
// The runs joined, for tests and accessibility.
std::string PanelText(const std::vector<TPanelRun>& runs);

// The main status bar's source panel: "Source: [WIDTHxHEIGHT]xBITS FORMAT", the format by its
// reader class table index ("BMP", "JPEG", "TIFF", ...; nothing for 0 or an unknown index).
std::string SourceDescription(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t formatIndex);

// "NAME  [zoom:Z%]".
std::string ImageCaption(const std::string& fileName, int zoom);

}  // namespace lumbrisk

/*
 * Turns file sizes and display options into the text runs of the image window's source and result
 * panels. ComputeSizeFigures derives the percentages, ratio, colours and bevels once.
 * SourcePanelRuns and ResultPanelRuns then lay out runs from those figures and the panel facts,
 * and PanelText joins the runs. SourceDescription and ImageCaption build the status-bar and
 * caption strings.
 */
#include "editor/size_figures.h"

#include <array>
#include <string_view>

#include "common/formatting.h"
#include "imaging/picture_info_texts.h"

namespace lumbrisk {

namespace {

// printf's "%W.Df": right-aligned in at least `width` characters.
std::string Padded(std::string text, size_t width)
{
    // Pads on the left only; a text already as long as `width` is returned whole.
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

bool ShowsDownloadTime(uint8_t options)
{
    // Either download-time bit turns the time on; AppendDownloadTime passes FormatDownloadTime
    // whether the slow bit is set.
    return (options & (kDownloadTimeSlowOption | kDownloadTimeFastOption)) != 0;
}

// The size, its unit and what follows the unit.
void AppendSize(std::vector<TPanelRun>& runs, int64_t size, uint8_t options, TFigureColour colour)
{
    const bool kilobytes = (options & kSizeInKBytesOption) != 0;
    runs.push_back({kilobytes ? FormatKBytes(size) : std::to_string(size), true, colour});
    // The text after the unit depends on what comes next: ", " when a download time follows, or "
    // [" when the percentage bracket opens at once.
    runs.push_back({std::string(" ") + (kilobytes ? "Kbytes" : "bytes") + (ShowsDownloadTime(options) ? ", " : "  [")});
}

void AppendDownloadTime(std::vector<TPanelRun>& runs, int64_t size, uint8_t options)
{
    if (!ShowsDownloadTime(options))
        return;
    runs.push_back({FormatDownloadTime(size, (options & kDownloadTimeSlowOption) != 0), true});
    runs.push_back({" sec  ["});
}

TPanelRun Percent(float percent, TFigureColour colour)
{
    // A zero percentage means no figure could be computed, and it shows as "?". Other values are
    // rounded to whole numbers and padded to two characters, so 7 shows as " 7".
    return {percent == 0 ? std::string("?") : Padded(FormatFixed(percent, 0), 2), true, colour};
}

}  // namespace

TSizeFigures ComputeSizeFigures(int64_t sourceSize, int64_t resultSize, int64_t rawSize, bool lossless)
{
    TSizeFigures figures;
    // Both quotients need a positive result size; otherwise they stay 0. Example: source 200000,
    // result 50000 and raw 600000 give SrcPercent 400, ResPercent 25 and RatioToRaw 12.
    if (resultSize > 0) {
        figures.SrcPercent =
            static_cast<float>(static_cast<double>(sourceSize) / static_cast<double>(resultSize) * 100.0);
        figures.RatioToRaw = static_cast<float>(static_cast<double>(rawSize) / static_cast<double>(resultSize));
    }
    if (sourceSize > 0)
        figures.ResPercent =
            static_cast<float>(static_cast<double>(resultSize) / static_cast<double>(sourceSize) * 100.0);
    // A smaller result, including no result at all (size 0), raises the source panel, but colours
    // come only with a real result. A larger result is marked only for lossy modes, and equal
    // sizes change nothing.
    if (resultSize < sourceSize) {
        if (resultSize > 0) {
            figures.SrcColour = TFigureColour::Red;
            figures.ResColour = TFigureColour::Blue;
        }
        figures.SourceRaised = true;
    } else if (resultSize > sourceSize && !lossless) {
        figures.SrcColour = TFigureColour::Blue;
        figures.ResColour = TFigureColour::Red;
        figures.ResultRaised = true;
    }
    return figures;
}

std::vector<TPanelRun> SourcePanelRuns(const TPanelFacts& facts, const TSizeFigures& figures)
{
    std::vector<TPanelRun> runs{{"Source: "}};
    // In correction mode the panel shows only a before/after label and no figures.
    if (facts.CorrectionMode) {
        runs.push_back({" before"});
        return runs;
    }
    AppendSize(runs, facts.SourceSize, facts.ImageInfoOptions, TFigureColour::Black);
    AppendDownloadTime(runs, facts.SourceSize, facts.ImageInfoOptions);
    runs.push_back(Percent(figures.SrcPercent, figures.SrcColour));
    runs.push_back({"%*Result]"});
    return runs;
}

std::vector<TPanelRun> ResultPanelRuns(const TPanelFacts& facts, const TSizeFigures& figures)
{
    std::vector<TPanelRun> runs{{"Result: "}};
    if (facts.CorrectionMode) {
        runs.push_back({facts.CorrectionPending ? " after modifying. Click \"Apply\" to accept this change."
                                                : " after (no changes)"});
        return runs;
    }
    if (facts.ResultSize > 0) {
        AppendSize(runs, facts.ResultSize, facts.ImageInfoOptions, figures.ResColour);
        AppendDownloadTime(runs, facts.ResultSize, facts.ImageInfoOptions);
    } else {
        // Without a result size, the figure is "?" in the result colour, followed straight away by
        // the bracket.
        runs.push_back({"?", true, figures.ResColour});
        runs.push_back({"  ["});
    }
    runs.push_back(Percent(figures.ResPercent, figures.ResColour));
    runs.push_back({"%*Source]   "});
    // The ratio appears only with a result. The empty icon run draws the ratio picture before the
    // figure; RatioToRaw 12 gives "1:12.0".
    if (figures.RatioToRaw > 0) {
        runs.push_back({"", false, TFigureColour::Black, true});
        runs.push_back({"1:" + Padded(FormatFixed(figures.RatioToRaw, 1), 2), true});
    }
    return runs;
}

std::string PanelText(const std::vector<TPanelRun>& runs)
{
    std::string text;
    for (const TPanelRun& run : runs)
        text += run.Text;
    return text;
}

std::string SourceDescription(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t formatIndex)
{
    static constexpr std::array<std::string_view, 17> kFormatNames = {"",    "BMP", "JPEG", "TIFF", "EPS",     "PCX",
                                                                      "PSD", "GIF", "PNG",  "PCD",  "Targa",   "PSP",
                                                                      "CUT", "PPM", "SGI",  "RLA",  "Autodesk"};
    // An index past the table gives no format name, so nothing is read outside the table.
    const std::string_view format = formatIndex < kFormatNames.size() ? kFormatNames[formatIndex] : "";
    return "Source: [" + std::to_string(width) + "x" + std::to_string(height) + "]x" + std::to_string(bitsPerPixel) +
           " " + std::string(format);
}

std::string ImageCaption(const std::string& fileName, int zoom)
{
    return fileName + "  [zoom:" + std::to_string(zoom) + "%]";
}

}  // namespace lumbrisk

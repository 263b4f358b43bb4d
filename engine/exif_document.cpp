#include "engine/exif_document.h"

#include "engine/exif_orientation.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

// Slot 1 may hold further APP1 payloads after the EXIF one (an XMP packet, say); only the
// first piece is the EXIF structure, and the others are kept as they are.
std::string_view EXIFPiece(const std::string& slot)
{
    return std::string_view(slot).substr(0, slot.find(kSegmentSeparator));
}

std::string FitWarning(TEXIFFit how)
{
    static constexpr std::string_view kLead = "The EXIF block could not be rewritten within one segment";
    switch (how) {
    case TEXIFFit::Updated: break;
    case TEXIFFit::ThumbnailDropped: return std::string(kLead) + "; its thumbnail was dropped";
    case TEXIFFit::OrientationOnly: return std::string(kLead) + "; only its orientation was brought up to date";
    case TEXIFFit::WithoutOrientation: return std::string(kLead) + "; it was kept without an orientation tag";
    case TEXIFFit::Dropped: return std::string(kLead) + " and was left out";
    }
    return {};
}

// Leaves out of slot 1 every EXIF payload after its first piece, keeping the other pieces in
// their order; true when there was one. Only the first is read and brought up to date, so a
// further one would state the source's size and orientation beside it (Orientation 6 beside
// pixels already turned, say).
bool LeaveOutLaterEXIF(std::string& slot)
{
    std::string kept;
    bool leftOut = false;
    std::string_view rest = slot;
    for (bool first = true;; first = false) {
        const size_t separator = rest.find(kSegmentSeparator);
        const std::string_view piece = rest.substr(0, separator);
        if (!first && IsEXIFPayload(piece)) {
            leftOut = true;
        } else {
            if (!first)
                kept += kSegmentSeparator;
            kept += piece;
        }
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + kSegmentSeparator.size());
    }
    if (leftOut)
        slot = std::move(kept);
    return leftOut;
}

}  // namespace

void ReadEXIFResolution(TJPEGImage& document)
{
    if (!HasEXIF(document.Metadata()))
        return;
    TEXIFFacts facts{document.Settings().DensityUnit(), document.Settings().XDensity(), document.Settings().YDensity(),
                     document.Settings().OrientationCode()};
    if (!ReadEXIFFacts(EXIFPiece(document.Metadata()[1]), facts, &document.Warnings()))
        return;
    const TSettingsChange settings = document.ChangeSettings();
    settings->SetDensity(facts.DensityUnit, facts.XDensity, facts.YDensity);
    settings->SetOrientationCode(facts.OrientationCode);
}

void UpdateEXIF(TJPEGImage& document, TMetadataSlots& slots, uint32_t width, uint32_t height)
{
    if (!HasEXIF(slots))
        return;
    const int32_t rotationItem = document.Modifiers().FindModification(mtRotate);
    const int32_t rotation = rotationItem > 0 ? document.Modifiers().Item(rotationItem).Value1 : 0;
    TEXIFUpdate update;
    update.DensityUnit = document.Settings().DensityUnit();
    update.XDensity = document.Settings().XDensity();
    update.YDensity = document.Settings().YDensity();
    update.Width = width;
    update.Height = height;
    update.Orientation = OrientationTagToWrite(rotation, document.Settings().OrientationCode());
    std::string& slot = slots[1];
    if (LeaveOutLaterEXIF(slot))
        document.Warnings().Add("The source has more than one EXIF block; only the first was kept");
    const size_t pieceSize = EXIFPiece(slot).size();
    auto fitted = FitEXIFPayload(EXIFPiece(slot), update, &document.Warnings());
    if (!fitted)
        return;
    if (fitted->How != TEXIFFit::Updated)
        document.Warnings().Add(FitWarning(fitted->How));
    if (fitted->How != TEXIFFit::Dropped)
        slot = std::move(fitted->Payload) + slot.substr(pieceSize);
    else if (pieceSize < slot.size())
        slot.erase(0, pieceSize + kSegmentSeparator.size());  // the APP1 pieces after it stay
    else
        slot.clear();
}

std::vector<TEXIFTag> ListEXIFTags(const TJPEGImage& document)
{
    if (!HasEXIF(document.Metadata()))
        return {};
    return ListEXIFPayloadTags(EXIFPiece(document.Metadata()[1]), nullptr);
}

const std::string& ExistingComments(const TJPEGImage& document)
{
    return document.Metadata()[kCommentSlot];
}

}  // namespace lumbrisk

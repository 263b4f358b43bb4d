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
    case TEXIFFit::Updated:
        break;
    case TEXIFFit::ThumbnailDropped:
        return std::string(kLead) + "; its thumbnail was dropped";
    case TEXIFFit::OrientationOnly:
        return std::string(kLead) + "; only its orientation was brought up to date";
    case TEXIFFit::WithoutOrientation:
        return std::string(kLead) + "; it was kept without an orientation tag";
    case TEXIFFit::Dropped:
        return std::string(kLead) + " and was left out";
    }
    return {};
}

}  // namespace

void ReadEXIFResolution(TJPEGImage& document)
{
    if (!HasEXIF(document.Metadata))
        return;
    TEXIFFacts facts{document.DensityUnit, document.XDensity, document.YDensity, document.OrientationCode};
    if (!ReadEXIFFacts(EXIFPiece(document.Metadata[1]), facts, &document.Warnings))
        return;
    document.DensityUnit = facts.DensityUnit;
    document.XDensity = facts.XDensity;
    document.YDensity = facts.YDensity;
    document.OrientationCode = facts.OrientationCode;
}

void UpdateEXIF(TJPEGImage& document, TMetadataSlots& slots, uint32_t width, uint32_t height)
{
    if (!HasEXIF(slots))
        return;
    const int32_t rotationItem = document.Modifiers.FindModification(mtRotate);
    const int32_t rotation = rotationItem > 0 ? document.Modifiers.Item(rotationItem).Value1 : 0;
    TEXIFUpdate update;
    update.DensityUnit = document.DensityUnit;
    update.XDensity = document.XDensity;
    update.YDensity = document.YDensity;
    update.Width = width;
    update.Height = height;
    update.Orientation = OrientationTagToWrite(rotation, document.OrientationCode);
    std::string& slot = slots[1];
    const size_t pieceSize = EXIFPiece(slot).size();
    auto fitted = FitEXIFPayload(EXIFPiece(slot), update, &document.Warnings);
    if (!fitted)
        return;
    if (fitted->How != TEXIFFit::Updated)
        document.Warnings.Add(FitWarning(fitted->How));
    if (fitted->How != TEXIFFit::Dropped)
        slot = std::move(fitted->Payload) + slot.substr(pieceSize);
    else if (pieceSize < slot.size())
        slot.erase(0, pieceSize + kSegmentSeparator.size());  // the APP1 pieces after it stay
    else
        slot.clear();
}

std::vector<TEXIFTag> ListEXIFTags(const TJPEGImage& document)
{
    if (!HasEXIF(document.Metadata))
        return {};
    return ListEXIFPayloadTags(EXIFPiece(document.Metadata[1]), nullptr);
}

const std::string& ExistingComments(const TJPEGImage& document)
{
    return document.Metadata[kCommentSlot];
}

}  // namespace lumbrisk

#include "editor/picture_info_panel.h"

#include <sys/stat.h>

#include <cstring>
#include <exception>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "common/rounding.h"
#include "editor/help_topic.h"
#include "imaging/picture_loader.h"
#include "imaging/pixel_helpers.h"
#include "imaging/raw_exchange_file.h"

namespace lumbrisk {

namespace {

constexpr int kFadeInterval = 30;  // milliseconds between fade steps
constexpr int32_t kFadeStep = 7;   // percent per step
constexpr int kHelpTopic = 139;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A top-down 24-bit bitmap seen as a QImage over the same memory (blue, green, red bytes are
// QImage's BGR888).
QImage ImageOver(TBitmap& bitmap)
{
    return QImage(bitmap.Memory(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_BGR888);
}

// A copy of a 24-bit bitmap in any row order.
QImage ImageCopyOf(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
    const auto rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
    return image;
}

TBitmap BoxBitmap()
{
    return TBitmap(kPreviewBoxWidth, kPreviewBoxHeight, TPixelFormat::pf24bit, TRowOrder::TopDown);
}

bool IsRegularFile(const std::string& fileName)
{
    struct stat facts {};
    return ::stat(fileName.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

int32_t ScaledSide(int32_t side, int32_t boxSide, int32_t otherSide)
{
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(side) * boxSide / otherSide));
}

}  // namespace

TRect PreviewRect(int32_t width, int32_t height, bool fullScale)
{
    if (width <= 0 || height <= 0)
        return {};
    int32_t drawnWidth = width;
    int32_t drawnHeight = height;
    if (!fullScale || width > kPreviewBoxWidth || height > kPreviewBoxHeight) {
        if (width > height) {
            drawnWidth = kPreviewBoxWidth;
            drawnHeight = ScaledSide(height, kPreviewBoxWidth, width);
        } else {
            drawnHeight = kPreviewBoxHeight;
            drawnWidth = ScaledSide(width, kPreviewBoxHeight, height);
        }
    }
    // Floor division keeps the smaller half before the picture also when it overhangs.
    const auto before = [](int32_t leftover) { return leftover >= 0 ? leftover / 2 : -((1 - leftover) / 2); };
    const int32_t left = before(kPreviewBoxWidth - drawnWidth);
    const int32_t top = before(kPreviewBoxHeight - drawnHeight);
    return {left, top, left + drawnWidth, top + drawnHeight};
}

TPictureInfoPanel::TPictureInfoPanel(QWidget* parent)
    : QWidget(parent), NewPreview_(BoxBitmap()), Before_(BoxBitmap()), OnScreen_(BoxBitmap()),
      FadeTimer_(new QTimer(this)), PreviewBox_(new QLabel(this)),
      ShowPreviewBox_(new QCheckBox(QStringLiteral("Show Image Preview   >>"), this))
{
    setObjectName(QStringLiteral("PictureInfoPanel"));
    PreviewBox_->setFixedSize(kPreviewBoxWidth, kPreviewBoxHeight);
    PreviewBox_->setFrameShape(QFrame::StyledPanel);

    auto* facts = new QGridLayout;
    for (size_t line = 0; line < Captions_.size(); ++line) {
        Captions_[line] = new QLabel(this);
        Values_[line] = new QLabel(this);
        Values_[line]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addWidget(Captions_[line], static_cast<int>(line), 0);
        facts->addWidget(Values_[line], static_cast<int>(line), 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShowPreviewBox_);
    layout->addWidget(PreviewBox_, 0, Qt::AlignHCenter);
    layout->addLayout(facts);
    layout->addStretch(1);

    FadeTimer_->setInterval(kFadeInterval);
    connect(FadeTimer_, &QTimer::timeout, this, &TPictureInfoPanel::StepFade);
    connect(ShowPreviewBox_, &QCheckBox::clicked, this,
            [this](bool shown) { ChangeOptions(shown ? Options_ & ~kHidePreviewOption : Options_ | kHidePreviewOption, true); });
    CreateMenu();
    Clear();
    // The empty box is there at once; the first picture fades in from it.
    FinishFade();
}

void TPictureInfoPanel::SetOptions(int32_t options)
{
    Options_ = options;
    ShowPreviewBox_->setChecked((Options_ & kHidePreviewOption) == 0);
    UpdateMenuChecks();
    ShowTexts();
}

void TPictureInfoPanel::ChangeOptions(int32_t options, bool reloadPreview)
{
    SetOptions(options);
    if (reloadPreview && !LastName_.empty()) {
        // The picture is read again: a preview switched on needs the preview-sized decode.
        ReadFile(LastName_);
        ShowTexts();
        DrawNewPreview();
    }
    emit OptionsChanged(Options_);
}

void TPictureInfoPanel::ShowFile(const std::string& fileName)
{
    if (fileName == LastName_)
        return;
    LastName_ = fileName;
    ReadFile(fileName);
    ShowTexts();
    DrawNewPreview();
}

void TPictureInfoPanel::Clear()
{
    LastName_.clear();
    Picture_ = {};
    Info_ = {};
    ShowTexts();
    DrawNewPreview();
}

void TPictureInfoPanel::ReadFile(const std::string& fileName)
{
    Picture_ = {};
    Info_ = {};
    // A raw exchange file is deleted by reading it; the panel only looks.
    if (IsRegularFile(fileName) && !IsRawExchangeFileName(fileName)) {
        try {
            LoadPicture(Picture_, fileName, (Options_ & kHidePreviewOption) == 0, Info_, kPreviewBoxWidth,
                        kPreviewBoxHeight);
            return;
        } catch (const std::exception&) {
            // Not a picture we can read: its file facts are still worth showing.
        }
        Picture_ = {};
        Info_ = {};
        Info_.SetFileName(fileName);
        ReadFileFacts(Info_);
        return;
    }
    Info_.SetFileName(fileName);
}

bool TPictureInfoPanel::ShowsPicture() const
{
    return Picture_.HasGraphic() && (Options_ & kHidePreviewOption) == 0;
}

bool TPictureInfoPanel::IsFading() const
{
    return FadeTimer_->isActive();
}

void TPictureInfoPanel::ShowTexts()
{
    Texts_ = BuildPictureInfoTexts(Info_, Options_);
    const std::array<const TInfoLine*, 9> lines{&Texts_.FileName,    &Texts_.FileSize,   &Texts_.Ratio,
                                                &Texts_.Width,       &Texts_.Height,     &Texts_.PixelFormat,
                                                &Texts_.FormatName,  &Texts_.Created,    &Texts_.Modified};
    for (size_t line = 0; line < lines.size(); ++line) {
        Captions_[line]->setText(FromUtf8(lines[line]->Caption));
        Values_[line]->setText(FromUtf8(lines[line]->Value));
        Captions_[line]->setEnabled(lines[line]->Enabled);
        Values_[line]->setEnabled(lines[line]->Enabled);
    }
    if (OpenAction_ != nullptr)
        OpenAction_->setEnabled(!OpenNeedsPicture_ || ShowsPicture());
}

void TPictureInfoPanel::DrawNewPreview()
{
    QImage box = ImageOver(NewPreview_);
    QPainter painter(&box);
    painter.fillRect(box.rect(), palette().color(QPalette::Button));
    if (ShowsPicture()) {
        const TBitmap& bitmap = Picture_.Bitmap;
        const TRect place = PreviewRect(bitmap.Width(), bitmap.Height(), Info_.DecodeScale <= 1);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(place.Left, place.Top, place.Width(), place.Height()), ImageCopyOf(bitmap));
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(box.rect(), Qt::AlignCenter, QStringLiteral("(None)"));
    }
    painter.end();
    StartFade();
}

void TPictureInfoPanel::StartFade()
{
    if ((Options_ & kSmoothAppearingOffOption) != 0) {
        FinishFade();
        return;
    }
    Before_ = OnScreen_;
    FadePercent_ = 100;
    FadeTimer_->start();
}

void TPictureInfoPanel::FinishFade()
{
    FadeTimer_->stop();
    FadePercent_ = 0;
    OnScreen_ = NewPreview_;
    ShowOnScreen();
}

void TPictureInfoPanel::StepFade()
{
    FadePercent_ -= kFadeStep;
    if (FadePercent_ <= 0) {
        FadePercent_ = 0;
        FadeTimer_->stop();
    }
    // At 100 % the box still shows the picture before; at 0 % the new preview.
    BlendBitmaps(OnScreen_, &Before_, NewPreview_, FadePercent_);
    ShowOnScreen();
}

void TPictureInfoPanel::ShowOnScreen()
{
    PreviewBox_->setPixmap(QPixmap::fromImage(ImageOver(OnScreen_)));
}

void TPictureInfoPanel::SetOpenItem(const QString& openCaption, bool openNeedsPicture)
{
    OpenAction_->setText(openCaption);
    OpenNeedsPicture_ = openNeedsPicture;
    OpenAction_->setEnabled(!OpenNeedsPicture_ || ShowsPicture());
}

void TPictureInfoPanel::contextMenuEvent(QContextMenuEvent* event)
{
    UpdateMenuChecks();
    Menu_->popup(event->globalPos());
}

void TPictureInfoPanel::CreateMenu()
{
    Menu_ = new QMenu(this);
    OpenAction_ = Menu_->addAction(QStringLiteral("&Open"), this, &TPictureInfoPanel::OpenRequested);
    Menu_->addSeparator();
    ShowPreviewAction_ = Menu_->addAction(QStringLiteral("&Show Image Preview"), this, [this] {
        ChangeOptions(Options_ ^ kHidePreviewOption, true);
    });
    SmoothAction_ = Menu_->addAction(QStringLiteral("Smooth Image &Appearing"), this, [this] {
        ChangeOptions(Options_ ^ kSmoothAppearingOffOption, false);
    });

    QMenu* sizeUnits = Menu_->addMenu(QStringLiteral("&File Size Units"));
    BytesAction_ = sizeUnits->addAction(QStringLiteral("&Bytes"), this, [this] {
        ChangeOptions(Options_ & ~kSizeInKBytesOption, false);
    });
    KBytesAction_ = sizeUnits->addAction(QStringLiteral("&KBytes"), this, [this] {
        ChangeOptions(Options_ | kSizeInKBytesOption, false);
    });
    sizeUnits->addSeparator();
    // Each download time sets its own bit and clears the other; choosing a checked one clears it.
    SlowLineAction_ = sizeUnits->addAction(QStringLiteral("Download Time at &28.8 Kbit"), this, [this] {
        ChangeOptions((Options_ & ~kDownloadTimeFastOption) ^ kDownloadTimeSlowOption, false);
    });
    FastLineAction_ = sizeUnits->addAction(QStringLiteral("Download Time at &56 KBit"), this, [this] {
        ChangeOptions((Options_ & ~kDownloadTimeSlowOption) ^ kDownloadTimeFastOption, false);
    });

    QMenu* ratioUnits = Menu_->addMenu(QStringLiteral("&Compression Ratio Units"));
    RatioAction_ = ratioUnits->addAction(QStringLiteral("&Compressed / Uncompressed Size"), this, [this] {
        ChangeOptions(Options_ & ~kRatioAsBppOption, false);
    });
    BppAction_ = ratioUnits->addAction(QStringLiteral("&Bits per Pixel"), this, [this] {
        ChangeOptions(Options_ | kRatioAsBppOption, false);
    });

    Menu_->addSeparator();
    Menu_->addAction(QStringLiteral("&Help"), this, [] { OpenHelpTopic(kHelpTopic); });

    for (QAction* action : {ShowPreviewAction_, SmoothAction_, BytesAction_, KBytesAction_, SlowLineAction_,
                            FastLineAction_, RatioAction_, BppAction_})
        action->setCheckable(true);
    UpdateMenuChecks();
}

void TPictureInfoPanel::UpdateMenuChecks()
{
    ShowPreviewAction_->setChecked((Options_ & kHidePreviewOption) == 0);
    SmoothAction_->setChecked((Options_ & kSmoothAppearingOffOption) == 0);
    KBytesAction_->setChecked((Options_ & kSizeInKBytesOption) != 0);
    BytesAction_->setChecked((Options_ & kSizeInKBytesOption) == 0);
    SlowLineAction_->setChecked((Options_ & kDownloadTimeSlowOption) != 0);
    FastLineAction_->setChecked((Options_ & kDownloadTimeFastOption) != 0);
    BppAction_->setChecked((Options_ & kRatioAsBppOption) != 0);
    RatioAction_->setChecked((Options_ & kRatioAsBppOption) == 0);
}

}  // namespace lumbrisk

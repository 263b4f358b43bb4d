/*
 * Implements the dialogs' info panel. It asks a TPreviewReadWorker for reads under increasing
 * tickets and shows only the answer for the latest ticket, turning it into the nine fact lines,
 * the limit line and a preview bitmap. Each new preview is drawn into NewPreview_ and then
 * cross-faded onto OnScreen_ from Before_, stepped by a timer unless smooth appearing is off.
 * Options_ drives the checkbox, the menu checks, the texts and whether a read decodes a preview.
 * Every change the user makes goes through ChangeOptions, which reads the file again when the
 * preview setting changes and emits OptionsChanged.
 */
#include "editor/picture_info_panel.h"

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

#include "batch/preferences.h"
#include "editor/help_topic.h"
#include "editor/image_source.h"
#include "editor/preview_read_worker.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

namespace {

constexpr int kFadeInterval = 30;  // milliseconds between fade steps
// With this step a fade runs 15 timer ticks, about 450 ms: 100, 93, … 2, then 0.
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
    // The image wraps the bitmap's memory with its row stride and copies nothing, so it is valid
    // only while that bitmap's memory stays in place.
    return QImage(bitmap.Memory(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_BGR888);
}

TBitmap BoxBitmap()
{
    // All three box bitmaps share this size and this top-down 24-bit layout.
    return TBitmap(kPreviewBoxWidth, kPreviewBoxHeight, TPixelFormat::pf24bit, TRowOrder::TopDown);
}

}  // namespace

TPictureInfoPanel::TPictureInfoPanel(QWidget* parent)
    : QWidget(parent), MemoryLimit_(ImageSourceOptions(TPrefsRecord()).MemoryLimit),
      Reader_(new TPreviewReadWorker([this](uint64_t ticket, TPreviewRead read) { ShowRead(ticket, std::move(read)); },
                                     this)),
      NewPreview_(BoxBitmap()), Before_(BoxBitmap()), OnScreen_(BoxBitmap()), FadeTimer_(new QTimer(this)),
      PreviewBox_(new QLabel(this)), ShowPreviewBox_(new QCheckBox(QStringLiteral("Show Image Preview   >>"), this)),
      LimitLine_(new QLabel(this))
{
    setObjectName(QStringLiteral("PictureInfoPanel"));
    PreviewBox_->setFixedSize(kPreviewBoxWidth, kPreviewBoxHeight);
    PreviewBox_->setFrameShape(QFrame::StyledPanel);

    auto* facts = new QGridLayout;
    // The nine caption and value rows match the nine lines that ShowTexts fills, in the same
    // order.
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
    LimitLine_->setObjectName(QStringLiteral("PreviewLimitLine"));
    LimitLine_->setWordWrap(true);
    LimitLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LimitLine_->hide();
    layout->addWidget(LimitLine_);
    layout->addStretch(1);

    FadeTimer_->setInterval(kFadeInterval);
    connect(FadeTimer_, &QTimer::timeout, this, &TPictureInfoPanel::StepFade);
    connect(ShowPreviewBox_, &QCheckBox::clicked, this, [this](bool shown) {
        // A checked box means the preview is shown, so checking clears the hide bit. The file is
        // then read again so that a preview gets decoded.
        ChangeOptions(shown ? Options_ & ~kHidePreviewOption : Options_ | kHidePreviewOption, true);
    });
    CreateMenu();
    Clear();
    // The empty box is there at once; the first picture fades in from it.
    FinishFade();
}

void TPictureInfoPanel::SetOptions(int32_t options)
{
    Options_ = options;
    // setChecked does not emit clicked, so updating the box does not call back into ChangeOptions.
    ShowPreviewBox_->setChecked((Options_ & kHidePreviewOption) == 0);
    UpdateMenuChecks();
    ShowTexts();
}

void TPictureInfoPanel::ChangeOptions(int32_t options, bool reloadPreview)
{
    SetOptions(options);
    // After Clear, LastName_ is empty and nothing is read.
    if (reloadPreview && !LastName_.empty()) {
        // The picture is read again: a preview switched on needs the preview-sized decode.
        ReadFile(LastName_);
    }
    emit OptionsChanged(Options_);
}

void TPictureInfoPanel::ShowFile(const std::string& fileName)
{
    // Repeating the same name does not read the file again; option changes call ReadFile directly
    // instead.
    if (fileName == LastName_)
        return;
    LastName_ = fileName;
    ReadFile(fileName);
}

void TPictureInfoPanel::Clear()
{
    LastName_.clear();
    // Setting the shown ticket equal to the reading ticket makes IsReading return false.
    ShownTicket_ = ReadingTicket_;  // a read still running is not shown
    Shown_ = {};
    ShowTexts();
    DrawNewPreview();
}

void TPictureInfoPanel::ReadFile(const std::string& fileName)
{
    // The pre-increment makes the first ticket 1, never the initial 0. A preview is decoded only
    // while the preview is not hidden.
    Reader_->Request(++ReadingTicket_, {fileName, (Options_ & kHidePreviewOption) == 0, MemoryLimit_});
}

void TPictureInfoPanel::ShowRead(uint64_t ticket, TPreviewRead read)
{
    if (ticket != ReadingTicket_)
        return;  // a newer selection, or a clear, came after this read was asked for
    // The shown ticket now equals the reading ticket, so IsReading turns false.
    ShownTicket_ = ticket;
    Shown_ = std::move(read);
    ShowTexts();
    DrawNewPreview();
}

QString TPictureInfoPanel::LimitLine() const
{
    return LimitLine_->text();
}

bool TPictureInfoPanel::ShowsPicture() const
{
    // A read may report a picture whose image is still null; that case counts as no picture.
    return Shown_.HasPicture && !Shown_.Picture.isNull() && (Options_ & kHidePreviewOption) == 0;
}

bool TPictureInfoPanel::IsFading() const
{
    return FadeTimer_->isActive();
}

void TPictureInfoPanel::ShowTexts()
{
    Texts_ = BuildPictureInfoTexts(Shown_.Info, Options_);
    // The order of these lines is the top-to-bottom order of the Captions_ and Values_ rows.
    const std::array<const TInfoLine*, 9> lines{&Texts_.FileName,   &Texts_.FileSize, &Texts_.Ratio,
                                                &Texts_.Width,      &Texts_.Height,   &Texts_.PixelFormat,
                                                &Texts_.FormatName, &Texts_.Created,  &Texts_.Modified};
    for (size_t line = 0; line < lines.size(); ++line) {
        Captions_[line]->setText(FromUtf8(lines[line]->Caption));
        Values_[line]->setText(FromUtf8(lines[line]->Value));
        Captions_[line]->setEnabled(lines[line]->Enabled);
        Values_[line]->setEnabled(lines[line]->Enabled);
    }
    const QString limitLine = FromUtf8(Shown_.OverLimit);
    LimitLine_->setText(limitLine);
    LimitLine_->setAccessibleName(limitLine);
    // The limit line takes space only when there is a reason to show.
    LimitLine_->setVisible(!limitLine.isEmpty());
    if (OpenAction_ != nullptr)
        OpenAction_->setEnabled(!OpenNeedsPicture_ || ShowsPicture());
}

void TPictureInfoPanel::DrawNewPreview()
{
    QImage box = ImageOver(NewPreview_);
    QPainter painter(&box);
    // The box is cleared to the button colour first; the picture is then drawn at its placement
    // offset, or "(None)" is centred.
    painter.fillRect(box.rect(), palette().color(QPalette::Button));
    if (ShowsPicture()) {
        painter.drawImage(QPoint(Shown_.Place.Left, Shown_.Place.Top), Shown_.Picture);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(box.rect(), Qt::AlignCenter, QStringLiteral("(None)"));
    }
    painter.end();
    // Every redraw starts a new fade from what the box shows now.
    StartFade();
}

void TPictureInfoPanel::StartFade()
{
    if ((Options_ & kSmoothAppearingOffOption) != 0) {
        FinishFade();
        return;
    }
    Before_ = OnScreen_;
    // At 100 percent the blend shows Before_ in full.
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
    // The last tick goes from 2 to -5, which is clamped to 0; the blend still runs at 0, so the
    // fade ends on the new preview.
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
    // OpenAction_ is created by CreateMenu in the constructor, so this can be called any time
    // after construction.
    OpenAction_->setText(openCaption);
    OpenNeedsPicture_ = openNeedsPicture;
    OpenAction_->setEnabled(!OpenNeedsPicture_ || ShowsPicture());
}

void TPictureInfoPanel::contextMenuEvent(QContextMenuEvent* event)
{
    UpdateMenuChecks();
    // The checks are refreshed from Options_ before the menu appears.
    Menu_->popup(event->globalPos());
}

void TPictureInfoPanel::CreateMenu()
{
    Menu_ = new QMenu(this);
    // The action is connected straight to the OpenRequested signal.
    OpenAction_ = Menu_->addAction(QStringLiteral("&Open"), this, &TPictureInfoPanel::OpenRequested);
    Menu_->addSeparator();
    ShowPreviewAction_ = Menu_->addAction(QStringLiteral("&Show Image Preview"), this,
                                          [this] { ChangeOptions(Options_ ^ kHidePreviewOption, true); });
    SmoothAction_ = Menu_->addAction(QStringLiteral("Smooth Image &Appearing"), this,
                                     [this] { ChangeOptions(Options_ ^ kSmoothAppearingOffOption, false); });

    QMenu* sizeUnits = Menu_->addMenu(QStringLiteral("&File Size Units"));
    BytesAction_ = sizeUnits->addAction(QStringLiteral("&Bytes"), this,
                                        [this] { ChangeOptions(Options_ & ~kSizeInKBytesOption, false); });
    KBytesAction_ = sizeUnits->addAction(QStringLiteral("&KBytes"), this,
                                         [this] { ChangeOptions(Options_ | kSizeInKBytesOption, false); });
    sizeUnits->addSeparator();
    // Each download time sets its own bit and clears the other; choosing a checked one clears it.
    SlowLineAction_ = sizeUnits->addAction(QStringLiteral("Download Time at &28.8 Kbit"), this, [this] {
        // With slow set, choosing fast clears slow and sets fast; choosing slow again clears it,
        // leaving neither set.
        ChangeOptions((Options_ & ~kDownloadTimeFastOption) ^ kDownloadTimeSlowOption, false);
    });
    FastLineAction_ = sizeUnits->addAction(QStringLiteral("Download Time at &56 KBit"), this, [this] {
        ChangeOptions((Options_ & ~kDownloadTimeSlowOption) ^ kDownloadTimeFastOption, false);
    });

    QMenu* ratioUnits = Menu_->addMenu(QStringLiteral("&Compression Ratio Units"));
    RatioAction_ = ratioUnits->addAction(QStringLiteral("&Compressed / Uncompressed Size"), this,
                                         [this] { ChangeOptions(Options_ & ~kRatioAsBppOption, false); });
    BppAction_ = ratioUnits->addAction(QStringLiteral("&Bits per Pixel"), this,
                                       [this] { ChangeOptions(Options_ | kRatioAsBppOption, false); });

    Menu_->addSeparator();
    Menu_->addAction(QStringLiteral("&Help"), this, [] { OpenHelpTopic(kHelpTopic); });

    // Only the option items can be checked; Open and Help are plain commands.
    for (QAction* action : {ShowPreviewAction_, SmoothAction_, BytesAction_, KBytesAction_, SlowLineAction_,
                            FastLineAction_, RatioAction_, BppAction_})
        action->setCheckable(true);
    UpdateMenuChecks();
}

void TPictureInfoPanel::UpdateMenuChecks()
{
    // Bytes and KBytes show the two states of one bit, and so do Ratio and Bpp. Slow and fast each
    // have their own bit, so both can be unchecked.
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

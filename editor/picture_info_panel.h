// The information panel of the picture dialogs: a 160 × 174 preview of the selected file that
// cross-fades from the picture shown before, the file's facts below it, a line saying so when a
// picture is over the working-memory limit, and a popup menu of display options (preview on or
// off, smooth appearing, size and ratio units) with its help page. Files are read off the
// user-interface thread (preview_read_worker.h); what is shown changes when a read comes back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

#include "editor/picture_preview_read.h"
#include "bitmap/bitmap.h"
#include "imaging/picture_info.h"
#include "imaging/picture_info_texts.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTimer;

namespace lumbrisk {

class TPreviewReadWorker;

class TPictureInfoPanel : public QWidget {
    Q_OBJECT

public:
    explicit TPictureInfoPanel(QWidget* parent = nullptr);

    // The option bits of picture_info_texts.h.
    int32_t Options() const { return Options_; }
    void SetOptions(int32_t options);

    // The working-memory limit the pictures are read with (the preferences' by default).
    void SetMemoryLimit(uint64_t memoryLimit) { MemoryLimit_ = memoryLimit; }

    // Shows `fileName`: unless it is the name shown last, starts reading the picture (a
    // preview-sized decode unless the preview is hidden); when the read comes back, the facts
    // are rebuilt and the new preview drawn. A file that holds no readable picture keeps only
    // its size and times; a name that is no file, only the name; a picture over the limit, its
    // file's facts and the limit line.
    void ShowFile(const std::string& fileName);
    // Back to no file: the facts and the preview cleared, a read still running ignored.
    void Clear();
    // Whether a read has been asked for and has not come back yet.
    bool IsReading() const { return ReadingTicket_ != ShownTicket_; }

    const TPictureInfo& Info() const { return Shown_.Info; }
    const TPictureInfoTexts& Texts() const { return Texts_; }
    // "" or why the selected picture was not read: it is over the working-memory limit.
    QString LimitLine() const;
    // Whether the preview box draws a picture rather than "(None)".
    bool ShowsPicture() const;
    // The box as it is on screen now, and as it will be when the fade ends.
    const TBitmap& PreviewOnScreen() const { return OnScreen_; }
    const TBitmap& NewPreview() const { return NewPreview_; }
    // 100 when a fade starts, 0 when the new preview is fully shown.
    int32_t FadePercent() const { return FadePercent_; }
    bool IsFading() const;
    // One step of the fade (run by the fade timer every 30 ms): 7 percent further, the box
    // repainted; the timer stops at 0.
    void StepFade();

    // The popup menu; its first item takes `openCaption` and, while enabled, asks for the
    // dialog's Open button (OpenRequested). `openNeedsPicture` enables it only while a picture
    // is shown.
    QMenu* OptionsMenu() const { return Menu_; }
    void SetOpenItem(const QString& openCaption, bool openNeedsPicture);

signals:
    void OpenRequested();
    void OptionsChanged(int32_t options);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateMenu();
    void UpdateMenuChecks();
    void ChangeOptions(int32_t options, bool reloadPreview);
    void ReadFile(const std::string& fileName);
    void ShowRead(uint64_t ticket, TPreviewRead read);
    void ShowTexts();
    void DrawNewPreview();
    void StartFade();
    void FinishFade();
    void ShowOnScreen();

    int32_t Options_ = 0;
    uint64_t MemoryLimit_;
    std::string LastName_;
    TPreviewRead Shown_;
    TPictureInfoTexts Texts_;
    TPreviewReadWorker* Reader_;
    uint64_t ReadingTicket_ = 0;  // the last read asked for
    uint64_t ShownTicket_ = 0;    // the read shown (or cleared) last

    // The new preview, the picture shown before the fade began and the picture on screen,
    // all top-down at the box's size.
    TBitmap NewPreview_;
    TBitmap Before_;
    TBitmap OnScreen_;
    int32_t FadePercent_ = 0;
    QTimer* FadeTimer_;

    QLabel* PreviewBox_;
    QCheckBox* ShowPreviewBox_;
    std::array<QLabel*, 9> Captions_{};
    std::array<QLabel*, 9> Values_{};
    QLabel* LimitLine_;

    QMenu* Menu_ = nullptr;
    bool OpenNeedsPicture_ = false;
    QAction* OpenAction_ = nullptr;
    QAction* ShowPreviewAction_ = nullptr;
    QAction* SmoothAction_ = nullptr;
    QAction* BytesAction_ = nullptr;
    QAction* KBytesAction_ = nullptr;
    QAction* SlowLineAction_ = nullptr;
    QAction* FastLineAction_ = nullptr;
    QAction* RatioAction_ = nullptr;
    QAction* BppAction_ = nullptr;
};

}  // namespace lumbrisk

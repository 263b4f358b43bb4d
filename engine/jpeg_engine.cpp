#include "engine/jpeg_engine.h"

#include "common/cancellation.h"
#include "engine/apply_modification.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {

TJPEGEngine::TJPEGEngine(TJPEGImage& document, TEngineJob job, TDoneCallback done, TProgressCallback progress,
                         TMainThreadCalls& mainThread, TModificationBitmaps bitmaps)
    : Document_(document), PreviousObserver_(document.ProgressObserver()), Job_(job), Done_(std::move(done)),
      Progress_(std::move(progress)), MainThread_(mainThread), Bitmaps_(bitmaps)
{
    Document_.SetProgressObserver(this);
}

TJPEGEngine::~TJPEGEngine()
{
    Terminate();
    WaitFor();
    Document_.SetProgressObserver(PreviousObserver_);
}

void TJPEGEngine::Resume()
{
    if (!Thread_.joinable())
        Thread_ = std::thread([this] { Execute(); });
}

void TJPEGEngine::WaitFor()
{
    if (Thread_.joinable())
        Thread_.join();
}

void TJPEGEngine::Execute()
{
    SetCurrentThreadPriority(Priority_);
    try {
        if (Job_.Kind == TEngineJobKind::Modify) {
            Stage_ = TEngineStage::Modifying;
            if (Bitmaps_.Working != nullptr)
                ApplyModification(Document_, Job_.Item, Bitmaps_.Source, *Bitmaps_.Working);
        } else {
            if (Job_.Kind == TEngineJobKind::Compress)
                Compress();
            // A stop that came after the last progress point leaves a complete result: the
            // window shows it, so it is decoded like any other.
            Stage_ = TEngineStage::Decoding;
            Document_.GetBitmap();
        }
    } catch (...) {
        // The job ends silently: a failed compression leaves an empty result, a cancellation
        // the data from before, and the window reads both from the document and Aborted().
    }
    MainThread_.Queue([this] {
        if (TerminationEvent_)
            TerminationEvent_(*this);
    });
}

void TJPEGEngine::Compress()
{
    Stage_ = TEngineStage::Compressing;
    const TCancellationFlag* const previous = Document_.Cancellation();
    Document_.SetCancellation(&CompressCancellation_);
    try {
        Document_.Compress();
    } catch (const ECancelled&) {
        Document_.SetCancellation(previous);
        Aborted_ = true;
        throw;
    }
    Document_.SetCancellation(previous);
}

void TJPEGEngine::OnDocumentProgress(TJPEGImage&, TProgressStage stage, int percent)
{
    if (Aborted())
        return;
    if (TerminationRequested() && stage == TProgressStage::Running && Stage() == TEngineStage::Compressing) {
        Aborted_ = true;
        throw ECancelled();
    }
    Percent_ = percent;
    const TEngineStage current = Stage();
    MainThread_.CallSynchronously([this, current, percent] {
        if (Progress_)
            Progress_(*this, current, percent);
    });
}

}  // namespace lumbrisk

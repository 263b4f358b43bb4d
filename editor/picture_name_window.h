// The child window a queued file opens into for now: it names the picture and nothing more.
#pragma once

#include <string>

#include <QMdiSubWindow>

namespace lumbrisk {

class TPictureNameWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit TPictureNameWindow(std::string fileName, QWidget* parent = nullptr);

    const std::string& FileName() const { return FileName_; }

private:
    std::string FileName_;
};

}  // namespace lumbrisk

/*
 * Builds a self-deleting MDI child window titled with the file's name part that shows only the
 * full path, decoded from the stored bytes, in a centred label the user can select.
 */
#include "editor/picture_name_window.h"

#include <QFile>
#include <QLabel>

#include "common/path_names.h"

namespace lumbrisk {

TPictureNameWindow::TPictureNameWindow(std::string fileName, QWidget* parent)
    : QMdiSubWindow(parent), FileName_(std::move(fileName))
{
    setAttribute(Qt::WA_DeleteOnClose);
    const QString path = QFile::decodeName(QByteArray::fromStdString(FileName_));
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(std::string(FileNamePart(FileName_)))));
    auto* label = new QLabel(path, this);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWidget(label);
    resize(480, 320);
}

}  // namespace lumbrisk

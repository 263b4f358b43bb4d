/*
 * Builds the picture open, multiple-select and save dialogs on Qt's own widget-based file dialog.
 * A side column holds the recent-folders list and the info panel, and in multiple-select mode a
 * Select all row sits below the file list. Each change of the file name edit goes through
 * ShowNamedFile to TPictureInfoPanel::ShowFile. SetFolders, SetMemoryLimit and SetSaveFilter
 * configure the dialog before Execute runs it modally. On acceptance, done fills Files_ and
 * Folder_, either from the selection or, after Select all, by listing the folder with the current
 * filter.
 */
#include "editor/picture_dialog.h"

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/file_enumeration.h"
#include "editor/picture_info_panel.h"
#include "imaging/picture_file_filter.h"

namespace lumbrisk {

namespace {

QString FromUtf8(std::string_view text)
{
    // The size is passed explicitly because a string_view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FileNameOf(const QString& name)
{
    // encodeName gives the local 8-bit bytes of the name, which std::filesystem and the panel
    // take.
    return QFile::encodeName(name).toStdString();
}

bool IsFile(const std::string& path)
{
    // The error_code overload makes a missing or unreadable path count as false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Qt's name filters ("All pictures (*.bmp *.rle)") for an open-dialog filter text
// ("All pictures|*.bmp;*.rle|..."), one per pair, in the same order.
QStringList NameFiltersOf(std::string_view filterText)
{
    QStringList filters;
    const QStringList parts = FromUtf8(filterText).split(QLatin1Char('|'));
    // A trailing description with no pattern after it is dropped. "All pictures|*.bmp;*.rle"
    // splits into 2 parts and gives one filter, "All pictures (*.bmp *.rle)".
    for (qsizetype pair = 0; pair + 1 < parts.size(); pair += 2) {
        // SkipEmptyParts drops the empty patterns left by ";;" or a trailing ";".
        QStringList patterns = parts[pair + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        filters.append(parts[pair] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

}  // namespace

std::string FirstQuotedName(std::string_view text)
{
    const size_t open = text.find('"');
    // Text without any quote is taken unchanged as the name.
    if (open == std::string_view::npos)
        return std::string(text);
    const size_t close = text.find('"', open + 1);
    // An unclosed quote runs to the end of the text: for 'x "a.jpg', open is 2 and end is 8, so
    // the result is "x " plus "a.jpg".
    const size_t end = close == std::string_view::npos ? text.size() : close;
    return std::string(text.substr(0, open)) + std::string(text.substr(open + 1, end - open - 1));
}

TPictureDialog::TPictureDialog(TPictureDialogMode mode, QWidget* parent)
    : QFileDialog(parent), Mode_(mode), Panel_(new TPictureInfoPanel(this)), RecentFolders_(new QComboBox(this))
{
    // The layout and child widgets used below exist only in Qt's own dialog, not in a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    setObjectName(QStringLiteral("PictureDialog"));
    const bool save = Mode_ == TPictureDialogMode::Save;
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // ExistingFiles allows several existing files in both Open and SelectMultiple modes.
    setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
    setWindowTitle(save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    // These replace the Open title and the accept label set just above.
    if (Mode_ == TPictureDialogMode::SelectMultiple) {
        setWindowTitle(QStringLiteral("Select multiple images..."));
        setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    }
    // The save mode has no filter until SetSaveFilter sets one.
    if (!save) {
        FilterText_ = PictureOpenFilter();
        setNameFilters(NameFiltersOf(FilterText_));
    }

    AttachSidePanel();
    if (Mode_ == TPictureDialogMode::SelectMultiple)
        AttachSelectAllPanel();

    // The first popup item does what the dialog's own button does, under its caption.
    const QString acceptCaption =
        save ? QStringLiteral("&Save")
             : (Mode_ == TPictureDialogMode::SelectMultiple ? QStringLiteral("&Select") : QStringLiteral("&Open"));
    // In both open modes the item is enabled only while a picture is shown; in save mode it stays
    // enabled.
    Panel_->SetOpenItem(acceptCaption, !save);
    // accept passes through the overridden done, so the chosen files are collected as for the
    // dialog's button.
    connect(Panel_, &TPictureInfoPanel::OpenRequested, this, [this] { accept(); });
    // The file name box holds the current name, however it got there (a click in the list, typing,
    // selectFile); Qt names no signal for it, so its edit is found by the name Qt gives it.
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    Q_ASSERT(nameEdit != nullptr);
    connect(nameEdit, &QLineEdit::textChanged, this, &TPictureDialog::ShowNamedFile);
}

void TPictureDialog::ShowNamedFile(const QString& text)
{
    // An empty name is passed to the panel as an empty file name.
    if (text.isEmpty()) {
        Panel_->ShowFile({});
        return;
    }
    const std::string named = FileNameOf(directory().absoluteFilePath(text));
    // Text that names an existing file, or that has no quotes, is shown as it is. A quoted list
    // such as '"a.jpg" "b.jpg"' falls through so that its first name is previewed.
    if (IsFile(named) || !text.contains(QLatin1Char('"'))) {
        Panel_->ShowFile(named);
        return;
    }
    const std::string quoted = FirstQuotedName(FileNameOf(text));
    const std::string first = FileNameOf(directory().absoluteFilePath(QFile::decodeName(quoted.c_str())));
    // If the first quoted name is not a file, the path built from the whole text is shown instead.
    Panel_->ShowFile(IsFile(first) ? first : named);
}

void TPictureDialog::AttachSidePanel()
{
    // qobject_cast gives null when the dialog's layout is not a grid; the side column is then
    // appended to whatever layout there is.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(RecentFolders_);
    column->addWidget(Panel_, 1);
    RecentFolders_->setObjectName(QStringLiteral("RecentFolders"));
    RecentFolders_->setToolTip(QStringLiteral("Recent folders"));
    // Choosing an entry shows that folder; the typed name stays as it was.
    connect(RecentFolders_, &QComboBox::activated, this,
            [this](int index) { setDirectory(RecentFolders_->itemData(index).toString()); });
    if (grid != nullptr)
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        layout()->addWidget(side);
}

void TPictureDialog::AttachSelectAllPanel()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    ThisFolderBox_ = new QCheckBox(QStringLiteral("from this folder;"), panel);
    SubfoldersBox_ = new QCheckBox(QStringLiteral("from subfolders"), panel);
    SelectAllButton_ = new QPushButton(QStringLiteral("Select all"), panel);
    row->addWidget(ThisFolderBox_);
    row->addWidget(SubfoldersBox_);
    row->addStretch(1);
    row->addWidget(SelectAllButton_);
    // The button stays disabled until at least one of the two boxes is checked.
    SelectAllButton_->setEnabled(false);
    const auto updateButton = [this] {
        SelectAllButton_->setEnabled(ThisFolderBox_->isChecked() || SubfoldersBox_->isChecked());
    };
    connect(ThisFolderBox_, &QCheckBox::toggled, this, updateButton);
    connect(SubfoldersBox_, &QCheckBox::toggled, this, updateButton);
    connect(SelectAllButton_, &QPushButton::clicked, this, &TPictureDialog::SelectAll);
    // Below the file list: the side column keeps the last grid column.
    if (grid != nullptr)
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount() - 1);
    else
        layout()->addWidget(panel);
}

void TPictureDialog::SetFolders(const TDialogFolders& folders)
{
    // An empty start folder leaves the dialog in its current directory.
    if (!folders.StartFolder.empty())
        setDirectory(FromUtf8(folders.StartFolder));
    RecentFolders_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const std::string& folder : folders.Recent)
        RecentFolders_->addItem(folderIcon, FromUtf8(folder), FromUtf8(folder));
    // The first entry is shown, or no entry when the list is empty.
    RecentFolders_->setCurrentIndex(RecentFolders_->count() > 0 ? 0 : -1);
    Panel_->SetOptions(folders.Options);
}

int32_t TPictureDialog::Options() const
{
    return Panel_->Options();
}

void TPictureDialog::SetMemoryLimit(uint64_t memoryLimit)
{
    Panel_->SetMemoryLimit(memoryLimit);
}

void TPictureDialog::SetSaveFilter(const std::string& description, const std::string& pattern,
                                   const std::string& defaultSuffix)
{
    // The save filter is stored in the same "description|pattern" form as the open filter, so
    // NameFiltersOf and ListFilesByFilter read a single format.
    FilterText_ = description + "|" + pattern;
    setNameFilters(NameFiltersOf(FilterText_));
    setDefaultSuffix(FromUtf8(defaultSuffix));
}

bool TPictureDialog::Execute()
{
    // By the time exec returns Accepted, done has already collected Files_ and Folder_.
    return exec() == QDialog::Accepted;
}

void TPictureDialog::SelectAll()
{
    // The flag and the folder are set before done, so CollectChosenFiles takes the Select all
    // branch for this folder.
    SelectedAll_ = true;
    SelectAllFolder_ = FileNameOf(directory().absolutePath());
    // Calling done directly accepts the dialog without the file dialog's own check of the typed
    // name.
    done(QDialog::Accepted);
}

void TPictureDialog::done(int result)
{
    if (result == QDialog::Accepted)
        CollectChosenFiles();
    QFileDialog::done(result);
}

void TPictureDialog::CollectChosenFiles()
{
    Files_.clear();
    if (SelectedAll_) {
        // This gives a 1-based index of the selected filter: the second filter gives 2, and a
        // filter not in the list (indexOf returns -1) gives 0.
        const auto filterIndex = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
        // SubfoldersBox_ exists here, because SelectAll is reached only from the Select all row of
        // the multiple-select mode.
        ListFilesByFilter(Files_, SelectAllFolder_, FilterText_, SubfoldersBox_->isChecked(), filterIndex);
        Folder_ = SelectAllFolder_;
        return;
    }
    for (const QString& name : selectedFiles())
        Files_.push_back(FileNameOf(name));
    // Folder_ is the parent folder of the first selected file, or empty when nothing is selected.
    Folder_ = Files_.empty() ? std::string() : std::filesystem::path(Files_.front()).parent_path().string();
}

}  // namespace lumbrisk

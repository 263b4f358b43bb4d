/*
 * A modal preferences dialog that edits its own copy of the preference record, Copy_, across four
 * tabs. Check boxes, lists, spin boxes and the sharing field are filled from Copy_ when the pages
 * are built and are written back only in accept. The Interface tree instead changes Copy_ the
 * moment a node is pressed or a character typed, through a table that ties each node to a record
 * field by member pointer, and then redraws every node's check or radio icon from Copy_. The
 * default-parameter radio buttons and profile list are translated to and from the record by
 * DefaultParamsControls and ChosenDefaultParams.
 */
#include "editor/preferences_dialog.h"

#include <array>
#include <string_view>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/default_params_choice.h"
#include "editor/help_topic.h"
#include "editor/profile_list.h"
#include "sharing/sharing_protocol.h"

namespace lumbrisk {

namespace {

// The topic the Help button passes to OpenHelpTopic.
constexpr int kHelpTopic = 135;

// One node of the "Interface" tree that acts on the record: a radio node sets its field to
// `Value`, a check node toggles its flag; the browse direction is checked while positive.
struct TInterfaceNode {
    std::string_view Group;  // empty: a node of its own at the top
    std::string_view Caption;
    // Member pointer to the byte a radio node sets; null for every check node.
    uint8_t TPrefsRecord::*Radio;
    // Member pointer to the flag a check node toggles; when this and Radio are both null the node
    // stands for ImageBrowseDirection, whose sign is flipped.
    bool TPrefsRecord::*Check;
    // Used only with Radio: the value stored on press and compared to decide whether the node
    // shows as on.
    int Value;
};

constexpr std::string_view kWindowSizeGroup = "Default image window size ";
constexpr std::string_view kArrangementGroup = "Default source and result images arrangement";
constexpr std::string_view kScaleGroup = "Default image scale";

// Nodes sharing a Group must be adjacent: the tree builder compares each node's group only with
// the header made just before it, so a group split by another node would get a second header. Each
// item stores its index here, so this order is also the lookup the tree uses.
constexpr std::array<TInterfaceNode, 13> kInterfaceNodes{{
    {kWindowSizeGroup, "Normal", &TPrefsRecord::InitWindowSize, nullptr, 0},
    {kWindowSizeGroup, "Maximized", &TPrefsRecord::InitWindowSize, nullptr, 2},
    {kArrangementGroup, "Arrange horizontally", &TPrefsRecord::InitImagesArrangement, nullptr, 0},
    {kArrangementGroup, "Arrange vertically", &TPrefsRecord::InitImagesArrangement, nullptr, 1},
    {kArrangementGroup, "Result only", &TPrefsRecord::InitImagesArrangement, nullptr, 2},
    {kScaleGroup, "Auto", &TPrefsRecord::InitImageScale, nullptr, 0},
    {kScaleGroup, "Fit in image window", &TPrefsRecord::InitImageScale, nullptr, 1},
    {kScaleGroup, "100% (1:1)", &TPrefsRecord::InitImageScale, nullptr, 2},
    {{}, "Show the close confirmation dialog", nullptr, &TPrefsRecord::WarnToSave, 0},
    {{}, "Close the image window after saving", nullptr, &TPrefsRecord::CloseAfterSaving, 0},
    {{},
     "Automatic switching to the Compression mode on pressing the Accept button",
     nullptr,
     &TPrefsRecord::AutoComprOnAccept,
     0},
    {{}, "Connected Luma and Chroma compression levels", nullptr, &TPrefsRecord::ConnectedLevels, 0},
    {{}, "Invert image dragging direction", nullptr, nullptr, 0},
}};

// These values index the icon array in ShowTreeStates, so its order must match; kNoPicture marks
// group headers.
enum TStatePicture { kNoPicture, kBoxOff, kBoxOn, kRadioOff, kRadioOn };

// The item data role holding the node's index in kInterfaceNodes.
constexpr int kNodeRole = Qt::UserRole;

// Example for the browse-direction node: ImageBrowseDirection 1 shows a checked box, and after one
// ActOn it is −1 and unchecked; a zero stays zero under negation and always shows unchecked.
int StatePicture(const TInterfaceNode& node, const TPrefsRecord& record)
{
    if (node.Radio != nullptr)
        return record.*node.Radio == node.Value ? kRadioOn : kRadioOff;
    const bool checked = node.Check != nullptr ? record.*node.Check : record.ImageBrowseDirection > 0;
    return checked ? kBoxOn : kBoxOff;
}

// Pressing a radio node that is already on stores the same value again, so it stays on; only check
// nodes and the browse direction change back on a second press.
void ActOn(const TInterfaceNode& node, TPrefsRecord& record)
{
    if (node.Radio != nullptr)
        record.*node.Radio = static_cast<uint8_t>(node.Value);
    else if (node.Check != nullptr)
        record.*node.Check = !(record.*node.Check);
    else
        record.ImageBrowseDirection = -record.ImageBrowseDirection;
}

// Draws the style's own check-box or radio indicator, sized by PM_IndicatorWidth, onto a
// transparent square so the tree shows the platform's look without real buttons.
QIcon StateIcon(const QStyle& style, int picture)
{
    const int size = style.pixelMetric(QStyle::PM_IndicatorWidth);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, size, size);
    option.state =
        QStyle::State_Enabled | (picture == kBoxOn || picture == kRadioOn ? QStyle::State_On : QStyle::State_Off);
    const bool radio = picture == kRadioOff || picture == kRadioOn;
    QPainter painter(&pixmap);
    style.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &painter);
    painter.end();
    return QIcon(pixmap);
}

// A string_view need not end in a null, so its size is passed along.
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* WrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QSpinBox* UpDown(const char* name, int minimum, int maximum, int step, int32_t value)
{
    auto* upDown = new QSpinBox;
    upDown->setObjectName(QString::fromLatin1(name));
    upDown->setRange(minimum, maximum);
    upDown->setSingleStep(step);
    // The positions are 16-bit; the range keeps every stored value inside it.
    upDown->setValue(static_cast<int>(value));
    return upDown;
}

// Hands the address to the desktop's URL handler; whether it opened is not checked.
void OpenAddress(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace

// The pages are built in this order and each reads Copy_ and creates the widgets accept later
// reads, so every Create*Page call must run before the dialog can be accepted.
TPreferencesDialog::TPreferencesDialog(const TPrefsRecord& preferences, std::vector<std::string> profileNames,
                                       TSharingAddresses addresses, QWidget* parent)
    : QDialog(parent), Copy_(preferences), ProfileNames_(std::move(profileNames)), Addresses_(std::move(addresses))
{
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("PreferencesForm"));
    setModal(true);

    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl"));
    // Every page's tab in sight, and the interface tree's longest node in one line.
    pages->setUsesScrollButtons(false);
    setMinimumWidth(540);
    pages->addTab(CreateGeneralPage(), QStringLiteral("General"));
    pages->addTab(CreateEnginePage(), QStringLiteral("Compression Engine"));
    pages->addTab(CreateInterfacePage(), QStringLiteral("Interface"));
    pages->addTab(CreateOnlinePage(), QStringLiteral("Online Services"));

    auto* helpButton = new QPushButton(QStringLiteral("&Help"));
    auto* okButton = new QPushButton(QStringLiteral("&OK"));
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    okButton->setObjectName(QStringLiteral("OKButton"));
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter in any field presses OK.
    okButton->setDefault(true);
    connect(helpButton, &QPushButton::clicked, this, [] { OpenHelpTopic(kHelpTopic); });
    // accept is virtual, so this reaches the override below, which writes the controls into Copy_
    // before closing.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

QWidget* TPreferencesDialog::CreateGeneralPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* windowGroup = new QGroupBox(QStringLiteral(" Main &Window "));
    auto* windowLayout = new QVBoxLayout(windowGroup);
    SaveWindowSizeCheck_ = new QCheckBox(QStringLiteral("Save window size"));
    SaveWindowPosCheck_ = new QCheckBox(QStringLiteral("Save window position"));
    SaveToolbarsPosCheck_ = new QCheckBox(QStringLiteral("Save toolbar positions"));
    SaveWindowSizeCheck_->setObjectName(QStringLiteral("SaveWindowSizeCheck"));
    SaveWindowPosCheck_->setObjectName(QStringLiteral("SaveWindowPosCheck"));
    SaveToolbarsPosCheck_->setObjectName(QStringLiteral("SaveToolbarsPosCheck"));
    SaveWindowSizeCheck_->setChecked(Copy_.SaveWindowSize);
    SaveWindowPosCheck_->setChecked(Copy_.SaveWindowPos);
    SaveToolbarsPosCheck_->setChecked(Copy_.SaveToolbarsPos);
    windowLayout->addWidget(SaveWindowSizeCheck_);
    windowLayout->addWidget(SaveWindowPosCheck_);
    windowLayout->addWidget(SaveToolbarsPosCheck_);
    layout->addWidget(windowGroup);

    auto* mailGroup = new QGroupBox(QStringLiteral(" E-&mail "));
    auto* mailLayout = new QGridLayout(mailGroup);
    mailLayout->addWidget(WrappedLabel(QStringLiteral("Determines the method to create e-mails with attached images.")),
                          0, 0, 1, 2);
    EmailMethodList_ = new QComboBox;
    EmailMethodList_->setObjectName(QStringLiteral("EmailMethodList"));
    EmailMethodList_->addItems(
        {QStringLiteral("MAPI"), QStringLiteral("MIME EML"), QStringLiteral("MIME MSG"), QStringLiteral("MAILTO")});
    EmailMethodList_->setCurrentIndex(Copy_.EmailMethod);
    mailLayout->addWidget(new QLabel(QStringLiteral("Method:")), 1, 0);
    mailLayout->addWidget(EmailMethodList_, 1, 1);
    layout->addWidget(mailGroup);

    auto* paramsGroup = new QGroupBox(QStringLiteral(" Default Compression &Parameters "));
    auto* paramsLayout = new QVBoxLayout(paramsGroup);
    // The button ids equal their caption indexes; id 2 is the option that uses the profile list.
    DefaultParamsButtons_ = new QButtonGroup(page);
    const std::array<const char*, 3> captions = {"Reset to program default values",
                                                 "Load the most recently used profile",
                                                 "Load the following compression profile:"};
    for (int index = 0; index < 3; ++index) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[static_cast<std::size_t>(index)]));
        button->setObjectName(QStringLiteral("DefaultParamsButton%1").arg(index));
        DefaultParamsButtons_->addButton(button, index);
        paramsLayout->addWidget(button);
    }
    DefaultProfileList_ = new QComboBox;
    DefaultProfileList_->setObjectName(QStringLiteral("DefaultProfileList"));
    // Index 0 is a prompt, so every profile name sits one place after its position in
    // ProfileNames_.
    DefaultProfileList_->addItem(QStringLiteral("Choose a name of profile from the list..."));
    for (const std::string& name : ProfileNames_)
        DefaultProfileList_->addItem(QString::fromStdString(name));
    paramsLayout->addWidget(DefaultProfileList_);
    layout->addWidget(paramsGroup);
    layout->addStretch();

    const TDefaultParamsControls controls =
        DefaultParamsControls(Copy_.InitComprParams, Copy_.NameDefProfile, ProfileNames_);
    DefaultParamsButtons_->button(controls.Button)->setChecked(true);
    DefaultProfileList_->setCurrentIndex(controls.ListIndex);
    DefaultProfileList_->setEnabled(controls.ListEnabled);
    // In an exclusive group, leaving the third button fires idToggled(2, false), which disables
    // the list again; toggles of ids 0 and 1 are ignored.
    connect(DefaultParamsButtons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (id == 2)
            DefaultProfileList_->setEnabled(checked);
    });
    return page;
}

QWidget* TPreferencesDialog::CreateEnginePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* delayGroup = new QGroupBox(QStringLiteral(" Delay "));
    auto* delayLayout = new QGridLayout(delayGroup);
    delayLayout->addWidget(
        WrappedLabel(QStringLiteral(
            "You can change the time interval to start applying of changed parameters (in automatic mode). ")),
        0, 0, 1, 2);
    DelayUpDown_ = UpDown("DelayUpDown", 100, 5000, 100, Copy_.ComprDelay);
    // The number is changed by the arrows only.
    if (auto* edit = DelayUpDown_->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    delayLayout->addWidget(new QLabel(QStringLiteral("Interval, msec (1 sec = 1000 msec) :")), 1, 0);
    delayLayout->addWidget(DelayUpDown_, 1, 1);
    layout->addWidget(delayGroup);

    auto* priorityGroup = new QGroupBox(QStringLiteral(" Priority "));
    auto* priorityLayout = new QVBoxLayout(priorityGroup);
    priorityLayout->addWidget(WrappedLabel(QStringLiteral(
        "The priority of the compression against the other programs running at the same time. A higher priority "
        "gives results sooner and leaves less time to the rest.")));
    PriorityList_ = new QComboBox;
    PriorityList_->setObjectName(QStringLiteral("PriorityList"));
    PriorityList_->addItems({QStringLiteral("Lowest"), QStringLiteral("Low"), QStringLiteral("Normal"),
                             QStringLiteral("High"), QStringLiteral("Highest")});
    PriorityList_->setCurrentIndex(Copy_.ComprPriority);
    priorityLayout->addWidget(PriorityList_);
    layout->addWidget(priorityGroup);

    auto* targetGroup = new QGroupBox(QStringLiteral(" Target Value "));
    auto* targetLayout = new QGridLayout(targetGroup);
    targetLayout->addWidget(WrappedLabel(QStringLiteral("Parameters used to gain the defined File Size / CR.")), 0, 0,
                            1, 2);
    MaxDiffUpDown_ = UpDown("MaxDiffUpDown", 1, 50, 1, Copy_.ComprRatioMaxDiff);
    MaxAttemptsUpDown_ = UpDown("MaxAttemptsUpDown", 3, 100, 1, Copy_.ComprRatioMaxNumAppr);
    targetLayout->addWidget(new QLabel(QStringLiteral("Maximum difference, % :")), 1, 0);
    targetLayout->addWidget(MaxDiffUpDown_, 1, 1);
    targetLayout->addWidget(new QLabel(QStringLiteral("Maximum number of attempts to match:")), 2, 0);
    targetLayout->addWidget(MaxAttemptsUpDown_, 2, 1);
    layout->addWidget(targetGroup);
    layout->addStretch();
    return page;
}

QWidget* TPreferencesDialog::CreateInterfacePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    InterfaceTree_ = new QTreeWidget;
    InterfaceTree_->setObjectName(QStringLiteral("InterfaceTree"));
    InterfaceTree_->setHeaderHidden(true);
    InterfaceTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InterfaceTree_->setItemsExpandable(false);
    InterfaceTree_->setExpandsOnDoubleClick(false);
    // The last group header made, reset by a top-level node so the next group always starts a new
    // header.
    QTreeWidgetItem* group = nullptr;
    for (std::size_t index = 0; index < kInterfaceNodes.size(); ++index) {
        const TInterfaceNode& node = kInterfaceNodes[index];
        QTreeWidgetItem* item = nullptr;
        if (node.Group.empty()) {
            group = nullptr;
            item = new QTreeWidgetItem(InterfaceTree_);
        } else {
            if (group == nullptr || group->text(0) != FromView(node.Group)) {
                group = new QTreeWidgetItem(InterfaceTree_);
                group->setText(0, FromView(node.Group));
                // Headers get no kNodeRole, which is how ShowTreeStates and ActOnTreeItem tell
                // them from nodes.
                group->setData(0, kStatePictureRole, kNoPicture);
            }
            item = new QTreeWidgetItem(group);
        }
        item->setText(0, FromView(node.Caption));
        item->setData(0, kNodeRole, static_cast<int>(index));
    }
    // With user expansion switched off, expanding everything once keeps every group open for good.
    InterfaceTree_->expandAll();
    ShowTreeStates();
    // itemPressed acts on the mouse press itself, so a node changes as soon as the button goes
    // down anywhere on its row.
    connect(InterfaceTree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item) { ActOnTreeItem(item); });
    // Typed characters reach eventFilter before the tree's own key handling.
    InterfaceTree_->installEventFilter(this);
    layout->addWidget(InterfaceTree_);
    return page;
}

QWidget* TPreferencesDialog::CreateOnlinePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral(" Snapcellar "));
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(
        WrappedLabel(QStringLiteral(
            "Enter your Snapcellar ID, or the URL of your control page on Quorvane's Snapcellar service. You can "
            "open your control page in your Internet browser, then copy/paste its URL (address).")),
        0, 0, 1, 2);
    SharingIDEdit_ = new QLineEdit;
    SharingIDEdit_->setObjectName(QStringLiteral("SharingIDEdit"));
    groupLayout->addWidget(new QLabel(QStringLiteral("ID/URL:")), 1, 0);
    groupLayout->addWidget(SharingIDEdit_, 1, 1);
    auto* termsLabel = new QLabel(QStringLiteral("<a href=\"terms\">Terms of service</a>"));
    termsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(termsLabel, &QLabel::linkActivated, this, [this] { OpenAddress(TermsAddress(Addresses_)); });
    ControlPageButton_ = new QPushButton(QStringLiteral("&Go to my Snapcellar..."));
    ControlPageButton_->setObjectName(QStringLiteral("ControlPageButton"));
    // Keeps Enter in the ID field from pressing this button instead of OK.
    ControlPageButton_->setAutoDefault(false);
    connect(ControlPageButton_, &QPushButton::clicked, this,
            [this] { OpenAddress(ControlPageAddress(Addresses_, SharingIDEdit_->text().toStdString())); });
    groupLayout->addWidget(termsLabel, 2, 0);
    groupLayout->addWidget(ControlPageButton_, 2, 1, Qt::AlignRight);
    layout->addWidget(group);
    layout->addStretch();

    // Connected before the text is set so a stored ID passes through the same trimming; the
    // explicit call then covers an empty ID, where setText emits no textChanged and the button
    // would keep its default state.
    connect(SharingIDEdit_, &QLineEdit::textChanged, this, &TPreferencesDialog::SharingTextChanged);
    SharingIDEdit_->setText(QString::fromStdString(Copy_.SharingUserID));
    SharingTextChanged();
    return page;
}

// The replacing setText emits textChanged again, so that second pass sets the button state for the
// trimmed text; returning here avoids doing it twice.
void TPreferencesDialog::SharingTextChanged()
{
    const QString text = SharingIDEdit_->text();
    // A longer text is a pasted address: only the identifier in it stays.
    if (text.size() > static_cast<qsizetype>(kSharingIDLength)) {
        SharingIDEdit_->setText(QString::fromStdString(ParseSharingID(text.toStdString())));
        return;
    }
    // Only text exactly as long as an identifier enables the control-page button; anything shorter
    // disables it.
    ControlPageButton_->setEnabled(text.size() == static_cast<qsizetype>(kSharingIDLength));
}

// Every node is redrawn from Copy_, not just the pressed one, so the other radios of a group
// switch off together when one is pressed.
void TPreferencesDialog::ShowTreeStates()
{
    const std::array<QIcon, 5> icons = {QIcon(), StateIcon(*style(), kBoxOff), StateIcon(*style(), kBoxOn),
                                        StateIcon(*style(), kRadioOff), StateIcon(*style(), kRadioOn)};
    for (QTreeWidgetItemIterator it(InterfaceTree_); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        const QVariant node = item->data(0, kNodeRole);
        if (!node.isValid())
            continue;
        // The picture is also stored under kStatePictureRole next to the icon.
        const int picture = StatePicture(kInterfaceNodes[static_cast<std::size_t>(node.toInt())], Copy_);
        item->setData(0, kStatePictureRole, picture);
        item->setIcon(0, icons[static_cast<std::size_t>(picture)]);
    }
}

void TPreferencesDialog::ActOnTreeItem(QTreeWidgetItem* item)
{
    // currentItem gives null when nothing is selected and a key is typed.
    if (item == nullptr)
        return;
    const QVariant node = item->data(0, kNodeRole);
    if (!node.isValid())
        return;  // a group header
    ActOn(kInterfaceNodes[static_cast<std::size_t>(node.toInt())], Copy_);
    ShowTreeStates();
}

bool TPreferencesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A typed character acts on the selected node; the keys that move, confirm or cancel keep
    // their own meaning.
    if (watched == InterfaceTree_ && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Arrows give no text, and Enter and Escape give control characters, so only printable
        // keys such as the space bar act; returning true also keeps the tree from using the key to
        // search its items.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            ActOnTreeItem(InterfaceTree_->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Tree changes are already in Copy_; this copies in the rest of the controls and leaves the record
// fields without a control untouched.
void TPreferencesDialog::accept()
{
    Copy_.SaveWindowSize = SaveWindowSizeCheck_->isChecked();
    Copy_.SaveWindowPos = SaveWindowPosCheck_->isChecked();
    Copy_.SaveToolbarsPos = SaveToolbarsPosCheck_->isChecked();
    // A stored index outside a list shows no item and stays as it was.
    if (EmailMethodList_->currentIndex() >= 0)
        Copy_.EmailMethod = static_cast<uint8_t>(EmailMethodList_->currentIndex());
    if (PriorityList_->currentIndex() >= 0)
        Copy_.ComprPriority = static_cast<uint8_t>(PriorityList_->currentIndex());

    // checkedId is −1 when no button is checked; the chosen profile index still counts the prompt
    // at index 0.
    const TDefaultParams chosen =
        ChosenDefaultParams(DefaultParamsButtons_->checkedId(), DefaultProfileList_->currentIndex(), ProfileNames_);
    Copy_.InitComprParams = chosen.InitComprParams;
    if (chosen.NameChosen)
        Copy_.NameDefProfile = FirstCharacters(chosen.NameDefProfile, kMaxProfileNameLength);

    // The spin boxes' ranges keep each value within the bounds set in CreateEnginePage.
    Copy_.ComprDelay = DelayUpDown_->value();
    Copy_.ComprRatioMaxDiff = MaxDiffUpDown_->value();
    Copy_.ComprRatioMaxNumAppr = MaxAttemptsUpDown_->value();
    // Parsed again so only the identifier part of whatever text is left gets stored.
    Copy_.SharingUserID = ParseSharingID(SharingIDEdit_->text().toStdString());
    // Called last because it ends the dialog, and the caller may read the record as soon as it
    // returns.
    QDialog::accept();
}

}  // namespace lumbrisk

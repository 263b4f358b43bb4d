// The modal "Preferences" dialog: four pages ("General", "Compression Engine", "Interface",
// "Online Services") over a copy of the preferences record. OK copies every control back into
// the copy, which the caller then takes; Cancel (or Esc) leaves it unused.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "batch/preferences.h"
#include "sharing/sharing_addresses.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumbrisk {

class TPreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // The item data role holding an interface tree node's state picture: 1 unchecked box,
    // 2 checked box, 3 radio button off, 4 radio button on (0 for a group header).
    static constexpr int kStatePictureRole = Qt::UserRole + 1;

    // `profileNames` fill the default-profile list in the order given; `addresses` lead to the
    // service's pages.
    TPreferencesDialog(const TPrefsRecord& preferences, std::vector<std::string> profileNames,
                       TSharingAddresses addresses, QWidget* parent = nullptr);

    // The edited copy; after OK it holds every control's value.
    const TPrefsRecord& Preferences() const { return Copy_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateEnginePage();
    QWidget* CreateInterfacePage();
    QWidget* CreateOnlinePage();
    void ActOnTreeItem(QTreeWidgetItem* item);
    void ShowTreeStates();
    void SharingTextChanged();

    TPrefsRecord Copy_;
    std::vector<std::string> ProfileNames_;
    TSharingAddresses Addresses_;

    QCheckBox* SaveWindowSizeCheck_ = nullptr;
    QCheckBox* SaveWindowPosCheck_ = nullptr;
    QCheckBox* SaveToolbarsPosCheck_ = nullptr;
    QComboBox* EmailMethodList_ = nullptr;
    QButtonGroup* DefaultParamsButtons_ = nullptr;
    QComboBox* DefaultProfileList_ = nullptr;
    QSpinBox* DelayUpDown_ = nullptr;
    QComboBox* PriorityList_ = nullptr;
    QSpinBox* MaxDiffUpDown_ = nullptr;
    QSpinBox* MaxAttemptsUpDown_ = nullptr;
    QTreeWidget* InterfaceTree_ = nullptr;
    QLineEdit* SharingIDEdit_ = nullptr;
    QPushButton* ControlPageButton_ = nullptr;
};

}  // namespace lumbrisk

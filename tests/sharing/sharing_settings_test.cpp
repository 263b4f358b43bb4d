// The settings that hold the user identifier stay private to their owner, and the services'
// base addresses come from the settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/settings_store.h"
#include "sharing/sharing_addresses.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

mode_t PermissionsOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

void WriteIdentifier(const std::filesystem::path& file)
{
    TSettingsStore store(file);
    store.Open(kLumbriskKeyPath);
    store.WriteString("SharingUserID", "abcd1234");
    store.Close();
}

TEST(SharingSettingsTest, TheSettingsFileIsReadableByItsOwnerAlone)
{
    testing::TScratchFolder folder;
    const std::filesystem::path created = folder.Path() / "new.conf";
    WriteIdentifier(created);
    EXPECT_EQ(PermissionsOf(created), 0600);

    // A file that others could read before is closed to them by the next save.
    const std::filesystem::path open =
        folder.WriteFile("open.conf", "# Quorvane Lumbrisk settings\n# end of settings\n");
    ::chmod(open.c_str(), 0644);
    WriteIdentifier(open);
    EXPECT_EQ(PermissionsOf(open), 0600);

    // So is the copy kept of a damaged file.
    const std::filesystem::path damaged =
        folder.WriteFile("damaged.conf", "[Software\\Quorvane\\Lumbrisk]\nSharingUserID=abcd1234\n");
    ::chmod(damaged.c_str(), 0644);
    WriteIdentifier(damaged);
    EXPECT_EQ(PermissionsOf(damaged), 0600);
    EXPECT_EQ(PermissionsOf(folder.Path() / "damaged.conf.corrupt"), 0600);
}

TEST(SharingSettingsTest, BaseAddressesComeFromTheSettingsWhenTheyCanServe)
{
    testing::TScratchFolder folder;
    const std::filesystem::path file = folder.Path() / "settings.conf";
    {
        TSettingsStore store(file);
        store.Open(kLumbriskKeyPath);
        EXPECT_EQ(ReadSharingAddresses(store).Snapcellar, TSharingAddresses{}.Snapcellar);
        store.WriteString(kSnapcellarAddressName, "http://127.0.0.1:8080/");
        store.WriteString(kGlimmerbayAddressName, "http://glimmerbay.example.com");
        store.Close();
    }
    TSettingsStore store(file);
    store.Open(kLumbriskKeyPath);
    const TSharingAddresses addresses = ReadSharingAddresses(store);
    EXPECT_EQ(addresses.Snapcellar, "http://127.0.0.1:8080");
    EXPECT_EQ(addresses.Glimmerbay, TSharingAddresses{}.Glimmerbay);  // plain http elsewhere is refused
    EXPECT_EQ(TSharingAddresses{}.Glimmerbay.rfind("https://", 0), 0u);
    EXPECT_EQ(TSharingAddresses{}.Snapcellar.rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace lumbrisk

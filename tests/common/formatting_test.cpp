/*
 * Checks the text that FormatKBytes and FormatDownloadTime produce, first under the default locale
 * and then with a decimal comma in force, once through the C++ global locale and once through the
 * C library's LC_NUMERIC. The same helper runs all three times, so any output that picked up the
 * process locale would show a comma and fail against the fixed expectations.
 */
#include "common/formatting.h"

#include <clocale>
#include <cstdlib>
#include <locale>

#include <gtest/gtest.h>

#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

struct TSizeCase {
    int64_t Bytes;
    const char* Expected;
};

// Uses only non-fatal EXPECTs, so a test that changes global state before calling it always
// reaches its own restore afterwards.
void ExpectFormattedSizesAndTimes()
{
    // The decimals follow the unrounded kilobytes: 10239 bytes is 9.999 KB and prints "10.00",
    // while 10240 prints "10.0", and 1023999 (999.999 KB) prints "1000.0".
    const TSizeCase kilobytes[] = {
        {0, "0.00"},          {1024, "1.00"},    {10239, "10.00"}, {10240, "10.0"},
        {1023999, "1000.0"},  {1024000, "1000"}, {1152, "1.12"},  // 1.125: an exact tie goes to even
        {5 * 1048576, "5120"}};
    for (const TSizeCase& testCase : kilobytes)
        EXPECT_EQ(FormatKBytes(testCase.Bytes), testCase.Expected) << testCase.Bytes;

    // Each expectation matches the byte count divided by 7000 when SlowLine is false and by 3600
    // when it is true; for example, 3600 bytes gives 0.514 → "0.51" fast and 1.0 → "1.0" slow.
    const struct {
        int64_t Bytes;
        bool SlowLine;
        const char* Expected;
    } times[] = {
        {3600, false, "0.51"},    {3600, true, "1.0"},
        {0, false, "0.00"},       {6999, false, "1.00"},  // 0.9999 s: the decimals follow the unrounded time
        {699999, false, "100.0"}, {700000, false, "100"},
        {359999, true, "100.0"},  {1000000, true, "278"},
    };
    for (const auto& testCase : times)
        EXPECT_EQ(FormatDownloadTime(testCase.Bytes, testCase.SlowLine), testCase.Expected)
            << testCase.Bytes << (testCase.SlowLine ? " slow" : " fast");
}

TEST(Formatting, SizesAndDownloadTimes)
{
    ExpectFormattedSizesAndTimes();
}

TEST(Formatting, AProcessLocaleWithDecimalCommaChangesNothing)
{
    // A numpunct facet whose only change is a comma as the decimal point; the std::locale
    // constructor takes over the object made with new and frees it with the locale.
    struct TCommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the previous global locale, which is kept here so that it can be
    // put back once the checks are done.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new TCommaPoint));
    ExpectFormattedSizesAndTimes();
    std::locale::global(savedGlobal);
}

TEST(Formatting, ACLocaleWithDecimalCommaChangesNothing)
{
    testing::TScratchFolder folder;
    // Only LC_NUMERIC is switched, since that category decides the decimal point used by
    // printf-style formatting.
    bool usable = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!usable) {
        // Build the locale into the scratch folder when the system has not generated it; this
        // needs the locale sources but no rights beyond our own folder.
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder.Path().string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        // std::system returns 0 only when localedef succeeded; LOCPATH then makes glibc look up
        // locale names in the scratch folder, and setlocale is tried again.
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", folder.Path().c_str(), 1);
            usable = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    // GTEST_SKIP returns from the test body, so LOCPATH has to be cleared before it rather than
    // after.
    if (!usable) {
        ::unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    // The probe shows that the C library now really prints a comma, so a pass of the helper means
    // the formatter ignores the locale, not that the locale failed to load.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%1.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale is in force
    ExpectFormattedSizesAndTimes();
    // Puts back the default numeric locale and environment so that later tests in the process see
    // a decimal point again.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
}

}  // namespace
}  // namespace lumbrisk

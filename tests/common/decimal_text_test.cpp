/*
 * Checks the decimal helpers: ParseDecimalInteger accepts only an optional single sign followed by
 * digits that fit in int32_t and gives nullopt otherwise, DecimalText writes negatives with a
 * leading minus, and DecimalIntegerOrThrow throws EConvertError on text that is not a number.
 */
#include "common/decimal_text.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

struct TParseCase {
    const char* Text;
    std::optional<int32_t> Expected;
};

TEST(DecimalText, ParsesOnlyWholeDecimalIntegers)
{
    // 2147483648 is one past the int32_t maximum and is rejected, while -2147483648 fits; a lone
    // sign, surrounding spaces, hex and fractions all fail.
    const TParseCase cases[] = {
        {"0", 0},
        {"-5", -5},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"12ab", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const TParseCase& testCase : cases)
        EXPECT_EQ(ParseDecimalInteger(testCase.Text), testCase.Expected) << '"' << testCase.Text << '"';
}

TEST(DecimalText, NegativeNumbersCarryALeadingMinus)
{
    EXPECT_EQ(DecimalText(-5), "-5");
    // INT32_MIN is the one int32_t value whose magnitude does not fit in int32_t.
    EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
}

TEST(DecimalText, NonNumberThrowsConvertError)
{
    EXPECT_THROW(DecimalIntegerOrThrow("7x"), EConvertError);
    EXPECT_EQ(DecimalIntegerOrThrow("-12"), -12);
}

}  // namespace
}  // namespace lumbrisk

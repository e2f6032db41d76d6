/*
 * Checks passesIntegerCheck against a table of UTF-16 texts, each case run as a test of its own
 * and named after the case. The table fixes the accepted form: leading spaces only, one optional
 * sign, then decimal digits within the signed 32-bit range, or hexadecimal digits after one of the
 * prefixes $, x, X, 0x or 0X, at most eight after leading zeros. Anything after the number is
 * refused, except that the text ends at its first NUL.
 */
#include "discovery/protocol/integercheck.h"

#include <gtest/gtest.h>
#include <string>

namespace netlocus {
namespace {

struct IntegerCase {
    const char* name;
    std::u16string text;
    bool accepted;
};

// Lets gtest show a failing case by its name instead of the bytes of the struct.
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.name;
}

class IntegerCheck : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerCheck, AcceptsExactlyThe32BitIntegerForms) {
    EXPECT_EQ(passesIntegerCheck(GetParam().text), GetParam().accepted);
}

using namespace std::string_literals;

// The s suffix builds each std::u16string with its full length. A char16_t pointer would stop at
// the first NUL and lose the text after it. NulFirst and NulAfterSign split the literal because
// u"\012" would read as one octal escape, not a NUL followed by "12".
const IntegerCase integerCases[] = {
    // Decimal forms.
    {"Plain", u"12", true},
    {"LeadingZeros", u"007", true},
    {"Zero", u"0", true},
    {"BlanksThenPlus", u"   +12", true},
    {"BlanksThenMinus", u"   -12", true},
    {"MinusZero", u"-0", true},
    {"Maximum", u"2147483647", true},
    {"Minimum", u"-2147483648", true},
    {"MaximumAfterManyZeros", u"000000000000002147483647", true},
    {"AboveMaximum", u"2147483648", false},
    {"PlusAboveMaximum", u"+2147483648", false},
    {"BelowMinimum", u"-2147483649", false},
    {"WrapsIn32Bits", u"4294967308", false},           // 2^32 + 12
    {"WrapsIn64Bits", u"18446744073709551628", false}, // 2^64 + 12
    {"LongRunOfDigits", std::u16string(5000, u'9'), false},

    // Hexadecimal forms.
    {"DollarPrefix", u"$1F", true},
    {"LowerXPrefix", u"x1F", true},
    {"UpperXPrefix", u"X1f", true},
    {"ZeroLowerXPrefix", u"0x1f", true},
    {"ZeroUpperXPrefix", u"0X1f", true},
    {"NegativeHex", u"-$10", true},
    {"EightDigits", u"0xFFFFFFFF", true},
    {"EightDigitsAfterLeadingZeros", u"$00000000FFFFFFFF", true},
    {"HexZero", u"x0", true},
    {"NineDigits", u"0x1FFFFFFFF", false},
    {"NineDigitsAfterLeadingZeros", u"$0001FFFFFFFF", false},
    {"HexWithoutPrefix", u"1F", false},
    {"BadHexDigit", u"0x1G", false},
    {"DoublePrefix", u"$0x1", false},
    {"BlankAfterPrefix", u"$ 1", false},
    {"SignAfterPrefix", u"$-1", false},

    // Nothing but a part of a number.
    {"Empty", u"", false},
    {"BlanksAlone", u"   ", false},
    {"SignAlone", u"+", false},
    {"MinusAlone", u"-", false},
    {"DollarAlone", u"$", false},
    {"XAlone", u"x", false},
    {"ZeroXAlone", u"0x", false},
    {"SignThenPrefixAlone", u"-0X", false},

    // Anything around the number.
    {"BlankBetweenSignAndNumber", u"- 12", false},
    {"TwoSigns", u"+-12", false},
    {"TrailingBlank", u"12 ", false},
    {"TrailingCR", u"12\r", false},
    {"DecimalPoint", u"1.0", false},
    {"LeadingTab", u"\t12", false},
    {"LeadingNoBreakSpace", u"\u00A012", false},
    {"ReplacementCharacter", u"12\uFFFD", false},
    {"FullwidthDigit", u"\uFF11", false},
    {"ArabicIndicDigit", u"\u0661", false},

    // Only the text before the first NUL counts.
    {"NulEndsTheNumber", u"7\0junk"s, true},
    {"NulAfterBlanks", u"  -$1F\0 1 2"s, true},
    {"NulFirst",
     u"\0"s
     u"12",
     false},
    {"NulAfterSign",
     u"+\0"s
     u"12",
     false},
};

// The generator uses each case's name as the test name, so every name in the table must be unique
// and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerCheck, testing::ValuesIn(integerCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace netlocus

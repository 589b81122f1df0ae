/*
 * Checks the digest helpers against known values: md5 returns upper-case hex and lowermd5
 * lower-case hex, both over the string's raw bytes, including embedded zeros. It also checks that
 * the request sign and the account-name key are built from these digests.
 */
#include <gtest/gtest.h>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"

namespace {

struct DigestCase {
    std::string text;
    std::string upper;
};

TEST(MyMD5Test, DigestsOverUtf8BytesInBothCases)
{
    const DigestCase cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        // UTF-8 bytes of the Chinese text, not 16-bit units.
        {"中文", "A7BAC2239FCDCB3A067903D8077C4A07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MyMD5::md5(c.text), c.upper);
        std::string lower = c.upper;
        // The lower-case expectation is derived from the upper one; the cast to unsigned char
        // keeps tolower defined for bytes above 127.
        for (char& ch : lower) {
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        }
        EXPECT_EQ(MyMD5::lowermd5(c.text), lower);
    }
}

TEST(MyMD5Test, ZeroBytesAreHashedNotCut)
{
    // The length argument keeps the zero byte and what follows it; building the string from a C
    // string would stop at the zero.
    EXPECT_EQ(MyMD5::md5(std::string("abc\0def", 7)), "A5E4D5963AE44C1F4BFB37B1A3D55A3C");
    EXPECT_NE(MyMD5::md5(std::string("abc\0def", 7)), MyMD5::md5("abc"));
    EXPECT_NE(MyMD5::lowermd5(std::string("pw\0", 3)), MyMD5::lowermd5("pw"));
}

TEST(MyMD5Test, ASignCoversAZeroByteInsideAParameter)
{
    const platform::Json plain = {{"password", "secret"}};
    const platform::Json withZero = {{"password", std::string("secret\0tail", 11)}};
    // With the same time value the two parameter sets differ only by the zero byte and tail, so
    // different signs show the sign covers the whole value.
    const auto a = TvHttpTool::makeNewParameter(plain, 1000.0);
    const auto b = TvHttpTool::makeNewParameter(withZero, 1000.0);
    EXPECT_NE(a["sign"], b["sign"]);
    // The expected sign is the upper-case md5 of the password value, then a fixed number string,
    // then a fixed suffix, joined in that order.
    EXPECT_EQ(b["sign"], MyMD5::md5(std::string("secret\0tail", 11) + "1001" + "Lp7Rw2Nx(TK4#Hzd_mVb%9Q"));
}

TEST(TvToolsHxKeyTest, AccountNameIsLowerMd5OfMemberNumberWithSuffix)
{
    // The key is lowermd5 of the input with vz appended: 32 hex characters, and the same input
    // always gives the same key.
    EXPECT_EQ(TvTools::GetHxKey("520"), MyMD5::lowermd5("520vz"));
    EXPECT_EQ(TvTools::GetHxKey("520").size(), 32u);
    EXPECT_EQ(TvTools::GetHxKey("520"), TvTools::GetHxKey("520"));
    // No trimming and no check of the input.
    EXPECT_NE(TvTools::GetHxKey(" 520 "), TvTools::GetHxKey("520"));
    // An empty input still yields a key, the digest of the suffix alone.
    EXPECT_EQ(TvTools::GetHxKey(""), MyMD5::lowermd5("vz"));
}

}  // namespace

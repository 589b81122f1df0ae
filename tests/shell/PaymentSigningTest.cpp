#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/services/Crypto.h"
#include "platform/services/OutsideServices.h"
#include "shell/payment/AlipayRequestConfig.h"
#include "shell/payment/DataSigner.h"
#include "shell/payment/Order.h"
#include "tests/support/LoopTest.h"

namespace {

// The public half of the program's built-in order-signing key.
const char* kPublicKey = "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDMCLMZrlPw+PqIcoyo7P4xVEUUIw6SRDoug3MyITzS8yAjwIZd9o3mzfGDq/lpnd+Qb0psmyLs1xQwJ5lIXXOcfwM9NBhYOanSF/Fb6jnHrGEkqz9+1r5ks3qj9Z7EaqKcUBJsHdSx4F9ySVbEU0+lLApBc2TGjEFfhcZ0Xl2FWQIDAQAB";

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(OrderTest, PairsFollowTheWalletsOrderAndValuesCannotBreakThem)
{
    Order only = Order::order();
    only.tradeNO = "1700000000123";
    EXPECT_EQ(only.description(), "&out_trade_no=1700000000123");

    Order full;
    full.partner = "p";
    full.seller = "s";
    full.tradeNO = "t";
    full.productName = "名";
    full.productDescription = "d";
    full.amount = "0.01";
    full.notifyURL = "n";
    full.service = "sv";
    full.paymentType = "1";
    full.inputCharset = "utf-8";
    full.itBPay = "30m";
    full.showUrl = "su";
    full.return_url = "r";
    full.rsaDate = "rd";
    full.appID = "a";
    full.extraParams = {{"x", "1"}};
    EXPECT_EQ(full.description(),
              "_input_charset=\"utf-8\"&body=\"d\"&it_b_pay=\"30m\"&notify_url=\"n\"&out_trade_no=t&partner=\"p\""
              "&payment_type=\"1\"&return_url=\"r\"&seller_id=\"s\"&service=\"sv\"&subject=\"名\"&total_fee=\"0.01\""
              "&show_url=\"su\"&sign_date=\"rd\"&app_id=\"a\"&x=\"1\"");

    Order hostile;
    hostile.productName = "a\"&total_fee=\"0";
    EXPECT_EQ(hostile.description(), "&subject=\"a%22%26total_fee=%220\"");
}

TEST(DataSignerTest, SignaturesVerifyWhateverTheKeyLayout)
{
    std::string key = AlipayRequestConfig::kPrivateKey;
    std::string broken;
    for (size_t i = 0; i < key.size(); ++i) {
        broken += key[i];
        if (i % 64 == 63) {
            broken += "\r\n";
        }
    }
    auto flat = RSADataSigner(key).signString("abc");
    auto wrapped = RSADataSigner(broken).signString("abc");
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat, wrapped);
    std::string base64 = unescape(*flat);
    EXPECT_EQ(base64.size(), 172u);  // 128 bytes of a 1024-bit key
    EXPECT_EQ(flat->find_first_of("+/="), std::string::npos);
    EXPECT_EQ(platform::crypto::base64Decode(base64).size(), 128u);

    RSADataVerifier verifier(kPublicKey);
    EXPECT_TRUE(verifier.verifyString("abc", base64));
    EXPECT_FALSE(verifier.verifyString("abd", base64));
    EXPECT_FALSE(verifier.verifyString("abc", "not base64 at all!"));
    EXPECT_FALSE(RSADataVerifier("garbage").verifyString("abc", base64));
    EXPECT_FALSE(RSADataSigner("garbage").signString("abc"));
    EXPECT_EQ(MD5DataSigner().signString("anything"), std::string());
    // The text is signed up to its first zero byte.
    EXPECT_EQ(RSADataSigner(key).signString(std::string("abc\0def", 7)), flat);

    // Escaping once: a raw and an escaped signature give the same text.
    EXPECT_EQ(AlipayRequestConfig::escapeOnce(base64), *flat);
    EXPECT_EQ(AlipayRequestConfig::escapeOnce(*flat), *flat);
}

TEST(DataSignerTest, Base64DecodingIsLenientAsTheDataCategoryWas)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"QU\nJD\r\n", "ABC"}, {"QUJDRA==", "ABCD"},
        {"", ""}, {"Q", ""}, {"=QUJD", ""}, {"QU*JD", "ABC"}, {"中文", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSDataBase64Additions::dataWithBase64EncodedString(c.text), c.bytes);
    }
    EXPECT_EQ(NSDataBase64Additions::base64Encoding("ABCD"), "QUJDRA==");
    EXPECT_EQ(NSDataBase64Additions::base64EncodingWithLineLength("ABCDEFGHIJKL", 6), "QUJDREVG\nR0hJSktM\n");
    EXPECT_EQ(RSADataSigner::formatPrivateKey("ab\ncd"), "-----BEGIN PRIVATE KEY-----\nabcd\n-----END PRIVATE KEY-----");
}

class PaymentTest : public testing_support::LoopTest {};

TEST_F(PaymentTest, PayingHandsTheSignedOrderToTheWalletOnce)
{
    auto& wallet = platform::WalletPayClient::shared();
    wallet.log.clear();
    int completions = 0;
    AlipayRequestConfig::payWithAppScheme("scheme", "order", std::nullopt, [&](const platform::Json&) { ++completions; });
    settle();
    EXPECT_TRUE(wallet.log.lines().empty());
    EXPECT_EQ(completions, 0);

    auto signature = AlipayRequestConfig::genSignedStringWithPrivateKey(AlipayRequestConfig::kPrivateKey, "x");
    ASSERT_TRUE(signature);
    platform::Json result;
    AlipayRequestConfig::alipayWithTradeNO("123", "商品", "描述", "0.01", signature,
                                           [&](const platform::Json& r) { result = r; });
    settle();
    EXPECT_EQ(result["resultStatus"], "9000");
    const std::string order = wallet.lastOrder();
    EXPECT_NE(order.find("&partner=\"3196475820934851\""), std::string::npos);
    EXPECT_NE(order.find("&notify_url=\"http://"), std::string::npos);
    EXPECT_NE(order.find("/a2a/alipay/notifyUrl\""), std::string::npos);
    // The signature already escaped by the signer is not escaped a second time.
    EXPECT_NE(order.find("&sign=\"" + *signature + "\"&sign_type=\"RSA\""), std::string::npos);
    EXPECT_EQ(order.find("%25"), std::string::npos);
    EXPECT_TRUE(wallet.log.contains("payWithWallet com.pomar314.Tovana"));
}

TEST_F(PaymentTest, TradeNumbersCountTenThousandthsOfASecond)
{
    loop().useManualClock(1700000000.12345);
    EXPECT_EQ(AlipayToolKit::genTradeNoWithTime(), "17000000001234");
}

}  // namespace

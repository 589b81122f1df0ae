/*
 * Builds an Alipay order and hands it to the wallet client for payment. The short entry points
 * fill most order fields from the class constants and forward to the full alipayWithPartner. That
 * function fills an Order, escapes the signature if one is given, and calls payWithAppScheme.
 * payWithAppScheme appends the signature to the order text and passes the wallet's JSON result to
 * complete. Signing itself is separate (genSignedStringWithPrivateKey), so the caller must supply
 * the signed string. Without one, no payment starts and complete is never called. AlipayToolKit
 * builds trade numbers from the main run loop's clock.
 */
#include "shell/payment/AlipayRequestConfig.h"

#include <cctype>
#include <cmath>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/services/OutsideServices.h"
#include "shell/payment/DataSigner.h"
#include "shell/payment/Order.h"

const char* const AlipayRequestConfig::kPartner = "3196475820934851";
const char* const AlipayRequestConfig::kSeller = "pay@lunavy.app";
const char* const AlipayRequestConfig::kService = "mobile.securitypay.pay";
const char* const AlipayRequestConfig::kPaymentType = "1";
const char* const AlipayRequestConfig::kInputCharset = "utf-8";
const char* const AlipayRequestConfig::kItBPay = "30m";
const char* const AlipayRequestConfig::kAppScheme = "com.pomar314.Tovana";
const char* const AlipayRequestConfig::kReturnHost = "m.pay.example.com";
const char* const AlipayRequestConfig::kPrivateKey =
    "MIICeAIBADANBgkqhkiG9w0BAQEFAASCAmIwggJeAgTJKoFPLAqTucixD/Y3+oulhQnj/jJXAIFsPxJAIv3ZdcAmHVRiNBBEzr74vpsL2KJz+Mzi76CaHrdqYkhKHMWmjAzyg9q/Ic42VOm4ntRP0RpkHobcBOBwZ79InvNykjO7bcDpishCYyth3WLwX3BXKnBND2IhWaErKMfZES+VisNzMXKWVaUKUTPDhDQFdT1Vjri+xWdP0SFAqxgf/GbeH86ro44iFXAoeS3z4HjeKSACLawadS0LVkpQ7X7Xo+CNo3UaGyLd0nGUJCBLhoLlU7ozPVDSgMr7boj7rUcekq7CCAoVxZC1xNwolUvqgSTphOkDVIa9UfMN+WcaMk9htD5nipEmzaPrr3URdsSUNYJyMSNnOcT35VA8Ir3T2KR4f4aVZNAeyGIgc0LlRu862nNTDubsHENNCj6ki8WAxlh4ZslvvNS7KgpEP0MBUn90AgAW7D4ytNz+kj6moNh1ShTK5HJ5TOAwaB1aT96JKXTg+MNhdB7hf7aZKsOZougLam5zTyONoF0xiQX90qK92G1GRIYJMZmOUU+dBR4vY7N0YfDhx1NqcncGkjaa/ZCGPdLY/b+tESmMNLJuB5YAio53Q+t992WDGVf1jnfT1T3a0gHYTTIMLYHi98HMFxVxLntId/l2gD7idfNLSB1CI1+ym5bGSi3n2k4TMopKPUouPp9fwNWY/znn0a1WuDYD97h0CNok706YIZVQyDvVMyN3AfJ2JtTEFPzl7E6gKcKmp8VRezFuR88cRBSsJp466aWP3JbhjZnkP48u0dCmLEUVtlAKOVr5Y2dB";

// Plain http on the shared service host, with a fixed path.
std::string AlipayRequestConfig::notifyURL()
{
    return std::string("http://") + TvHttpTool::kServiceHost + "/a2a/alipay/notifyUrl";
}

// Every field except the order data and signature comes from the class constants.
void AlipayRequestConfig::alipayWithTradeNO(const std::string& tradeNO, const std::string& productName,
                                            const std::string& productDescription, const std::string& amount,
                                            const std::optional<std::string>& signedString, Complete complete)
{
    alipayWithPartner(kPartner, kSeller, tradeNO, productName, productDescription, amount, notifyURL(), kService,
                      kPaymentType, kInputCharset, kItBPay, kPrivateKey, kAppScheme, signedString, std::move(complete));
}

// Like alipayWithTradeNO, but the caller also chooses the partner, seller, notify URL and timeout.
void AlipayRequestConfig::alipayWithPartner(const std::string& partner, const std::string& seller,
                                            const std::string& tradeNO, const std::string& productName,
                                            const std::string& productDescription, const std::string& amount,
                                            const std::string& notifyURL,
                                            const std::optional<std::string>& signedString, const std::string& itBPay,
                                            Complete complete)
{
    alipayWithPartner(partner, seller, tradeNO, productName, productDescription, amount, notifyURL, kService,
                      kPaymentType, kInputCharset, itBPay, kPrivateKey, kAppScheme, signedString, std::move(complete));
}

void AlipayRequestConfig::alipayWithPartner(const std::string& partner, const std::string& seller,
                                            const std::string& tradeNO, const std::string& productName,
                                            const std::string& productDescription, const std::string& amount,
                                            const std::string& notifyURL, const std::string& service,
                                            const std::string& paymentType, const std::string& inputCharset,
                                            const std::string& itBPay, const std::string& privateKey,
                                            const std::string& appScheme,
                                            const std::optional<std::string>& signedString, Complete complete)
{
    Order order = Order::order();
    order.partner = partner;
    order.seller = seller;
    order.tradeNO = tradeNO;
    order.productName = productName;
    order.productDescription = productDescription;
    order.amount = amount;
    order.notifyURL = notifyURL;
    order.service = service;
    order.paymentType = paymentType;
    order.inputCharset = inputCharset;
    order.itBPay = itBPay;
    // Always the fixed host, whatever the caller passes.
    order.return_url = kReturnHost;
    std::optional<std::string> escaped;
    if (signedString) {
        // Escaped here, so that any %XX sequences already in the signature are not escaped a
        // second time.
        escaped = escapeOnce(*signedString);
    }
    payWithAppScheme(appScheme, order.description(), escaped,
                     [complete = std::move(complete)](const platform::Json& result) {
                         if (complete) {
                             complete(result);
                         }
                     });
}

std::optional<std::string> AlipayRequestConfig::genSignedStringWithPrivateKey(const std::string& privateKey,
                                                                              const std::string& orderSpec)
{
    // The optional result lets signing yield no signature. Passed on as signedString, that means
    // no payment.
    return RSADataSigner(privateKey).signString(orderSpec);
}

void AlipayRequestConfig::payWithAppScheme(const std::string& appScheme, const std::string& orderSpec,
                                           const std::optional<std::string>& signedString, Complete complete)
{
    if (!signedString) {
        return;
    }
    // For example, orderSpec partner="p" with signature S gives
    // partner="p"&sign="S"&sign_type="RSA".
    std::string orderString = orderSpec + "&sign=\"" + *signedString + "\"&sign_type=\"RSA\"";
    platform::WalletPayClient::shared().payWithWallet(
        orderString, appScheme, [complete = std::move(complete)](const platform::Json& result) {
            platform::debugLog("reslut = %s", result.dump().c_str());
            if (complete) {
                complete(result);
            }
        });
}

std::string AlipayRequestConfig::escapeOnce(const std::string& signature)
{
    std::string out;
    for (size_t i = 0; i < signature.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(signature[i]);
        // Needs two hex digits after the percent sign. A trailing "%2" does not qualify, so each
        // of its characters is encoded on its own.
        bool existingEscape = c == '%' && i + 2 < signature.size() &&
                              std::isxdigit(static_cast<unsigned char>(signature[i + 1])) &&
                              std::isxdigit(static_cast<unsigned char>(signature[i + 2]));
        if (existingEscape) {
            out.append(signature, i, 3);
            i += 2;
        } else {
            // Each other character goes through the signer's URL encoder by itself. For example,
            // in "a%2F" only the 'a' is passed to the encoder, and "%2F" is kept as it is.
            out += RSADataSigner::urlEncodedString(std::string(1, static_cast<char>(c)));
        }
    }
    return out;
}

std::string AlipayToolKit::genTradeNoWithTime()
{
    double now = platform::RunLoop::main().now();
    // The time in ten-thousandths of a second, floored. For example, 12.34567 becomes 123456.7,
    // which gives "123456".
    return std::to_string(static_cast<long long>(std::floor(now * 10000)));
}

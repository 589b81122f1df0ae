#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"

// Payment orders for the wallet app: built, signed and handed to the wallet
// payment client with the application's URL scheme. No screen offers a payment.
class AlipayRequestConfig {
public:
    using Complete = std::function<void(const platform::Json& result)>;

    // Defaults of the shorter operations.
    static const char* const kPartner;
    static const char* const kSeller;
    static const char* const kService;
    static const char* const kPaymentType;
    static const char* const kInputCharset;
    static const char* const kItBPay;
    static const char* const kAppScheme;
    static const char* const kReturnHost;
    static const char* const kPrivateKey;  // Base64 body of a PKCS #8 RSA key
    static std::string notifyURL();        // "http://<service host>/a2a/alipay/notifyUrl"

    static void alipayWithTradeNO(const std::string& tradeNO, const std::string& productName,
                                  const std::string& productDescription, const std::string& amount,
                                  const std::optional<std::string>& signedString, Complete complete);
    static void alipayWithPartner(const std::string& partner, const std::string& seller, const std::string& tradeNO,
                                  const std::string& productName, const std::string& productDescription,
                                  const std::string& amount, const std::string& notifyURL,
                                  const std::optional<std::string>& signedString, const std::string& itBPay,
                                  Complete complete);
    static void alipayWithPartner(const std::string& partner, const std::string& seller, const std::string& tradeNO,
                                  const std::string& productName, const std::string& productDescription,
                                  const std::string& amount, const std::string& notifyURL, const std::string& service,
                                  const std::string& paymentType, const std::string& inputCharset,
                                  const std::string& itBPay, const std::string& privateKey,
                                  const std::string& appScheme, const std::optional<std::string>& signedString,
                                  Complete complete);

    // The escaped signature of an order string, or nothing.
    static std::optional<std::string> genSignedStringWithPrivateKey(const std::string& privateKey,
                                                                    const std::string& orderSpec);
    // Appends the signature and starts the payment; nothing happens without a signature.
    static void payWithAppScheme(const std::string& appScheme, const std::string& orderSpec,
                                 const std::optional<std::string>& signedString, Complete complete);

    // Percent-escapes a signature exactly once: escapes already present are kept.
    static std::string escapeOnce(const std::string& signature);
};

class AlipayToolKit {
public:
    // Ten-thousandths of a second since 1970 as decimal digits.
    static std::string genTradeNoWithTime();
};

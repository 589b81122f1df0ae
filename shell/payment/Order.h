#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// One payment order for the wallet app. Unset properties are left out of the order string.
class Order {
public:
    static Order order() { return Order(); }

    std::optional<std::string> partner;
    std::optional<std::string> seller;
    std::optional<std::string> tradeNO;
    std::optional<std::string> productName;
    std::optional<std::string> productDescription;
    std::optional<std::string> amount;
    std::optional<std::string> notifyURL;
    std::optional<std::string> service;
    std::optional<std::string> paymentType;
    std::optional<std::string> inputCharset;
    std::optional<std::string> itBPay;
    std::optional<std::string> showUrl;
    std::optional<std::string> return_url;
    std::optional<std::string> rsaDate;
    std::optional<std::string> appID;
    std::vector<std::pair<std::string, std::string>> extraParams;

    // The order string: `key="value"` pairs joined by "&" in the wallet's fixed order.
    std::string description() const;
};

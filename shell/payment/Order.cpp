#include "shell/payment/Order.h"

namespace {

// A value stands between double quotes in the order string: a quotation mark
// or an ampersand inside it would end the pair early, so those two are escaped.
std::string quotedValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '"') {
            out += "%22";
        } else if (c == '&') {
            out += "%26";
        } else {
            out += c;
        }
    }
    return out;
}

void addPair(std::string& text, const char* prefix, const std::optional<std::string>& value)
{
    if (value) {
        text += prefix;
        text += "=\"" + quotedValue(*value) + "\"";
    }
}

}  // namespace

std::string Order::description() const
{
    std::string text;
    addPair(text, "_input_charset", inputCharset);
    addPair(text, "&body", productDescription);
    addPair(text, "&it_b_pay", itBPay);
    addPair(text, "&notify_url", notifyURL);
    if (tradeNO) {
        text += "&out_trade_no=" + quotedValue(*tradeNO);
    }
    addPair(text, "&partner", partner);
    addPair(text, "&payment_type", paymentType);
    addPair(text, "&return_url", return_url);
    addPair(text, "&seller_id", seller);
    addPair(text, "&service", service);
    addPair(text, "&subject", productName);
    addPair(text, "&total_fee", amount);
    addPair(text, "&show_url", showUrl);
    addPair(text, "&sign_date", rsaDate);
    addPair(text, "&app_id", appID);
    for (const auto& [key, value] : extraParams) {
        text += "&" + key + "=\"" + quotedValue(value) + "\"";
    }
    return text;
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/member/labelsListModel.h"

// One user's full record with the personal labels. Unlike the shared user
// record, the account name comes under "HxKey" (capital H).
class UserData {
public:
    std::string gender;
    std::string userName;
    std::string img;
    std::string pomar;  // member number
    std::string is;     // the personal signature
    std::string tel;
    std::string HxKey;  // instant-messaging account name
    std::vector<labelsListModelPtr> labelsList;
    std::string occupation;
    std::string workDescript;  // the one-line introduction
    std::string birthday;
    std::string constellation;
    std::string attentionCount;
    std::string emotionStage;

    static const platform::ModelSchema<UserData>& schema();
    static std::shared_ptr<UserData> fromJson(const platform::Json& dictionary);
};

using UserDataPtr = std::shared_ptr<UserData>;

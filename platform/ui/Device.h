#pragma once

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };

// The kind of device the process runs on: a phone unless set otherwise.
struct Device {
    static UserInterfaceIdiom userInterfaceIdiom();
    static void setUserInterfaceIdiom(UserInterfaceIdiom idiom);
};

}  // namespace ui

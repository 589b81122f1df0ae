#pragma once

// Colours and small view helpers shared by the circle screens and cells.

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

// The circles' yellow: the author's mark, floor numbers, section tags and their buttons.
inline const platform::Color kMarkYellow = platform::Color::rgb(248, 215, 28);
// Times and phone models under a post or a reply.
inline const platform::Color kTimeGrey = platform::Color::rgb(155, 155, 155);
// The hairlines between rows.
inline const platform::Color kSeparatorGrey = platform::Color::rgb(238, 238, 238);
// The buttons that open a chat.
inline const platform::Color kChatBlue = platform::Color::rgb(55, 198, 229);
// The background of the topic lists.
inline const platform::Color kListGrey = platform::Color::rgb(242, 242, 242);

// The chosen and the other entries of the screening pop-ups.
inline const platform::Color kChosen = platform::Color::rgb(248, 215, 28);
inline const platform::Color kPlain = platform::Color::rgb(131, 131, 131);

// A label with the given font and text colour.
inline std::shared_ptr<ui::Label> makeLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

#include "circles/floor/ForumFloorDetailVc.h"

#include "foundation/ConvertToCommonEmoticonsHelper.h"
#include "platform/ui/Label.h"

void ForumFloorDetailVc::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    if (!floorModel) {
        return;
    }
    auto text = std::make_shared<ui::Label>(ui::Rect(15, 15, view()->bounds().width() - 30, 0));
    text->setNumberOfLines(0);
    text->setFont(platform::Font::systemFont(14));
    text->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floorModel->userName) + ": " +
                  ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floorModel->content));
    text->setHeight(text->sizeThatFits({text->width(), 0}).height);
    view()->addSubview(text);
}

/*
 * Drives one question step of the questionnaire. setCurrnIndex takes the step's list from
 * problemDic, shows or hides the tag grid, reflows the box heights, and then shows the saved
 * variant and answer. changeBtnClick walks the list to the next variant. Tag taps and typing both
 * edit the same answer text through the select-view and text-view delegate methods, each held to
 * kMaxLength composed characters. After each edit, the placeholder and the count label are
 * refreshed. The saved index and answer are only shown if they are set before setCurrnIndex.
 */
#include "impressions/questionnaire/GXProblemView.h"

#include <cstdio>

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/input/TextLimit.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TextUtil.h"

namespace {

const platform::Color kChangeColor = platform::Color::rgb(245, 166, 35);

using Tags = std::vector<std::string>;

// The films and series a member may name: titles of our own making.
Tags filmTitles()
{
    return {"晚风邮局",   "深海电台",     "山茶花小镇",   "月台上的猫", "失眠旅馆",       "铁皮火车站",
            "蓝鲸速递",   "旧书店的秘密", "雪线以上的人", "南方小站",   "七号咖啡馆",     "时间修理铺",
            "琥珀色的信", "少年与灯",     "半岛晴天日记", "远山来信",   "银杏大道十二号", "木星旅人",
            "灯火小巷",   "海边的自行车", "纸飞机俱乐部", "石榴街往事", "萤火虫森林",     "冬日来客",
            "屋顶乐队",   "青石巷的雨",   "北岸灯塔"};
}

// The idols a member may name: invented singers, actors, a comedian and groups.
Tags idolNames()
{
    return {"林晓川", "苏墨言", "陈一鸣",       "白若溪",     "顾星野",  "沈念安",
            "方知秋", "唐小笑", "晴空信号乐队", "北极光组合", "七月航线"};
}

// What goes between an answer and a tag's title appended to it: nothing
// after a space or a line break (or at the start), else a space.
std::string separatorBefore(const std::string& answer)
{
    // Examples: "" gives "", "跑步 " gives "", and "我喜欢" gives " ".
    return answer.empty() || answer.back() == ' ' || answer.back() == '\n' ? std::string() : std::string(" ");
}

}  // namespace

GXProblemView::GXProblemView(ui::Rect frame) : ui::View(frame) {}

std::weak_ptr<GXProblemView> GXProblemView::weakSelf()
{
    return std::static_pointer_cast<GXProblemView>(sharedView());
}

std::map<std::string, GXProblemView::ProblemList> GXProblemView::problemDic()
{
    // Built afresh on each call. Lists alternate a question with the tags that follow it, except
    // steps 4 and 12, which hold only questions. For example, step 9 has four pairs, eight entries
    // in all.
    std::map<std::string, ProblemList> table;
    table["4"] = {std::string("你的职业是什么呢？")};
    table["8"] = {std::string("你的性格是怎样呢？（最多选5个）"),
                  Tags{"乐观开朗", "沉稳内敛", "温柔顾家", "机智幽默", "活泼可爱", "多愁善感", "追求刺激", "热情直率",
                       "完美主义", "随性自由", "务实理性", "孝顺义气", "单纯善良", "性感妩媚"}};
    table["9"] = {std::string("有空时有什么休闲活动？（最多选5个）"),
                  Tags{"跑步", "游泳", "篮球", "足球", "爬山",   "羽毛球", "乒乓球", "网球", "健身", "骑行", "徒步",
                       "煲剧", "听歌", "阅读", "画画", "打游戏", "旅行",   "逛街",   "吃货", "唱歌", "跳舞"},
                  std::string("最喜欢看那部电影或电视剧？（最多选5个）"),
                  filmTitles(),
                  std::string("喜欢看什么类型的电影或电视剧？（最多选5个）"),
                  Tags{"动作片", "喜剧", "爱情片", "悬疑惊悚", "科幻片", "文艺片", "动画片"},
                  std::string("如果你是个吃货，推荐一下你喜欢的美食吧！（最多选5个）"),
                  Tags{"寿司", "饺子", "冬阴功", "蛋糕", "冰糖葫芦", "臭豆腐", "榴莲", "牛肉面", "米饭", "火锅", "烧烤",
                       "沙拉", "茶叶蛋"}};
    table["10"] = {
        std::string("嘿嘿，八卦一下！你最看重未来另一半的哪点？（最多选5个）"),
        Tags{"爱我一个", "温柔体贴", "风度翩翩", "颜值高", "富二代", "萌萌哒孝顺", "性感妩媚", "成熟稳重", "甜蜜浪漫",
             "诚实务实", "出手大方", "善良单纯", "随性自由", "认真严谨", "身材完美", "上进有责任心"},
        std::string("你的偶像是谁？为什么喜欢TA？（最多选5个）"), idolNames()};
    table["11"] = {std::string("你对未来的工作有什么打算？（单选）"),
                   Tags{"在原来岗位上继续奋斗", "跳槽去更好的企业", "创业实现理想", "自由职业", "家庭主妇"},
                   std::string("父母从事什么职业？（单选）"),
                   Tags{"公务员", "医生", "教师", "会计", "厨师", "自营", "金融", "房地产", "律师", "已退休"}};
    table["12"] = {std::string("你当下的人生最大的改变是什么？"), std::string("最近一次感动是因为什么？"),
                   std::string("最近一次难过是因为什么？"), std::string("你做过最有成就感的事情是什么？"),
                   std::string("你做过最逗哔的事情是什么？")};
    return table;
}

std::string GXProblemView::questionAt(const ProblemList& list, int64_t index)
{
    // An index out of range, negative included, gives an empty question, and so does an index that
    // lands on a tag entry.
    if (index < 0 || size_t(index) >= list.size()) {
        return {};
    }
    const auto* text = std::get_if<std::string>(&list[size_t(index)]);
    return text ? *text : std::string();
}

std::vector<std::string> GXProblemView::tagsAt(const ProblemList& list, int64_t index)
{
    if (index < 0 || size_t(index) >= list.size()) {
        return {};
    }
    // An index that lands on a question gives no tags, so passing it to setDataArray empties the
    // grid.
    const auto* tags = std::get_if<Tags>(&list[size_t(index)]);
    return tags ? *tags : Tags();
}

std::shared_ptr<GXProblemView> GXProblemView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<GXProblemView>(frame);
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->lblPlaceHolder_->setText("最后一题了，请告诉我一个故事吧！");
    view->problem_->setFont(platform::Font::named("STKaiti-SC-Bold", 18));
    view->changeBtn_->setTitleColor(kChangeColor);
    view->changeBtn_->setCornerRadius(18);
    view->changeBtn_->setClipsToBounds(true);
    view->changeBtn_->setBorder(1, kChangeColor);
    view->problemIndex_ = 0;
    view->bgView_->setCornerRadius(7);
    view->bgView_->setShadow(platform::Color::rgb(200, 200, 200), 2.0, ui::Size{0, 1}, 3);
    // The step is handed over as a weak pointer, so the text view does not keep it alive.
    view->textView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(view));
    view->selectView_->addSubview(view->qsSelectView());
    return view;
}

void GXProblemView::loadLayout()
{
    // Every frame is derived from this width. The tag area and answer box heights are applied
    // afterwards by applyHeights.
    const double W = frame().width();

    image_ = std::make_shared<ui::ImageView>(ui::Rect(20, 0, 64, 64));
    image_->setImageNamed("home_edit_expression1.png");
    addSubview(image_);

    changeBtn_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 110, 14, 90, 36));
    changeBtn_->setTitle("换一题");
    changeBtn_->titleLabel()->setFont(platform::Font::systemFont(15));
    changeBtn_->setAccessibilityLabel("换一题");
    ui::View* raw = this;
    // The button lives inside the step: while it is tapped the step is there.
    changeBtn_->addTarget(
        [raw](ui::Control& sender) {
            static_cast<GXProblemView*>(raw)->changeBtnClick(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    addSubview(changeBtn_);

    problem_ = std::make_shared<ui::Label>(ui::Rect(20, 70, W - 40, 48));
    problem_->setNumberOfLines(2);
    problem_->setTextColor(platform::Color::rgb(60, 60, 60));
    addSubview(problem_);

    // Height zero here; applyHeights then sizes the card to wrap the tag area and the answer box.
    bgView_ = std::make_shared<ui::View>(ui::Rect(15, 124, W - 30, 0));
    bgView_->setBackgroundColor(platform::Color::white());
    addSubview(bgView_);

    selectView_ = std::make_shared<ui::View>(ui::Rect(25, 132, W - 50, kSelectHeight));
    selectView_->setClipsToBounds(true);
    addSubview(selectView_);

    textView_ = std::make_shared<ui::TextView>(ui::Rect(25, 0, W - 50, kTextHeight));
    textView_->setFont(platform::Font::systemFont(15));
    textView_->setBackgroundColor(platform::Color::rgb(248, 248, 248));
    textView_->setCornerRadius(4);
    textView_->setAccessibilityLabel("你的回答");
    addSubview(textView_);

    lblPlaceHolder_ = std::make_shared<ui::Label>(ui::Rect(31, 0, W - 62, 20));
    lblPlaceHolder_->setFont(platform::Font::systemFont(14));
    lblPlaceHolder_->setTextColor(platform::Color::rgb(193, 193, 193));
    lblPlaceHolder_->setUserInteractionEnabled(false);
    addSubview(lblPlaceHolder_);

    countLabel_ = std::make_shared<ui::Label>(ui::Rect(W - 105, 0, 70, 18));
    countLabel_->setFont(platform::Font::systemFont(12));
    countLabel_->setTextColor(platform::Color::rgb(150, 150, 150));
    countLabel_->setTextAlignment(platform::TextAlignment::Right);
    countLabel_->setText("0/180");
    addSubview(countLabel_);

    applyHeights();
}

void GXProblemView::applyHeights()
{
    // With tags, textTop = 132 + 115 + 6 = 253, the count label sits at 405, and the card is 253 +
    // 150 + 24 − 124 = 303 high. Without tags the gap is dropped, giving textTop = 132, an answer
    // box of 190 and a card of 222.
    const double W = frame().width();
    selectView_->setFrame(ui::Rect(25, 132, W - 50, layoutSelectViewHieght_));
    const double textTop = 132 + layoutSelectViewHieght_ + (layoutSelectViewHieght_ > 0 ? 6 : 0);
    textView_->setFrame(ui::Rect(25, textTop, W - 50, layoutTextViewHeight_));
    lblPlaceHolder_->setFrame(ui::Rect(31, textTop + 8, W - 62, 20));
    countLabel_->setFrame(ui::Rect(W - 105, textTop + layoutTextViewHeight_ + 2, 70, 18));
    bgView_->setFrame(ui::Rect(15, 124, W - 30, textTop + layoutTextViewHeight_ + 24 - 124));
    if (qsSelectView_) {
        // The grid follows the tag area's size; before the grid exists, only the outlets move.
        qsSelectView_->setFrame(ui::Rect(0, 0, selectView_->width(), selectView_->height()));
    }
}

const std::shared_ptr<QSSelectView>& GXProblemView::qsSelectView()
{
    // Made once. It takes selectView_'s current size and the step as its delegate, and is capped
    // at kMaxTags choices with multiple selection until setCurrnIndex changes that.
    if (!qsSelectView_) {
        qsSelectView_ = std::make_shared<QSSelectView>(ui::Rect(0, 0, selectView_->width(), selectView_->height()));
        qsSelectView_->setQsDelegate(std::weak_ptr<QSSelectViewDelegate>(weakSelf()));
        qsSelectView_->setMaxNumber(kMaxTags);
        qsSelectView_->setIsMultipleSelect(true);
    }
    return qsSelectView_;
}

// ---- Showing a step ------------------------------------------------------------------------------

void GXProblemView::changeImage(int64_t index)
{
    // Steps 8 to 12 map to pictures 1 to 5, so step 10 gives home_edit_expression3.png. Any other
    // index, step 4 included, keeps the current picture.
    if (index >= 8 && index <= 12) {
        image_->setImageNamed("home_edit_expression" + std::to_string(index - 7) + ".png");
    }
}

void GXProblemView::setCurrnIndex(const std::string& index)
{
    currnIndex_ = index;
    int64_t step = 0;
    // Text that is not a number counts as step 0. The table lookup below still uses the text as
    // given, so an unknown key leaves an empty list.
    try {
        step = std::stoll(index);
    } catch (...) {
        step = 0;
    }
    changeImage(step);
    auto table = problemDic();
    auto found = table.find(index);
    pArr_ = found == table.end() ? ProblemList() : found->second;

    // Step 4 has a single question and step 8 a single variant, so neither gets the change button.
    // Steps 4 and 12 have no tags, and the answer box grows into the freed tag area.
    changeBtn_->setHidden(step == 4 || step == 8);
    const bool withoutTags = step == 4 || step == 12;
    selectView_->setHidden(withoutTags);
    qsSelectView()->setHidden(withoutTags);
    layoutSelectViewHieght_ = withoutTags ? 0 : kSelectHeight;
    layoutTextViewHeight_ = withoutTags ? kTextHeightWithoutTags : kTextHeight;
    applyHeights();

    if (step == 12) {
        lblPlaceHolder_->setText("最后一题了，请告诉我一个故事吧！");
    } else if (step == 4) {
        lblPlaceHolder_->setText("请输入你的职业!");
    } else {
        lblPlaceHolder_->setText("其他答案请输入！");
    }
    // Step 11's questions are single choice; every other step allows several tags.
    qsSelectView()->setIsMultipleSelect(step != 11);

    const int64_t shown = saveIndex_ != 0 ? saveIndex_ : 0;
    // A saved variant also becomes the change button's position, so the next tap moves on from it.
    if (saveIndex_ != 0) {
        problemIndex_ = saveIndex_;
    }
    problem_->setText(questionAt(pArr_, shown));
    // The selection text first, so that the tags are built once with it.
    qsSelectView()->setSelectStr(saveAnswer_);
    if (!withoutTags) {
        // The tags are the entry right after the question; for saved variant 2 of step 9, entry 2
        // is the question and entry 3 its tags.
        qsSelectView()->setDataArray(tagsAt(pArr_, shown + 1));
    }
    textView_->setText(saveAnswer_);
    refreshPlaceholder();
    refreshCount();
}

void GXProblemView::changeBtnClick(ui::Button&)
{
    int64_t step = 0;
    try {
        step = std::stoll(currnIndex_);
    } catch (...) {
        step = 0;
    }
    // Step 4 has no other variant to change to.
    if (step == 4) {
        return;
    }
    // Moving to another variant clears the typed answer.
    textView_->setText("");
    // Step 12's list holds only questions, so it steps by one; other steps step by two to skip the
    // tag entry. Past the end the index wraps, so step 9 goes 6 → 8 → 0 and step 12 goes 4 → 5 →
    // 0.
    problemIndex_ += step == 12 ? 1 : 2;
    if (problemIndex_ >= int64_t(pArr_.size())) {
        problemIndex_ = 0;
    }
    problem_->setText(questionAt(pArr_, problemIndex_));
    if (step != 12) {
        qsSelectView()->setDataArray(tagsAt(pArr_, problemIndex_ + 1));
    }
    // Coming back round to the saved variant restores its saved answer.
    if (problemIndex_ == saveIndex_) {
        textView_->setText(saveAnswer_);
    }
    refreshPlaceholder();
    refreshCount();
}

// ---- Answering ----------------------------------------------------------------------------------

void GXProblemView::qsSelectViewDidSelectButton(QSSelectView& view, ui::Button& button)
{
    std::string answer = textView_->text();
    const std::string title = button.titleForState(ui::ControlStateNormal).value_or("");
    if (view.isMultipleSelect()) {
        if (button.isSelected()) {
            // The title stands as a word of its own, so that the step shows it
            // chosen when it opens again: after a space when typed text ends
            // the answer, and followed by its separating space when that fits
            // (the limit counts what the member sees: a title that fits is
            // never refused for the space after it).
            answer += separatorBefore(answer) + title;
            // Example: typed "海边" plus tag 跑步 becomes "海边 跑步 ".
            if (fitsLimit(answer + " ", kMaxLength)) {
                answer += " ";
            }
        } else if (auto range = QSSelectView::chosenTagRange(answer, title)) {
            answer.erase(range->first, range->second);
        }
    } else {
        // Single choice: selecting replaces the whole answer, typed text included, with the title;
        // deselecting empties it.
        answer = button.isSelected() ? title : std::string();
    }
    textView_->setText(answer);
    refreshPlaceholder();
    refreshCount();
}

bool GXProblemView::qsSelectViewShouldSelectButton(QSSelectView& view, ui::Button& button)
{
    const std::string title = button.titleForState(ui::ControlStateNormal).value_or("");
    // One tag at a time replaces the answer; several append their titles to
    // it (the separator after the title is left out when it alone does not fit).
    const std::string& text = textView_->text();
    // Builds the same text the select handler will, minus its trailing space, so the check matches
    // what is actually added.
    const std::string grown = view.isMultipleSelect() ? text + separatorBefore(text) + title : title;
    if (fitsLimit(grown, kMaxLength)) {
        return true;
    }
    // Returning false refuses the tag; the answer text is not touched here.
    showHint(kTooLongHint);
    return false;
}

bool GXProblemView::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement)
{
    // Typing is held to 180 whole characters; what does not fit is refused with the hint.
    if (fittingReplacement(view.text(), range, replacement, kMaxLength) != replacement) {
        showHint(kTooLongHint);
    }
    return limitTyping(view, range, replacement, kMaxLength);
}

void GXProblemView::textViewDidChange(ui::TextView& view)
{
    // Typing bypasses the tag handlers, so the placeholder and count are refreshed here as well.
    refreshPlaceholder();
    refreshCount();
}

void GXProblemView::refreshPlaceholder()
{
    lblPlaceHolder_->setHidden(!textView_->text().empty());
}

void GXProblemView::refreshCount()
{
    char text[32];
    // characterCount counts composed characters, the same measure as the limit; 32 bytes hold the
    // largest size_t plus "/180".
    std::snprintf(text, sizeof text, "%zu/180", characterCount(textView_->text()));
    countLabel_->setText(text);
}

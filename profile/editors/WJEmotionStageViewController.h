/*
 * Adapts the relationship-stage choice to CodeChoiceViewController through the protected overrides
 * below. They supply the row texts, the current value, the save path and key, and the handling of
 * the save reply.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/routes/AppNotifications.h"
#include "profile/editors/CodeChoiceViewController.h"

// The own relationship stage: "单身" (code 1) or "恋爱" (code 2). A saved
// stage is stored as "1" or "2", announced once with
// "ChangeLoginUserEmotionStage" carrying the code, and the screen closes at once.
class WJEmotionStageViewController : public CodeChoiceViewController {
public:
    static constexpr const char* kSavePath = "home/info/change/emotionStage";
    static constexpr const char* kNotification = app_notifications::kChangeLoginUserEmotionStage;

    std::string className() const override { return "WJEmotionStageViewController"; }

    // currentText hands this reference to the shared flow, and it is empty until the opener sets a
    // stage.
    std::optional<std::string> emotionStage;
    void setEmotionStage(const std::optional<std::string>& value) { emotionStage = value; }
    // tellOpener calls this only when it is set, so an opener that never sets it hears nothing.
    std::function<void(const std::string&)> EmotionStageBlock;
    void setEmotionStageBlock(std::function<void(const std::string&)> value) { EmotionStageBlock = std::move(value); }
    const std::vector<std::string> dataArr = {"单身", "恋爱"};
    // Holds the last code noteChoice received, and stays 0 until a choice is made.
    int64_t emotionStageChoose = 0;
    std::shared_ptr<ui::TableView> tableView() const { return table_; }

protected:
    const std::vector<std::string>& rowTexts() const override { return dataArr; }
    const std::optional<std::string>& currentText() const override { return emotionStage; }
    bool deselectsTappedRow() const override { return true; }
    void tellOpener(const std::string& text) override;
    void noteChoice(int64_t code) override { emotionStageChoose = code; }
    const char* savePath() const override { return kSavePath; }
    const char* codeKey() const override { return "emotionStage"; }
    // The reply side: isSaved checks for code 1, announceAndClose posts and pops, and failed shows
    // the error's description as a hint.
    bool isSaved(const platform::Json& reply) const override;
    void announceAndClose(int row, int64_t code) override;
    void failed(const platform::HttpError& error) override;
};

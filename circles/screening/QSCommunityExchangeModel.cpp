/*
 * Builds a shared switcher entry from a title, a starting selection and a section code, setting
 * each field in turn before handing it back.
 */
#include "circles/screening/QSCommunityExchangeModel.h"

std::shared_ptr<QSCommunityExchangeModel> QSCommunityExchangeModel::qsCommunityExchangeModelWithTitle(
    const std::string& title, bool isSelected, const std::string& forumType)
{
    auto model = std::make_shared<QSCommunityExchangeModel>();
    model->title = title;
    model->isSelected = isSelected;
    model->forumType = forumType;
    return model;
}

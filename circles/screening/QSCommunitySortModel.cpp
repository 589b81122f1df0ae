/*
 * Builds a shared sort entry from its title, its starting selection and the sort code the list
 * sends, then returns it.
 */
#include "circles/screening/QSCommunitySortModel.h"

std::shared_ptr<QSCommunitySortModel> QSCommunitySortModel::qsCommunitySortModelWithTitle(const std::string& title,
                                                                                         bool isSelected, int64_t sort)
{
    auto model = std::make_shared<QSCommunitySortModel>();
    model->title = title;
    model->isSelected = isSelected;
    model->sort = sort;
    return model;
}

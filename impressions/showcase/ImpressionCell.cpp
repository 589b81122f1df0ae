#include "impressions/showcase/ImpressionCell.h"

ImpressionCell::ImpressionCell(ui::Rect frame) : ui::CollectionViewCell(frame) {}

void ImpressionCell::setData(const ShowModelPtr& model)
{
    if (model) {
        data = model;
    }
}

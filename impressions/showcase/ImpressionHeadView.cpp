#include "impressions/showcase/ImpressionHeadView.h"

ImpressionHeadView::ImpressionHeadView(ui::Rect frame) : ui::CollectionReusableView(frame) {}

/*
 * Shows the chosen photos one per page in a paging scroll view, titled with the page and the
 * count, with a delete button in the navigation bar. It works on a copy of the photos it was given
 * and reuses page views across deletions. The page on screen is tracked in showIndex, and the copy
 * goes back to the opener whenever the screen disappears.
 */
#include "circles/compose/ImageDetailViewController.h"

#include <cmath>
#include <cstdio>

#include "foundation/controls/ButtonExtension.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

void ImageDetailViewController::loadView()
{
    ui::ViewController::loadView();
    ui::View* root = viewIfLoaded();
    scv_photos = std::make_shared<ui::ScrollView>(root->bounds());
    scv_photos->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scv_photos->setBackgroundColor(platform::Color::white());
    scv_photos->setPagingEnabled(true);
    scv_photos->setShowsHorizontalScrollIndicator(false);
    scv_photos->setShowsVerticalScrollIndicator(false);
    scv_photos->setBounces(false);
    scv_photos->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    root->addSubview(scv_photos);

    // The bar button holds the screen weakly, so the navigation item does not keep it alive.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
        [weak] {
            if (auto screen = std::dynamic_pointer_cast<ImageDetailViewController>(weak.lock())) {
                screen->deletePhoto();
            }
        },
        "pomar_community_detail_delete", "pomar_community_detail_delete_pressed"));
}

void ImageDetailViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    array_imvs.clear();
    // Deletions change only this copy; array_photos stays as given.
    array_photosShow = array_photos;
    showIndex = index;
    updateImages();
}

// A page is as high as the screen below the status and navigation bars.
double ImageDetailViewController::pageHeight()
{
    return ui::Screen::bounds().height() - 20 - 44;
}

void ImageDetailViewController::showTitle(int64_t page, size_t count)
{
    char title[64];
    // Shown as page/count, e.g. 2/3 on the second of three photos.
    std::snprintf(title, sizeof title, "%ld/%ld", long(page), long(count));
    setTitle(title);
}

void ImageDetailViewController::updateImages()
{
    const double width = view()->width();
    const size_t count = array_photosShow.size();
    // Pages are appended only when there are more photos than views; otherwise the views are
    // reused in order and any extra ones hidden, as after a delete.
    if (count > array_imvs.size()) {
        for (size_t k = array_imvs.size(); k < count; ++k) {
            auto page = std::make_shared<ui::ImageView>(
                ui::Rect(double(array_imvs.size()) * width, 0, width, pageHeight()));
            page->setContentMode(platform::ContentMode::AspectFit);
            array_imvs.push_back(page);
            page->setImage(array_photosShow[k] ? array_photosShow[k]->image_ratioThum : nullptr);
            scv_photos->addSubview(page);
        }
    } else {
        for (size_t j = 0; j < array_imvs.size(); ++j) {
            if (j < count) {
                array_imvs[j]->setHidden(false);
                array_imvs[j]->setImage(array_photosShow[j] ? array_photosShow[j]->image_ratioThum : nullptr);
            } else {
                array_imvs[j]->setHidden(true);
            }
        }
    }
    scv_photos->setContentSize({double(count) * width, ui::Screen::bounds().height() - 64});
    scv_photos->setContentOffset({double(showIndex) * width, 0}, false);
    showTitle(showIndex + 1, count);
}

void ImageDetailViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const auto pageWidth = int64_t(view()->width());
    // Avoids dividing by zero before the view has a width.
    if (pageWidth <= 0) {
        return;
    }
    // The page is the whole number of widths scrolled: at width 375 and offset 750 it is 2, titled
    // as page 3.
    const int64_t page = int64_t(scrollView.contentOffset().x) / pageWidth;
    showTitle(page + 1, array_photosShow.size());
    showIndex = page;
}

void ImageDetailViewController::deletePhoto()
{
    if (showIndex < 0 || size_t(showIndex) >= array_photosShow.size()) {
        showHint("已经没有图片了");
        return;
    }
    array_photosShow.erase(array_photosShow.begin() + showIndex);
    // Deleting the last page moves to the page before it: with three photos and showIndex 2, two
    // remain and showIndex becomes 1. Deleting the only photo leaves -1, so the next delete shows
    // the hint.
    if (showIndex == int64_t(array_photosShow.size())) {
        showIndex = int64_t(array_photosShow.size()) - 1;
    }
    updateImages();
}

void ImageDetailViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Runs on every disappearance, including when another screen covers this one; a copy of the
    // block is called.
    if (deletePhotoBlock) {
        auto block = deletePhotoBlock;
        block(array_photosShow);
    }
}

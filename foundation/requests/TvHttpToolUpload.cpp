// Image uploads of TvHttpTool: multipart POSTs of JPEG parts.
#include <mutex>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"

namespace {

// A replaceable JPEG encoder; when it is empty, the image's own jpegData is used.
struct Encoder {
    std::mutex mutex;
    TvHttpTool::JpegEncoder encode;
};

Encoder& encoder()
{
    static Encoder e;
    return e;
}

// The encoder is copied under the lock and called outside it, so a slow encode never holds the
// mutex and setJpegEncoder can run meanwhile.
std::string encodeJpeg(const platform::Image& image, double quality)
{
    TvHttpTool::JpegEncoder encode;
    {
        auto& e = encoder();
        std::lock_guard lock(e.mutex);
        encode = e.encode;
    }
    return encode ? encode(image, quality) : image.jpegData(quality);
}

// Errors of kind File describe bad input; no request is sent for them.
platform::HttpError inputError(const std::string& description)
{
    platform::HttpError error;
    error.kind = platform::HttpError::Kind::File;
    error.description = description;
    return error;
}

// Each entry of the signed set becomes one form field, its value turned to text by parameterText.
platform::HttpFields fieldsOf(const platform::Json& signedSet)
{
    platform::HttpFields fields;
    for (auto it = signedSet.begin(); it != signedSet.end(); ++it) {
        fields.emplace_back(it.key(), TvHttpTool::parameterText(it.value()));
    }
    return fields;
}

// Checks every picture against the limit; false (after posting "IMG_SIZE_8") when one is too large.
bool withinLimit(const std::vector<std::shared_ptr<platform::Image>>& images, std::vector<size_t>& fullSizes)
{
    for (const auto& image : images) {
        // The size is measured by a full-quality encode, and a null image counts as 0. Sizes are
        // appended, so fullSizes lines up with the images checked so far.
        size_t size = image ? encodeJpeg(*image, 1.0).size() : 0;
        if (size >= TvHttpTool::kUploadLimit) {
            platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
            return false;
        }
        fullSizes.push_back(size);
    }
    return true;
}

// Encodes each picture again at the quality chosen from its measured size (300000 bytes gives 0.3)
// and sends them all as parts of one multipart POST with token headers and signed parameters.
// fullSizes must hold one size per image, and no image may be null.
void sendImages(const std::string& path, const std::vector<std::shared_ptr<platform::Image>>& images,
          const std::vector<size_t>& fullSizes, const std::string& fieldName, const platform::Json& parameters,
          TvHttpTool::UploadSuccess success, TvHttpTool::UploadFailure failure, TvHttpTool::UploadProgress progress)
{
    auto client = std::make_unique<platform::HttpClient>();
    client->headerFields = TvHttpTool::tokenHeaderFields(true);
    std::string url = TvHttpTool::requestURL(path);
    platform::Json signedSet = TvHttpTool::makeNewParameter(parameters);

    // Every part shares one file name: the current time as yyyyMMddHHmmss plus .jpg.
    std::string fileName =
        NSDateFormatter::dateFormatterWithFormat("yyyyMMddHHmmss").stringFromDate(NSDate::date()) + ".jpg";
    std::vector<platform::HttpFilePart> parts;
    parts.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        float quality = TvHttpTool::uploadQualityForSize(fullSizes[i]);
        parts.push_back({fieldName, fileName, "image/*", encodeJpeg(*images[i], quality)});
    }

    // The callbacks are built before the task exists, so they share a holder that is filled once
    // postMultipart returns. They hand on the task, or null when it is gone.
    auto running = std::make_shared<std::weak_ptr<platform::HttpTask>>();
    platform::HttpClient::Progress onProgress;
    if (progress) {
        // The fraction is done over total, and 0 when total is 0: 50 of 200 bytes gives 0.25.
        onProgress = [progress](int64_t done, int64_t total) {
            progress(done, total, total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f);
        };
    }
    auto task = client->postMultipart(
        url, fieldsOf(signedSet), std::move(parts), std::move(onProgress),
        [running, success](const std::string& bytes) {
            if (success) {
                success(running->lock(), bytes);
            }
        },
        [running, failure](const platform::HttpError& error) {
            if (failure) {
                failure(running->lock(), error);
            }
        });
    *running = task;
}

}  // namespace

// Maps bytes to quality: under 204800 keeps 1.0, under 512000 gives 0.3, under 1048576 gives 0.2,
// and under kUploadLimit gives 0.1. Larger sizes, which withinLimit rejects first, give 1.0.
float TvHttpTool::uploadQualityForSize(size_t size)
{
    if (size < 204800) {
        return 1.0f;
    }
    if (size < 512000) {
        return 0.3f;
    }
    if (size < 1048576) {
        return 0.2f;
    }
    if (size < kUploadLimit) {
        return 0.1f;
    }
    return 1.0f;
}

// An empty encoder restores the image's own jpegData.
void TvHttpTool::setJpegEncoder(JpegEncoder encode)
{
    auto& e = encoder();
    std::lock_guard lock(e.mutex);
    e.encode = std::move(encode);
}

void TvHttpTool::startMultiPartUploadTaskWithURL(const std::string& path,
                                                 const std::vector<std::shared_ptr<platform::Image>>& images,
                                                 const std::string& parameterOfimages,
                                                 const platform::Json& parameters, float compressionRatio,
                                                 UploadSuccess succeedBlock, UploadFailure failedBlock,
                                                 UploadProgress uploadProgressBlock)
{
    // An empty list fails with a File error and a null task.
    if (images.empty()) {
        platform::debugLog("上传内容没有包含图片");
        if (failedBlock) {
            failedBlock(nullptr, inputError("上传内容没有包含图片"));
        }
        return;
    }
    // In list order: a picture over the limit stops everything, and so does a
    // missing picture (reported to the caller, so that no waiting indicator stays up).
    std::vector<size_t> fullSizes;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) {
            char line[96];
            snprintf(line, sizeof line, "images中第%d个元素不是UIImage对象", static_cast<int>(i + 1));
            platform::debugLog("%s", line);
            if (failedBlock) {
                failedBlock(nullptr, inputError(line));
            }
            return;
        }
        // Each picture is checked alone but appends to the same fullSizes, so the sizes stay in
        // image order.
        if (!withinLimit({images[i]}, fullSizes)) {
            return;
        }
    }
    sendImages(path, images, fullSizes, parameterOfimages, parameters, std::move(succeedBlock), std::move(failedBlock),
         std::move(uploadProgressBlock));
}

// A null image fails with a File error. Otherwise the one picture goes through the same limit
// check and send as a list of one, without progress reports.
void TvHttpTool::startUploadSingleWithURL(const std::string& path, const std::shared_ptr<platform::Image>& image,
                                          const std::string& paramterOfimage, const platform::Json& paramtersDict,
                                          float compressionRatio, UploadSuccess succeedBlock,
                                          UploadFailure failedBlock)
{
    if (!image) {
        if (failedBlock) {
            failedBlock(nullptr, inputError("上传内容没有包含图片"));
        }
        return;
    }
    std::vector<std::shared_ptr<platform::Image>> images{image};
    std::vector<size_t> fullSizes;
    if (!withinLimit(images, fullSizes)) {
        return;
    }
    sendImages(path, images, fullSizes, paramterOfimage, paramtersDict, std::move(succeedBlock), std::move(failedBlock),
         nullptr);
}

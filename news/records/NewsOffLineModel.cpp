/*
 * Reads offline news records from cached JSON and turns either kind of row into what the list, the
 * detail page and the cache need. newsItemFields and newsDetailRecord pick the shared fields out
 * of the variant. newsCacheJson maps the record through the model mapper and then prunes it, while
 * newsCacheText writes the record straight to text with a small local writer. Every function
 * treats a null pointer in the row like an empty record.
 */
#include "news/records/NewsOffLineModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<NewsOffLineModel>& NewsOffLineModel::schema()
{
    using M = NewsOffLineModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("Id", &M::Id)
                              .property("introduction", &M::introduction)
                              .property("click", &M::click)
                              .property("star", &M::star)
                              .property("url", &M::url)
                              .property("time", &M::time)
                              .property("source", &M::source)
                              .property("title", &M::title)
                              .property("img", &M::img)
                              .property("createTime", &M::createTime)
                              .property("replyTimes", &M::replyTimes)
                              .property("type", &M::type)
                              .property("reporter", &M::reporter)
                              .property("content", &M::content);
    return s;
}

std::shared_ptr<NewsOffLineModel> NewsOffLineModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<NewsOffLineModel>(dictionary);
}

namespace {

// Drops the texts without a value and the absent objects, one level down too.
void leaveOutEmpty(platform::Json& object)
{
    // A nested object is cleaned before its own entry is checked, so an object whose fields all
    // get dropped stays as {}; arrays and numbers are kept as they are.
    for (auto it = object.begin(); it != object.end();) {
        if (it->is_object()) {
            leaveOutEmpty(*it);
        }
        if (it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
            // erase returns the entry after the removed one, so the loop advances only when
            // nothing was removed; incrementing after an erase would skip a field.
            it = object.erase(it);
        } else {
            ++it;
        }
    }
}

// A JSON object written field by field, leaving out the texts without a value.
class JsonText {
public:
    // The opening brace goes in first; reserve only saves early reallocations and does not limit
    // the length.
    JsonText() { out_.reserve(384); out_ += '{'; }
    void text(const char* key, const std::string& value)
    {
        if (!value.empty()) {
            name(key);
            quote(value);
        }
    }
    void number(const char* key, int64_t value)
    {
        name(key);
        out_ += std::to_string(value);
    }
    // The body is inserted as it is, so it must already be a JSON value, as authorText's output
    // is.
    void object(const char* key, const std::string& body)
    {
        name(key);
        out_ += body;
    }
    // finish adds the closing brace and moves the text out, leaving out_ unspecified, so call it
    // once and last.
    std::string finish()
    {
        out_ += '}';
        return std::move(out_);
    }

private:
    void name(const char* key)
    {
        // Before the first field out_ holds only '{', so a size above one means a field came
        // before and needs a comma; keys are not escaped, and every caller passes a literal name.
        if (out_.size() > 1) {
            out_ += ',';
        }
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }
    void quote(const std::string& value)
    {
        static const char* const hex = "0123456789abcdef";
        out_ += '"';
        const char* run = value.data();
        const char* const end = run + value.size();
        // Bytes from 0x20 up are copied unchanged, including 0x7f and every byte of a UTF-8
        // sequence.
        for (const char* p = run; p != end; ++p) {
            const auto u = static_cast<unsigned char>(*p);
            if (u >= 0x20 && u != '"' && u != '\\') {
                continue;
            }
            // Plain bytes go over in one piece; only the ones JSON escapes are looked at.
            out_.append(run, size_t(p - run));
            run = p + 1;
            switch (u) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_ += hex[u >> 4];
                out_ += hex[u & 0xf];
            }
        }
        // The run after the last escaped byte; for a"b this appends a, then \", then b here.
        out_.append(run, size_t(end - run));
        out_ += '"';
    }

    std::string out_;
};

std::string authorText(const Pomaruser& user)
{
    // Gender and ranking are always written, the six texts only when non-empty, so an author
    // holding only defaults becomes {"gender":0,"ranking":0}.
    JsonText json;
    json.number("gender", user.gender);
    json.text("userName", user.userName);
    json.text("hxKey", user.hxKey);
    json.text("signature", user.signature);
    json.text("message", user.message);
    json.text("userImg", user.userImg);
    json.number("ranking", user.ranking);
    json.text("pomar", user.pomar);
    return json.finish();
}

}  // namespace

NewsItemFields newsItemFields(const NewsRow& row)
{
    NewsItemFields fields;
    // A null pointer in either alternative matches no branch and yields the defaults: empty texts
    // and no type.
    if (const auto* item = std::get_if<newsDataModelPtr>(&row); item && *item) {
        const newsDataModel& m = **item;
        fields = {m.img, m.title, m.introduction, m.url, m.star, m.replyTimes, m.type};
    } else if (const auto* offline = std::get_if<NewsOffLineModelPtr>(&row); offline && *offline) {
        const NewsOffLineModel& m = **offline;
        fields = {m.img, m.title, m.introduction, m.url, m.star, m.replyTimes, std::nullopt};
    }
    return fields;
}

newsDataModelPtr newsDetailRecord(const NewsRow& row)
{
    if (const auto* item = std::get_if<newsDataModelPtr>(&row); item && *item) {
        return *item;
    }
    // Offline records and null pointers get a fresh record with an empty ID, zero type and click,
    // and no author.
    const NewsItemFields fields = newsItemFields(row);
    auto record = std::make_shared<newsDataModel>();
    record->img = fields.img;
    record->title = fields.title;
    record->introduction = fields.introduction;
    record->url = fields.url;
    record->star = fields.star;
    record->replyTimes = fields.replyTimes;
    return record;
}

platform::Json newsCacheJson(const NewsRow& row)
{
    platform::Json json = platform::Json::object();
    if (const auto* item = std::get_if<newsDataModelPtr>(&row); item && *item) {
        json = platform::jsonFromModel(**item);
    } else if (const auto* offline = std::get_if<NewsOffLineModelPtr>(&row); offline && *offline) {
        json = platform::jsonFromModel(**offline);
    }
    // Pruning runs after the mapping, so any null or empty-text value the mapping produced is
    // dropped; zero numbers stay.
    leaveOutEmpty(json);
    return json;
}

std::string newsCacheText(const NewsRow& row)
{
    JsonText json;
    if (const auto* item = std::get_if<newsDataModelPtr>(&row); item && *item) {
        const newsDataModel& m = **item;
        json.text("star", m.star);
        json.text("img", m.img);
        json.text("introduction", m.introduction);
        json.text("id", m.ID);
        json.text("replyTimes", m.replyTimes);
        json.text("title", m.title);
        json.number("type", m.type);
        json.number("click", m.click);
        // A null author leaves the "poMarUser" key out entirely.
        if (m.poMarUser) {
            json.object("poMarUser", authorText(*m.poMarUser));
        }
        json.text("url", m.url);
        json.text("indexImg", m.indexImg);
    } else if (const auto* offline = std::get_if<NewsOffLineModelPtr>(&row); offline && *offline) {
        const NewsOffLineModel& m = **offline;
        // Offline records keep their own key names, so this writes "Id", and click, type, star and
        // replyTimes stay text; only createTime is written as a number.
        json.text("Id", m.Id);
        json.text("introduction", m.introduction);
        json.text("click", m.click);
        json.text("star", m.star);
        json.text("url", m.url);
        json.text("time", m.time);
        json.text("source", m.source);
        json.text("title", m.title);
        json.text("img", m.img);
        json.number("createTime", m.createTime);
        json.text("replyTimes", m.replyTimes);
        json.text("type", m.type);
        json.text("reporter", m.reporter);
        json.text("content", m.content);
    }
    return json.finish();
}

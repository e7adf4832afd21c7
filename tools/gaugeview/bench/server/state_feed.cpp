#include "state_feed.h"

#include "bench_json.h"

namespace gaugeview {
namespace {

using nlohmann::json;

// A value's text written at the end of `text`, as jsonText() writes it,
// rather than made apart and copied: a whole state is megabytes.
void appendJson(std::string& text, const json& value) {
    nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char, std::string>(text), ' ',
                                              json::error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

}  // namespace

void StateFeed::publish(std::shared_ptr<const json> state, const json* changes) {
    // Made here, on the bench's thread, once for every page.
    Message change;
    if (changes != nullptr)
        change = ledger_.make(jsonText({{"version", state->at("version")}, {"changes", *changes}}), false);
    auto whole = std::make_shared<Whole>();
    std::lock_guard<std::mutex> lock(mutex_);
    whole->version = ++newest_;
    whole->state = std::move(state);
    whole_ = std::move(whole);
    if (!change) {
        changes_.clear();
        return;
    }
    changes_.push_back({change, published_});
    published_ += change->bytes.size();
    trim();
}

void StateFeed::forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.clear();
    whole_.reset();
}

// A page further behind than the changes kept reach is sent the whole state.
void StateFeed::trim() {
    while (!changes_.empty() && published_ - changes_.front().before > wholeSize_) changes_.pop_front();
}

Message StateFeed::next(std::uint64_t& held) {
    std::shared_ptr<Whole> whole;
    std::size_t sizeBefore = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!whole_ || held == newest_) return nullptr;
        const std::uint64_t first = newest_ - changes_.size();  // the version the first change starts from
        if (held >= first && held < newest_) {
            const Change& change = changes_[held - first];
            if (published_ - change.before <= wholeSize_) {
                ++held;
                return change.message;
            }
        }
        whole = whole_;
        sizeBefore = wholeSize_;
    }
    // Made outside the lock, by the first page that needs it; the pages
    // that need it meanwhile wait for that one.
    std::call_once(whole->made, [&] {
        // In room for the whole state last made and a little more.
        std::string text;
        text.reserve(sizeBefore + sizeBefore / 16 + 64);
        text +=
            "{\"version\":" + jsonText(whole->state->at("version")) + ",\"changes\":[{\"at\":[],\"value\":";
        appendJson(text, *whole->state);
        text += "}]}";
        whole->message = ledger_.make(std::move(text), false);
        whole->state.reset();
        std::lock_guard<std::mutex> lock(mutex_);
        whole->kept = whole->message;
        wholeSize_ = whole->message->bytes.size();
        trim();
    });
    held = whole->version;
    return whole->message;
}

std::vector<Message> StateFeed::kept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Message> kept;
    for (const Change& change : changes_) kept.push_back(change.message);
    if (whole_ && whole_->kept) kept.push_back(whole_->kept);
    return kept;
}

}  // namespace gaugeview

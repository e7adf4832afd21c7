/*
 * Packs steps into bytes and unpacks them again, for commands one way and answers the other.
 * Nothing in the bytes marks a value's type, so the reader must ask for the same kinds in the same
 * order as the writer put them; a change to a step's values here needs the same change where the
 * step is taken. Each read goes through take, which guards the end.
 */
#include "view_steps.h"

#include <cstring>
#include <stdexcept>

namespace gaugeview {

void StepWriter::load(const std::string& path, bool outside) {
    step(ViewStep::load);
    text(path);
    bytes_.push_back(outside ? 1 : 0);
}

void StepWriter::setDouble(std::int32_t token, double value) {
    step(ViewStep::setDouble);
    word(token);
    number(value);
}

void StepWriter::setInteger(std::int32_t token, std::int32_t value) {
    step(ViewStep::setInteger);
    word(token);
    word(value);
}

void StepWriter::setText(std::int32_t token, const std::string& value) {
    step(ViewStep::setText);
    word(token);
    text(value);
}

void StepWriter::click(int x, int y) {
    step(ViewStep::click);
    word(x);
    word(y);
}

void StepWriter::gifOpen(const std::string& path, int scale) {
    step(ViewStep::gifOpen);
    text(path);
    word(scale);
}

void StepWriter::gifFrame(int delay) {
    step(ViewStep::gifFrame);
    word(delay);
}

void StepWriter::png(const std::string& path, int scale) {
    step(ViewStep::png);
    text(path);
    word(scale);
}

void StepWriter::dump(int framesRun) {
    step(ViewStep::dump);
    word(framesRun);
}

void StepWriter::text(const std::string& value) {
    // The count comes first, so a text may hold any byte, zero included.
    word(static_cast<std::int32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

const std::uint8_t* StepReader::take(std::size_t size) {
    // at_ never passes the end, so this subtraction cannot wrap, while at_ + size could. Asking
    // for 4 bytes with 1 left reports 3 missing.
    if (size > bytes_.size() - at_) {
        const std::size_t missing = size - (bytes_.size() - at_);
        throw std::runtime_error("bytes that end " + std::to_string(missing) +
                                 (missing == 1 ? " byte" : " bytes") + " before what they announce");
    }
    const std::uint8_t* at = bytes_.data() + at_;
    at_ += size;
    return at;
}

std::uint8_t StepReader::byte() { return *take(1); }

std::int32_t StepReader::word() {
    std::int32_t value;
    // Copied with memcpy because values lie unaligned: in a setDouble step the token starts at
    // offset 1 and the number at 5.
    std::memcpy(&value, take(sizeof value), sizeof value);
    return value;
}

double StepReader::number() {
    double value;
    std::memcpy(&value, take(sizeof value), sizeof value);
    return value;
}

std::string StepReader::text() {
    const std::int32_t size = word();
    // Cast to size_t, -1 would become a huge size, so a negative count is refused before that.
    if (size < 0) throw std::runtime_error("a text of " + std::to_string(size) + " bytes");
    const auto* bytes = take(static_cast<std::size_t>(size));
    return std::string(bytes, bytes + size);
}

namespace {
constexpr std::uint8_t doneMark = 'D', failedMark = 'F';
}

std::vector<std::uint8_t> answerBytes(const ViewAnswer& answer) {
    const auto size = static_cast<std::uint32_t>(answer.gaugeName.size());
    // One mark byte, four for the length, then the name: a three-letter name makes 8 bytes.
    std::vector<std::uint8_t> bytes(1 + sizeof size + size);
    bytes[0] = answer.done ? doneMark : failedMark;
    std::memcpy(bytes.data() + 1, &size, sizeof size);
    std::memcpy(bytes.data() + 1 + sizeof size, answer.gaugeName.data(), size);
    return bytes;
}

ViewAnswer answerFrom(const std::vector<std::uint8_t>& bytes) {
    StepReader reader(bytes);
    const std::uint8_t mark = reader.byte();
    if (mark != doneMark && mark != failedMark)
        throw std::runtime_error("an answer that begins with byte " + std::to_string(mark));
    ViewAnswer answer{mark == doneMark, reader.text()};
    // An answer has to fill its bytes exactly; take catches the ones that are too short.
    if (!reader.atEnd()) throw std::runtime_error("bytes past the end of an answer");
    return answer;
}

}  // namespace gaugeview

/*
 * Builds the length-prefixed parts of a change's answer, each through part(), which frames the
 * JSON head and appends the raw bytes after it. changeAnswer() joins the picture parts in the
 * order given and ends with lastPart(), which lists the same pictures. Every AnswerPicture needs a
 * non-null png that outlives the call.
 */
#include "change_answer.h"

#include "bench_json.h"

namespace gaugeview {
namespace {

std::string part(nlohmann::json head, const std::uint8_t* bytes, std::size_t size) {
    // Set before the head becomes text, so that the length prefix covers this member too.
    head["bytes"] = size;
    const std::string text = jsonText(head);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string answer;
    answer.reserve(4 + text.size() + size);
    // Highest byte first: a head of 300 bytes gives 00 00 01 2C.
    for (const int shift : {24, 16, 8, 0}) answer += static_cast<char>((length >> shift) & 0xFF);
    answer += text;
    if (size > 0) answer.append(reinterpret_cast<const char*>(bytes), size);
    return answer;
}

}  // namespace

std::string picturePart(const AnswerPicture& picture) {
    return part(
        {{"picture", {{"module", picture.module}, {"serial", picture.serial}, {"scale", picture.scale}}}},
        picture.png->data(), picture.png->size());
}

std::string lastPart(nlohmann::json head, const std::vector<AnswerPicture>& sent) {
    nlohmann::json listed = nlohmann::json::array();
    for (const AnswerPicture& picture : sent)
        listed.push_back({{"module", picture.module},
                          {"serial", picture.serial},
                          {"scale", picture.scale},
                          {"bytes", picture.png->size()}});
    head["pictures"] = std::move(listed);
    return part(std::move(head), nullptr, 0);
}

std::string changeAnswer(nlohmann::json head, const std::vector<AnswerPicture>& pictures) {
    std::string answer;
    for (const AnswerPicture& picture : pictures) answer += picturePart(picture);
    return answer + lastPart(std::move(head), pictures);
}

}  // namespace gaugeview

#include "change_answer.h"

#include "bench_json.h"

namespace gaugeview {

std::string changeAnswer(nlohmann::json head, const std::vector<AnswerPicture>& pictures) {
    nlohmann::json listed = nlohmann::json::array();
    std::size_t pictureBytes = 0;
    for (const AnswerPicture& picture : pictures) {
        listed.push_back({{"module", picture.module},
                          {"serial", picture.serial},
                          {"scale", picture.scale},
                          {"bytes", picture.png->size()}});
        pictureBytes += picture.png->size();
    }
    head["pictures"] = std::move(listed);
    const std::string text = jsonText(head);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string answer;
    answer.reserve(4 + text.size() + pictureBytes);
    for (const int shift : {24, 16, 8, 0}) answer += static_cast<char>((length >> shift) & 0xFF);
    answer += text;
    for (const AnswerPicture& picture : pictures)
        answer.append(reinterpret_cast<const char*>(picture.png->data()), picture.png->size());
    return answer;
}

}  // namespace gaugeview

// The choices a fuzz target makes, taken from the fuzzer's input: its bytes,
// then, once they run out, the same bytes again, shifted at each round, so
// that a short input still plays a long game, always the same one, and a
// change to one byte changes the choices that read it and no others.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() {
        if (size_ == 0) return 0;
        const std::size_t at = at_++;
        return static_cast<std::uint8_t>(data_[at % size_] + 31 * (at / size_));
    }
    template <typename T>
    T integral() {
        std::uint8_t bytes[sizeof(T)];
        for (auto& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    bool flag() { return (byte() & 1) != 0; }
    // A whole number from 0 to count - 1.
    std::size_t below(std::size_t count) {
        if (count <= 1) return 0;
        const std::uint32_t value = count <= 256 ? byte() : integral<std::uint32_t>();
        return value % count;
    }
    int between(int lowest, int highest) {
        return lowest + static_cast<int>(below(static_cast<std::size_t>(highest - lowest) + 1));
    }
    double fraction() { return static_cast<double>(integral<std::uint32_t>()) / 4294967295.0; }
    double number(double lowest, double highest) { return lowest + (highest - lowest) * fraction(); }
    double anyDouble() { return std::bit_cast<double>(integral<std::uint64_t>()); }
    std::string text(std::size_t longest) {
        std::string result(below(longest + 1), '\0');
        for (char& c : result) c = static_cast<char>(byte());
        return result;
    }
    template <typename T, std::size_t count>
    const T& pick(const T (&table)[count]) {
        return table[below(count)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& list) {
        return list[below(list.size())];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz

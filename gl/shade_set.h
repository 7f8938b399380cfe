#pragma once
#include <array>
#include <cstdint>

namespace tarvok {

// Distinct grey shades: a shade is stored only if it differs by 14 or more from every stored one,
// so at most 19 are ever kept.
class ShadeSet {
public:
    void Clear() { count_ = 0; }

    void Add(std::uint8_t shade)
    {
        for (std::uint16_t i = 0; i < count_; ++i) {
            const int difference = static_cast<int>(shade) - static_cast<int>(shades_[i]);
            if (difference > -14 && difference < 14) return;
        }
        if (count_ < shades_.size()) shades_[count_++] = shade;
    }

    std::uint16_t Count() const { return count_; }
    std::uint8_t operator[](std::uint16_t index) const { return shades_[index]; }

private:
    std::array<std::uint8_t, 256> shades_{};
    std::uint16_t count_ = 0;
};

}  // namespace tarvok

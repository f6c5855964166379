// Colour texts: the six hexadecimal digits RRGGBB that the rotation background, the frame sides
// and the watermarks store. Reading one never fails; a text of the wrong length is black and a
// pair that is not hexadecimal reads only as far as its leading hexadecimal digits go.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorlin {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Colour&) const = default;
};

// "FF8000" gives 255, 128, 0; anything but six characters gives black.
Colour parseColour(std::string_view text);

// The transparency background: "none" (any case) gives no colour; six hexadecimal digits give
// the colour. Anything else is not a valid value.
struct Backdrop {
    bool valid = false;
    std::optional<Colour> colour;
};
Backdrop parseBackdrop(std::string_view text);

} // namespace quorlin

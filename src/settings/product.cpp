/*
 * Turns the packed version number into dotted text and joins it, after a blank, to the product
 * title for display.
 */
#include "settings/product.h"

namespace quorlin {

std::string versionText(int number) {
    std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i == 1 || i == 2) text += '.';
        text += digits[i];
    }
    // For 270 the loop builds "2.7.0"; the final zero then cuts it to "2.7".
    if (!text.empty() && text.back() == '0') text = text.substr(0, 3);
    return text;
}

std::string displayTitle() {
    return std::string(product::kTitle) + ' ' + versionText(product::kVersionNumber);
}

} // namespace quorlin

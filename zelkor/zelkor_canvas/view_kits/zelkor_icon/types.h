#pragma once

#include <cstdint>

// Accessibility roles an icon can carry for its description; the icon view itself reads none.
namespace zelkor::icon {

enum class SemanticRole : std::uint8_t { Decorative = 0, Image = 1, Button = 2, Status = 3 };

}  // namespace zelkor::icon

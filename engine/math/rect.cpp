// Printing for Rect, so test failures show the rectangle rather than its bytes.
#include "engine/math/rect.h"

#include <ostream>

namespace td {

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "Rect(x=" << r.x << ", y=" << r.y << ", w=" << r.width << ", h=" << r.height << ')';
}

}  // namespace td

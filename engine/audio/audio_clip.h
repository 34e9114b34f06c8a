// AudioClip: a sound asset as the headless engine knows it, a name and a length. Clips are owned
// by the AudioSystem, which hands out stable pointers.
#pragma once

#include <string>

namespace td {

struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds
};

}  // namespace td

// Storage for the probe's shared log pointer.
#include "probe.h"

namespace td::test {
HookLog* Probe::log = nullptr;
}

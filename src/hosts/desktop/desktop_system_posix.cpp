#include "hosts/desktop/desktop_system.h"

namespace vuro {

// Linux gives a program its terminal and a fine timer as they are.
DesktopSystem::DesktopSystem() = default;
DesktopSystem::~DesktopSystem() = default;

}  // namespace vuro

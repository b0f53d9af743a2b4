/*
 * Writes one JSON line per sound, beep or program exit to out_, each stamped with now(); with no
 * out_ nothing is written.
 */
#include "platform/trace.h"

namespace vuro {

void Trace::sound_started(int number) {
    if (out_) std::fprintf(out_, "{\"ev\":\"sound\",\"t\":%lld,\"n\":%d}\n", now(), number);
}

void Trace::beeped() {
    if (out_) std::fprintf(out_, "{\"ev\":\"beep\",\"t\":%lld}\n", now());
}

void Trace::program_ended(ExitReason why) {
    // Indexed by ExitReason's integer value, in declaration order.
    static constexpr const char* kWhy[] = {"quit", "close", "end"};
    if (out_)
        std::fprintf(out_, "{\"ev\":\"exit\",\"t\":%lld,\"why\":\"%s\"}\n", now(),
                     kWhy[static_cast<int>(why)]);
}

}  // namespace vuro

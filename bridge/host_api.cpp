// The host the bridge talks to, chosen once at start-up.
#include "bridge/host_api.h"

#include "engine/core/log.h"

#ifndef VANTARIS_ACTIVITY_CLASS
#define VANTARIS_ACTIVITY_CLASS "com/zudori/vantaris/AppActivity"
#endif

const char* AppActivityClassName = VANTARIS_ACTIVITY_CLASS;

namespace bridge {

namespace {
HostApi* g_host = nullptr;
}  // namespace

HostApi* host() { return g_host; }

void set_host(HostApi* h) { g_host = h; }

void report_missing(const char* class_path, const char* name, const char* signature) {
    eng::log("host method %s %s not found on %s", name, signature, class_path);
}

}  // namespace bridge

// The host application as the bridge sees it: static methods on the activity class, looked up by
// name and signature. Two implementations: JNI (a real Java activity) and the in-process desktop host.
#pragma once

#include <cstdint>
#include <string>

namespace bridge {

class HostApi {
public:
    virtual ~HostApi() = default;
    /// Looks up the static method on `class_path`; false when it is missing (nothing is called).
    virtual bool has_method(const char* class_path, const char* name, const char* signature) = 0;
    /// Calls a "()V" method.
    virtual void call_void(const char* class_path, const char* name, const char* signature) = 0;
    /// Calls a "(J)V" method.
    virtual void call_void_long(const char* class_path, const char* name, const char* signature, int64_t arg) = 0;
    /// Calls a "()F" method.
    virtual float call_float(const char* class_path, const char* name, const char* signature) = 0;
};

/// The host in use (nullptr: every method is missing).
HostApi* host();
void set_host(HostApi* h);

}  // namespace bridge

// The host application as the bridge sees it: static methods of the activity class, looked up by
// class path, name and signature. Two implementations: JNI (a real Java activity, jni_host.cpp) and
// the in-process desktop host of the vantaris program (host/desktop_host.h).
#pragma once

#include <cstdint>

/// Host activity class path, slash-separated (a build setting, see AppActivityClassName in CMake).
extern const char* AppActivityClassName;

namespace bridge {

class HostApi {
public:
    virtual ~HostApi() = default;
    // Each call looks the method up and, when it is there, calls it and answers true. A missing
    // method answers false, calls nothing and is reported in the engine log (report_missing).
    virtual bool call_void(const char* class_path, const char* name, const char* signature) = 0;
    virtual bool call_void_long(const char* class_path, const char* name, const char* signature,
                                int64_t arg) = 0;
    /// `result` is written only when the method was found.
    virtual bool call_float(const char* class_path, const char* name, const char* signature,
                            float& result) = 0;
};

/// The host in use (nullptr: every method is missing).
HostApi* host();
void set_host(HostApi* h);

/// The engine-log line every host writes for a method it cannot find.
void report_missing(const char* class_path, const char* name, const char* signature);

/// Installs the JNI host on the Java VM behind `jni_env` (a JNIEnv*). Without JNI support in the
/// build this logs and leaves the host as it is.
void use_java_host(void* jni_env);

}  // namespace bridge

// The host as a Java activity: every call looks up a static method on the activity class through
// JNI, calls it and lets go of the class reference. A missing class or method raises a Java
// exception inside the lookup; it is cleared here so the next call starts clean.
#include "bridge/host_api.h"
#include "engine/core/log.h"

#if VANTARIS_HAVE_JNI

#include <jni.h>

namespace bridge {

namespace {

// A thread the VM did not start is attached on its first call and detached when it ends.
struct ThreadDetach {
    JavaVM* vm = nullptr;
    ~ThreadDetach() {
        if (vm) vm->DetachCurrentThread();
    }
};

JNIEnv* current_env(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    thread_local ThreadDetach detach;
    detach.vm = vm;
    return env;
}

bool clear_exception(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

class JniHost final : public HostApi {
public:
    explicit JniHost(JavaVM* vm) : vm_(vm) {}

    bool call_void(const char* class_path, const char* name, const char* signature) override {
        return with_method(class_path, name, signature,
                           [](JNIEnv* env, jclass c, jmethodID m) { env->CallStaticVoidMethod(c, m); });
    }

    bool call_void_long(const char* class_path, const char* name, const char* signature,
                        int64_t arg) override {
        return with_method(class_path, name, signature, [arg](JNIEnv* env, jclass c, jmethodID m) {
            env->CallStaticVoidMethod(c, m, static_cast<jlong>(arg));
        });
    }

    bool call_float(const char* class_path, const char* name, const char* signature, float& result) override {
        return with_method(class_path, name, signature, [&result](JNIEnv* env, jclass c, jmethodID m) {
            const jfloat value = env->CallStaticFloatMethod(c, m);
            if (!env->ExceptionCheck()) result = value;
        });
    }

private:
    template <class Call>
    bool with_method(const char* class_path, const char* name, const char* signature, Call call) {
        JNIEnv* env = current_env(vm_);
        if (!env) {
            eng::log("host call %s: this thread cannot reach the Java VM", name);
            return false;
        }
        jclass cls = env->FindClass(class_path);
        if (!cls) {
            clear_exception(env);
            report_missing(class_path, name, signature);
            return false;
        }
        jmethodID method = env->GetStaticMethodID(cls, name, signature);
        if (!method) {
            clear_exception(env);
            env->DeleteLocalRef(cls);
            report_missing(class_path, name, signature);
            return false;
        }
        call(env, cls, method);
        // The host's own failure must not leave an exception pending for the next JNI call.
        if (clear_exception(env)) eng::log("host method %s %s threw an exception", name, signature);
        env->DeleteLocalRef(cls);
        return true;
    }

    JavaVM* vm_;
};

}  // namespace

void use_java_host(void* jni_env) {
    JNIEnv* env = static_cast<JNIEnv*>(jni_env);
    JavaVM* vm = nullptr;
    if (!env || env->GetJavaVM(&vm) != JNI_OK || !vm) {
        eng::log("no Java VM behind the start hook's environment; host calls stay unanswered");
        return;
    }
    static JniHost* java = nullptr;  // lives as long as the process, like the VM
    delete java;
    java = new JniHost(vm);
    set_host(java);
}

}  // namespace bridge

#else

namespace bridge {

void use_java_host(void*) { eng::log("this build has no JNI support; host calls stay unanswered"); }

}  // namespace bridge

#endif

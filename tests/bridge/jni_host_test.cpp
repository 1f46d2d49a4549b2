// The JNI host against a real Java VM: a Java class stands for the activity (HostActivity.java.in,
// compiled at build time); each bridge call must reach the static method of the right name and
// signature, a missing method is skipped with the exception cleared, calls from a thread the VM does
// not know are attached, and a method that throws does not poison the next call.
#include <gtest/gtest.h>

#if VANTARIS_HAVE_JVM

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/application.h"
#include "bridge/AdmobHelper.h"
#include "bridge/host_api.h"
#include "engine/core/log.h"
#include "state/globals.h"
#include "tests/bridge/bridge_cases.h"
#include "tests/bridge/trace_capture.h"

namespace {

using headless::Json;

// What the VM prints (its -Xcheck:jni warnings included) is collected here.
std::mutex g_vm_output_mutex;
std::string g_vm_output;

jint JNICALL collect_vm_output(FILE*, const char* format, va_list args) {
    char line[2048];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(g_vm_output_mutex);
    g_vm_output += line;
    return n;
}

std::string take_vm_output() {
    std::lock_guard<std::mutex> lock(g_vm_output_mutex);
    return std::exchange(g_vm_output, {});
}

/// One VM per process (the JNI allows no second one), created on first use and kept.
JavaVM* java_vm() {
    static JavaVM* vm = [] {
        std::string class_path = std::string("-Djava.class.path=") + VANTARIS_TEST_CLASSPATH;
        JavaVMOption options[] = {
            {const_cast<char*>(class_path.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collect_vm_output)}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

JNIEnv* main_env() {
    JNIEnv* env = nullptr;
    java_vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

/// The calls the Java activity recorded since the last take, one per line.
std::vector<std::string> take_calls() {
    JNIEnv* env = main_env();
    jclass cls = env->FindClass(AppActivityClassName);
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, take));
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::vector<std::string> out;
    std::istringstream lines(chars);
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(cls);
    return out;
}

void set_java_scale(float s) {
    JNIEnv* env = main_env();
    jclass cls = env->FindClass(AppActivityClassName);
    env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "setScale", "(F)V"), static_cast<jfloat>(s));
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    env->DeleteLocalRef(cls);
}

class JavaHost : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_to_stderr(false);
        ASSERT_NE(java_vm(), nullptr) << "the Java VM could not be created";
        reset_globals();
        bridge::use_java_host(main_env());
        take_calls();
        set_java_scale(1.0f);
        take_vm_output();
    }
    void TearDown() override {
        // -Xcheck:jni reports pending exceptions that were not checked and leaked local references.
        EXPECT_EQ(take_vm_output(), "") << "the VM warned about the bridge's use of JNI";
        bridge::set_host(nullptr);
        reset_globals();
    }
    TraceCapture trace;
};

TEST_F(JavaHost, EveryBridgeCallReachesTheStaticMethodWithItsSignature) {
    for (const bridge_cases::Case& c : bridge_cases::kCases) {
        SCOPED_TRACE(c.bridge);
        c.call();
        EXPECT_FALSE(main_env()->ExceptionCheck()) << "no exception may be left pending";
        std::vector<std::string> want;
        if (std::string(c.method) != "showAd") {  // the one method the test activity lacks
            want.push_back(std::string(c.method) + c.signature);
            if (std::string(c.signature) == "(J)V") want.back() += " 1234567890123";
        }
        EXPECT_EQ(take_calls(), want);

        const std::vector<Json> events = trace.take();
        int host_events = 0;
        for (const Json& e : events) {
            if (e["type"].str() != "host") continue;
            ++host_events;
            EXPECT_EQ(e["method"], Json(c.method));
            EXPECT_EQ(e["signature"], Json(c.signature));
            EXPECT_EQ(e["found"], Json(!want.empty()));
        }
        EXPECT_EQ(host_events, 1);
    }
}

TEST_F(JavaHost, AMissingMethodIsSkippedLeavesTheBannerFlagAndTheNextCallWorks) {
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing) << "showAd is missing on this activity";
    EXPECT_FALSE(main_env()->ExceptionCheck());
    AdmobHelper::rateUs();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"hideAd()V", "rateUs()V"}));
    bool reported = false;
    for (const std::string& line : log_texts(trace.take()))
        reported = reported || line.find("showAd") != std::string::npos;
    EXPECT_TRUE(reported) << "the missing method is reported in the engine log";
}

TEST_F(JavaHost, TheViewScaleComesBackAsAFloat) {
    set_java_scale(0.75f);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.75f);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"getScaleLevel()F"});
    set_java_scale(-2.0f);
    reset_globals();
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f) << "a negative answer is refused";
}

TEST_F(JavaHost, AHostMethodThatThrowsDoesNotPoisonTheNextCall) {
    AdmobHelper::shareApp();
    EXPECT_FALSE(main_env()->ExceptionCheck());
    AdmobHelper::moreGames();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"shareApp()V", "moreGames()V"}));
}

/// How many Java threads are alive (a native thread counts while it is attached).
int java_threads() {
    JNIEnv* env = main_env();
    jclass thread = env->FindClass("java/lang/Thread");
    const jint n = env->CallStaticIntMethod(thread, env->GetStaticMethodID(thread, "activeCount", "()I"));
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    env->DeleteLocalRef(thread);
    return n;
}

TEST_F(JavaHost, AThreadTheVmDoesNotKnowIsAttachedForItsCallsAndDetachedWhenItEnds) {
    const int before = java_threads();
    int during = 0;
    std::thread([&during] {
        AdmobHelper::AppLovin_FullAd();
        AdmobHelper::submitScore(-7);
        during = java_threads();
    }).join();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"AppLovin_FullAd()V", "Submit_Score(J)V -7"}));
    EXPECT_EQ(during, before + 1) << "attached once for both calls";
    EXPECT_EQ(java_threads(), before) << "a thread that ends is detached";
}

// Each call lets go of its class reference. The host calls every frame, from a native frame that never
// returns to Java, so one leaked reference per call would pile up; -Xcheck:jni warns (TearDown) as soon
// as a frame holds more references than it planned for.
TEST_F(JavaHost, CallsKeepNoLocalReferences) {
    JNIEnv* env = main_env();
    ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
    for (int i = 0; i < 200; ++i) {
        AdmobHelper::moreGames();
        AdmobHelper::getScale_View();
    }
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(take_calls().size(), 400u);
}

}  // namespace

#else

TEST(JavaHost, NeedsAJavaVm) { GTEST_SKIP() << "built without a Java VM for the tests"; }

#endif

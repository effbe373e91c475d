#include "lib/app.hpp"

#include "context/context.hpp"
#include "framework/app.hpp"
#include "framework/file_grants.hpp"
#include "framework/plugins.hpp"
#include "lib/dispatcher.hpp"
#include "lib/setup.hpp"
#include "media_file/media_file.hpp"
#include "nubo_bridge/nubo_bridge.hpp"
#include "framework/child_webviews.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <unistd.h>

namespace kova::lib {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(nullptr);
    _exit(101);
}

struct ContextJob {
    std::optional<context::Context> context;
    std::string failure;
};

void* build_context(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = context::build();
    } catch (const std::exception& e) {
        job->failure = e.what();
    }
    return nullptr;
}

// The context is built on a thread of its own with an 8 MiB stack and joined before the
// application is built.
context::Context context_from_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, build_context, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (!job.context) fail("the generated application context failed during creation: " + job.failure);
    return std::move(*job.context);
}

// The workspace page reads the media files the user picks for upload, once each, checked as an upload is.
Result<framework::file_grants::Readable> readable_upload(const std::string& picked) {
    auto checked = media_file::check_media_file_for_upload(picked);
    if (!checked) return error(checked.error());
    // A picture may also be read scaled by the shell; a drawing (SVG) has no pixels to scale.
    const bool picture = checked->mime_type.starts_with("image/") && checked->mime_type != "image/svg+xml";
    return framework::file_grants::Readable{checked->real_path, checked->mime_type, media_file::details_json(*checked), picture};
}

bool wants_automation(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--automation") == 0) return true;
    return false;
}

bool dispatch_command(const std::string& name, framework::ipc::Body body, const std::string& window, framework::ipc::Answer answer) {
    return dispatch(name, std::move(body), Caller{window}, std::move(answer));
}

}  // namespace

int run(int argc, char** argv) {
    // The mini-app bridge is the first plugin. The facilities of the platform (single instance,
    // file dialog, shortcut, launch at login, notifications) are modules that start on first use;
    // the single instance is the application itself.
    if (auto added = framework::plugins::add(nubo_bridge::init()); !added) fail(added.error());
    framework::child_webviews::set_bridge_event(std::string(nubo_bridge::kRequestEvent));
    framework::file_grants::set_policy("main", readable_upload);
    framework::app::Hooks hooks;
    hooks.setup = setup;
    hooks.after_first_page = after_first_page;
    hooks.window_event = on_window_event;
    hooks.commands = dispatch_command;
    hooks.second_launch = on_second_launch;

    context::Context context = context_from_thread();
    framework::app::Config config;
    config.name = context.package.product_name;
    config.version = context.package.version;
    config.identifier = context.package.identifier;
    config.windows = std::move(context.windows);
    config.capability = std::move(context.capability);
    config.assets = context.assets;
    config.content_security_policy = std::move(context.content_security_policy);
    config.automation = wants_automation(argc, argv);
    return framework::app::run(std::move(config), std::move(hooks));
}

}  // namespace kova::lib
